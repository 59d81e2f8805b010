#pragma once
// VEKO_SOCKETSERVICE_PROVIDER: the window's one socket service.
//
// One plain TCP connection to the socket server (host and port from the
// settings, 3 s connect time-out) carries presence, heartbeats, tasks, chat
// notices and call control. This class owns the connection and its state
// machine (closed, connecting, connected), the outgoing queue with its qid
// de-duplication and resend, the heartbeat, the framing of incoming bytes,
// the server's control words, and the reaction to lifecycle, window and
// connectivity events. The message shapes come from SocketSignalSenders, the
// handling of incoming messages from SocketDispatcher.
//
// The connection is never opened at start-up on its own: the first message
// sent opens it (through retryConnection), as do resume, wake and a dropped
// connection.
//
// The relay knows whose a connection is only from the login credential
// (tixo::api::serviceCredential()): the first message on every new
// connection is a heartbeat that carries it as its member "credential"
// (written ahead of anything queued, while paused too), and a connection
// opened before the sign-in presents it the same way ahead of the next
// message once the program holds it. The credential is never logged and
// never goes into the queue.
//
// Every operation runs on the UI thread; the coroutines complete there.

#include "foundation/socket_framing.h"
#include "platform/connectivity.h"
#include "socket/socket_dispatch.h"
#include "socket/socket_queue.h"
#include "socket/socket_signal_senders.h"

#include "foundation/clock.h"
#include "foundation/json.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpSocket>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <memory>

// The application's lifecycle states; Qt's application states map onto all
// but detached (the window closed for good).
enum class AppLifecycleState { detached, resumed, inactive, hidden, paused };
QString appLifecycleStateName(AppLifecycleState state);

class VEKO_SOCKETSERVICE_PROVIDER : public QObject, public SocketSignalSenders, public SocketDispatcher {
  Q_OBJECT
 public:
  using SocketMessagePtr = tixo::socket::SocketMessagePtr;

  // What a "connecting" indicator shows.
  enum class ConnectionState { closed, connecting, connected };
  Q_ENUM(ConnectionState)

  // The heartbeat period unless a screen sets another, and its floor.
  static constexpr int kDefaultHeartbeatSeconds = 10;
  static constexpr int kMinHeartbeatSeconds = 3;
  // The server gives up on a client that has not connected in this time.
  static constexpr tixo::Millis kConnectTimeout{3000};
  // Pause after a failed connect and after a socket error before the next attempt.
  static constexpr tixo::Millis kReconnectPause{500};
  // Pause before a resend when the reconnect or its direct write failed.
  static constexpr tixo::Millis kResendPause{1000};
  // retryConnection gives up on every sixth call in a row.
  static constexpr int kMaxRetries = 5;

  // The one instance (VEKO_SOCKETSERVICE_INSTANCE), made on first use.
  static VEKO_SOCKETSERVICE_PROVIDER& instance();
  ~VEKO_SOCKETSERVICE_PROVIDER() override;

  // --- connection ---
  // Opens the connection; true once open. Retries every 500 ms (plus the
  // 3 s time-out of each attempt) until it is open; false at once when
  // another attempt is under way, or when the service is disposed.
  QCoro::Task<bool> connectToServer(QString desc = QString());
  // Closes the connection, if any, and waits until it is closed.
  QCoro::Task<> disconnect(QString desc);
  ConnectionState connectionState() const;
  bool hasSocket() const { return socket_ != nullptr; }
  bool isConnected() const { return _isConnected; }

