#include "signaling/signaling_relay.h"

#include "foundation/json_write.h"

#include <QSslSocket>
#include <QWebSocket>
#include <QWebSocketServer>

#include <algorithm>
#include <cstdio>

namespace tixo::service {

namespace {

qint64 steadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

QString textOf(const SignalingRelay::Json& data, const char* key) {
  if (!data.is_object()) return {};
  const auto it = data.find(key);
  if (it == data.end() || !it->is_string()) return {};
  return QString::fromStdString(it->get<std::string>());
}

// At most `bytes` bytes of the text's UTF-8, never a character cut.
QString cutToBytes(const QString& text, qsizetype bytes) {
  // No unit takes less than one byte: the first `bytes` units hold the cut.
  QStringView head = QStringView(text).left(bytes);
  if (head.size() < text.size() && head.back().isHighSurrogate()) head.chop(1);
  QByteArray utf8 = head.toUtf8();
  if (utf8.size() <= bytes) return head.toString();
  qsizetype end = bytes;
  while (end > 0 && (uchar(utf8[end]) & 0xC0) == 0x80) --end;  // back to a first byte
  utf8.truncate(end);
  return QString::fromUtf8(utf8);
}

// What a held text costs in memory.
qint64 heldCost(const QString& text) { return qint64(text.size()) * qint64(sizeof(QChar)); }

void note(const QString& line) { std::fprintf(stderr, "localservice signaling: %s\n", qPrintable(line)); }

}  // namespace

SignalingRelay::SignalingRelay(CallerOf callerOf, QObject* parent)
    : QObject(parent), callerOf_(std::move(callerOf)), lateCheck_(this) {
  QObject::connect(&lateCheck_, &QTimer::timeout, this, &SignalingRelay::closeLate);
}

SignalingRelay::~SignalingRelay() {
  // The sockets end with the relay; nobody is told any more. A websocket
  // goes before the TLS socket it writes to.
  for (auto& connection : connections_) {
    if (connection->socket) {
      QObject::disconnect(connection->socket, nullptr, this, nullptr);
      delete connection->socket;
      connection->socket = nullptr;
    }
    if (connection->tls) QObject::disconnect(connection->tls, nullptr, this, nullptr);
  }
}

void SignalingRelay::setLimits(const SignalingLimits& limits) {
  limits_ = limits;
  if (lateCheck_.isActive())
    lateCheck_.start(std::max(std::chrono::milliseconds(50), limits_.registerGrace / 4));
}

bool SignalingRelay::listen(quint16 port, const QSslConfiguration& tls) {
  tls_ = tls;
  if (!server_) {
    // TLS is done here, so the websocket server sees plain sockets.
    server_ =
        new QWebSocketServer(QStringLiteral("localservice signaling"), QWebSocketServer::NonSecureMode, this);
    server_->setMaxPendingConnections(64);
    QObject::connect(server_, &QWebSocketServer::newConnection, this, &SignalingRelay::upgraded);
    // The TCP connections come here first, each counted from its accept.
    listener_ = new server::AcceptListener([this](qintptr descriptor) { acceptTcp(descriptor); }, this);
  }
  // Late connections are looked for a few times per grace.
  lateCheck_.start(std::max(std::chrono::milliseconds(50), limits_.registerGrace / 4));
  return listener_->listen(QHostAddress::LocalHost, port);
}

quint16 SignalingRelay::port() const { return listener_ ? listener_->serverPort() : 0; }

QString SignalingRelay::errorString() const { return listener_ ? listener_->errorString() : QString(); }

void SignalingRelay::acceptTcp(qintptr descriptor) {
  auto* tls = new QSslSocket(this);
  if (!tls->setSocketDescriptor(descriptor)) {
    delete tls;
    return;
  }
  const QHostAddress address = tls->peerAddress();
  const bool room = server::makeRoom(
      limits_, address, connections_, [](const auto& each) { return each->gone ? nullptr : &each->address; },
      [this](const QHostAddress* of) { return givingWay(of); },
      [this](Connection* way) { drop(way, QString()); });
  if (!room) {
    tls->abort();
    tls->deleteLater();
    return;
  }
  auto connection = std::make_unique<Connection>();
  Connection* c = connection.get();
  c->tls = tls;
  c->address = address;
  c->peerPort = tls->peerPort();
  c->acceptedMs = steadyMs();
  connections_.push_back(std::move(connection));
  tls->setSslConfiguration(tls_);
  // What a sender's socket reads ahead of the relay is bounded too: its
  // messages are handled as they come, not after megabytes have piled up.
  tls->setReadBufferSize(kReadAheadBytes);
  QObject::connect(tls, &QSslSocket::encrypted, this, [this, c] { handOver(c); });
  QObject::connect(tls, &QAbstractSocket::disconnected, this, [this, c] { forget(c); });
  QObject::connect(tls, &QAbstractSocket::errorOccurred, this,
                   [this, c](QAbstractSocket::SocketError) { drop(c, QString()); });
  tls->startServerEncryption();
}

SignalingRelay::Connection* SignalingRelay::givingWay(const QHostAddress* address) const {
  // A client says "new" the moment it is open: the one that has waited
  // longest without it is the least likely to be one. A registered peer
  // is in a call, and never gives way.
  Connection* way = nullptr;
  for (const auto& connection : connections_) {
    if (connection->gone || !connection->id.isEmpty()) continue;
    if (address && connection->address != *address) continue;
    if (!way || connection->acceptedMs < way->acceptedMs) way = connection.get();
  }
  return way;
}

void SignalingRelay::handOver(Connection* c) {
  if (c->gone || !c->tls) return;
  c->handedOver = true;
  QObject::disconnect(c->tls, nullptr, this, nullptr);
  // From here on the websocket server deletes the socket when it ends.
  QObject::connect(c->tls, &QAbstractSocket::disconnected, this, [this, c] {
    if (!c->socket) forget(c);
  });
  server_->handleConnection(c->tls);
}

void SignalingRelay::upgraded() {
  while (QWebSocket* socket = server_->nextPendingConnection()) {
    socket->setParent(this);
    Connection* c = nullptr;
    for (const auto& each : connections_) {
      if (!each->gone && each->handedOver && !each->socket && each->peerPort == socket->peerPort() &&
          each->address == socket->peerAddress()) {
        c = each.get();
        break;
      }
    }
    if (!c) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    c->socket = socket;
    QObject::connect(socket, &QWebSocket::disconnected, this, [this, c] { closedSocket(c); });
    // A refused socket goes once its close handshake is over.
    if (socket->requestUrl().path() != QLatin1String("/ws")) {
      c->refused = true;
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
      c->refused = true;
      socket->close(QWebSocketProtocol::CloseCodePolicyViolated,
                    QStringLiteral("unauthorized: ") + caller.refusal);
      continue;
    }
    // Past the bound Qt closes the socket (too much data) before reading on.
    socket->setMaxAllowedIncomingMessageSize(quint64(kMaxMessageBytes));
    socket->setMaxAllowedIncomingFrameSize(quint64(kMaxMessageBytes));
    c->user = caller.usercode;
    QObject::connect(socket, &QWebSocket::textMessageReceived, this,
                     [this, c](const QString& text) { received(c, text); });
    QObject::connect(socket, &QWebSocket::binaryMessageReceived, this,
                     [this, c](const QByteArray&) { reject(c, QStringLiteral("a binary message")); });
  }
}

void SignalingRelay::reject(Connection* c, const QString& why) {
  note(why + QStringLiteral(": the socket is closed"));
  c->refused = true;
  c->socket->close(QWebSocketProtocol::CloseCodeProtocolError, why);
}

void SignalingRelay::refuse(Connection* c, const QString& why) {
  note(why + QStringLiteral(": the socket is closed"));
  c->refused = true;
  c->socket->close(QWebSocketProtocol::CloseCodePolicyViolated, why);
}

void SignalingRelay::received(Connection* c, const QString& text) {
  if (c->gone || c->refused) return;
  if (text.size() > kMaxMessageBytes) return reject(c, QStringLiteral("a message over the bound"));
  const Json message = Json::parse(text.toStdString(), nullptr, false);
  if (message.is_discarded() || !message.is_object()) return reject(c, QStringLiteral("not a JSON object"));
  const QString type = textOf(message, "type");
  const Json data = message.value("data", Json());
  if (type == QLatin1String("new")) return registerPeer(c, data);
  if (c->id.isEmpty()) return;  // nothing before "new"
  if (type == QLatin1String("offer") || type == QLatin1String("answer") || type == QLatin1String("candidate"))
    return relay(c, type, data, text);
  if (type == QLatin1String("bye")) return relayBye(c, data, text);
  // "keepalive" and any other type: nothing.
}

void SignalingRelay::registerPeer(Connection* c, const Json& data) {
  const QString id = textOf(data, "id");
  if (id.isEmpty() || !c->id.isEmpty()) return;  // one id per socket, given once
  // An id is taken only by its own user.
  if (id != c->user) return refuse(c, QStringLiteral("\"new\" of %1 announces %2").arg(c->user, id));
  if (Connection* older = byId_.value(id)) {
    // The newer socket of a user takes the id (and its sessions); the
    // older one leaves quietly.
    forget(older);
    older->socket->close(QWebSocketProtocol::CloseCodeNormal, QStringLiteral("replaced"));
  }
  c->id = id;
  c->name = cutToBytes(textOf(data, "name"), kMaxNameBytes);
  c->userAgent = cutToBytes(textOf(data, "user_agent"), kMaxNameBytes);
  byId_.insert(id, c);
  // Its own entry, to it alone: the others hear nothing of an arrival.
  Json entry = Json::object();
  entry["id"] = c->id.toStdString();
  entry["name"] = c->name.toStdString();
  entry["user_agent"] = c->userAgent.toStdString();
  Json answer = Json::object();
  answer["type"] = "peers";
  answer["data"] = Json::array({std::move(entry)});
  if (!sendTo(c, answer)) return;
  deliverHeld(id);
}

void SignalingRelay::relay(Connection* c, const QString& type, const Json& data, const QString& text) {
  const QString self = c->id;
  const QString from = textOf(data, "from");
  if (from != self) {
    note(QStringLiteral("\"%1\" from %2 claims to be from %3: dropped").arg(type, self, from));
    return;
  }
  const QString to = textOf(data, "to");
  if (to.isEmpty() || to == self) return;
  Connection* target = byId_.value(to);
  if (!target) return hold(c, to, text);
  const QString sessionId = textOf(data, "session_id");
  if (!sessionId.isEmpty() && type != QLatin1String("candidate")) {
    const auto it = sessions_.constFind(sessionId);
    if (it == sessions_.cend()) {
      startSession(sessionId, from, to);
    } else if (!((it->first == from && it->second == to) || (it->first == to && it->second == from))) {
      note(QStringLiteral("\"%1\" for a session of others: dropped").arg(type));
      return;
    }
  }
  sendText(target, text);
}

void SignalingRelay::relayBye(Connection* c, const Json& data, const QString& text) {
  const QString self = c->id;
  if (textOf(data, "from") != self) {
    note(QStringLiteral("\"bye\" from %1 claims another sender: dropped").arg(self));
    return;
  }
  const QString sessionId = textOf(data, "session_id");
  const auto it = sessions_.constFind(sessionId);
  if (it == sessions_.cend()) return;
  if (it->first != self && it->second != self) return;
  const QString other = it->first == self ? it->second : it->first;
  forgetSession(sessionId);
  if (Connection* target = byId_.value(other)) sendText(target, text);
}

void SignalingRelay::hold(Connection* c, const QString& to, const QString& text) {
  const qint64 now = steadyMs();
  expireHeld(*c, now);
  const qint64 cost = heldCost(text);
  if (c->heldBytes + cost > kMaxHeldBytes) {
    if (!c->notedHeldFull)
      note(QStringLiteral("messages of %1 for peers who have not arrived are past what waits: dropped")
               .arg(c->id));
    c->notedHeldFull = true;
    return;
  }
  c->held.push_back(Held{to, text, now});
  c->heldBytes += cost;
}

void SignalingRelay::expireHeld(Connection& c, qint64 now) {
  while (!c.held.empty() && now - c.held.front().atMs > qint64(kHoldFor.count())) {
    c.heldBytes -= heldCost(c.held.front().text);
    c.held.pop_front();
  }
}

void SignalingRelay::deliverHeld(const QString& id) {
  const qint64 now = steadyMs();
  // By index: what is delivered may close connections, whose records stay
  // until the sweep.
  for (size_t i = 0; i < connections_.size(); ++i) {
    Connection* sender = connections_[i].get();
    if (sender->gone || sender->held.empty()) continue;
    expireHeld(*sender, now);
    std::deque<Held> forIt;
    for (auto it = sender->held.begin(); it != sender->held.end();) {
      if (it->to != id) {
        ++it;
        continue;
      }
      sender->heldBytes -= heldCost(it->text);
      forIt.push_back(std::move(*it));
      it = sender->held.erase(it);
    }
    for (const Held& held : forIt) {
      if (sender->gone) break;
      const Json message = Json::parse(held.text.toStdString(), nullptr, false);
      relay(sender, textOf(message, "type"), message.value("data", Json()), held.text);
    }
  }
}

void SignalingRelay::startSession(const QString& sessionId, const QString& first, const QString& second) {
  sessions_.insert(sessionId, SessionSides{first, second});
  std::deque<QString>& started = startedBy_[first];
  started.push_back(sessionId);
  if (qsizetype(started.size()) <= kMaxSessionsPerPeer) return;
  // One more than a peer may start: its oldest is forgotten.
  sessions_.remove(started.front());
  started.pop_front();
}

void SignalingRelay::forgetSession(const QString& sessionId) {
  const auto it = sessions_.find(sessionId);
  if (it == sessions_.end()) return;
  const auto started = startedBy_.find(it->first);
  if (started != startedBy_.end()) {
    auto& ids = *started;
    ids.erase(std::remove(ids.begin(), ids.end(), sessionId), ids.end());
    if (ids.empty()) startedBy_.erase(started);
  }
  sessions_.erase(it);
}

void SignalingRelay::endSessionsOf(const QString& id) {
  QStringList ended;
  QStringList others;
  for (auto it = sessions_.cbegin(); it != sessions_.cend(); ++it) {
    if (it->first != id && it->second != id) continue;
    ended << it.key();
    const QString other = it->first == id ? it->second : it->first;
    if (!others.contains(other)) others << other;
  }
  for (const QString& sessionId : std::as_const(ended)) forgetSession(sessionId);
  startedBy_.remove(id);
  for (const QString& other : std::as_const(others)) {
    Connection* target = byId_.value(other);
    if (!target) continue;
    Json leave = Json::object();
    leave["type"] = "leave";
    leave["data"] = id.toStdString();
    sendTo(target, leave);
  }
}

bool SignalingRelay::sendText(Connection* c, const QString& text) {
  if (c->gone || !c->socket) return false;
  // What the network has not taken of what was written before: the TLS
  // socket encrypts and flushes its plain text once a turn of the event
  // loop, and what the peer does not read stays encrypted behind it. (A
  // flush here could read and dispatch incoming messages in the middle of
  // this one.) What was written in this turn is not counted, so a burst to
  // a peer that reads never closes it.
  const qint64 waiting = c->tls ? c->tls->encryptedBytesToWrite() : 0;
  if (waiting >= limits_.maxQueuedBytes) {
    drop(c, QStringLiteral("%1 has not read %2 bytes").arg(c->id).arg(waiting));
    return false;
  }
  c->socket->sendTextMessage(text);
  return true;
}

bool SignalingRelay::sendTo(Connection* c, const Json& message) {
  return sendText(c, QString::fromStdString(tixo::jsonText(message)));
}

void SignalingRelay::drop(Connection* c, const QString& why) {
  if (c->gone) return;
  if (!why.isEmpty()) note(why + QStringLiteral(": the socket is closed"));
  const QString id = c->id;
  const bool registered = !id.isEmpty() && byId_.value(id) == c;
  forget(c);
  if (c->socket) {
    c->socket->abort();
  } else if (c->tls) {
    c->tls->abort();
  }
  if (registered) endSessionsOf(id);
}

void SignalingRelay::closedSocket(Connection* c) {
  if (c->gone) return;
  const QString id = c->id;
  const bool registered = !id.isEmpty() && byId_.value(id) == c;
  forget(c);
  if (registered) endSessionsOf(id);
}

void SignalingRelay::forget(Connection* c) {
  if (c->gone) return;
  c->gone = true;
  if (c->socket) QObject::disconnect(c->socket, nullptr, this, nullptr);
  if (c->tls) QObject::disconnect(c->tls, nullptr, this, nullptr);
  if (!c->id.isEmpty() && byId_.value(c->id) == c) byId_.remove(c->id);
  c->held.clear();
  c->heldBytes = 0;
  if (!sweepScheduled_) {
    sweepScheduled_ = true;
    QMetaObject::invokeMethod(this, &SignalingRelay::sweep, Qt::QueuedConnection);
  }
}

void SignalingRelay::sweep() {
  sweepScheduled_ = false;
  for (auto it = connections_.begin(); it != connections_.end();) {
    Connection& c = **it;
    if (!c.gone) {
      ++it;
      continue;
    }
    // A TLS socket the websocket server took is its to delete once it
    // ends; deleting it again later is harmless.
    if (c.socket) {
      c.socket->deleteLater();
    } else if (c.tls) {
      c.tls->deleteLater();
    }
    it = connections_.erase(it);
  }
}

void SignalingRelay::closeLate() {
  const qint64 now = steadyMs();
  QList<Connection*> late;
  for (const auto& connection : connections_) {
    if (connection->gone) continue;
    expireHeld(*connection, now);
    if (connection->id.isEmpty() && now - connection->acceptedMs >= qint64(limits_.registerGrace.count()))
      late << connection.get();
  }
  if (late.isEmpty()) return;
  for (Connection* c : std::as_const(late)) drop(c, QString());
  note(QStringLiteral("%1 connection(s) without \"new\" within %2 ms: closed")
           .arg(late.size())
           .arg(limits_.registerGrace.count()));
}

}  // namespace tixo::service
