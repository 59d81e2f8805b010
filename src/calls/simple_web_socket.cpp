#include "calls/simple_web_socket.h"

#include "api/network_access.h"
#include "foundation/clock.h"
#include "foundation/debug_channels.h"

#include <QNetworkRequest>
#include <QPointer>
#include <QPromise>
#include <QSslError>
#include <QWebSocket>

#include <qcoro/qcorofuture.h>

#include <memory>

namespace tixo::calls {

namespace {

// The opening's outcome: empty when open, else the failure's text. Settled
// once, by whichever of the socket's signals or the bound comes first.
struct Opening {
  QPromise<QString> promise;
  QString sslProblems;
  void settle(const QString& error) {
    if (promise.future().isFinished()) return;
    promise.addResult(error);
    promise.finish();
  }
};

}  // namespace

SimpleWebSocket::SimpleWebSocket(QUrl url, QObject* parent) : QObject(parent), url(std::move(url)) {}

SimpleWebSocket::~SimpleWebSocket() {
  // A connect() still waiting resumes, finds this object gone and returns.
  if (abandonOpening_) abandonOpening_();
  if (webSocket_) {
    // The owner is gone: no handler runs for the end it causes.
    QObject::disconnect(webSocket_, nullptr, this, nullptr);
    webSocket_->abort();
  }
}

QCoro::Task<> SimpleWebSocket::connect() {
  if (connectStarted_) co_return;
  connectStarted_ = true;
  QPointer<SimpleWebSocket> guard(this);

  auto* socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
  // The system's roots plus the configured CA; a certificate that fails
  // verification aborts the TLS handshake, so nothing is ever sent on it.
  socket->setSslConfiguration(tixo::api::apiSslConfiguration());
  auto opening = std::make_shared<Opening>();
  opening->promise.start();
  abandonOpening_ = [opening] { opening->settle(QStringLiteral("the websocket went away")); };
  // Connected before anything is read, so no message or end that follows the
  // handshake at once can slip past.
  QObject::connect(socket, &QWebSocket::connected, this, [this, socket, opening] {
    if (opening->promise.future().isFinished() || ended_) return;
    webSocket_ = socket;
    opening->settle({});
    if (onOpen) onOpen();
  });
  QObject::connect(socket, &QWebSocket::textMessageReceived, this, [this](const QString& message) {
    if (!webSocket_ || ended_) return;
    if (onMessage) onMessage(message);
  });
  QObject::connect(socket, &QWebSocket::binaryMessageReceived, this, [](const QByteArray& message) {
    tixoDebugPrint(QStringLiteral("signaling: a binary message of %1 bytes ignored").arg(message.size()));
  });
  QObject::connect(socket, &QWebSocket::sslErrors, this, [opening](const QList<QSslError>& errors) {
    QStringList texts;
    for (const QSslError& error : errors) texts << error.errorString();
    opening->sslProblems = texts.join(QStringLiteral("; "));
  });
  QObject::connect(socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this,
                   [this, opening, socket](QAbstractSocket::SocketError) {
                     if (webSocket_) return;  // after the opening the end comes as disconnected()
                     QString text = socket->errorString();
                     if (!opening->sslProblems.isEmpty())
                       text += QStringLiteral(" (") + opening->sslProblems + ')';
                     opening->settle(text);
                   });
  QObject::connect(socket, &QWebSocket::disconnected, this, [this, opening, socket] {
    if (webSocket_) {
      ended();
      return;
    }
    const QString text = socket->errorString();
    opening->settle(text.isEmpty() ? QStringLiteral("the connection ended during the opening handshake")
                                   : text);
  });
  tixo::Timer::singleShot(tixo::Millis(kOpenBoundMs), socket, [opening] {
    opening->settle(
        QStringLiteral("the signaling server did not answer within %1 s").arg(kOpenBoundMs / 1000));
  });
  QNetworkRequest request(url);
  if (!credential.isEmpty()) request.setRawHeader("Authorization", "Bearer " + credential.toUtf8());
  socket->open(request);

  QFuture<QString> outcome = opening->promise.future();
  const QString error = co_await outcome;
  if (!guard) co_return;
  abandonOpening_ = {};
  if (error.isEmpty()) co_return;
  QObject::disconnect(socket, nullptr, this, nullptr);
  socket->abort();
  socket->deleteLater();
  failed(error);
}

void SimpleWebSocket::failed(const QString& error) {
  ended_ = true;
  if (onClose) onClose(500, error);
}

void SimpleWebSocket::ended() {
  if (ended_) return;
  ended_ = true;
  std::optional<int> code;
  std::optional<QString> reason;
  if (webSocket_) {
    code = int(webSocket_->closeCode());
    reason = webSocket_->closeReason();
  }
  QPointer<SimpleWebSocket> guard(this);
  if (onClose) onClose(code, reason);
  if (guard && webSocket_) webSocket_->deleteLater();
  if (guard) webSocket_ = nullptr;
}

void SimpleWebSocket::send(const QString& text) {
  if (!isOpen()) return;
  webSocket_->sendTextMessage(text);
  Q_EMIT sent(text);
}

void SimpleWebSocket::close() {
  if (!isOpen() || closeRequested_) return;
  closeRequested_ = true;
  webSocket_->close();
}

}  // namespace tixo::calls
