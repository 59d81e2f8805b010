/*
 * Turns a handler's answer into HTTP/1.1 bytes and passes them to the connection the exchange
 * belongs to. respond() adds missing framing, sends the head through writeHead() and then writes
 * the body or starts a stream; a handler going step by step calls writeHead(), writeBody() and
 * end() in that order. headSent_ and finished_ turn a second head or a late body part into a
 * no-op. end() hands closeAfter_ to the connection, which then closes or goes on to the next
 * request.
 */
#include "http/http_exchange.h"

#include "http/http_connection.h"

namespace tixo::server {

namespace {

QByteArray buildHead(int status, const HttpHeaders& headers) {
  QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
  for (const auto& [name, value] : headers) head += name + ": " + value + "\r\n";
  head += "\r\n";
  return head;
}

bool declaresChunked(const HttpHeaders& headers) {
  return headerValue(headers, "Transfer-Encoding").toLower().contains("chunked");
}

bool declaresClose(const HttpHeaders& headers) {
  return headerValue(headers, "Connection").toLower().contains("close");
}

bool statusHasNoBody(int status) { return (status >= 100 && status < 200) || status == 204 || status == 304; }

}  // namespace

HttpExchange::HttpExchange(HttpConnection* connection, HttpRequest request, int index)
    : QObject(connection), connection_(connection), request_(std::move(request)), index_(index) {}

HttpExchange::~HttpExchange() = default;

int HttpExchange::connectionId() const { return connection_ ? connection_->id() : 0; }

void HttpExchange::respond(HttpResponse response) {
  if (headSent_ || finished_ || !connection_) return;
  // A HEAD answer keeps the headers of the full one: a 12-byte body is announced as
  // Content-Length: 12, but its bytes are not written.
  const bool headOnly = request_.method == "HEAD" || statusHasNoBody(response.status);
  HttpHeaders headers = response.headers;
  const bool hasLength = hasHeader(headers, "Content-Length");
  bool chunked = declaresChunked(headers);
  // Framing chosen by the handler wins; a length is worked out only when neither form is present.
  if (!hasLength && !chunked && !statusHasNoBody(response.status)) {
    if (response.bodyDevice && response.bodyDevice->isSequential()) {
      headers.append(HttpHeader{"Transfer-Encoding", "chunked"});
      chunked = true;
    } else if (response.bodyDevice) {
      // Counted from the current position, because streaming reads on from there: a 1000-byte file
      // positioned at 200 is announced as 800.
      const qint64 size = response.bodyDevice->size() - response.bodyDevice->pos();
      headers.append(HttpHeader{"Content-Length", QByteArray::number(size)});
    } else {
      headers.append(HttpHeader{"Content-Length", QByteArray::number(response.body.size())});
    }
  }
  const QByteArray connection = request_.header("Connection").toLower();
  const bool clientCloses = request_.version == "HTTP/1.0" || connection.contains("close");
  if (clientCloses && !hasHeader(headers, "Connection")) headers.append(HttpHeader{"Connection", "close"});
  writeHead(response.status, headers);
  if (headOnly) {
    end();
  } else if (response.bodyDevice) {
    startStream(std::move(response.bodyDevice), chunked);
  } else {
    if (!response.body.isEmpty()) writeBody(response.body);
    end();
  }
}

void HttpExchange::writeHead(int status, const HttpHeaders& headers) {
  if (headSent_ || finished_ || !connection_) return;
  headSent_ = true;
  chunked_ = declaresChunked(headers);
  const bool bodyless = request_.method == "HEAD" || statusHasNoBody(status);
  // Without framing the client can find the end of the body only by the connection closing, so
  // closeAfter_ follows from this.
  framed_ = bodyless || chunked_ || hasHeader(headers, "Content-Length");
  const QByteArray connection = request_.header("Connection").toLower();
  closeAfter_ =
      !framed_ || declaresClose(headers) || request_.version == "HTTP/1.0" || connection.contains("close");
  connection_->write(buildHead(status, headers));
}

void HttpExchange::writeBody(const QByteArray& part) {
  // An empty part must not go out: in chunked coding a chunk of size 0 ends the body.
  if (!headSent_ || finished_ || !connection_ || part.isEmpty()) return;
  if (chunked_) {
    // The chunk size is hexadecimal, so a 26-byte part is preceded by 1a.
    connection_->write(QByteArray::number(part.size(), 16) + "\r\n" + part + "\r\n");
  } else {
    connection_->write(part);
  }
}

void HttpExchange::startStream(std::shared_ptr<QIODevice> device, bool chunked) {
  if (!connection_) return;
  chunked_ = chunked;
  connection_->startStream(std::move(device), chunked);
}

void HttpExchange::end() {
  if (finished_ || !connection_) return;
  // respond() calls end() again, but headSent_ is set by then, so this branch runs once.
  if (!headSent_) {
    respond(HttpResponse::json(R"({"error": "no_answer"})", 500));
    return;
  }
  if (chunked_) connection_->write("0\r\n\r\n");
  finished_ = true;
  // The connection frees this object with deleteLater(), so it is still alive when the call
  // returns.
  connection_->finishExchange(this, closeAfter_);
}

void HttpExchange::closeConnection() {
  // Set before the connection closes, so that its handleClosed() does not report clientGone for a
  // close the handler asked for.
  finished_ = true;
  if (connection_) connection_->closeAfterFlush();
}

void HttpExchange::abortConnection() {
  finished_ = true;
  if (connection_) connection_->abort();
}

}  // namespace tixo::server
