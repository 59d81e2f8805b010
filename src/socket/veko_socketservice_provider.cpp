// The connection, the outgoing queue and the heartbeat of the socket
// service. Lifecycle, window events, connectivity and preferences are in
// veko_socketservice_lifecycle.cpp.

#include "socket/veko_socketservice_provider.h"

#include "socket/signal_latch.h"
#include "socket/socket_protocol.h"
#include "state/socket_conn_hooks.h"
#include "state/socket_hooks.h"

#include "api/service_credential.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/json_view.h"
#include "foundation/json_write.h"
#include "foundation/settings.h"
#include "models/model_user.h"
#include "models/model_user_hooks.h"
#include "state/model_room_pool_wrappers.h"
#include "state/model_user_pool.h"
#include "state/veko_interface_provider.h"

#include <exception>

namespace {

QString memberText(const tixo::Json& map, const char* key) {
  const auto it = map.find(key);
  if (it == map.end() || !it->is_string()) return QString();
  return QString::fromStdString(it->get<std::string>());
}

QString loggedInUserCode() {
  const UserPtr user = tixo::models::model_hooks::loggedInUser();
  return user ? user->userCode : QStringLiteral("0");
}

QString socketErrorText(QAbstractSocket::SocketError error, const QTcpSocket* socket) {
  return QStringLiteral("%1 (%2)").arg(int(error)).arg(socket ? socket->errorString() : QString());
}

}  // namespace

QString appLifecycleStateName(AppLifecycleState state) {
  switch (state) {
    case AppLifecycleState::detached:
      return QStringLiteral("detached");
    case AppLifecycleState::resumed:
      return QStringLiteral("resumed");
    case AppLifecycleState::inactive:
      return QStringLiteral("inactive");
    case AppLifecycleState::hidden:
      return QStringLiteral("hidden");
    case AppLifecycleState::paused:
      return QStringLiteral("paused");
  }
  return QStringLiteral("detached");
}

VEKO_SOCKETSERVICE_PROVIDER& VEKO_SOCKETSERVICE_PROVIDER::instance() {
  static auto* provider = new VEKO_SOCKETSERVICE_PROVIDER;  // lives as long as the window's process
  return *provider;
}

VEKO_SOCKETSERVICE_PROVIDER::VEKO_SOCKETSERVICE_PROVIDER()
    : presenceMap(tixo::socket::makeSocketMessage(initialPresenceMap())) {
  init();
  // The pools announce changed users and rooms through this service.
  tixo::state::model_user_pool_hooks::setSocketSendTaskSignal_UPDATE_USERINFO([this] {
    tixo::detach(sendTaskSignal_UPDATE_USERINFO(), QStringLiteral("sendTaskSignal_UPDATE_USERINFO"));
  });
  tixo::state::model_room_pool_hooks::setSocketSendTaskSignal_UPDATE_ROOMINFO([this](RoomMainPtr room) {
    tixo::detach(sendTaskSignal_UPDATE_ROOMINFO(std::move(room)),
                 QStringLiteral("sendTaskSignal_UPDATE_ROOMINFO"));
  });
}

VEKO_SOCKETSERVICE_PROVIDER::~VEKO_SOCKETSERVICE_PROVIDER() = default;

tixo::Json VEKO_SOCKETSERVICE_PROVIDER::initialPresenceMap() {
  return tixo::socket::socket_protocol::initialPresence(tixo::state::socket_hooks::buildNumber(),
                                                        tixo::state::socket_hooks::appInfo());
}

// --- connection state ---

VEKO_SOCKETSERVICE_PROVIDER::ConnectionState VEKO_SOCKETSERVICE_PROVIDER::connectionState() const {
  if (socket_) return ConnectionState::connected;
  if (_isConnecting) return ConnectionState::connecting;
  return ConnectionState::closed;
}

void VEKO_SOCKETSERVICE_PROVIDER::publishConnectionState() {
  const ConnectionState now = connectionState();
  if (now == publishedState_) return;
  publishedState_ = now;
  Q_EMIT connectionStateChanged(now);
}

// --- connecting ---

