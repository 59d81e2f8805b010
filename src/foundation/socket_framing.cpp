#include "foundation/socket_framing.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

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
    // Most of a message is ASCII: eight such bytes at a time.
    while (n - i >= 8) {
      std::uint64_t eight;
      std::memcpy(&eight, s + i, sizeof eight);
      if (eight & 0x8080808080808080ULL) break;
      i += 8;
    }
    if (i >= n) break;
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

// --- JsonShape ---

namespace {

// The bytes of a number or a literal (true, false, null); what they spell
// is the reader's business.
bool isScalarByte(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '+' || c == '-' ||
         c == '.';
}

}  // namespace

JsonShape::JsonShape() { open_.append('{'); }

JsonShape::Step JsonShape::broken() {
  broken_ = true;
  return Step::broken;
}

JsonShape::Step JsonShape::close(char c) {
  const char opening = c == '}' ? '{' : '[';
  if (open_.isEmpty() || open_.back() != opening) return broken();
  open_.chop(1);
  if (open_.isEmpty()) {
    done_ = true;
    return Step::done;
  }
  expect_ = Expect::next;
  return Step::more;
}

JsonShape::Step JsonShape::feed(char c) { return feedInline(c); }

inline JsonShape::Step JsonShape::feedInline(char c) {
  // Nothing after its end belongs to it.
  if (done_ || broken_) return broken();
  if (expect_ == Expect::string) {
    if (escaped_) {
      escaped_ = false;
    } else if (c == '\\') {
      escaped_ = true;
    } else if (c == '"') {
      expect_ = key_ ? Expect::colon : Expect::next;
    }
    return Step::more;
  }
  if (expect_ == Expect::scalar) {
    if (isScalarByte(c)) return Step::more;
    expect_ = Expect::next;  // and the byte is what follows the value
  }
  if (isBlank(c)) return Step::more;
  switch (expect_) {
    case Expect::keyOrEnd:
      if (c == '}') return close(c);
      [[fallthrough]];
    case Expect::key:
      if (c != '"') return broken();
      key_ = true;
      expect_ = Expect::string;
      return Step::more;
    case Expect::colon:
      if (c != ':') return broken();
      expect_ = Expect::value;
      return Step::more;
    case Expect::valueOrEnd:
      if (c == ']') return close(c);
      [[fallthrough]];
    case Expect::value:
      if (c == '"') {
        key_ = false;
        expect_ = Expect::string;
        return Step::more;
      }
      if (c == '{' || c == '[') {
        if (open_.size() >= kMaxDepth) return broken();
        open_.append(c);
        expect_ = c == '{' ? Expect::keyOrEnd : Expect::valueOrEnd;
        return Step::more;
      }
      if (isScalarByte(c)) {
        expect_ = Expect::scalar;
        return Step::more;
      }
      return broken();
    case Expect::next:
      if (c == ',') {
        expect_ = open_.back() == '{' ? Expect::key : Expect::value;
        return Step::more;
      }
      if (c == '}' || c == ']') return close(c);
      return broken();
    case Expect::string:
    case Expect::scalar:
      break;
  }
  return broken();
}

// --- SocketFrameSplitter ---

namespace {

// Frame starts followed at once inside one open object: more than a few
// means a text full of "}{", whose starts all break at their next byte.
constexpr size_t kMaxCandidates = 8;

}  // namespace

void SocketFrameSplitter::reset() {
  buffer_.clear();
  pos_ = 0;
  inObject_ = false;
  objectStart_ = 0;
  objectSize_ = 0;
  skipping_ = false;
  shape_ = JsonShape();
  candidates_.clear();
  resyncing_ = false;
  lastNonBlank_ = 0;
}

