#include "http/request_parser.h"

#include <QDir>

#include <algorithm>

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

bool RequestParser::takeLine(QByteArray& input, QByteArray& line, qint64 maxLength) {
  const qsizetype end = input.indexOf('\n');
  if (end < 0) {
    if (input.size() > maxLength) fail(400, "line too long");
    return false;
  }
  if (end > maxLength) {
    fail(400, "line too long");
    return false;
  }
  line = input.left(end);
  if (line.endsWith('\r')) line.chop(1);
  input.remove(0, end + 1);
  return true;
}

void RequestParser::feed(QByteArray& input) {
  while (true) {
    switch (state_) {
      case State::Head: {
        // Stray empty lines between kept-alive requests are skipped.
        qsizetype skip = 0;
        while (skip < input.size() && (input[skip] == '\r' || input[skip] == '\n')) ++skip;
        if (skip > 0) input.remove(0, skip);
        const qsizetype crlf = input.indexOf("\r\n\r\n");
        const qsizetype lf = input.indexOf("\n\n");
        qsizetype end = -1;
        qsizetype sepLength = 0;
        if (crlf >= 0 && (lf < 0 || crlf < lf)) {
          end = crlf;
          sepLength = 4;
        } else if (lf >= 0) {
          end = lf;
          sepLength = 2;
        }
        if (end < 0) {
          if (input.size() > limits_.maxHeadBytes) fail(431, "request head too large");
          return;
        }
        if (end > limits_.maxHeadBytes) {
          fail(431, "request head too large");
          return;
        }
        const QByteArray head = input.left(end);
        input.remove(0, end + sepLength);
        if (!parseHead(head)) return;
        break;
      }
      case State::Body:
      case State::ChunkData: {
        const qint64 n = std::min<qint64>(remaining_, input.size());
        if (n > 0) {
          if (!appendBody(input.constData(), n)) return;
          input.remove(0, n);
          remaining_ -= n;
        }
        if (remaining_ > 0) return;
        if (state_ == State::Body) {
          if (!finishBody()) return;
          state_ = State::Complete;
        } else {
          state_ = State::ChunkDataEnd;
        }
        break;
      }
      case State::ChunkSize: {
        QByteArray line;
        if (!takeLine(input, line, kMaxChunkLine)) return;
        const qsizetype semicolon = line.indexOf(';');
        const QByteArray sizeText = trimmedOws(semicolon >= 0 ? line.left(semicolon) : line);
        qint64 size = 0;
        if (!parseHex(sizeText, size)) {
          fail(400, "bad chunk size");
          return;
        }
        if (size == 0) {
          state_ = State::Trailer;
          break;
        }
        if (request_.bodySize + size > limits_.maxBodyBytes) {
          fail(413, "body too large");
          return;
        }
        remaining_ = size;
        state_ = State::ChunkData;
        break;
      }
      case State::ChunkDataEnd: {
        QByteArray line;
        if (!takeLine(input, line, kMaxChunkLine)) return;
        if (!line.isEmpty()) {
          fail(400, "chunk not followed by CRLF");
          return;
        }
        state_ = State::ChunkSize;
        break;
      }
      case State::Trailer: {
        QByteArray line;
        if (!takeLine(input, line, limits_.maxHeadBytes)) return;
        if (line.isEmpty()) {
          if (!finishBody()) return;
          state_ = State::Complete;
          break;
        }
        // Trailer fields are read past and dropped: nothing here uses them.
        trailerBytes_ += line.size();
        if (trailerBytes_ > limits_.maxHeadBytes) {
          fail(431, "trailer too large");
          return;
        }
        break;
      }
      case State::Complete:
      case State::Failed:
        return;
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
    if (length > limits_.maxBodyBytes) {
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
  trailerBytes_ = 0;
  expectsContinue_ = false;
  errorStatus_ = 0;
  errorText_.clear();
  return done;
}

}  // namespace tixo::server