QCoro::Task<bool> VEKO_SOCKETSERVICE_PROVIDER::connectToServer(QString desc) {
  // A loop rather than a new call per failure: a server that stays away
  // must not grow the stack of waiting frames.
  QString description = std::move(desc);
  for (;;) {
    if (disposed_) co_return false;
    if (_isConnecting) co_return false;
    if (socket_) {
      startHeartbeat(QStringLiteral("connectToServer() ") + description);
      co_return true;
    }
    _isConnected = false;
    stopHeartbeat(QStringLiteral("connectToServer() ") + description);
    auto attempt = connectOnce(description);
    const bool opened = co_await attempt;
    if (opened) co_return true;
    stopHeartbeat(QStringLiteral("connectToServer().error()"));
    auto pause = tixo::sleepFor(kReconnectPause);
    co_await pause;
    description = QStringLiteral("connectToServer().error()");
  }
}

QCoro::Task<bool> VEKO_SOCKETSERVICE_PROVIDER::connectOnce(QString desc) {
  _isConnecting = true;
  publishConnectionState();
  const QString host = tixo::settings().socketHost();
  const int port = tixo::settings().socketPort();

  auto* socket = new QTcpSocket(this);
  tixo::socket::SignalLatch latch;
  tixo::Timer timeout;
  timeout.setSingleShot(true);
  connect(socket, &QTcpSocket::connected, &latch, &tixo::socket::SignalLatch::fire);
  connect(socket, &QTcpSocket::errorOccurred, &latch, &tixo::socket::SignalLatch::fire);
  connect(&timeout, &tixo::Timer::timeout, &latch, &tixo::socket::SignalLatch::fire);
  timeout.start(kConnectTimeout);
  socket->connectToHost(host, quint16(port));
  auto settled = latch.wait();
  co_await settled;
  timeout.stop();
  QObject::disconnect(socket, nullptr, &latch, nullptr);

  _isConnecting = false;
  if (disposed_ || socket->state() != QAbstractSocket::ConnectedState) {
    const QString why =
        socket->state() == QAbstractSocket::ConnectedState
            ? QStringLiteral("disposed")
            : (socket->error() == QAbstractSocket::UnknownSocketError ? QStringLiteral("time-out")
                                                                      : socket->errorString());
    socket->abort();
    socket->deleteLater();
    _isConnected = false;
    tixoDebugSOCKET(QStringLiteral("[ERROR] Socket.catch(error) ") + why);
    publishConnectionState();
    co_return false;
  }

  socket_ = socket;
  presentedCredential_.clear();
  splitter_.reset();
  attachHandlers(socket);
  tixoDebugSOCKET(QStringLiteral("<<< VEKO_SOCKET_SERVICE_LAUNCHED!!! >>> ") + desc);
  publishConnectionState();
  // Before anything else goes out on it: the relay ignores a connection
  // until it knows whose it is.
  const bool presented = presentCredential();

  // The heartbeat stopped with the old connection and nothing else restarts
  // it while the window is inactive: a new connection beats from now on.
  // A phone in the background keeps the heartbeat it stopped; a desktop
  // window, active or not, stays alive.
  const bool away =
      !tixo::state::socket_hooks::isDesktopPlatform() && appLifecycleState == AppLifecycleState::paused;
  if (!away) startHeartbeat(QStringLiteral("connectOnce() ") + desc);
  // The relay knows a new connection by nobody until it names its user (and
  // closes a nameless one within seconds): after a drop the presence goes
  // out at once, not at the next beat, so the live notices come again. The
  // credential's heartbeat is that presence; without one it is queued
  // behind what waited while the link was down, and that write drains the
  // queue in order.
  // A latest presence that waited for the relay names the user as well: it
  // goes out with the drain, and a second one for the same tab would say
  // nothing new.
  const SocketMessagePtr waitingPresence = latestPresence_.lock();
  const bool presenceWaits = waitingPresence && sendQueue_.holds(waitingPresence);
  if (wasOpenBefore_ && !away && !presented && !presenceWaits) heartbeat();
  if (!sendQueue_.isEmpty()) tixo::detach(processQueue(), QStringLiteral("drain after connect"));
  if (wasOpenBefore_) {
    tixo::detach(tixo::state::socket_conn_hooks::catchUp(QStringLiteral("reconnect")),
                 QStringLiteral("catch-up after reconnect"));
  }
  wasOpenBefore_ = true;
  co_return true;
}

void VEKO_SOCKETSERVICE_PROVIDER::attachHandlers(QTcpSocket* socket) {
  connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
  connect(socket, &QTcpSocket::errorOccurred, this,
          [this, socket](QAbstractSocket::SocketError error) { onSocketError(socket, error); });
  connect(socket, &QTcpSocket::disconnected, this, [this, socket] { onSocketDone(socket); });
}

