#include "http/request_parser.h"

#include <QDir>

#include <algorithm>
#include <cstring>

namespace tixo::server {

namespace {

// A chunk-size line is a hex number and optional extensions; anything longer
// than this is not a client speaking HTTP.
constexpr qint64 kMaxChunkLine = 4096;

bool isTokenChar(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

bool isToken(QByteArrayView text) {
  return !text.isEmpty() && std::all_of(text.begin(), text.end(), isTokenChar);
}

bool hasControlChars(QByteArrayView text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return uchar(c) < 0x20 || c == 0x7f; });
}

QByteArray trimmedOws(QByteArray value) {
  qsizetype start = 0;
  qsizetype end = value.size();
  while (start < end && (value[start] == ' ' || value[start] == '\t')) ++start;
  while (end > start && (value[end - 1] == ' ' || value[end - 1] == '\t')) --end;
  return value.mid(start, end - start);
}

bool parseDigits(QByteArrayView text, qint64& out) {
  if (text.isEmpty() || text.size() > 18) return false;
  qint64 value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  out = value;
  return true;
}

bool parseHex(QByteArrayView text, qint64& out) {
  if (text.isEmpty() || text.size() > 15) return false;
  qint64 value = 0;
  for (char c : text) {
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return false;
    value = value * 16 + digit;
  }
  out = value;
  return true;
}

}  // namespace

RequestParser::RequestParser(ParserLimits limits) : limits_(std::move(limits)) {}

void RequestParser::fail(int status, QByteArray why) {
  state_ = State::Failed;
  errorStatus_ = status;
  errorText_ = std::move(why);
}

bool RequestParser::takeLine(QByteArrayView input, qsizetype& pos, QByteArray& line, qint64 maxLength) {
  // Only as far as a line may reach: a client that never sends a line break
  // costs one look at each byte, not one per read.
  const qsizetype window = qsizetype(std::min<qint64>(input.size() - pos, maxLength + 1));
  const char* begin = input.data() + pos;
  const auto* newline = static_cast<const char*>(std::memchr(begin, '\n', size_t(window)));
  if (!newline) {
    if (input.size() - pos > maxLength) fail(400, "line too long");
    return false;
  }
  const qsizetype length = newline - begin;
  if (length > maxLength) {
    fail(400, "line too long");
    return false;
  }
  line = QByteArray(begin, length);
  if (line.endsWith('\r')) line.chop(1);
  pos += length + 1;
  return true;
}

// The end of the head in input[from, size): the index of the blank line's
// first byte and its length (4 for CRLF CRLF, 2 for LF LF), whichever starts
// first; -1 when there is none yet. `scanned` is where an earlier look at
// the same head stopped, so a head that arrives in many reads is searched
// once in all.
static qsizetype findHeadEnd(QByteArrayView input, qsizetype from, qsizetype& scanned, qsizetype& sepLength) {
  qsizetype i = std::max(from, scanned - 3);
  const qsizetype size = input.size();
  const char* data = input.data();
  while (i < size) {
    const auto* nl = static_cast<const char*>(std::memchr(data + i, '\n', size_t(size - i)));
    if (!nl) break;
    const qsizetype at = nl - data;
    if (at + 1 >= size) break;  // what follows the line break has not arrived
    if (at >= from + 1 && data[at - 1] == '\r' && data[at + 1] == '\r') {
      if (at + 2 >= size) break;
      if (data[at + 2] == '\n') {
        sepLength = 4;
        return at - 1;
      }
    }
    if (data[at + 1] == '\n') {
      sepLength = 2;
      return at;
    }
    i = at + 1;
  }
  scanned = size;
  return -1;
}

