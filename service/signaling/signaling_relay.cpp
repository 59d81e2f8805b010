#include "signaling/signaling_relay.h"

#include "foundation/json_write.h"

#include <QWebSocket>
#include <QWebSocketServer>

#include <cstdio>

namespace tixo::service {

namespace {

QString textOf(const SignalingRelay::Json& data, const char* key) {
  if (!data.is_object()) return {};
  const auto it = data.find(key);
  if (it == data.end() || !it->is_string()) return {};
  return QString::fromStdString(it->get<std::string>());
}

void note(const QString& line) { std::fprintf(stderr, "localservice signaling: %s\n", qPrintable(line)); }

}  // namespace

SignalingRelay::SignalingRelay(CallerOf callerOf, QObject* parent)
    : QObject(parent), callerOf_(std::move(callerOf)) {}

SignalingRelay::~SignalingRelay() {
  // The sockets end with the server; nobody is told any more.
  for (auto it = peers_.begin(); it != peers_.end(); ++it)
    QObject::disconnect(it.key(), nullptr, this, nullptr);
}

bool SignalingRelay::listen(quint16 port, const QSslConfiguration& tls) {
  if (!server_) {
    server_ =
        new QWebSocketServer(QStringLiteral("localservice signaling"), QWebSocketServer::SecureMode, this);
    server_->setSslConfiguration(tls);
    server_->setMaxPendingConnections(64);
    QObject::connect(server_, &QWebSocketServer::newConnection, this, &SignalingRelay::accepted);
  }
  return server_->listen(QHostAddress::LocalHost, port);
}

quint16 SignalingRelay::port() const { return server_ ? server_->serverPort() : 0; }

QString SignalingRelay::errorString() const { return server_ ? server_->errorString() : QString(); }

void SignalingRelay::accepted() {
  while (QWebSocket* socket = server_->nextPendingConnection()) {
    socket->setParent(this);
    // A refused socket goes once its close handshake is over.
    if (peers_.size() >= kMaxSockets) {
      QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
      socket->close(QWebSocketProtocol::CloseCodeTooMuchData, QStringLiteral("too many connections"));
      continue;
    }
    if (socket->requestUrl().path() != QLatin1String("/ws")) {
      QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
      socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("unknown path"));
      continue;
    }
    // The handshake's headers hold the credential; without a live one the
    // socket says nothing here.
    const Caller caller = callerOf_ ? callerOf_(socket->request().rawHeader("Authorization"))
                                    : Caller{{}, QStringLiteral("missing")};
    if (caller.usercode.isEmpty()) {
      note(QStringLiteral("an upgrade without a live credential (%1): the socket is closed")
               .arg(caller.refusal));
      QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
      socket->close(QWebSocketProtocol::CloseCodePolicyViolated,
                    QStringLiteral("unauthorized: ") + caller.refusal);
      continue;
    }
    // Past the bound Qt closes the socket (too much data) before reading on.
    socket->setMaxAllowedIncomingMessageSize(quint64(kMaxMessageBytes));
    socket->setMaxAllowedIncomingFrameSize(quint64(kMaxMessageBytes));
    Peer peer;
    peer.user = caller.usercode;
    peers_.insert(socket, peer);
    QObject::connect(socket, &QWebSocket::textMessageReceived, this,
                     [this, socket](const QString& text) { received(socket, text); });
    QObject::connect(socket, &QWebSocket::binaryMessageReceived, this, [this, socket](const QByteArray&) {
      reject(socket, QStringLiteral("a binary message"));
    });
    QObject::connect(socket, &QWebSocket::disconnected, this, [this, socket] { closedSocket(socket); });
  }
}

void SignalingRelay::reject(QWebSocket* socket, const QString& why) {
  note(why + QStringLiteral(": the socket is closed"));
  socket->close(QWebSocketProtocol::CloseCodeProtocolError, why);
}

void SignalingRelay::refuse(QWebSocket* socket, const QString& why) {
  note(why + QStringLiteral(": the socket is closed"));
  peers_[socket].refused = true;
  socket->close(QWebSocketProtocol::CloseCodePolicyViolated, why);
}

void SignalingRelay::received(QWebSocket* socket, const QString& text) {
  const auto peer = peers_.constFind(socket);
  if (peer == peers_.cend() || peer->refused) return;
  if (text.size() > kMaxMessageBytes) return reject(socket, QStringLiteral("a message over the bound"));
  Json message = Json::parse(text.toStdString(), nullptr, false);
  if (message.is_discarded() || !message.is_object())
    return reject(socket, QStringLiteral("not a JSON object"));
  const QString type = textOf(message, "type");
  const Json data = message.contains("data") ? message["data"] : Json();
  if (type == QLatin1String("new")) return registerPeer(socket, data);
  if (peers_.value(socket).id.isEmpty()) return;  // nothing before "new"
  if (type == QLatin1String("offer") || type == QLatin1String("answer") || type == QLatin1String("candidate"))
    return relay(socket, type, data, text);
  if (type == QLatin1String("bye")) return relayBye(socket, data, text);
  // "keepalive" and any other type: nothing.
}

