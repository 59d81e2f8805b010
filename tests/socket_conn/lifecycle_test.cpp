// Window, power and screen-lock events, lifecycle changes and connectivity.

#include "socket_conn_support.h"

namespace socket_conn_test {
namespace {

// Drives the socket service through window, power, screen-lock, lifecycle and connectivity events
// and checks both sides of the result: the service's own fields and the bytes that reach the
// loopback server. Cases that need an open connection call connectWithPresence first and then
// clear the server's received bytes, so what they read afterwards comes from the event under test.
// Where the service is expected to call out to the app, the case swaps in a hook that counts or
// logs into a local variable.
TEST_F(SocketConnTest, ScreenLockClosesWithOfflineAndUnlockReopensWithPresence) {
  int inactiveCalls = 0;
  tixo::state::socket_conn_hooks::hooks().setInactiveCif = [&inactiveCalls] {
    ++inactiveCalls;
    return true;
  };
  connectWithPresence();
  server.clearReceived();

  service().handleLifecycleCall(QStringLiteral("onScreenLocked"));
  EXPECT_EQ(inactiveCalls, 1);
  EXPECT_EQ(service().monitorState, "MONITOR_OFF");
  EXPECT_EQ(service().strAppLifecycleState, "inactive");
  // Connections are numbered from 0. This one was opened by connectWithPresence, and the one
  // opened by the unlock is number 1, so both halves of the case read their own bytes.
  ASSERT_TRUE(server.waitForReceived("onScreenLocked", 0));
  ASSERT_TRUE(server.waitForDisconnect(0));
  // The server seeing the close and the service letting go of its socket are two separate events,
  // so both are awaited before the unlock is sent.
  ASSERT_TRUE(tixo::test::waitUntil([] { return !service().hasSocket(); }));
  const auto offline = objectsIn(server.received(0));
  ASSERT_FALSE(offline.isEmpty());
  // This message has no connectionCode, so objectsWithCode could not find it; the reopening
  // presence below is looked up by its code "msc".
  EXPECT_FALSE(offline.first().contains("connectionCode"));
  EXPECT_EQ(offline.first()["groupcode"], kMyGroup);
  // Sent while the lifecycle text is "inactive": the state rule says online.
  EXPECT_EQ(offline.first()["state"], "online");
  EXPECT_EQ(offline.first()["description"], "onScreenLocked");

  service().handleLifecycleCall(QStringLiteral("onScreenUnlocked"));
  EXPECT_EQ(service().monitorState, "MONITOR_ON");
  EXPECT_EQ(service().strAppLifecycleState, "resumed");
  // The count includes the connection that was closed, so 2 means one new connection.
  ASSERT_TRUE(server.waitForConnections(2));
  ASSERT_TRUE(server.waitForReceived("onScreenUnlocked", 1));
  const auto reopened = objectsWithCode(server.received(1), "msc");
  ASSERT_FALSE(reopened.isEmpty());
  EXPECT_EQ(reopened.first()["state"], "online");
  EXPECT_EQ(reopened.first()["groupcode"], kMyGroup);
  EXPECT_EQ(reopened.first()["usercode"], kMyCode);
  EXPECT_TRUE(service().hasSocket());
}

TEST_F(SocketConnTest, WindowEventsSetTheMonitorState) {
  struct Case {
    const char* method;
    const char* monitor;
    const char* lifecycle;
  };
  const Case cases[] = {
      {"onMonitorOff", "MONITOR_OFF", "inactive"},  {"onMonitorOn", "MONITOR_ON", "resumed"},
      {"onSystemSleep", "MONITOR_OFF", "inactive"}, {"onSystemWake", "MONITOR_ON", "resumed"},
      {"WM_SIZE", "MONITOR_ON", "resumed"},         {"onAppMinimized", "MONITOR_ON", "resumed"},
  };
  // All rows run on one service with no reset between them, so the first four have to switch the
  // values back and forth. WM_SIZE and onAppMinimized expect what onSystemWake left behind.
  for (const auto& c : cases) {
    service().handleLifecycleCall(QString::fromLatin1(c.method));
    EXPECT_EQ(service().monitorState, c.monitor) << c.method;
    EXPECT_EQ(service().strAppLifecycleState, c.lifecycle) << c.method;
  }
}

TEST_F(SocketConnTest, WakeRefreshesOnlyTheFirstOpenScreenAndCatchesUp) {
  QStringList calls;
  // Answering true ends the search for a screen: the expected calls hold "room" but neither "list"
  // nor "groups", although those hooks would answer true as well.
  tixo::state::socket_conn_hooks::hooks().updateRecentChatMessages = [&calls](QString) {
    calls << "room";
    return true;
  };
  tixo::state::socket_conn_hooks::hooks().refreshChatList = [&calls] {
    calls << "list";
    return true;
  };
  tixo::state::socket_conn_hooks::hooks().refreshGroupList = [&calls] {
    calls << "groups";
    return true;
  };
  tixo::state::socket_conn_hooks::hooks().catchUp = [&calls](QString reason) -> QCoro::Task<> {
    calls << "catch-up " + reason;
    co_return;
  };
  service().handleLifecycleCall(QStringLiteral("onSystemWake"));
  // Checked without turning the event loop, so the refresh and the catch-up have to be reached
  // within the call itself, in this order.
  EXPECT_EQ(calls, (QStringList{"room", "catch-up wake"}));
  ASSERT_TRUE(server.waitForReceived("onSystemWake"));  // the presence opened the connection
}

TEST_F(SocketConnTest, DesktopPauseOnlyStopsTheHeartbeatAndRecords) {
  connectWithPresence();
  service().setHeartbeatInterval(10);
  // The heartbeat must be running beforehand, or its absence after the pause would prove nothing.
  ASSERT_TRUE(service().isHeartbeatRunning());
  server.clearReceived();
  tixo::detach(service().didChangeAppLifecycleState(AppLifecycleState::paused), QStringLiteral("test"));
  EXPECT_FALSE(service().isHeartbeatRunning());
  EXPECT_EQ(service().strAppLifecycleState, "paused");
  EXPECT_EQ(service().appLifecycleState, AppLifecycleState::paused);
  clock.advance(30s);
  ASSERT_TRUE(markerArrives("marker"));  // a beat or an offline message would come first
  // The opening presence was cleared, so the single object is the marker; a beat or an offline
  // message would make it two.
  EXPECT_EQ(objectsIn(server.received()).size(), 1);
}

TEST_F(SocketConnTest, ResumeRestartsTheHeartbeatSendsPresenceAndRefreshes) {
  QStringList refreshed;
  tixo::state::socket_hooks::hooks().getGroup = [&refreshed](QString) -> QCoro::Task<QList<GroupMainPtr>> {
    refreshed << "groups";
    co_return QList<GroupMainPtr>{};
  };
  tixo::state::socket_hooks::hooks().getRoomStructure = [&refreshed](QString) -> QCoro::Task<> {
    refreshed << "rooms";
    co_return;
  };
  tixo::state::socket_hooks::hooks().postProcessRoomStructure = [&refreshed]() -> QCoro::Task<> {
    refreshed << "post";
    co_return;
  };
  tixo::state::socket_hooks::hooks().updateBddgeCount = [&refreshed](QString) -> QCoro::Task<bool> {
    refreshed << "badges";
    co_return true;
  };
  (*service().presenceMap)["groupcode"] = kMyGroup;
  tixo::detach(service().didChangeAppLifecycleState(AppLifecycleState::resumed), QStringLiteral("test"));
  // No connection was opened before, so the presence sent on resume has to open it.
  ASSERT_TRUE(server.waitForReceived("VEKO_SOCKETSERVICE_INSTANCE resumed"));
  // The four hooks add one word apiece, so size 4 means the chain has run through to the badges.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return refreshed.size() == 4; }));
  EXPECT_EQ(refreshed, (QStringList{"groups", "rooms", "post", "badges"}));
  EXPECT_TRUE(service().isHeartbeatRunning());
}

TEST_F(SocketConnTest, ConnectivityChanges) {
  using tixo::platform::ConnectivityKind;
  connectivity.setKinds({ConnectivityKind::wifi});
  tixo::test::spinEventLoop();
  EXPECT_TRUE(service().isWifi);
  connectivity.setKinds({ConnectivityKind::ethernet});
  tixo::test::spinEventLoop();
  EXPECT_TRUE(service().isWifi);  // other kinds leave the flag

  // Mobile while a socket exists but nothing has moved on it yet: the
  // heartbeat restarts and a presence message goes out.
  connectWithPresence();
  service().loadFromPrefs();  // nothing stored: not connected
  ASSERT_FALSE(service().isConnected());
  // Stopped by hand so that finding it running below shows that the mobile change restarted it.
  service().stopHeartbeat(QStringLiteral("test"));
  server.clearReceived();
  // Both kinds are reported at once, and the flag ends up false: mobile outweighs wifi.
  connectivity.setKinds({ConnectivityKind::mobile, ConnectivityKind::wifi});
  ASSERT_TRUE(server.waitForReceived("통신재개"));
  EXPECT_TRUE(service().isHeartbeatRunning());
  EXPECT_FALSE(service().isWifi);
}

TEST(SocketConnectivity, DesktopSourceAlwaysAnswersAKind) {
  // Without a backend (no NetworkManager here) the answer is "other":
  // unknown, which counts as connected.
  const auto desktop = tixo::platform::makeDesktopConnectivity();
  EXPECT_FALSE(desktop->checkConnectivity().isEmpty());
}

}  // namespace
}  // namespace socket_conn_test