  // --- sending ---
  // The single entry point of every outgoing message: stamps it (see the
  // class comment of SocketSignalSenders) and queues it. True when nothing
  // was sent because nobody is logged in, or when the drain wrote something;
  // false after the resend attempt otherwise. The map is shared: the queue
  // writes it as it is when its turn comes.
  QCoro::Task<bool> sendSignal(SocketMessagePtr map);
  QCoro::Task<bool> sendSignal(tixo::Json map) {
    return sendSignal(tixo::socket::makeSocketMessage(std::move(map)));
  }
  // State rule, stamps, qid, de-duplication, drain, and a resend when
  // nothing could be written.
  QCoro::Task<bool> sendSignalQueue(SocketMessagePtr map);
  // Reconnects and writes one message directly (it stays queued as well).
  QCoro::Task<> retryConnection(SocketMessagePtr map);
  // Sends the shared presence message as the latest word on where the user
  // is (the group home's tab): a presence sent this way that still waits
  // for the relay gives way to it, and no resend is started for it, so that
  // when the relay returns only the latest goes out, once, with the drain
  // that follows the new connection. Completes without waiting for the
  // relay: true when it was written (or nobody is logged in), false while it
  // waits in the queue.
  QCoro::Task<bool> sendLatestPresence();
  const tixo::socket::SocketSendQueue& sendQueue() const { return sendQueue_; }

  // --- heartbeat ---
  void startHeartbeat(const QString& desc);
  void stopHeartbeat(const QString& desc);
  // Stores the period (seconds) and restarts the heartbeat. The chat room
  // sets 3 while a room is active and 10 when it closes.
  void setHeartbeatInterval(int seconds);
  int heartbeatInterval() const { return _heartbeatInterval; }
  bool isHeartbeatRunning() const { return heartbeatTimer_ && heartbeatTimer_->isActive(); }
  // Sends one heartbeat (nothing while the presence group code is empty).
  void heartbeat();
  int heartbeatCount() const { return _heartbeatCount; }

  // --- preferences under their plain keys ---
  // A bool or text value is stored; any other kind is ignored; nothing
  // happens without a preferences store.
  void saveToPrefs(const QString& key, const QVariant& value);
  // "socketisConnected" into _isConnected (false when absent), then notify.
  void loadFromPrefs();

  // --- lifecycle, window events, connectivity ---
  void setMonitorState(const QString& state);          // monitorState=
  void setStrAppLifecycleState(const QString& state);  // strAppLifecycleState=
  // A lifecycle change: records and stores the state; a pause or a detach
  // stops the heartbeat (and tells the server on phones), a resume restarts
  // it and reconnects when no connection is open.
  QCoro::Task<> didChangeAppLifecycleState(AppLifecycleState state);
  // A call on the "app_lifecycle" channel.
  void handleLifecycleCall(const QString& method);
  // A connectivity change (_updateConnectionStatus).
  QCoro::Task<> updateConnectionStatus(QList<tixo::platform::ConnectivityKind> kinds);

  // Tears the service down: closes the connection (a sub window drops it at
  // once), unsubscribes and writes the closing preferences. No reconnect
  // happens afterwards.
  void dispose();

  // --- public state the screens read ---
  QString strAppLifecycleState = QStringLiteral("resumed");
  QString monitorState = QStringLiteral("MONITOR_ON");
  AppLifecycleState appLifecycleState = AppLifecycleState::detached;
  bool isWifi = false;
  // The last incoming message that parsed as a JSON object.
  tixo::Json lastReceivedSignal = tixo::Json::object();
  // The shared presence message: the heartbeat and the screens read it and
  // send it by reference. Change it only through presenceToChange() or
  // replacePresence().
  SocketMessagePtr presenceMap;
  // The presence message, to change members of. While the current map still
  // waits to be written (the launch presence before the first connection,
  // for example) it is left as it was sent: the change goes to a copy, which
  // becomes the presence map and, when sent, a message of its own (its own
  // qid).
  tixo::Json& presenceToChange();
  // Makes the message the presence map, by the same rule.
  void replacePresence(tixo::Json message);
  // The presence message a fresh service starts with.
  static tixo::Json initialPresenceMap();

 Q_SIGNALS:
  // Any change of the public state: listeners rebuild or react.
  void changed();
  void connectionStateChanged(VEKO_SOCKETSERVICE_PROVIDER::ConnectionState state);
  // Each incoming JSON object, just before it is dispatched.
  void incomingMessage(const tixo::Json& message);
  // isCalling changed (on every platform; changed() follows the flag only
  // on phones).
  void callingChanged(bool calling);
  // Each bare control word the server sends ("REQINFO" once it knows who is
  // on this connection, "req_deviceInfo", "ok", ...), as it arrives.
  void incomingControlWord(const QString& word);

