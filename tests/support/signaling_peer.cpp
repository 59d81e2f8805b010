#include "support/signaling_peer.h"

#include "foundation/json_write.h"
#include "support/wait.h"

#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QUrl>
#include <QWebSocket>

namespace tixo::test {

SignalingPeer::SignalingPeer(quint16 port, QString path, QObject* parent)
    : QObject(parent), port_(port), path_(std::move(path)) {}

SignalingPeer::~SignalingPeer() {
  if (socket_) {
    QObject::disconnect(socket_.get(), nullptr, this, nullptr);
    socket_->abort();
  }
}

bool SignalingPeer::open(const QString& credential) {
  socket_ = std::make_unique<QWebSocket>();
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  tls.setCaCertificates(QSslCertificate::fromPath(QStringLiteral(TIXO_TEST_CERT_DIR "/ca.pem")));
  socket_->setSslConfiguration(tls);
  QObject::connect(socket_.get(), &QWebSocket::textMessageReceived, this, [this](const QString& text) {
    Json message = Json::parse(text.toStdString(), nullptr, false);
    if (message.is_discarded()) message = Json{{"type", "unparsable"}, {"data", text.toStdString()}};
    received_.append(std::move(message));
    taken_.append(false);
  });
  QObject::connect(socket_.get(), &QWebSocket::disconnected, this, [this] {
    closed_ = true;
    closeCode_ = int(socket_->closeCode());
  });
  QUrl url;
  url.setScheme(QStringLiteral("wss"));
  url.setHost(QStringLiteral("127.0.0.1"));
  url.setPort(port_);
  url.setPath(path_);
  QNetworkRequest request(url);
  if (!credential.isEmpty()) request.setRawHeader("Authorization", "Bearer " + credential.toUtf8());
  socket_->open(request);
  return waitUntil([this] { return socket_->state() == QAbstractSocket::ConnectedState || closed_; }) &&
         socket_->state() == QAbstractSocket::ConnectedState;
}

bool SignalingPeer::isOpen() const { return socket_ && socket_->state() == QAbstractSocket::ConnectedState; }

void SignalingPeer::announce(const QString& id, const QString& name) {
  send(QStringLiteral("new"),
       Json{{"name", name.toStdString()}, {"id", id.toStdString()}, {"user_agent", "test-peer"}});
}

void SignalingPeer::send(const QString& type, const Json& data) {
  Json message = Json::object();
  message["type"] = type.toStdString();
  message["data"] = data;
  sendText(QString::fromStdString(tixo::jsonText(message)));
}

void SignalingPeer::sendText(const QString& text) {
  if (socket_) socket_->sendTextMessage(text);
}

void SignalingPeer::close() {
  if (socket_) socket_->close();
}

std::optional<Json> SignalingPeer::waitFor(const QString& type, std::chrono::milliseconds bound) {
  const std::string wanted = type.toStdString();
  std::optional<Json> found;
  waitUntil(
      [&] {
        for (qsizetype i = 0; i < received_.size(); ++i) {
          if (taken_[i] || !received_[i].is_object() || received_[i].value("type", "") != wanted) continue;
          taken_[i] = true;
          found = received_[i];
          return true;
        }
        return false;
      },
      bound);
  return found;
}

QList<Json> SignalingPeer::receivedOf(const QString& type) const {
  QList<Json> out;
  const std::string wanted = type.toStdString();
  for (const Json& message : received_)
    if (message.is_object() && message.value("type", "") == wanted) out.append(message);
  return out;
}

bool SignalingPeer::waitClosed(std::chrono::milliseconds bound) {
  return waitUntil([this] { return closed_; }, bound);
}

}  // namespace tixo::test