SocketFrameSplitter::Result SocketFrameSplitter::feed(const QByteArray& bytes) {
  Result result;
  buffer_.append(bytes);
  scan(result);
  // Keep only what an incomplete message, a frame start beside it or a cut
  // word still needs.
  qsizetype keepFrom = pos_;
  if (inObject_ && !skipping_) keepFrom = std::min(keepFrom, objectStart_);
  if (!candidates_.empty()) keepFrom = std::min(keepFrom, candidates_.front().start);
  if (keepFrom > 0) {
    buffer_.remove(0, keepFrom);
    pos_ -= keepFrom;
    objectStart_ -= keepFrom;
    for (Candidate& k : candidates_) k.start -= keepFrom;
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
      lastNonBlank_ = buffer_[i - 1];
      continue;
    }
    if (!terminated && isWordPrefix(buffer_, i, end)) {
      pos_ = i;  // a word cut by the read: wait for its end
      return false;
    }
    result.dropped.append(QStringLiteral("not a message (%1 bytes)").arg(end - i));
    break;
  }
  if (end > pos_) lastNonBlank_ = buffer_[end - 1];
  pos_ = end;
  return true;
}

void SocketFrameSplitter::openObject(qsizetype at) {
  inObject_ = true;
  objectStart_ = at;
  objectSize_ = 1;
  skipping_ = false;
  shape_ = JsonShape();
  candidates_.clear();
}

void SocketFrameSplitter::emitObject(Result& result, qsizetype from, qsizetype to) {
  QByteArray object = buffer_.mid(from, to - from);
  if (isWellFormedUtf8(object)) {
    result.frames.append({SocketFrame::Kind::jsonObject, std::move(object)});
  } else {
    result.dropped.append(QStringLiteral("a message that is not UTF-8 (%1 bytes)").arg(object.size()));
  }
}

void SocketFrameSplitter::objectBroke(Result& result) {
  // pos_ is past the byte that broke it. The earliest frame start inside it
  // is where the next message began.
  if (!candidates_.empty()) {
    Candidate next = std::move(candidates_.front());
    candidates_.erase(candidates_.begin());
    result.dropped.append(
        QStringLiteral("a message that breaks off (%1 bytes)").arg(objectSize_ - (pos_ - next.start)));
    if (next.complete) {
      // It ended on the very byte that broke the object; what started
      // after it lies inside it.
      emitObject(result, next.start, pos_);
      inObject_ = false;
      candidates_.clear();
      return;
    }
    objectStart_ = next.start;
    objectSize_ = pos_ - next.start;
    skipping_ = false;
    shape_ = std::move(next.shape);
    return;
  }
  result.dropped.append(QStringLiteral("a message that breaks off (%1 bytes)").arg(objectSize_));
  inObject_ = false;
  skipping_ = false;
  resyncing_ = true;
}

void SocketFrameSplitter::step(Result& result) {
  // The body of a text: a run of bytes that neither end the string nor make
  // a frame start is stepped over at once (most of a message).
  if (candidates_.empty() && shape_.inPlainString()) {
    const char* data = buffer_.constData();
    qsizetype end =
        std::min(buffer_.size(), pos_ + (skipping_ ? buffer_.size() : kMaxBufferedBytes - objectSize_));
    qsizetype i = pos_;
    while (i < end) {
      const char c = data[i];
      if (c == '"' || c == '\\' || c == '{' || c == '}') break;
      ++i;
    }
    if (i > pos_) {
      for (qsizetype k = i - 1; k >= pos_; --k) {
        if (!isBlank(data[k])) {
          lastNonBlank_ = data[k];
          break;
        }
      }
      objectSize_ += i - pos_;
      pos_ = i;
      if (!skipping_ && objectSize_ >= kMaxBufferedBytes) {
        result.dropped.append(QStringLiteral("a message over %1 bytes").arg(kMaxBufferedBytes));
        skipping_ = true;
      }
      return;
    }
  }
  const char c = buffer_[pos_];
  const bool frameStart = c == '{' && lastNonBlank_ == '}';
  if (!candidates_.empty()) {
    for (Candidate& k : candidates_) {
      const JsonShape::Step s = k.shape.feed(c);
      if (s == JsonShape::Step::done) k.complete = true;
      // Too long to be a message, like any other.
      if (s == JsonShape::Step::broken || pos_ + 1 - k.start > kMaxBufferedBytes) k.start = -1;
    }
    std::erase_if(candidates_, [](const Candidate& k) { return k.start < 0; });
  }
  if (frameStart && candidates_.size() < kMaxCandidates) candidates_.push_back({pos_, JsonShape(), false});
  if (tookByte(c, shape_.feed(c), result)) return;
  // The object goes on: a frame start that closed inside it was part of it.
  if (!candidates_.empty()) std::erase_if(candidates_, [](const Candidate& k) { return k.complete; });
  noteCap(result);
}

