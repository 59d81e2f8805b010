#pragma once
// A small HTTP/1.1 server on 127.0.0.1 that speaks TLS and plain HTTP on one
// port: the first byte of a connection decides (0x16 opens a TLS handshake).
// It serves the local service and the tests' fake servers; unlike Qt's own
// HTTP server it streams bodies to and from disk and lets its user hold back,
// cut or drop an answer.

#include "http/accept_listener.h"
#include "http/connection_caps.h"
#include "http/http_exchange.h"
#include "http/request_parser.h"

#include <QObject>
#include <QSslConfiguration>

#include <chrono>
#include <functional>
#include <optional>

namespace tixo::server {

class HttpConnection;

// How long a connection may keep the server waiting, and how many it holds.
// While a handler works on a request or an answer streams out, no time
// limit runs: the handler decides.
struct ConnectionLimits : ConnectionCaps {
  // From a connection's start (or the first byte of a further request) until
  // the request's head is whole; a client that sends its head slowly is
  // answered 408 and closed.
  std::chrono::milliseconds headTimeout{10000};
  // Between requests on a kept-alive connection, and between reads of a
  // request body.
  std::chrono::milliseconds idleTimeout{60000};
  // From the end of a request's head until its body is whole, however the
  // bytes trickle in (408, then closed).
  std::chrono::milliseconds bodyTimeout{300000};
  // The pace a body keeps: each byte earns 1/minBodyRate of a second, and
  // the body is cut (408) once it is behind its earnings by bodyGrace; the
  // earnings never run more than bodyGrace ahead, so a fast start buys no
  // long stall later. At the defaults a body keeps 4 KiB a second, over any
  // stretch longer than its 10 s of grace; loopback and any link a client
  // uploads on go far faster, a drip of a byte now and then is cut within
  // the grace.
  std::chrono::milliseconds bodyGrace{10000};
  qint64 minBodyRate = 4096;  // bytes a second
  // For a TLS handshake, from its first byte to its end.
  std::chrono::milliseconds handshakeTimeout{10000};
  // The caps (ConnectionCaps): one more closes a connection (of that
  // address, or of any) that is not being answered: first the one that has
  // waited longest for its next request, else the one whose request (its
  // TLS handshake, head or body) is furthest behind the pace above, so a
  // slow body gives way before one that keeps its pace or a request just
  // begun, and an honest upload outlasts a crowd of drips. When every one
  // is being answered, the newcomer is refused. The total stays below the
  // process's descriptor limit, so a crowd of waiting connections never
  // keeps a client out.
};

class HttpServer : public QObject {
  Q_OBJECT
 public:
  using Handler = std::function<void(HttpExchange&)>;

  explicit HttpServer(QObject* parent = nullptr);
  ~HttpServer() override;

  // Called once per complete request. An exception that escapes it becomes a
  // 500 answer (when no head was sent yet), never an event-loop failure.
  void setHandler(Handler handler) { handler_ = std::move(handler); }

  // Enables TLS beside plain HTTP on the same port.
  void setTlsConfiguration(const QSslConfiguration& configuration);
  bool tlsEnabled() const { return tls_.has_value(); }
  // A server configuration from a PEM certificate (chain) file and a PEM
  // private key file; nothing (and *error set) when either does not load.
  static std::optional<QSslConfiguration> loadTlsConfiguration(const QString& certificatePath,
                                                               const QString& keyPath,
                                                               QString* error = nullptr);

  // Applies to connections accepted afterwards. A body limit that the
  // router answers (Router::bodyLimit) refuses an oversized body at its head.
  void setLimits(const ParserLimits& limits) { limits_ = limits; }
  const ParserLimits& limits() const { return limits_; }
  // Applies to connections accepted afterwards.
  void setConnectionLimits(const ConnectionLimits& limits) { connectionLimits_ = limits; }
  const ConnectionLimits& connectionLimits() const { return connectionLimits_; }

  // Listens on 127.0.0.1 only (never another address); 0 picks a free port.
  bool listen(quint16 port = 0);
  // Stops accepting; open connections go on until closeAllConnections().
  void close();
  bool isListening() const;
  quint16 port() const;
  QString errorString() const;

  // Drops every open connection at once.
  void closeAllConnections();
  int openConnections() const;

 Q_SIGNALS:
  void connectionOpened(int connectionId);
  void connectionClosed(int connectionId);

 private:
  friend class HttpConnection;
  void accept(qintptr descriptor);
  // The connection that gives way to a newcomer among those of the peer
  // address (or of every address, when it is null); none when each one is
  // being answered.
  HttpConnection* givingWay(const QHostAddress* peer) const;
  void dispatch(HttpExchange& exchange);
  void forget(HttpConnection* connection);

  AcceptListener* listener_;
  Handler handler_;
  std::optional<QSslConfiguration> tls_;
  ParserLimits limits_;
  ConnectionLimits connectionLimits_;
  QList<HttpConnection*> connections_;  // in the order they were accepted
  int nextConnectionId_ = 1;
};

}  // namespace tixo::server
