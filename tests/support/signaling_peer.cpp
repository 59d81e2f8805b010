/*
 * Two test clients for a signaling server on the local host, both trusting the test CA.
 * SignalingPeer uses QWebSocket and keeps each text message as JSON, with taken_ marking those
 * waitFor() has handed out. RawSignalingClient speaks HTTP and WebSocket framing by hand over a
 * TLS socket, which lets a test stop before the handshake or stop reading while connected. Signal
 * handlers record incoming data and closure, and the waiting methods poll those fields.
 */
#include "support/signaling_peer.h"

#include "foundation/json_write.h"
#include "support/wait.h"

#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QUrl>
#include <QWebSocket>

namespace tixo::test {

SignalingPeer::SignalingPeer(quint16 port, QString path, QObject* parent)
    : QObject(parent), port_(port), path_(std::move(path)) {}

SignalingPeer::~SignalingPeer() {
  if (socket_) {
    // Disconnected first because abort() can emit disconnected, whose handler would write to this
    // object during its destruction.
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
    // Text that is no JSON is kept under the type "unparsable", so a test can wait for it like any
    // other message.
    if (message.is_discarded()) message = Json{{"type", "unparsable"}, {"data", text.toStdString()}};
    received_.append(std::move(message));
    // taken_ runs parallel to received_: both grow here together, and waitFor() uses one index for
    // both.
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
  // A refused connection ends the wait through closed_, so the state is checked again to tell
  // success from refusal.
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
        // Each check scans from the oldest message, so one that arrived before the call is found
        // too. Messages of other types stay untaken: with "a", "b", "a" received, waiting for "b"
        // leaves both "a" for later calls.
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

// Includes messages waitFor() has already taken, and takes none itself.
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

namespace {

// A client's text frame: FIN, text, masked with a fixed key.
QByteArray maskedTextFrame(const QByteArray& payload) {
  QByteArray frame;
  frame.append(char(0x81));
  const qint64 size = payload.size();
  if (size < 126) {
    // The high bit says that a mask follows; the low seven bits hold the size up to 125, so 5
    // bytes give 0x85.
    frame.append(char(0x80 | size));
  } else if (size < 65536) {
    // 126 announces a 16-bit size, high byte first: 300 bytes give 0xFE, 0x01, 0x2C.
    frame.append(char(0x80 | 126));
    frame.append(char((size >> 8) & 0xff));
    frame.append(char(size & 0xff));
  } else {
    frame.append(char(0x80 | 127));
    for (int shift = 56; shift >= 0; shift -= 8) frame.append(char((size >> shift) & 0xff));
  }
  // The protocol requires frames from a client to be masked, and a server must close the
  // connection on an unmasked one.
  const char mask[4] = {0x37, 0x5a, 0x11, 0x6c};
  frame.append(mask, 4);
  for (qint64 i = 0; i < size; ++i) frame.append(char(payload[i] ^ mask[i % 4]));
  return frame;
}

}  // namespace

RawSignalingClient::RawSignalingClient(quint16 port, const QHostAddress& from, QObject* parent)
    : QObject(parent), port_(port), from_(from), socket_(std::make_unique<QSslSocket>()) {
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  tls.setCaCertificates(QSslCertificate::fromPath(QStringLiteral(TIXO_TEST_CERT_DIR "/ca.pem")));
  socket_->setSslConfiguration(tls);
  QObject::connect(socket_.get(), &QSslSocket::readyRead, this, [this] { received_ += socket_->readAll(); });
  QObject::connect(socket_.get(), &QSslSocket::disconnected, this, [this] { closed_ = true; });
  QObject::connect(socket_.get(), &QSslSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
    // A connection attempt that fails never emits disconnected, so the error has to end the waits.
    // An error while still connected leaves that to the disconnected signal.
    if (socket_->state() != QAbstractSocket::ConnectedState) closed_ = true;
  });
  // Binding before connecting fixes the source address, so the server can see clients from
  // different loopback addresses.
  if (from_ != QHostAddress::LocalHost) socket_->bind(from_);
}

RawSignalingClient::~RawSignalingClient() {
  QObject::disconnect(socket_.get(), nullptr, this, nullptr);
  socket_->abort();
}

// Opens the TCP connection alone: no TLS handshake starts and nothing is sent.
bool RawSignalingClient::connectOnly() {
  socket_->connectToHost(QHostAddress::LocalHost, port_);
  return waitUntil([this] { return socket_->state() == QAbstractSocket::ConnectedState || closed_; }) &&
         !closed_;
}

bool RawSignalingClient::openAndAnnounce(const QString& credential, const QString& id, const QString& name) {
  socket_->connectToHostEncrypted(QStringLiteral("127.0.0.1"), port_);
  if (!waitUntil([this] { return socket_->isEncrypted() || closed_; }) || closed_) return false;
  socket_->write("GET /ws HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port_) +
                 "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                 "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n"
                 "Authorization: Bearer " +
                 credential.toUtf8() + "\r\n\r\n");
  // Waits for the blank line that ends the response headers; any status but 101 means the upgrade
  // was refused. The headers stay in received_, ahead of the server's frames.
  if (!waitUntil([this] { return received_.contains("\r\n\r\n") || closed_; }) ||
      !received_.startsWith("HTTP/1.1 101"))
    return false;
  // With an empty id the connection is upgraded but no "new" message is sent.
  if (!id.isEmpty())
    sendText(QByteArray::fromStdString(tixo::jsonText(Json{
        {"type", "new"},
        {"data", {{"name", name.toStdString()}, {"id", id.toStdString()}, {"user_agent", "raw-peer"}}}})));
  return true;
}

// Needs the upgrade done by openAndAnnounce(), as the server reads frames only after it.
void RawSignalingClient::sendText(const QByteArray& text) { socket_->write(maskedTextFrame(text)); }

void RawSignalingClient::stopReading() {
  QObject::disconnect(socket_.get(), &QSslSocket::readyRead, this, nullptr);
  // The kernel keeps its window as it is while nothing is read (a buffer
  // fixed small here would make the late reading crawl).
  socket_->setReadBufferSize(1);
}

void RawSignalingClient::resumeReading() {
  QObject::connect(socket_.get(), &QSslSocket::readyRead, this, [this] { received_ += socket_->readAll(); });
  // Zero removes the limit again.
  socket_->setReadBufferSize(0);
  // Data already buffered may bring no new readyRead, so it is fetched here.
  received_ += socket_->readAll();
}

bool RawSignalingClient::waitClosed(std::chrono::milliseconds bound) {
  return waitUntil([this] { return closed_; }, bound);
}

}  // namespace tixo::test