qsizetype RequestParser::feed(QByteArrayView input) {
  qsizetype pos = 0;
  while (true) {
    switch (state_) {
      case State::Head: {
        // Stray empty lines between kept-alive requests are skipped.
        if (headScanned_ == 0) {
          while (pos < input.size() && (input[pos] == '\r' || input[pos] == '\n')) ++pos;
        }
        qsizetype sepLength = 0;
        // The scan position is kept relative to the head's start.
        qsizetype scanned = headScanned_ > 0 ? pos + headScanned_ : 0;
        const qsizetype end = findHeadEnd(input, pos, scanned, sepLength);
        if (end < 0) {
          headScanned_ = std::max<qsizetype>(scanned - pos, 0);
          // At most the first three bytes of the blank line (CR LF CR) can be
          // among what has arrived, so more than that beyond the bound is a
          // head too large whatever comes next: the same answer as when the
          // whole head arrives at once.
          if (input.size() - pos > limits_.maxHeadBytes + 3) fail(431, "request head too large");
          return pos;
        }
        headScanned_ = 0;
        if (end - pos > limits_.maxHeadBytes) {
          fail(431, "request head too large");
          return pos;
        }
        const QByteArray head(input.data() + pos, end - pos);
        pos = end + sepLength;
        if (!parseHead(head)) return pos;
        break;
      }
      case State::Body:
      case State::ChunkData: {
        const qint64 n = std::min<qint64>(remaining_, input.size() - pos);
        if (n > 0) {
          if (!appendBody(input.data() + pos, n)) return pos;
          pos += qsizetype(n);
          remaining_ -= n;
        }
        if (remaining_ > 0) return pos;
        if (state_ == State::Body) {
          if (!finishBody()) return pos;
          state_ = State::Complete;
        } else {
          state_ = State::ChunkDataEnd;
        }
        break;
      }
      case State::ChunkSize: {
        QByteArray line;
        if (!takeLine(input, pos, line, kMaxChunkLine)) return pos;
        const qsizetype semicolon = line.indexOf(';');
        const QByteArray sizeText = trimmedOws(semicolon >= 0 ? line.left(semicolon) : line);
        qint64 size = 0;
        if (!parseHex(sizeText, size)) {
          fail(400, "bad chunk size");
          return pos;
        }
        if (size == 0) {
          state_ = State::Trailer;
          break;
        }
        if (request_.bodySize + size > bodyCap_) {
          fail(413, "body too large");
          return pos;
        }
        remaining_ = size;
        state_ = State::ChunkData;
        break;
      }
      case State::ChunkDataEnd: {
        QByteArray line;
        if (!takeLine(input, pos, line, kMaxChunkLine)) return pos;
        if (!line.isEmpty()) {
          fail(400, "chunk not followed by CRLF");
          return pos;
        }
        state_ = State::ChunkSize;
        break;
      }
      case State::Trailer: {
        QByteArray line;
        if (!takeLine(input, pos, line, limits_.maxHeadBytes)) return pos;
        if (line.isEmpty()) {
          if (!finishBody()) return pos;
          state_ = State::Complete;
          break;
        }
        // Trailer fields are read past and dropped: nothing here uses them.
        trailerBytes_ += line.size();
        if (trailerBytes_ > limits_.maxHeadBytes) {
          fail(431, "trailer too large");
          return pos;
        }
        break;
      }
      case State::Complete:
      case State::Failed:
        return pos;
    }
  }
}