void VEKO_SOCKETSERVICE_PROVIDER::dropSocket() {
  if (!socket_) return;
  QTcpSocket* socket = std::exchange(socket_, nullptr);
  QObject::disconnect(socket, nullptr, this, nullptr);
  socket->abort();
  socket->deleteLater();
  _isConnected = false;
  publishConnectionState();
}

QCoro::Task<> VEKO_SOCKETSERVICE_PROVIDER::disconnect(QString desc) {
  if (!socket_) co_return;
  QPointer<QTcpSocket> socket = socket_;
  // Our own close is not a drop: no handler may start a reconnect for it.
  QObject::disconnect(socket, nullptr, this, nullptr);
  if (socket->state() != QAbstractSocket::UnconnectedState) {
    tixo::socket::SignalLatch latch;
    tixo::Timer bound;
    bound.setSingleShot(true);
    connect(socket, &QTcpSocket::disconnected, &latch, &tixo::socket::SignalLatch::fire);
    connect(socket, &QObject::destroyed, &latch, &tixo::socket::SignalLatch::fire);
    connect(&bound, &tixo::Timer::timeout, &latch, &tixo::socket::SignalLatch::fire);
    // A peer that takes no more bytes must not hold the close for ever.
    bound.start(kConnectTimeout);
    socket->disconnectFromHost();
    if (socket && socket->state() != QAbstractSocket::UnconnectedState) {
      auto closed = latch.wait();
      co_await closed;
    }
    if (socket && socket->state() != QAbstractSocket::UnconnectedState) {
      tixoDebugSOCKET(QStringLiteral("disconnect() 소켓 종료 중 오류 발생: ") +
                      QStringLiteral("close timed out") + QStringLiteral(" desc:") + desc);
      socket->abort();
    }
  }
  tixoDebugSOCKET(QStringLiteral("disconnect() 소켓 종료 완료 desc:") + desc);
  stopHeartbeat(QStringLiteral("disconnect() ") + desc);
  if (socket) {
    // Another path may have dropped this socket and opened a new one while
    // the close was under way; that one stays.
    if (socket_ == socket.data()) socket_ = nullptr;
    socket->deleteLater();
  }
  _isConnected = false;
  publishConnectionState();
}

void VEKO_SOCKETSERVICE_PROVIDER::disconnectWithoutWaiting(const QString& description) {
  tixo::detach(disconnect(description), QStringLiteral("disconnect ") + description);
}

// --- stream handlers ---

void VEKO_SOCKETSERVICE_PROVIDER::onReadyRead(QTcpSocket* socket) {
  if (socket != socket_) return;
  const QByteArray bytes = socket->readAll();
  const auto result = splitter_.feed(bytes);
  for (const QString& dropped : result.dropped)
    tixoDebugSOCKET(QStringLiteral("incoming dropped: ") + dropped);
  for (const auto& frame : result.frames) {
    handleFrame(frame);
    if (socket != socket_) return;  // a handler closed the connection
  }
  if (!result.frames.isEmpty()) _isConnected = true;
}

void VEKO_SOCKETSERVICE_PROVIDER::handleFrame(const tixo::socket::SocketFrame& frame) {
  if (frame.isControlWord()) {
    handleControlWord(frame.word());
    return;
  }
  const tixo::JsonDocument document = tixo::JsonDocument::parse(frame.bytes);
  if (!document.ok()) {
    tixoDebugSOCKET(QStringLiteral("incoming dropped: not JSON (%1 bytes)").arg(frame.bytes.size()));
    return;
  }
  const tixo::JsonView message = document.root();
  if (!message.isMap()) {
    tixoDebugSOCKET(QStringLiteral("incoming dropped: not an object"));
    return;
  }
  try {
    lastReceivedSignal = message.toJson();
    Q_EMIT incomingMessage(lastReceivedSignal);
    dispatch(message);
  } catch (const std::exception& e) {
    tixoDebugSOCKET(QString::fromUtf8(e.what()), QStringLiteral("incoming dispatch failed:"));
  } catch (...) {
    tixoDebugSOCKET(QStringLiteral("unknown error"), QStringLiteral("incoming dispatch failed:"));
  }
}

