#pragma once
// One accepted connection of HttpServer (internal to the server layer): TLS or
// plain detection, reading and parsing requests one at a time, writing
// answers and pumping streamed bodies with back-pressure.

#include "http/request_parser.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QSslSocket>
#include <QTimer>

#include <chrono>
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
  QHostAddress peerAddress() const { return peer_; }
  // A request is being handled or answered (the time limits wait for it),
  // or its body is on its way: the connection is not merely waiting.
  bool isBusy() const { return !exchange_.isNull() || waiting_ == Wait::Body; }
  void abort();

  // For HttpExchange.
  void write(const QByteArray& bytes);
  void startStream(std::shared_ptr<QIODevice> device, bool chunked);
  void finishExchange(HttpExchange* exchange, bool close);
  void closeAfterFlush();
  bool isEncrypted() const { return socket_->isEncrypted(); }

 private:
  enum class Mode { Detecting, Handshaking, Open, Closing, Closed };
  // What the connection's one deadline is waiting for.
  enum class Wait { Nothing, Head, Body, NextRequest, Handshake };

  void onReadyRead();
  void onBytesWritten();
  void processInput();
  void answerParseError(int status, const QByteArray& why);
  void pump();
  void handleClosed();
  qint64 pendingBytes() const;
  void waitFor(Wait what);
  void onDeadline();
  // Drops the consumed front of the inbox once it is the larger part, so
  // that pipelined requests cost one copy of their bytes in all.
  void compactInbox();

  int id_;
  QPointer<HttpServer> server_;
  QSslSocket* socket_;
  Mode mode_ = Mode::Detecting;
  QHostAddress peer_;
  RequestParser parser_;
  QByteArray inbox_;
  qsizetype inboxPos_ = 0;  // bytes of the inbox the parser has taken
  QTimer deadline_;
  Wait waiting_ = Wait::Nothing;
  std::chrono::milliseconds headTimeout_;
  std::chrono::milliseconds idleTimeout_;
  std::chrono::milliseconds bodyTimeout_;
  std::chrono::milliseconds handshakeTimeout_;
  // When the body of the request being read must be whole.
  std::chrono::steady_clock::time_point bodyDue_;
  QPointer<HttpExchange> exchange_;
  int served_ = 0;
  bool processing_ = false;
  bool continueSent_ = false;
  bool processScheduled_ = false;
  std::shared_ptr<QIODevice> stream_;
  bool streamChunked_ = false;
};

}  // namespace tixo::server