inline bool SocketFrameSplitter::tookByte(char c, JsonShape::Step s, Result& result) {
  if (!isBlank(c)) lastNonBlank_ = c;
  ++pos_;
  ++objectSize_;
  if (s == JsonShape::Step::done) {
    objectEnded(result);
    return true;
  }
  if (s == JsonShape::Step::broken) {
    objectBroke(result);
    return true;
  }
  return false;
}

void SocketFrameSplitter::objectEnded(Result& result) {
  // An oversized one ends here: what follows is the next message.
  if (!skipping_) emitObject(result, objectStart_, pos_);
  inObject_ = false;
  skipping_ = false;
  candidates_.clear();
}

void SocketFrameSplitter::noteCap(Result& result) {
  if (!skipping_ && objectSize_ >= kMaxBufferedBytes) {
    // Too long to be a message: drop what was held and read past the rest
    // of it, still following its shape, so that the objects nested in it
    // never pass for messages of their own.
    result.dropped.append(QStringLiteral("a message over %1 bytes").arg(kMaxBufferedBytes));
    skipping_ = true;
  }
}

namespace {

// The bytes that end a run of a text's body: its closing quote, an escape,
// and the braces that may end or start a frame.
constexpr auto kEndsTextRun = [] {
  std::array<bool, 256> ends{};
  for (const unsigned char c : {'"', '\\', '{', '}'}) ends[c] = true;
  return ends;
}();

}  // namespace

void SocketFrameSplitter::run(Result& result) {
  // step() without its calls per byte: the shape is fed here, runs of a
  // text's body or of a number's letters are stepped over at once, and any
  // byte that starts a frame beside the object goes back to step().
  const char* const data = buffer_.constData();
  const qsizetype size = buffer_.size();
  while (pos_ < size) {
    // Up to the cap, so that reaching it is noted at the same byte as
    // step() notes it.
    const qsizetype limit = skipping_ ? size : std::min(size, pos_ + (kMaxBufferedBytes - objectSize_));
    if (shape_.inPlainString() || shape_.inScalar()) {
      qsizetype i = pos_;
      if (shape_.inScalar()) {
        while (i < limit && isScalarByte(data[i])) ++i;
      } else {
        while (i < limit && !kEndsTextRun[static_cast<unsigned char>(data[i])]) ++i;
      }
      if (i > pos_) {
        for (qsizetype k = i - 1; k >= pos_; --k) {
          if (!isBlank(data[k])) {
            lastNonBlank_ = data[k];
            break;
          }
        }
        objectSize_ += i - pos_;
        pos_ = i;
        if (!skipping_ && objectSize_ >= kMaxBufferedBytes) noteCap(result);
        continue;
      }
    }
    const char c = data[pos_];
    if (c == '{' && lastNonBlank_ == '}') return;  // a frame start: step() follows it
    if (tookByte(c, shape_.feedInline(c), result)) return;
    if (!skipping_ && objectSize_ >= kMaxBufferedBytes) noteCap(result);
  }
}

void SocketFrameSplitter::scan(Result& result) {
  while (pos_ < buffer_.size()) {
    if (inObject_) {
      if (candidates_.empty()) run(result);
      // A frame start met inside the object, or what follows it.
      if (inObject_ && pos_ < buffer_.size()) step(result);
      continue;
    }
    const char c = buffer_[pos_];
    if (resyncing_) {
      // Past a broken object: the next message starts at a "{" right after
      // a "}".
      if (c == '{' && lastNonBlank_ == '}') {
        resyncing_ = false;
        continue;  // taken as an object's start below
      }
      if (!isBlank(c)) lastNonBlank_ = c;
      ++pos_;
      continue;
    }
    if (isBlank(c)) {
      ++pos_;
      continue;
    }
    if (c == '{') {
      openObject(pos_);
      lastNonBlank_ = c;
      ++pos_;
      continue;
    }
    if (!takeWordRun(result)) return;
  }
}

}  // namespace tixo::socket
