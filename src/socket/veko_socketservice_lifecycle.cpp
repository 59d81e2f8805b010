// The socket service's reaction to the application lifecycle, the host's
// window, power and screen-lock events, and connectivity changes; its
// preferences and its teardown.

#include "socket/veko_socketservice_provider.h"

#include "state/socket_conn_hooks.h"
#include "state/socket_hooks.h"

#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/preferences.h"
#include "models/model_user.h"
#include "models/model_user_hooks.h"
#include "platform/lifecycle_events.h"
#include "state/veko_interface_provider.h"

#include <QGuiApplication>

namespace {

// Qt's application state, the host's window and power events, and connectivity changes are turned
// into presence signals, heartbeat starts and stops, and reconnects. init() subscribes to the
// three sources and dispose() cuts them off again; in between, slots start the asynchronous work
// detached, since a slot cannot wait for it. The handlers share the lifecycle state with the
// sending code, which stamps it into queued messages, and with the connecting code, which reads it
// to decide whether a new connection should beat. A resume restores connection and presence first
// and reloads groups, rooms and badges afterwards. Where no user is logged in, the code "0" stands
// in.
QString loggedInGroupCode() {
  const UserPtr user = tixo::models::model_hooks::loggedInUser();
  return user ? user->groupCode : QStringLiteral("0");
}

QString loggedInUserCode() {
  const UserPtr user = tixo::models::model_hooks::loggedInUser();
  return user ? user->userCode : QStringLiteral("0");
}

// Qt's names differ from the ones used here: Suspended becomes paused and Active becomes resumed.
// Qt has no counterpart of detached, so this mapping never yields it. A value outside the four
// gives nullopt, and the caller then does nothing.
std::optional<AppLifecycleState> fromQtState(Qt::ApplicationState state) {
  switch (state) {
    case Qt::ApplicationSuspended:
      return AppLifecycleState::paused;
    case Qt::ApplicationHidden:
      return AppLifecycleState::hidden;
    case Qt::ApplicationInactive:
      return AppLifecycleState::inactive;
    case Qt::ApplicationActive:
      return AppLifecycleState::resumed;
  }
  return std::nullopt;
}

}  // namespace

// Runs from the constructor. The connection handles are kept because dispose() needs them to end
// each subscription.
void VEKO_SOCKETSERVICE_PROVIDER::init() {
  loadFromPrefs();
  // Lifecycle changes come from Qt's application state.
  if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    // Made only under a QGuiApplication. With a plain QCoreApplication the cast gives null, the
    // handle stays empty, and disconnecting it later has no effect.
    appStateSubscription_ =
        connect(gui, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
          if (const auto mapped = fromQtState(state)) {
            tixo::detach(didChangeAppLifecycleState(*mapped), QStringLiteral("didChangeAppLifecycleState"));
          }
        });
  }
  connectivitySubscription_ =
      connect(&tixo::platform::connectivity(), &tixo::platform::Connectivity::changed, this,
              [this](const QList<tixo::platform::ConnectivityKind>& kinds) {
                tixo::detach(updateConnectionStatus(kinds), QStringLiteral("_updateConnectionStatus"));
              });
  setupAppLifecycleListener();
}

void VEKO_SOCKETSERVICE_PROVIDER::setupAppLifecycleListener() {
  tixoDebugSOCKET(QStringLiteral("setupAppLifecycleListener().run desc:VEKO_SOCKETSERVICE_PROVIDER._init"));
  auto& events = tixo::platform::LifecycleEvents::instance();
  lifecycleSubscription_ = connect(&events, &tixo::platform::LifecycleEvents::received, this,
                                   &VEKO_SOCKETSERVICE_PROVIDER::handleLifecycleCall);
  // Attached after the connect, so that an event delivered from here on already has its receiver.
  events.attach();
}

// --- observable state ---

void VEKO_SOCKETSERVICE_PROVIDER::setMonitorState(const QString& state) {
  monitorState = state;
  Q_EMIT changed();
}

// Changes the word alone, not the appLifecycleState enum. stampQueued() reads the word for
// outgoing messages, while connectOnce() tests the enum to see whether a phone is in the
// background.
void VEKO_SOCKETSERVICE_PROVIDER::setStrAppLifecycleState(const QString& state) {
  strAppLifecycleState = state;
  saveToPrefs(QStringLiteral("appLifecycleState"), state);
  Q_EMIT changed();
}

