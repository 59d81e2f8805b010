#pragma once
// One accepted connection of HttpServer (internal to the server layer): TLS or
// plain detection, reading and parsing requests one at a time, writing
// answers and pumping streamed bodies with back-pressure.

#include "http/request_parser.h"

#include <QObject>
#include <QPointer>
#include <QSslSocket>

#include <memory>

namespace tixo::server {

class HttpExchange;
class HttpServer;

class HttpConnection : public QObject {
  Q_OBJECT
 public:
  HttpConnection(int id, qintptr descriptor, HttpServer* server);
  ~HttpConnection() override;

  bool isValid() const { return mode_ != Mode::Closed; }
  int id() const { return id_; }
  void abort();

  // For HttpExchange.
  void write(const QByteArray& bytes);
  void startStream(std::shared_ptr<QIODevice> device, bool chunked);
  void finishExchange(HttpExchange* exchange, bool close);
  void closeAfterFlush();
  bool isEncrypted() const { return socket_->isEncrypted(); }

 private:
  enum class Mode { Detecting, Handshaking, Open, Closing, Closed };

  void onReadyRead();
  void onBytesWritten();
  void processInput();
  void answerParseError(int status, const QByteArray& why);
  void pump();
  void handleClosed();
  qint64 pendingBytes() const;

  int id_;
  QPointer<HttpServer> server_;
  QSslSocket* socket_;
  Mode mode_ = Mode::Detecting;
  RequestParser parser_;
  QByteArray inbox_;
  QPointer<HttpExchange> exchange_;
  int served_ = 0;
  bool processing_ = false;
  bool continueSent_ = false;
  bool processScheduled_ = false;
  std::shared_ptr<QIODevice> stream_;
  bool streamChunked_ = false;
};

}  // namespace tixo::server