 protected:
  // SocketSignalSenders
  QCoro::Task<bool> enqueueSocketMessage(tixo::Json message) override;
  tixo::Json& sharedPresenceMessage() override { return presenceToChange(); }
  QCoro::Task<bool> enqueueSharedPresenceMessage() override;
  void disconnectWithoutWaiting(const QString& description) override;
  // SocketCallNotices
  void notifySocketListeners() override { Q_EMIT changed(); }
  void notifyCallingChanged() override { Q_EMIT callingChanged(isCalling); }

 private:
  VEKO_SOCKETSERVICE_PROVIDER();
  void init();
  void setupAppLifecycleListener();

  QCoro::Task<bool> connectOnce(QString desc);
  // sendSignal's stamps; false when the message names a user while nobody
  // is logged in (it is not sent then).
  bool stampSignal(tixo::Json& message) const;
  // sendSignalQueue's: the state rule and the members a message lacks.
  void stampQueued(tixo::Json& message) const;
  // The next heartbeat, from the presence message (updated first).
  tixo::Json nextHeartbeat();
  // Writes the heartbeat that presents the login credential on the open
  // connection, unless it presented this one already (or there is none, or
  // nobody is logged in). Written at once, before whatever the caller
  // writes next; true when it went out.
  bool presentCredential();
  QCoro::Task<bool> processQueue();
  // Opens a connection for what waits in the queue, unless one is being
  // opened already; the drain after the connect writes it.
  void connectForQueue();
  QCoro::Task<> runConnectForQueue();
  // Writes the bytes and waits until the socket has handed them to the
  // system; false on a write error or a lost connection.
  QCoro::Task<bool> writeAndFlush(QPointer<QTcpSocket> socket, QByteArray bytes);
  void attachHandlers(QTcpSocket* socket);
  void onReadyRead(QTcpSocket* socket);
  void onSocketError(QTcpSocket* socket, QAbstractSocket::SocketError error);
  void onSocketDone(QTcpSocket* socket);
  QCoro::Task<> reconnectAfterError();
  QCoro::Task<> reconnectAfterDone();
  void handleFrame(const tixo::socket::SocketFrame& frame);
  void handleControlWord(const QString& word);
  void dropSocket();  // forgets the socket without an orderly close
  void publishConnectionState();
  QCoro::Task<> resumeSteps();
  QCoro::Task<> refreshAfterResume();
  QCoro::Task<> presenceAfterWake(QString method);

  QTcpSocket* socket_ = nullptr;  // owned; deleted later when dropped
  tixo::socket::SocketFrameSplitter splitter_;
  tixo::socket::SocketSendQueue sendQueue_;
  // The message a drain is writing (off the queue until the write ends).
  SocketMessagePtr writing_;
  // The presence sendLatestPresence queued last (the one a newer gives way to).
  std::weak_ptr<tixo::Json> latestPresence_;
  // sendLatestPresence started a connect that has not ended yet.
  bool connectingForQueue_ = false;
  QPointer<tixo::Timer> heartbeatTimer_;
  QMetaObject::Connection connectivitySubscription_;
  QMetaObject::Connection lifecycleSubscription_;
  QMetaObject::Connection appStateSubscription_;
  ConnectionState publishedState_ = ConnectionState::closed;

  bool _isConnected = false;
  bool _isConnecting = false;
  bool _isProcessingQueue = false;
  bool _infoRequested = false;
  int _heartbeatInterval = kDefaultHeartbeatSeconds;
  int _heartbeatCount = 0;
  int _retryCount = 0;
  // The credential the open connection presented; empty before it did.
  QString presentedCredential_;
  // A connection was open before: the next open one starts a catch-up.
  bool wasOpenBefore_ = false;
  bool disposed_ = false;
};

inline VEKO_SOCKETSERVICE_PROVIDER& VEKO_SOCKETSERVICE_INSTANCE() {
  return VEKO_SOCKETSERVICE_PROVIDER::instance();
}