void VEKO_SOCKETSERVICE_PROVIDER::handleControlWord(const QString& word) {
  Q_EMIT incomingControlWord(word);
  if (word == QLatin1String("req_deviceInfo")) {
    tixo::detach(tixo::state::socket_conn_hooks::saveFMCToken(loggedInUserCode(),
                                                              tixo::state::socket_hooks::deviceId()),
                 QStringLiteral("saveFMCToken"));
  } else if (word == QLatin1String("REQINFO")) {
    _infoRequested = true;
  }
  // "ok", "checkin", "checkinok": nothing more.
}

void VEKO_SOCKETSERVICE_PROVIDER::onSocketError(QTcpSocket* socket, QAbstractSocket::SocketError error) {
  if (socket != socket_) return;
  // The server closing the connection is the done case, not an error.
  if (error == QAbstractSocket::RemoteHostClosedError) {
    onSocketDone(socket);
    return;
  }
  tixoDebugSOCKET(QStringLiteral("Socket Error: ") + socketErrorText(error, socket));
  stopHeartbeat(QStringLiteral("socket.onError"));
  QObject::disconnect(socket, nullptr, this, nullptr);
  tixo::detach(reconnectAfterError(), QStringLiteral("socket.onError"));
}

void VEKO_SOCKETSERVICE_PROVIDER::onSocketDone(QTcpSocket* socket) {
  if (socket != socket_) return;
  stopHeartbeat(QStringLiteral("socket.onDone"));
  QObject::disconnect(socket, nullptr, this, nullptr);
  tixo::detach(reconnectAfterDone(), QStringLiteral("socket.onDone"));
}

QCoro::Task<> VEKO_SOCKETSERVICE_PROVIDER::reconnectAfterError() {
  auto closing = disconnect(QStringLiteral("socket.onError"));
  co_await closing;
  _isConnecting = false;
  _isConnected = false;
  dropSocket();
  publishConnectionState();
  auto pause = tixo::sleepFor(kReconnectPause);
  co_await pause;
  auto reconnecting = connectToServer(QStringLiteral("connectToServer().onError()"));
  co_await reconnecting;
}

QCoro::Task<> VEKO_SOCKETSERVICE_PROVIDER::reconnectAfterDone() {
  auto closing = disconnect(QStringLiteral("socket.onDone"));
  co_await closing;
  _isConnecting = false;
  _isConnected = false;
  dropSocket();
  publishConnectionState();
  tixo::detach(connectToServer(QStringLiteral("connectToServer().onDone()")), QStringLiteral("reconnect"));
}

// --- sending ---

QCoro::Task<bool> VEKO_SOCKETSERVICE_PROVIDER::enqueueSocketMessage(tixo::Json message) {
  auto map = tixo::socket::makeSocketMessage(std::move(message));
  auto sending = sendSignal(std::move(map));
  const bool sent = co_await sending;
  co_return sent;
}

QCoro::Task<bool> VEKO_SOCKETSERVICE_PROVIDER::enqueueSharedPresenceMessage() {
  const SocketMessagePtr shared = presenceMap;
  auto sending = sendSignal(shared);
  const bool sent = co_await sending;
  co_return sent;
}

tixo::Json& VEKO_SOCKETSERVICE_PROVIDER::presenceToChange() {
  if (presenceMap && (sendQueue_.holds(presenceMap) || writing_ == presenceMap)) {
    tixo::Json copy = *presenceMap;
    copy.erase("qid");  // a new message: the one waiting keeps its qid
    presenceMap = tixo::socket::makeSocketMessage(std::move(copy));
  }
  if (!presenceMap) presenceMap = tixo::socket::makeSocketMessage(initialPresenceMap());
  return *presenceMap;
}

void VEKO_SOCKETSERVICE_PROVIDER::replacePresence(tixo::Json message) {
  if (presenceMap && !sendQueue_.holds(presenceMap) && writing_ != presenceMap) {
    *presenceMap = std::move(message);
  } else {
    presenceMap = tixo::socket::makeSocketMessage(std::move(message));
  }
}

bool VEKO_SOCKETSERVICE_PROVIDER::stampSignal(tixo::Json& message) const {
  if (message.contains("groupcode") && memberText(message, "groupcode") == QLatin1String("grouplist")) {
    message["roomcode"] = "";
  }
  if (message.contains("date")) message["date"] = "";
  if (message.contains("usercode")) {
    const QString usercode = loggedInUserCode();
    message["usercode"] = usercode.toStdString();
    if (usercode == QLatin1String("0")) return false;  // nobody logged in: nothing to announce
  }
  const bool issubwindow = VEKO_INTERFACE_INSTANCE().issubwindow;
  message["issubwindow"] = issubwindow;
  const QString deviceId = tixo::state::socket_hooks::deviceId();
  message["uuid"] = deviceId.isEmpty()
                        ? std::string()
                        : (issubwindow ? deviceId + QStringLiteral("_desktop_sub") : deviceId).toStdString();
  return true;
}

