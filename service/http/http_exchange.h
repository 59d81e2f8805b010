#pragma once
// One request and its answer on a connection of the HTTP server.
//
// A handler gets the exchange when the whole request (body included) has
// arrived. It may answer at once or later (keep a QPointer: the exchange is
// destroyed when the client goes away or the answer is finished). Besides the
// plain respond(), the step-by-step calls let a test server hold back its
// answer, send part of a body, or drop the connection on purpose.

#include "http/http_types.h"

#include <QObject>
#include <QPointer>

namespace tixo::server {

class HttpConnection;

class HttpExchange : public QObject {
  Q_OBJECT
 public:
  ~HttpExchange() override;

  const HttpRequest& request() const { return request_; }
  HttpRequest& request() { return request_; }
  // The connection's number on its server (1 for the first accepted), which
  // tells kept-alive requests apart from ones on fresh connections.
  int connectionId() const;
  // How many requests came before this one on the same connection.
  int indexOnConnection() const { return index_; }

  // Whole answer: head, then the body bytes or the streamed device. Adds
  // Content-Length (or chunked coding for a sequential device) unless the
  // headers already frame the body, and "Connection: close" when the
  // connection will close afterwards.
  void respond(HttpResponse response);
  void respond(int status, QByteArray jsonBody) { respond(HttpResponse::json(std::move(jsonBody), status)); }

  // Step by step. writeHead sends the status line and exactly these headers.
  // With Content-Length the body bytes go out as given; with
  // "Transfer-Encoding: chunked" each writeBody() becomes one chunk; with
  // neither, the end of the body is the end of the connection.
  void writeHead(int status, const HttpHeaders& headers);
  void writeBody(const QByteArray& part);
  void end();
  // Sends what is queued, then closes the connection, whatever the head promised.
  void closeConnection();
  // Drops the connection at once; queued bytes are discarded.
  void abortConnection();

  bool headSent() const { return headSent_; }
  bool isFinished() const { return finished_; }

 Q_SIGNALS:
  // The client closed the connection (or it failed) before the answer ended.
  void clientGone();

 private:
  friend class HttpConnection;
  HttpExchange(HttpConnection* connection, HttpRequest request, int index);
  void startStream(std::shared_ptr<QIODevice> device, bool chunked);

  QPointer<HttpConnection> connection_;
  HttpRequest request_;
  int index_ = 0;
  bool headSent_ = false;
  bool finished_ = false;
  bool chunked_ = false;
  bool framed_ = false;      // Content-Length or chunked: the connection may be kept
  bool closeAfter_ = false;  // the answer ends the connection
};

}  // namespace tixo::server