// Stores bool and QString values only; another type matches no branch and is not written, so a new
// kind of value needs a branch of its own.
void VEKO_SOCKETSERVICE_PROVIDER::saveToPrefs(const QString& key, const QVariant& value) {
  tixo::PreferencesStore* store = tixo::foundation::lib_veko_data_shared_preference::currentPreferenceStore();
  if (!store) return;
  if (value.typeId() == QMetaType::Bool) {
    store->setBool(key, value.toBool());
  } else if (value.typeId() == QMetaType::QString) {
    store->setString(key, value.toString());
  }
}

void VEKO_SOCKETSERVICE_PROVIDER::loadFromPrefs() {
  const tixo::PreferencesStore* store =
      tixo::foundation::lib_veko_data_shared_preference::currentPreferenceStore();
  // This flag is separate from socket_: it takes the stored value, or false without a store or
  // key, while connectionState() goes by socket_ itself.
  _isConnected = store ? store->getBool(QStringLiteral("socketisConnected")).value_or(false) : false;
  Q_EMIT changed();
}

// --- window, power and screen-lock events ---

void VEKO_SOCKETSERVICE_PROVIDER::handleLifecycleCall(const QString& method) {
  tixoDebugSOCKET(QStringLiteral("setupAppLifecycleListener[call.method:") + method + QStringLiteral("]"));
  // These three lambdas are called before the handler returns, so capturing method by reference is
  // enough.
  const auto chatRoomInactive = [] { tixo::state::socket_conn_hooks::setInactiveCif(); };
  const auto offline = [this, &method] {
    tixo::detach(sendOfflineSignalToServer(loggedInGroupCode(), method), QStringLiteral("offline ") + method);
  };
  const auto presence = [this, &method] {
    tixo::detach(sendInitialSignalToServer(QStringLiteral("recent"), method),
                 QStringLiteral("presence ") + method);
  };
  const QString on = QStringLiteral("MONITOR_ON");
  const QString off = QStringLiteral("MONITOR_OFF");

  // Known events that need no action; returning here keeps them from being logged as unknown
  // below.
  if (method == QLatin1String("onAppDeactivated") || method == QLatin1String("onAppRestored")) return;
  if (method == QLatin1String("onAppMinimized")) {
    chatRoomInactive();
  } else if (method == QLatin1String("onScreenLocked")) {
    chatRoomInactive();
    // The word is set before the signal starts, because a message that is queued takes its state
    // from it. The other branches that send keep the same order.
    setStrAppLifecycleState(QStringLiteral("inactive"));
    offline();
    setMonitorState(off);
  } else if (method == QLatin1String("onMonitorOff") || method == QLatin1String("onSystemSleep")) {
    chatRoomInactive();
    setMonitorState(off);
    setStrAppLifecycleState(QStringLiteral("inactive"));
    offline();
  } else if (method == QLatin1String("onScreenUnlocked")) {
    setMonitorState(on);
    setStrAppLifecycleState(QStringLiteral("resumed"));
    presence();
  } else if (method == QLatin1String("onMonitorOn")) {
    setStrAppLifecycleState(QStringLiteral("resumed"));
    presence();
    setMonitorState(on);
  } else if (method == QLatin1String("onSystemWake")) {
    setMonitorState(on);
    setStrAppLifecycleState(QStringLiteral("resumed"));
    presence();
    const QString description = QStringLiteral("setupAppLifecycleListener.onSystemWake()");
    // The first hook that answers true ends the chain, so at most one of the three views reports a
    // refresh. If the chat room answers false and the chat list true, the group list is not asked.
    // The catch-up below runs in every case.
    if (tixo::state::socket_conn_hooks::updateRecentChatMessages(description)) {
      tixoDebugSOCKET(QStringLiteral("setupAppLifecycleListener.onSystemWake() 채팅방 정보 업데이트 실시."));
    } else if (tixo::state::socket_conn_hooks::refreshChatList()) {
      tixoDebugSOCKET(QStringLiteral("setupAppLifecycleListener.onSystemWake() 챗리스트 업데이트 실시."));
    } else if (tixo::state::socket_conn_hooks::refreshGroupList()) {
      tixoDebugSOCKET(QStringLiteral("setupAppLifecycleListener.onSystemWake() 그룹리스트 업데이트 실시."));
    }
    // Whatever arrived while the machine slept is fetched now.
    tixo::detach(tixo::state::socket_conn_hooks::catchUp(QStringLiteral("wake")),
                 QStringLiteral("catch-up after wake"));
  } else {
    tixoDebugSOCKET(QStringLiteral("알 수 없는 라이프사이클 이벤트: ") + method);
  }
}