bool RequestParser::parseHead(const QByteArray& head) {
  QList<QByteArray> lines = head.split('\n');
  for (auto& line : lines) {
    if (line.endsWith('\r')) line.chop(1);
  }
  const QList<QByteArray> parts = lines.value(0).split(' ');
  if (parts.size() != 3) {
    fail(400, "bad request line");
    return false;
  }
  const QByteArray& method = parts[0];
  QByteArray target = parts[1];
  const QByteArray& version = parts[2];
  if (!isToken(method) || target.isEmpty() || hasControlChars(target)) {
    fail(400, "bad request line");
    return false;
  }
  if (version != "HTTP/1.1" && version != "HTTP/1.0") {
    if (version.startsWith("HTTP/"))
      fail(505, "unsupported HTTP version");
    else
      fail(400, "bad request line");
    return false;
  }
  // Absolute form (as a proxy would be asked): keep only the path and query.
  if (target.startsWith("http://") || target.startsWith("https://")) {
    const qsizetype authority = target.indexOf("//") + 2;
    const qsizetype slash = target.indexOf('/', authority);
    target = slash >= 0 ? target.mid(slash) : QByteArray("/");
  }
  if (!target.startsWith('/') && target != "*") {
    fail(400, "bad request target");
    return false;
  }

  request_.method = method;
  request_.target = target;
  request_.version = version;
  const qsizetype question = target.indexOf('?');
  request_.path = question >= 0 ? target.left(question) : target;
  request_.query = question >= 0 ? target.mid(question + 1) : QByteArray();

  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QByteArray& line = lines[i];
    if (line.startsWith(' ') || line.startsWith('\t')) {
      fail(400, "folded header");  // obsolete line folding is refused, as RFC 9112 allows
      return false;
    }
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0 || !isToken(QByteArrayView(line).first(colon))) {
      fail(400, "bad header line");
      return false;
    }
    QByteArray value = trimmedOws(line.mid(colon + 1));
    if (std::any_of(value.begin(), value.end(), [](char c) { return c == '\0' || c == '\r'; })) {
      fail(400, "bad header value");
      return false;
    }
    if (request_.headers.size() >= limits_.maxHeaders) {
      fail(431, "too many headers");
      return false;
    }
    request_.headers.append(HttpHeader{line.left(colon), std::move(value)});
  }

  // Framing. A request with both Transfer-Encoding and Content-Length is
  // refused rather than guessed at: the two framings disagreeing is how
  // requests get smuggled past a peer.
  QList<QByteArray> lengths;
  QByteArray transferEncoding;
  for (const auto& [name, value] : request_.headers) {
    if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) lengths.append(value);
    if (name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0) {
      if (!transferEncoding.isEmpty()) transferEncoding += ',';
      transferEncoding += value;
    }
  }
  if (!transferEncoding.isEmpty() && !lengths.isEmpty()) {
    fail(400, "both Transfer-Encoding and Content-Length");
    return false;
  }
  const QByteArray expect = request_.header("Expect");
  bool hasBody = false;
  bodyCap_ = limits_.maxBodyBytes;
  if (limits_.bodyLimit) bodyCap_ = std::clamp<qint64>(limits_.bodyLimit(request_), 0, limits_.maxBodyBytes);
  if (!transferEncoding.isEmpty() && version == "HTTP/1.0") {
    // HTTP/1.0 has no transfer codings: such a body's framing is faulty
    // (RFC 9112, 6.1), and a guess could frame the next request wrongly.
    fail(400, "Transfer-Encoding in an HTTP/1.0 request");
    return false;
  }
  if (!transferEncoding.isEmpty()) {
    const QList<QByteArray> codings = transferEncoding.toLower().split(',');
    if (trimmedOws(codings.last()) != "chunked" || codings.size() > 1) {
      fail(501, "unsupported transfer coding");
      return false;
    }
    request_.chunked = true;
    hasBody = true;
    startBody();
    state_ = State::ChunkSize;
  } else if (!lengths.isEmpty()) {
    qint64 length = 0;
    for (const auto& text : lengths) {
      qint64 value = 0;
      if (!parseDigits(text, value) || (text != lengths.first())) {
        fail(400, "bad Content-Length");
        return false;
      }
      length = value;
    }
    if (length > bodyCap_) {
      fail(413, "body too large");
      return false;
    }
    remaining_ = length;
    hasBody = length > 0;
    startBody();
    state_ = hasBody ? State::Body : State::Complete;
  } else {
    state_ = State::Complete;
  }
  expectsContinue_ =
      hasBody && version == "HTTP/1.1" && expect.compare("100-continue", Qt::CaseInsensitive) == 0;
  return true;
}

void RequestParser::startBody() {
  request_.body.clear();
  request_.bodySize = 0;
  if (!request_.chunked && remaining_ > limits_.spoolThreshold) {
    appendBody(nullptr, 0);  // opens the spool file at once: the length is known to be large
  } else if (!request_.chunked && remaining_ > 0) {
    request_.body.reserve(remaining_);
  }
}

bool RequestParser::appendBody(const char* data, qint64 size) {
  const bool spoolNow = !request_.bodyFile && (request_.body.size() + size > limits_.spoolThreshold ||
                                               (!request_.chunked && remaining_ > limits_.spoolThreshold));
  if (spoolNow) {
    const QString dir = limits_.spoolDirectory.isEmpty() ? QDir::tempPath() : limits_.spoolDirectory;
    auto file = std::make_shared<QTemporaryFile>(dir + QStringLiteral("/tixo-body-XXXXXX"));
    if (!file->open()) {
      fail(500, "cannot spool the body");
      return false;
    }
    if (!request_.body.isEmpty() && file->write(request_.body) != request_.body.size()) {
      fail(500, "cannot spool the body");
      return false;
    }
    request_.body = QByteArray();
    request_.bodyFile = std::move(file);
  }
  if (size == 0) return true;
  if (request_.bodyFile) {
    if (request_.bodyFile->write(data, size) != size) {
      fail(500, "cannot spool the body");
      return false;
    }
  } else {
    request_.body.append(data, size);
  }
  request_.bodySize += size;
  return true;
}

bool RequestParser::finishBody() {
  if (request_.bodyFile) {
    if (!request_.bodyFile->flush()) {
      fail(500, "cannot spool the body");
      return false;
    }
    request_.bodyFile->seek(0);
  }
  return true;
}

HttpRequest RequestParser::takeRequest() {
  HttpRequest done = std::move(request_);
  request_ = HttpRequest();
  state_ = State::Head;
  remaining_ = 0;
  bodyCap_ = 0;
  trailerBytes_ = 0;
  headScanned_ = 0;
  expectsContinue_ = false;
  errorStatus_ = 0;
  errorText_.clear();
  return done;
}

}  // namespace tixo::server
