/*
 * Accepts loopback connections, keeps them in connections_ and hands their complete requests to
 * one handler. The listener passes a socket descriptor to accept(), which wraps it in a
 * connection, makes room under the caps and announces it. From then on the connection calls back:
 * dispatch() for a request, forget() once it has closed.
 */
#include "http/http_server.h"

#include "http/http_connection.h"

#include <QFile>
#include <QSslKey>

#include <exception>

namespace tixo::server {

HttpServer::HttpServer(QObject* parent)
    : QObject(parent),
      listener_(new AcceptListener([this](qintptr descriptor) { accept(descriptor); }, this)) {}

HttpServer::~HttpServer() {
  // Connections are children; stop them reporting back while they go.
  for (HttpConnection* connection : connections_) connection->disconnect(this);
  // Only the list is emptied here; the QObject destructor deletes the connections as children.
  connections_.clear();
}

void HttpServer::setTlsConfiguration(const QSslConfiguration& configuration) { tls_ = configuration; }

std::optional<QSslConfiguration> HttpServer::loadTlsConfiguration(const QString& certificatePath,
                                                                  const QString& keyPath, QString* error) {
  auto failed = [error](const QString& why) -> std::optional<QSslConfiguration> {
    if (error) *error = why;
    return std::nullopt;
  };
  const QList<QSslCertificate> chain = QSslCertificate::fromPath(certificatePath, QSsl::Pem);
  if (chain.isEmpty()) return failed(QStringLiteral("no certificate in ") + certificatePath);
  QFile keyFile(keyPath);
  if (!keyFile.open(QIODevice::ReadOnly)) return failed(QStringLiteral("cannot read ") + keyPath);
  const QByteArray pem = keyFile.readAll();
  // The PEM file is tried as an RSA key first and then as an elliptic curve key; a key of another
  // kind ends in the error below.
  QSslKey key(pem, QSsl::Rsa, QSsl::Pem);
  if (key.isNull()) key = QSslKey(pem, QSsl::Ec, QSsl::Pem);
  if (key.isNull()) return failed(QStringLiteral("no private key in ") + keyPath);
  QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
  configuration.setLocalCertificateChain(chain);
  configuration.setPrivateKey(key);
  // Clients are not asked for a certificate.
  configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
  configuration.setProtocol(QSsl::TlsV1_2OrLater);
  return configuration;
}

bool HttpServer::listen(quint16 port) { return listener_->listen(QHostAddress::LocalHost, port); }

void HttpServer::close() { listener_->close(); }

bool HttpServer::isListening() const { return listener_->isListening(); }

quint16 HttpServer::port() const { return listener_->serverPort(); }

QString HttpServer::errorString() const { return listener_->errorString(); }

void HttpServer::closeAllConnections() {
  // Iterates over a copy, because abort() reaches forget(), which removes the connection from
  // connections_ during the loop.
  const QList<HttpConnection*> open = connections_;
  for (HttpConnection* connection : open) connection->abort();
}

int HttpServer::openConnections() const { return int(connections_.size()); }

void HttpServer::accept(qintptr descriptor) {
  const int id = nextConnectionId_++;
  auto* connection = new HttpConnection(id, descriptor, this);
  // The socket did not take the descriptor. The connection was never listed or announced, so it is
  // deleted directly and without a signal; its id stays used up.
  if (!connection->isValid()) {
    delete connection;
    return;
  }
  // One address may not hold every connection: past its share, one of its
  // connections that is not being answered makes room; when none is, the
  // newcomer is turned away. The same in all, whatever the addresses.
  const bool room = makeRoom(
      connectionLimits_, connection->peerAddress(), connections_,
      [](const HttpConnection* other) { return &other->peerAddress(); },
      [this](const QHostAddress* peer) { return givingWay(peer); },
      [](HttpConnection* way) { way->abort(); });  // leaves connections_ at once
  // The newcomer is not in connections_ yet, so forget() finds nothing and no connectionClosed is
  // emitted for an id that was never announced. abort() also schedules its deletion.
  if (!room) {
    connection->abort();
    return;
  }
  // Listed before the signal, so a slot that asks for openConnections() already counts it.
  connections_.append(connection);
  Q_EMIT connectionOpened(id);
}

// Compares requestUnderWay first and the due time second: an idle connection due in 50 s gives way
// before an upload due in 2 s, and of two idle ones due in 20 s and 50 s the first goes.
HttpConnection* HttpServer::givingWay(const QHostAddress* peer) const {
  HttpConnection* chosen = nullptr;
  std::optional<HttpConnection::Standing> lowest;
  for (HttpConnection* other : connections_) {
    if (peer && other->peerAddress() != *peer) continue;
    const std::optional<HttpConnection::Standing> standing = other->standing();
    // The oldest of equals: connections_ is in the order of acceptance.
    if (standing && (!lowest || *standing < *lowest)) {
      lowest = standing;
      chosen = other;
    }
  }
  return chosen;
}

void HttpServer::forget(HttpConnection* connection) {
  // Signals only when the connection was really listed, so each announced connection is reported
  // closed at most once.
  if (connections_.removeOne(connection)) Q_EMIT connectionClosed(connection->id());
}

void HttpServer::dispatch(HttpExchange& exchange) {
  // Becomes null if the exchange is destroyed while the handler runs, so the catch blocks do not
  // touch a dead object.
  QPointer<HttpExchange> guard(&exchange);
  try {
    if (handler_) {
      // The handler may return without answering; until the exchange is finished the connection
      // takes no further request and runs no deadline.
      handler_(exchange);
    } else {
      exchange.respond(404, R"({"error": "not_found"})");
    }
  } catch (const std::exception& error) {
    // Once a head is out, a second status line would land in the body, so the exception is then
    // swallowed and the answer stays as it is.
    if (guard && !guard->headSent()) guard->respond(500, R"({"error": "internal_error"})");
  } catch (...) {
    if (guard && !guard->headSent()) guard->respond(500, R"({"error": "internal_error"})");
  }
}

}  // namespace tixo::server