// --- the application's lifecycle ---

QCoro::Task<> VEKO_SOCKETSERVICE_PROVIDER::didChangeAppLifecycleState(AppLifecycleState state) {
  const QString name = appLifecycleStateName(state);
  tixoDebugCIF(QStringLiteral("didChangeAppLifecycleState: ") + name);
  // Sets the enum and the word together, so that both readers of the state agree.
  const auto record = [this, state, &name] {
    appLifecycleState = state;
    strAppLifecycleState = name;
    saveToPrefs(QStringLiteral("appLifecycleState"), name);
    Q_EMIT changed();
    tixoDebugSOCKET(QStringLiteral("AppLifecycleState.") + name);
  };
  switch (state) {
    case AppLifecycleState::paused:
      stopHeartbeat(QStringLiteral("AppLifecycleState.paused"));
      record();
      // A desktop window stops beating here but does not report itself offline; other platforms do
      // both.
      if (!tixo::state::socket_hooks::isDesktopPlatform()) {
        tixo::detach(sendOfflineSignalToServer(loggedInGroupCode(), QStringLiteral("self")),
                     QStringLiteral("offline on pause"));
      }
      break;
    case AppLifecycleState::hidden:
    case AppLifecycleState::inactive:
      record();
      break;
    case AppLifecycleState::resumed: {
      // Recorded before the steps below: on a phone, connectOnce() leaves the heartbeat off while
      // the enum still says paused.
      record();
      auto resuming = resumeSteps();
      co_await resuming;
      break;
    }
    case AppLifecycleState::detached:
      stopHeartbeat(QStringLiteral("AppLifecycleState.detached"));
      record();
      if (!tixo::state::socket_hooks::isDesktopPlatform()) {
        tixo::detach(sendTerminateSignalToServer(loggedInGroupCode()), QStringLiteral("terminate on detach"));
      }
      break;
  }
}

// Brings the link back after a resume. With a socket, or with no network, the presence is sent
// detached at once; otherwise a connection is opened first and the presence follows it.
QCoro::Task<> VEKO_SOCKETSERVICE_PROVIDER::resumeSteps() {
  loadFromPrefs();
  const auto kinds = tixo::platform::connectivity().checkConnectivity();
  // The timer may start before there is a connection, since its callback sends nothing while
  // socket_ is null.
  if (!kinds.isEmpty() && !isHeartbeatRunning())
    startHeartbeat(QStringLiteral("AppLifecycleState.resumed()"));
  const QString description = QStringLiteral("VEKO_SOCKETSERVICE_INSTANCE resumed");
  // An empty list does not count as "no network": without a socket it leads to a connection
  // attempt. The emptiness test also keeps first() from being called on an empty list.
  const bool noNetwork = !kinds.isEmpty() && kinds.first() == tixo::platform::ConnectivityKind::none;
  if (socket_ || noNetwork) {
    tixo::detach(sendInitialSignalToServer(QStringLiteral("recent"), description),
                 QStringLiteral("presence"));
  } else {
    tixoDebugSOCKET(QStringLiteral("------------------>>>> #1 AppLifecycleState.resumed: %1 %2 %3")
                        .arg(tixo::debug::text(_isConnected))
                        .arg(QStringLiteral("null"))
                        .arg(kinds.isEmpty() ? QStringLiteral("null")
                                             : tixo::platform::connectivityKindName(kinds.first())));
    auto connecting =
        connectToServer(QStringLiteral("didChangeAppLifecycleState() AppLifecycleState.resumed"));
    // connectToServer() retries with a pause until it succeeds, so this can wait as long as the
    // server stays away. It returns early when the service is disposed or another attempt is under
    // way.
    co_await connecting;
    // Opening the connection stops the heartbeat started above; a
    // resumed window keeps beating.
    if (!kinds.isEmpty() && !isHeartbeatRunning())
      startHeartbeat(QStringLiteral("AppLifecycleState.resumed()"));
    auto announcing = sendInitialSignalToServer(QStringLiteral("recent"), description);
    co_await announcing;
  }
  tixo::detach(refreshAfterResume(), QStringLiteral("refresh after resume"));
}