void VEKO_SOCKETSERVICE_PROVIDER::stampQueued(tixo::Json& message) const {
  tixo::socket::applyStateRule(message, strAppLifecycleState);
  if (!message.contains("uuid")) message["uuid"] = tixo::state::socket_hooks::deviceId().toStdString();
  if (!message.contains("usercode")) message["usercode"] = loggedInUserCode().toStdString();
  if (!message.contains("buildnumber")) message["buildnumber"] = tixo::state::socket_hooks::buildNumber();
}

QCoro::Task<bool> VEKO_SOCKETSERVICE_PROVIDER::sendSignal(SocketMessagePtr map) {
  if (!map || !map->is_object()) {
    tixoDebugSOCKET(QStringLiteral("sendSignal() not a message map"));
    co_return false;
  }
  if (!stampSignal(*map)) co_return true;
  auto queueing = sendSignalQueue(std::move(map));
  const bool sent = co_await queueing;
  co_return sent;
}

QCoro::Task<bool> VEKO_SOCKETSERVICE_PROVIDER::sendSignalQueue(SocketMessagePtr map) {
  if (!map || !map->is_object()) co_return false;
  tixo::Json& message = *map;
  stampQueued(message);
  const std::uint32_t textHash = tixo::socket::socket_protocol::stampQid(message);
  // An identical message still waiting is not queued twice.
  if (!sendQueue_.containsQid(std::int64_t(textHash))) sendQueue_.append(map);

  auto draining = processQueue();
  const bool wrote = co_await draining;
  if (wrote) co_return true;
  tixoDebugSOCKET(QStringLiteral("qid 검증 #0: 재 전송 result:%1 _sendQueue:%2 map:%3")
                      .arg(tixo::debug::text(wrote))
                      .arg(sendQueue_.size())
                      .arg(tixo::debug::text(message)));
  auto resending = retryConnection(std::move(map));
  co_await resending;
  co_return false;
}

QCoro::Task<bool> VEKO_SOCKETSERVICE_PROVIDER::writeAndFlush(QPointer<QTcpSocket> socket, QByteArray bytes) {
  if (!socket || socket->state() != QAbstractSocket::ConnectedState) co_return false;
  if (socket->write(bytes) != bytes.size()) co_return false;
  socket->flush();
  while (socket && socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() > 0) {
    tixo::socket::SignalLatch latch;
    connect(socket, &QTcpSocket::bytesWritten, &latch, &tixo::socket::SignalLatch::fire);
    connect(socket, &QTcpSocket::errorOccurred, &latch, &tixo::socket::SignalLatch::fire);
    connect(socket, &QTcpSocket::disconnected, &latch, &tixo::socket::SignalLatch::fire);
    connect(socket, &QObject::destroyed, &latch, &tixo::socket::SignalLatch::fire);
    auto progress = latch.wait();
    co_await progress;
  }
  co_return socket && socket->state() == QAbstractSocket::ConnectedState;
}