void SignalingRelay::registerPeer(QWebSocket* socket, const Json& data) {
  const QString id = textOf(data, "id");
  Peer& peer = peers_[socket];
  if (id.isEmpty() || !peer.id.isEmpty()) return;  // one id per socket, given once
  // An id is taken only by its own user.
  if (id != peer.user) return refuse(socket, QStringLiteral("\"new\" of %1 announces %2").arg(peer.user, id));
  if (QWebSocket* older = byId_.value(id)) {
    // The newer socket of a user takes the id; the older one leaves quietly.
    peers_.remove(older);
    QObject::disconnect(older, nullptr, this, nullptr);
    older->close(QWebSocketProtocol::CloseCodeNormal, QStringLiteral("replaced"));
    older->deleteLater();
  }
  peer.id = id;
  peer.name = textOf(data, "name");
  peer.userAgent = textOf(data, "user_agent");
  byId_.insert(id, socket);
  sendPeers();
}

void SignalingRelay::relay(QWebSocket* socket, const QString& type, const Json& data, const QString& text) {
  const QString self = peers_.value(socket).id;
  const QString from = textOf(data, "from");
  if (from != self) {
    note(QStringLiteral("\"%1\" from %2 claims to be from %3: dropped").arg(type, self, from));
    return;
  }
  const QString to = textOf(data, "to");
  QWebSocket* target = byId_.value(to);
  if (!target || target == socket) return;
  const QString sessionId = textOf(data, "session_id");
  if (!sessionId.isEmpty() && type != QLatin1String("candidate")) {
    const auto it = sessions_.constFind(sessionId);
    if (it == sessions_.cend()) {
      sessions_.insert(sessionId, SessionSides{from, to});
    } else if (!((it->first == from && it->second == to) || (it->first == to && it->second == from))) {
      note(QStringLiteral("\"%1\" for a session of others: dropped").arg(type));
      return;
    }
  }
  target->sendTextMessage(text);
}

void SignalingRelay::relayBye(QWebSocket* socket, const Json& data, const QString& text) {
  const QString self = peers_.value(socket).id;
  if (textOf(data, "from") != self) {
    note(QStringLiteral("\"bye\" from %1 claims another sender: dropped").arg(self));
    return;
  }
  const QString sessionId = textOf(data, "session_id");
  const auto it = sessions_.constFind(sessionId);
  if (it == sessions_.cend()) return;
  if (it->first != self && it->second != self) return;
  const QString other = it->first == self ? it->second : it->first;
  sessions_.remove(sessionId);
  if (QWebSocket* target = byId_.value(other)) target->sendTextMessage(text);
}

void SignalingRelay::closedSocket(QWebSocket* socket) {
  const auto found = peers_.constFind(socket);
  if (found == peers_.cend()) return;
  const QString id = found->id;
  peers_.remove(socket);
  socket->deleteLater();
  if (id.isEmpty() || byId_.value(id) != socket) return;
  byId_.remove(id);
  QStringList told;
  for (auto it = sessions_.begin(); it != sessions_.end();) {
    if (it->first != id && it->second != id) {
      ++it;
      continue;
    }
    const QString other = it->first == id ? it->second : it->first;
    it = sessions_.erase(it);
    if (told.contains(other)) continue;
    told << other;
    if (QWebSocket* target = byId_.value(other)) {
      Json leave = Json::object();
      leave["type"] = "leave";
      leave["data"] = id.toStdString();
      sendTo(target, leave);
    }
  }
  sendPeers();
}

void SignalingRelay::sendPeers() {
  Json list = Json::array();
  for (auto it = peers_.cbegin(); it != peers_.cend(); ++it) {
    if (it->id.isEmpty()) continue;
    Json peer = Json::object();
    peer["id"] = it->id.toStdString();
    peer["name"] = it->name.toStdString();
    peer["user_agent"] = it->userAgent.toStdString();
    list.push_back(std::move(peer));
  }
  Json message = Json::object();
  message["type"] = "peers";
  message["data"] = std::move(list);
  for (auto it = peers_.cbegin(); it != peers_.cend(); ++it)
    if (!it->id.isEmpty()) sendTo(it.key(), message);
}

void SignalingRelay::sendTo(QWebSocket* socket, const Json& message) {
  socket->sendTextMessage(QString::fromStdString(tixo::jsonText(message)));
}

}  // namespace tixo::service