// Each step is awaited before the next begins, so the post-processing starts after both the group
// and the room requests have finished. Views hear of it once, through the changed() at the end.
QCoro::Task<> VEKO_SOCKETSERVICE_PROVIDER::refreshAfterResume() {
  const QString usercode = loggedInUserCode();
  auto groups = tixo::state::socket_hooks::getGroup(usercode);
  co_await groups;
  auto rooms = tixo::state::socket_hooks::getRoomStructure(usercode);
  co_await rooms;
  auto postProcessing = tixo::state::socket_hooks::postProcessRoomStructure();
  co_await postProcessing;
  // Read again after the waits, as the login may have changed meanwhile. With "0" there is no
  // group to count for, so the badge listeners are only notified.
  if (loggedInGroupCode() == QLatin1String("0")) {
    tixo::state::socket_hooks::badgeNotifyListeners();
  } else {
    auto badges = tixo::state::socket_hooks::updateBddgeCount(QString());
    co_await badges;
  }
  Q_EMIT changed();
}

// --- connectivity ---

QCoro::Task<> VEKO_SOCKETSERVICE_PROVIDER::updateConnectionStatus(
    QList<tixo::platform::ConnectivityKind> kinds) {
  if (kinds.isEmpty()) co_return;
  using tixo::platform::ConnectivityKind;
  // Only the first kind counts: a list of wifi and mobile is handled as wifi, and the mobile
  // branch does not run.
  switch (kinds.first()) {
    case ConnectivityKind::wifi:
      isWifi = true;
      break;
    case ConnectivityKind::mobile:
      // _isConnected turns true with the first received frame or completed write, so a socket can
      // exist while the flag is still false. Without a socket nothing is started here.
      if (!_isConnected && socket_) {
        tixoDebugSOCKET(QStringLiteral("와이파이 통신 재연결 상태..."));
        auto connecting =
            connectToServer(QStringLiteral("_updateConnectionStatus() 와이파이 통신 재연결 상태"));
        co_await connecting;
        tixo::detach(sendInitialSignalToServer(QStringLiteral("recent"),
                                               QStringLiteral("VEKO_SOCKETSERVICE_INSTANCE 통신재개")),
                     QStringLiteral("presence after network change"));
      }
      isWifi = false;
      break;
    case ConnectivityKind::none:
      // The socket and isWifi stay as they are; a broken link is handled by the socket's own error
      // and disconnect handlers.
      tixoDebugSOCKET(QStringLiteral("_updateConnectionStatus(*) 네트워크 없음....."));
      break;
    default:
      break;
  }
}

// --- teardown ---

void VEKO_SOCKETSERVICE_PROVIDER::dispose() {
  if (disposed_) return;
  // Set before the closing starts, since the connect loop and connectForQueue() test it and would
  // otherwise open a new connection during teardown. It also makes a second call do nothing.
  disposed_ = true;
  stopHeartbeat(QStringLiteral("dispose()"));
  if (VEKO_INTERFACE_INSTANCE().issubwindow) {
    dropSocket();  // a sub window goes at once, without an orderly close
  } else {
    // The close goes on in the background: it detaches the socket's handlers first, so that it
    // does not count as a drop, and aborts if the peer has not finished within the time limit.
    disconnectWithoutWaiting(QStringLiteral("VEKO_SOCKETSERVICE_PROVIDER.dispose()"));
  }
  tixoDebugSOCKET(QStringLiteral("VEKO_SOCKETSERVICE_PROVIDER dispose()"));
  QObject::disconnect(appStateSubscription_);
  QObject::disconnect(lifecycleSubscription_);
  QObject::disconnect(connectivitySubscription_);
  saveToPrefs(QStringLiteral("lastUsedIcomSignal"), QString());
  // The next loadFromPrefs() reads this value and so begins as not connected.
  saveToPrefs(QStringLiteral("socketisConnected"), false);
  saveToPrefs(QStringLiteral("socketisClosed"), true);
}