QCoro::Task<bool> VEKO_SOCKETSERVICE_PROVIDER::processQueue() {
  const QStringList codes = sendQueue_.nonHeartbeatCodes();
  const bool logged = !codes.isEmpty();
  if (logged) {
    tixoDebugSOCKET(QStringLiteral("_processQueue.request.%1  _sendQueue:%2 [%3]")
                        .arg(_isProcessingQueue ? QStringLiteral("passed") : QStringLiteral("do"))
                        .arg(codes.size())
                        .arg(codes.join(QStringLiteral(", "))));
  }
  if (_isProcessingQueue) co_return false;
  _isProcessingQueue = true;

  bool wrote = false;
  while (!sendQueue_.isEmpty()) {
    // A connection opened before the sign-in presents the credential now,
    // ahead of the message (and while the presence is still queued, so
    // that the heartbeat's update goes to a copy of it).
    presentCredential();
    SocketMessagePtr message = sendQueue_.takeFirst();
    if (!socket_) {
      _isConnected = false;
      sendQueue_.pushFront(std::move(message));
      break;
    }
    QPointer<QTcpSocket> socket = socket_;
    QByteArray bytes;
    try {
      bytes = QByteArray::fromStdString(tixo::jsonText(*message));
    } catch (const std::exception& e) {
      // Kept at the head: the queue never loses a message.
      sendQueue_.pushFront(std::move(message));
      tixoDebugSOCKET(QStringLiteral("_processQueue.request.error #0 ") + QString::fromUtf8(e.what()));
      break;
    }
    writing_ = message;
    auto writing = writeAndFlush(socket, bytes);
    const bool ok = co_await writing;
    writing_.reset();
    if (ok) {
      _isConnected = true;
      wrote = true;
      continue;
    }
    sendQueue_.pushFront(message);
    _isConnected = false;
    if (socket && socket.data() == socket_) dropSocket();
    tixoDebugSOCKET(QStringLiteral("_processQueue.request.error #1 socket.is destroyed ") +
                    (socket ? socket->errorString() : QStringLiteral("socket gone")) + QStringLiteral(" ") +
                    tixo::debug::text(*message));
    break;
  }

  _isProcessingQueue = false;
  if (logged) {
    tixoDebugSOCKET(sendQueue_.isEmpty()
                        ? QStringLiteral("_processQueue.request.result ALL DONE")
                        : QStringLiteral("_processQueue.request.result IT`S NOT COMPLETED ") +
                              tixo::debug::text(*sendQueue_.first()));
  }
  co_return wrote;
}

QCoro::Task<> VEKO_SOCKETSERVICE_PROVIDER::retryConnection(SocketMessagePtr map) {
  if (_retryCount >= kMaxRetries) {
    _retryCount = 0;  // this call gives up; the message stays queued
    co_return;
  }
  ++_retryCount;
  auto closing = disconnect(QStringLiteral("retryConnection sendSignalQueue() #1"));
  co_await closing;
  auto connecting = connectToServer(QStringLiteral("retryConnection() #1 desc:sendSignalQueue() #1"));
  co_await connecting;

  if (!socket_) {
    tixoDebugSOCKET(QStringLiteral("sendSignal() 서버 재연결 실패 "));
  } else {
    // Written at once, and left queued as well: the next drain writes it
    // again under the same qid, which the server recognises.
    const QByteArray bytes = QByteArray::fromStdString(tixo::jsonText(*map));
    if (socket_->write(bytes) == bytes.size()) {
      socket_->flush();
      _isConnected = true;
      co_return;
    }
    tixoDebugSOCKET(QStringLiteral("sendSignal() 재연결 후 메시지 전송 중 오류 발생: ") +
                    socket_->errorString());
  }
  auto pause = tixo::sleepFor(kResendPause);
  co_await pause;

  const auto qid = tixo::socket::messageQid(*map);
  if (qid && sendQueue_.containsQid(*qid)) co_return;  // goes out with the next drain
  sendQueue_.append(map);
  auto draining = processQueue();
  const bool wrote = co_await draining;
  if (!wrote) {
    auto again = retryConnection(std::move(map));
    co_await again;
  }
}

QCoro::Task<bool> VEKO_SOCKETSERVICE_PROVIDER::sendLatestPresence() {
  const SocketMessagePtr map = presenceMap;
  if (!map || !map->is_object()) co_return false;
  // The earlier one says where the user was: it goes out only if it is
  // already on its way.
  if (const SocketMessagePtr earlier = latestPresence_.lock();
      earlier && earlier != map && earlier != writing_)
    sendQueue_.remove(earlier);
  if (!stampSignal(*map)) co_return true;
  stampQueued(*map);
  const std::uint32_t textHash = tixo::socket::socket_protocol::stampQid(*map);
  if (!sendQueue_.containsQid(std::int64_t(textHash))) sendQueue_.append(map);
  latestPresence_ = map;
  if (socket_) {
    // A drain under way answers false at once and writes it with the rest.
    auto draining = processQueue();
    co_await draining;
    if (socket_) co_return !sendQueue_.holds(map) && writing_ != map;
  }
  connectForQueue();
  co_return false;
}

void VEKO_SOCKETSERVICE_PROVIDER::connectForQueue() {
  if (disposed_ || socket_ || _isConnecting || connectingForQueue_) return;
  connectingForQueue_ = true;
  tixo::detach(runConnectForQueue(), QStringLiteral("connect for the latest presence"));
}

