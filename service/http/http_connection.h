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
#include <optional>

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
  const QHostAddress& peerAddress() const { return peer_; }
  // How the connection stands when a newcomer needs its room (the lower
  // gives way first): one that only waits for its next request (the one
  // idle longest first) before one with a request on its way (its TLS
  // handshake, its head or its body), and of those the one furthest behind
  // its pace, so the slowest body goes first and a newcomer's request,
  // which starts with the whole grace, after it. None while its request is
  // handled or answered.
  struct Standing {
    bool requestUnderWay = false;
    std::chrono::steady_clock::time_point due;
    auto operator<=>(const Standing&) const = default;
  };
  std::optional<Standing> standing() const;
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
  // Credits the pace of the body being read with bytes just read.
  void earnPace(qint64 bytes);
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
  std::chrono::milliseconds bodyGrace_;
  qint64 minBodyRate_;
  // When the body of the request being read must be whole.
  std::chrono::steady_clock::time_point bodyDue_;
  // When the request under way falls behind its pace: what its bytes have
  // earned so far since it began (since its head, for its body), at most
  // bodyGrace_ ahead. Only a body is cut by it.
  std::chrono::steady_clock::time_point paceDue_;
  // When the one deadline fires.
  std::chrono::steady_clock::time_point due_;
  QPointer<HttpExchange> exchange_;
  int served_ = 0;
  bool processing_ = false;
  bool continueSent_ = false;
  bool processScheduled_ = false;
  std::shared_ptr<QIODevice> stream_;
  bool streamChunked_ = false;
};

}  // namespace tixo::server
