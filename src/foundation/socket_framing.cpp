#include "foundation/socket_framing.h"

#include <algorithm>

namespace tixo::socket {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The longest control word that starts at data[from], or -1.
int longestWordAt(const QByteArray& data, qsizetype from, qsizetype end) {
  int best = -1;
  const auto& words = controlWords();
  for (int i = 0; i < words.size(); ++i) {
    const QByteArray word = words[i].toLatin1();
    if (end - from < word.size()) continue;
    if (data.mid(from, word.size()) == word && (best < 0 || word.size() > words[best].size())) best = i;
  }
  return best;
}

// Some control word begins with data[from, end).
bool isWordPrefix(const QByteArray& data, qsizetype from, qsizetype end) {
  const QByteArray tail = data.mid(from, end - from);
  for (const auto& word : controlWords()) {
    if (word.toLatin1().startsWith(tail)) return true;
  }
  return false;
}

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

bool isWellFormedUtf8(const QByteArray& bytes) {
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.constData());
  const qsizetype n = bytes.size();
  qsizetype i = 0;
  while (i < n) {
    const unsigned char b = s[i];
    if (b < 0x80) {
      ++i;
      continue;
    }
    int extra = 0;
    if (b >= 0xC2 && b <= 0xDF) {
      extra = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      extra = 2;
    } else if (b >= 0xF0 && b <= 0xF4) {
      extra = 3;
    } else {
      return false;  // a continuation byte first, an overlong lead, or beyond U+10FFFF
    }
    if (i + extra >= n) return false;  // cut short
    for (int k = 1; k <= extra; ++k) {
      if (!isContinuation(s[i + k])) return false;
    }
    const unsigned char second = s[i + 1];
    if (b == 0xE0 && second < 0xA0) return false;   // overlong
    if (b == 0xED && second >= 0xA0) return false;  // a surrogate
    if (b == 0xF0 && second < 0x90) return false;   // overlong
    if (b == 0xF4 && second >= 0x90) return false;  // beyond U+10FFFF
    i += 1 + extra;
  }
  return true;
}

void SocketFrameSplitter::reset() {
  buffer_.clear();
  pos_ = 0;
  objectStart_ = -1;
  depth_ = 0;
  inString_ = false;
  escaped_ = false;
  skipping_ = false;
  skipped_ = 0;
  resyncing_ = false;
  afterClose_ = false;
}

SocketFrameSplitter::Result SocketFrameSplitter::feed(const QByteArray& bytes) {
  Result result;
  buffer_.append(bytes);
  scan(result);
  // Keep only what an incomplete message or word still needs.
  const qsizetype keepFrom = objectStart_ >= 0 ? objectStart_ : pos_;
  if (keepFrom > 0) {
    buffer_.remove(0, keepFrom);
    pos_ -= keepFrom;
    if (objectStart_ >= 0) objectStart_ -= keepFrom;
  }
  return result;
}

bool SocketFrameSplitter::takeWordRun(Result& result) {
  const qsizetype size = buffer_.size();
  qsizetype end = pos_;
  while (end < size && !isBlank(buffer_[end]) && buffer_[end] != '{') ++end;
  const bool terminated = end < size;

  qsizetype i = pos_;
  while (i < end) {
    const int word = longestWordAt(buffer_, i, end);
    if (word >= 0) {
      // "checkin" may still become "checkinok"; both mean nothing to the
      // client, so the shorter word is taken at once.
      result.frames.append({SocketFrame::Kind::controlWord, controlWords()[word].toLatin1()});
      i += controlWords()[word].size();
      continue;
    }
    if (!terminated && isWordPrefix(buffer_, i, end)) {
      pos_ = i;  // a word cut by the read: wait for its end
      return false;
    }
    result.dropped.append(QStringLiteral("not a message (%1 bytes)").arg(end - i));
    break;
  }
  pos_ = end;
  return true;
}

void SocketFrameSplitter::scan(Result& result) {
  const char* data = buffer_.constData();
  const qsizetype size = buffer_.size();
  while (pos_ < size) {
    if (resyncing_) {
      // Past an object that never closed, the string and brace state is
      // unknown: the next message starts at a "{" right after a "}".
      const char c = data[pos_];
      if (c == '{' && afterClose_) {
        resyncing_ = false;
        afterClose_ = false;
        continue;  // taken as an object's start at depth 0 below
      }
      if (c == '}') {
        afterClose_ = true;
      } else if (!isBlank(c)) {
        afterClose_ = false;
      }
      ++pos_;
      continue;
    }
    if (depth_ == 0) {
      const char c = data[pos_];
      if (isBlank(c)) {
        ++pos_;
        continue;
      }
      if (c == '{') {
        objectStart_ = pos_;
        depth_ = 1;
        inString_ = false;
        escaped_ = false;
        ++pos_;
        continue;
      }
      if (!takeWordRun(result)) return;
      continue;
    }

    // Inside an object: look for the brace that closes it, bounded by the cap
    // (an oversized object being skipped holds no bytes; it is read past for
    // at most as many again).
    const qsizetype limit = skipping_ ? std::min(size, pos_ + (kMaxBufferedBytes - skipped_))
                                      : std::min(size, objectStart_ + kMaxBufferedBytes);
    const qsizetype from = pos_;
    while (pos_ < limit && depth_ > 0) {
      const char c = data[pos_++];
      if (inString_) {
        if (escaped_) {
          escaped_ = false;
        } else if (c == '\\') {
          escaped_ = true;
        } else if (c == '"') {
          inString_ = false;
        }
      } else if (c == '"') {
        inString_ = true;
      } else if (c == '{') {
        ++depth_;
      } else if (c == '}') {
        --depth_;
      }
    }
    if (skipping_) skipped_ += pos_ - from;
    if (depth_ == 0 && skipping_) {
      // The end of the oversized object: what follows is the next message.
      skipping_ = false;
      skipped_ = 0;
      continue;
    }
    if (skipping_ && skipped_ >= kMaxBufferedBytes) {
      // It has not closed within the cap either: its state is no longer to
      // be trusted. Go on from the next frame start.
      skipping_ = false;
      skipped_ = 0;
      depth_ = 0;
      inString_ = false;
      escaped_ = false;
      resyncing_ = true;
      afterClose_ = false;
      continue;
    }
    if (depth_ == 0) {
      QByteArray object = buffer_.mid(objectStart_, pos_ - objectStart_);
      objectStart_ = -1;
      if (isWellFormedUtf8(object)) {
        result.frames.append({SocketFrame::Kind::jsonObject, std::move(object)});
      } else {
        result.dropped.append(QStringLiteral("a message that is not UTF-8 (%1 bytes)").arg(object.size()));
      }
      continue;
    }
    if (!skipping_ && pos_ - objectStart_ >= kMaxBufferedBytes) {
      // Too long to be a message: drop what was held and read past the rest
      // of this object, still counting its braces outside strings, so that
      // the objects nested in it never pass for messages of their own.
      result.dropped.append(QStringLiteral("a message over %1 bytes").arg(kMaxBufferedBytes));
      objectStart_ = -1;
      skipping_ = true;
      continue;
    }
    // Incomplete: wait for more bytes.
  }
}

}  // namespace tixo::socket