QCoro::Task<> VEKO_SOCKETSERVICE_PROVIDER::runConnectForQueue() {
  // Until it is open (or another attempt under way takes over); the
  // connect drains the queue.
  auto connecting = connectToServer(QStringLiteral("the latest presence waits"));
  co_await connecting;
  connectingForQueue_ = false;
}

// --- heartbeat ---

void VEKO_SOCKETSERVICE_PROVIDER::startHeartbeat(const QString& desc) {
  if (!heartbeatTimer_) {
    heartbeatTimer_ = new tixo::Timer(this);
    connect(heartbeatTimer_, &tixo::Timer::timeout, this, [this] {
      if (socket_) heartbeat();
    });
  }
  if (heartbeatTimer_->isActive()) {
    tixoDebugSOCKET(QStringLiteral("startHeartbeat() 실행 시점에 기존 타이머 중지"));
    heartbeatTimer_->stop();
  }
  tixoDebugSOCKET(QStringLiteral("_heartbeatInterval: %1sec").arg(_heartbeatInterval), desc);
  heartbeatTimer_->start(tixo::Millis(qint64(_heartbeatInterval) * 1000));
}

void VEKO_SOCKETSERVICE_PROVIDER::stopHeartbeat(const QString& desc) {
  Q_UNUSED(desc);
  if (heartbeatTimer_) heartbeatTimer_->stop();
}

void VEKO_SOCKETSERVICE_PROVIDER::setHeartbeatInterval(int seconds) {
  _heartbeatInterval = seconds;
  startHeartbeat(QStringLiteral("setHeartbeatInterval() : %1").arg(seconds));
}

void VEKO_SOCKETSERVICE_PROVIDER::heartbeat() {
  // The floor applies from here on; the running timer keeps its period
  // until it is restarted.
  if (_heartbeatInterval < kMinHeartbeatSeconds) _heartbeatInterval = kMinHeartbeatSeconds;
  // Nothing to say before a screen has put a group code into the presence.
  if (memberText(*presenceMap, "groupcode").isEmpty()) return;
  tixo::detach(sendSignal(nextHeartbeat()), QStringLiteral("heartbeat"));
}

tixo::Json VEKO_SOCKETSERVICE_PROVIDER::nextHeartbeat() {
  tixo::Json& presence = presenceToChange();
  presence["appinfo"] = "";
  presence["state"] = "online";
  const std::optional<QString> edrCode = tixo::state::socket_hooks::currentEdrCode();
  if (edrCode) {
    presence["roomcode"] = "edr_record_view";
    presence["currentedrcode"] = edrCode->toStdString();
  }
  const UserPtr user = tixo::models::model_hooks::loggedInUser();
  presence["usercode"] = (user ? user->userCode : QStringLiteral("0")).toStdString();
  presence["username"] = (user ? user->userName : QString()).toStdString();
  presence["issubwindow"] = VEKO_INTERFACE_INSTANCE().issubwindow;

  ++_heartbeatCount;
  tixo::Json message =
      _infoRequested ? tixo::socket::socket_protocol::heartbeatFull(presence, edrCode, _heartbeatCount)
                     : tixo::socket::socket_protocol::heartbeatShort(presence, edrCode, _heartbeatCount);
  _infoRequested = false;
  return message;
}

bool VEKO_SOCKETSERVICE_PROVIDER::presentCredential() {
  if (!socket_ || socket_->state() != QAbstractSocket::ConnectedState) return false;
  const QString credential = tixo::api::serviceCredential();
  if (credential.isEmpty() || credential == presentedCredential_) return false;
  if (loggedInUserCode() == QLatin1String("0")) return false;
  tixo::Json message = nextHeartbeat();
  if (!stampSignal(message)) return false;
  stampQueued(message);
  tixo::socket::socket_protocol::stampQid(message);
  const QString description = memberText(message, "description");
  // Last, and after the qid: the identity of the message is not derived
  // from the secret.
  message["credential"] = credential.toStdString();
  const QByteArray bytes = QByteArray::fromStdString(tixo::jsonText(message));
  if (socket_->write(bytes) != bytes.size()) {
    tixoDebugSOCKET(QStringLiteral("the heartbeat with the login credential could not be written: ") +
                    socket_->errorString());
    return false;
  }
  socket_->flush();
  presentedCredential_ = credential;
  tixoDebugSOCKET(QStringLiteral("%1 presents the login credential").arg(description));
  return true;
}
