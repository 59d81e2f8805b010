// The socket service's connection, queue and heartbeat against a loopback
// fake server.

#include "shell/app_wiring.h"
#include "socket_conn_support.h"
#include "state/veko_interface_provider.h"

#include <optional>

namespace socket_conn_test {
namespace {

QCoro::Task<> sendAndKeepResult(tixo::Json message, std::shared_ptr<std::optional<bool>> out) {
  auto sending = VEKO_SOCKETSERVICE_INSTANCE().sendSignal(std::move(message));
  const bool sent = co_await sending;
  *out = sent;
}

TEST_F(SocketConnTest, LaunchPresenceGoesOutAsOneCompactObjectWithMembersInOrder) {
  send(tixo::Json{{"connectionCode", "msc"},
                  {"buildnumber", 402},
                  {"description", "APP_LAUNCHED"},
                  {"uuid", kDeviceId},
                  {"usercode", kMyCode},
                  {"username", kMyName},
                  {"groupcode", "grouplist"},
                  {"roomcode", ""},
                  {"msgcode", ""},
                  {"state", "online"}});
  ASSERT_TRUE(server.waitForReceived("APP_LAUNCHED"));
  ASSERT_TRUE(markerArrives("marker"));  // both writes of the message are in before it

  const std::string body =
      R"({"connectionCode":"msc","buildnumber":402,"description":"APP_LAUNCHED","uuid":"dev-1",)"
      R"("usercode":"100","username":"kim","groupcode":"grouplist","roomcode":"","msgcode":"",)"
      R"("state":"online","issubwindow":false})";
  const std::uint32_t qid = tixo::socket::socket_protocol::qidHash(QString::fromStdString(body));
  const QByteArray expected = QByteArray::fromStdString(body.substr(0, body.size() - 1)) +
                              ",\"qid\":" + QByteArray::number(qid) + "}";
  // The first send opens the connection and writes the message directly; the
  // queue writes it once more under the same qid. No delimiter between them.
  const QByteArray all = server.received(0);
  const QByteArray received = all.left(all.lastIndexOf("{\"connectionCode\""));  // without the marker
  ASSERT_TRUE(received.startsWith(expected)) << received.toStdString();
  EXPECT_EQ(received.size() % expected.size(), 0) << received.toStdString();
  EXPECT_EQ(received.count(expected), received.size() / expected.size());
  EXPECT_TRUE(service().sendQueue().isEmpty());
}

TEST_F(SocketConnTest, StampsEveryMessageBeforeItIsQueued) {
  // The build number is the interface holder's (read from the package at
  // start), reached through the shipped wiring.
  tixo::shell::wireSocketHooks();
  VEKO_INTERFACE_INSTANCE().buildnumber = 517;
  connectWithPresence();
  server.clearReceived();
  send(tixo::Json{{"connectionCode", "msc"},
                  {"groupcode", "grouplist"},
                  {"roomcode", "public_chatlist"},
                  {"date", "2024-05-01"},
                  {"usercode", "999"},
                  {"state", "offline"},
                  {"description", "stamps"}});
  ASSERT_TRUE(server.waitForReceived("stamps"));
  const auto sent = objectsIn(server.received());
  ASSERT_FALSE(sent.isEmpty());
  const tixo::Json& m = sent.first();
  EXPECT_EQ(m["roomcode"], "");       // emptied for the group list
  EXPECT_EQ(m["date"], "");           // every date goes out empty
  EXPECT_EQ(m["usercode"], kMyCode);  // the logged-in user, whoever was named
  EXPECT_EQ(m["state"], "online");    // "offline" while the application is resumed
  EXPECT_EQ(m["issubwindow"], false);
  EXPECT_EQ(m["uuid"], kDeviceId);
  EXPECT_EQ(m["buildnumber"], 517);
  EXPECT_TRUE(m["qid"].is_number_integer());
  EXPECT_EQ(keysOf(m), (QStringList{"connectionCode", "groupcode", "roomcode", "date", "usercode", "state",
                                    "description", "issubwindow", "uuid", "buildnumber", "qid"}));
}

TEST_F(SocketConnTest, NothingIsSentWhileNobodyIsLoggedIn) {
  connectWithPresence();
  server.clearReceived();
  setLoggedIn(std::make_shared<User>());  // user code "0"
  auto sent = std::make_shared<std::optional<bool>>();
  tixo::detach(
      sendAndKeepResult(
          tixo::Json{{"connectionCode", "msc"}, {"usercode", "100"}, {"description", "while nobody is in"}},
          sent),
      QStringLiteral("test"));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return sent->has_value(); }));
  EXPECT_TRUE(**sent);
  EXPECT_TRUE(service().sendQueue().isEmpty());
  // Somebody logs in again and a marker goes out: the message, had it been
  // written or kept back, would reach the server before the marker.
  setLoggedIn(std::make_shared<User>(
      User::Init{.groupCode = kMyGroup, .userCode = kMyCode, .userName = kMyName, .userType = "1"}));
  ASSERT_TRUE(markerArrives("marker"));
  EXPECT_FALSE(server.received().contains("while nobody is in"));
}

TEST_F(SocketConnTest, SubWindowMessagesSaySo) {
  VEKO_INTERFACE_INSTANCE().issubwindow = true;
  send(presence(kMyGroup, "sub"));
  ASSERT_TRUE(server.waitForReceived("\"sub\""));
  const auto sent = objectsIn(server.received());
  ASSERT_FALSE(sent.isEmpty());
  EXPECT_EQ(sent.first()["issubwindow"], true);
  EXPECT_EQ(sent.first()["uuid"], "dev-1_desktop_sub");
  VEKO_INTERFACE_INSTANCE().issubwindow = false;
}

TEST_F(SocketConnTest, PausedLifecycleSendsOfflineState) {
  connectWithPresence();
  server.clearReceived();
  service().strAppLifecycleState = QStringLiteral("paused");
  send(presence(kMyGroup, "while paused"));
  ASSERT_TRUE(server.waitForReceived("while paused"));
  EXPECT_EQ(objectsIn(server.received()).first()["state"], "offline");
  service().strAppLifecycleState = QStringLiteral("resumed");
}

TEST_F(SocketConnTest, QueuedMessageIsDeliveredAfterTheServerRestarts) {
  connectWithPresence();
  QList<VEKO_SOCKETSERVICE_PROVIDER::ConnectionState> states;
  QObject listening;  // the connection ends with this case
  QObject::connect(&service(), &VEKO_SOCKETSERVICE_PROVIDER::connectionStateChanged, &listening,
                   [&states](VEKO_SOCKETSERVICE_PROVIDER::ConnectionState state) { states.append(state); });

  server.stop();
  ASSERT_TRUE(advanceUntil([] { return !service().hasSocket(); }));
  send(tixo::Json{{"connectionCode", "mcm"},
                  {"usercode", kMyCode},
                  {"groupcode", kMyGroup},
                  {"roomcode", "77"},
                  {"msgcode", "5001"},
                  {"receivers", tixo::Json::array()},
                  {"text", "after restart"},
                  {"state", "online"}});
  tixo::test::spinEventLoop();
  EXPECT_EQ(service().sendQueue().size(), 1);  // waits in the queue while the server is away

  // Refused attempts go on every 500 ms; none of them loses the message.
  for (int i = 0; i < 6; ++i) {
    clock.advance(500ms);
    // Fake time moves; each refused attempt's loopback I/O gets its real moment.
    tixo::test::runEventLoopFor(10ms);
  }
  EXPECT_EQ(service().sendQueue().size(), 1);

  ASSERT_TRUE(server.restart());
  ASSERT_TRUE(advanceUntil([this] { return server.received().contains("after restart"); }));
  ASSERT_TRUE(advanceUntil([] { return service().sendQueue().isEmpty(); }));
  ASSERT_TRUE(markerArrives("marker"));  // a second copy would come before it

  const auto notices = objectsWithCode(server.received(), QStringLiteral("mcm"));
  ASSERT_FALSE(notices.isEmpty());
  for (const auto& notice : notices) EXPECT_EQ(notice["qid"], notices.first()["qid"]);  // one identity
  EXPECT_EQ(service().connectionState(), VEKO_SOCKETSERVICE_PROVIDER::ConnectionState::connected);
  EXPECT_TRUE(states.contains(VEKO_SOCKETSERVICE_PROVIDER::ConnectionState::closed));
  EXPECT_TRUE(states.contains(VEKO_SOCKETSERVICE_PROVIDER::ConnectionState::connecting));
  EXPECT_EQ(states.last(), VEKO_SOCKETSERVICE_PROVIDER::ConnectionState::connected);
}

// The launch presence is queued before any connection exists, and the group
// list puts its own presence in place (and changes a member of it) before
// the connection is up: each goes out as it was sent, the launch first and
// under its own qid, the group list's under another.
TEST_F(SocketConnTest, APresenceChangeNeverRewritesTheOneStillWaiting) {
  server.stop();
  auto& socket = service();
  socket.presenceMap = tixo::socket::makeSocketMessage(presence("grouplist", "APP_LAUNCHED"));
  tixo::detach(socket.sendSignal(socket.presenceMap), QStringLiteral("launch"));
  tixo::test::spinEventLoop();
  ASSERT_EQ(socket.sendQueue().size(), 1);

  socket.replacePresence(presence("grouplist", "group list init"));
  socket.presenceToChange()["msgcode"] = "";
  tixo::detach(socket.sendSignal(socket.presenceMap), QStringLiteral("group list"));
  tixo::test::spinEventLoop();
  // The waiting launch message is untouched.
  EXPECT_EQ((*socket.sendQueue().items().front())["description"], "APP_LAUNCHED");

  ASSERT_TRUE(server.restart());
  ASSERT_TRUE(advanceUntil([this] { return server.received().contains("group list init"); }));
  ASSERT_TRUE(advanceUntil([] { return service().sendQueue().isEmpty(); }));
  const auto sent = objectsWithCode(server.received(), QStringLiteral("msc"));
  ASSERT_FALSE(sent.isEmpty());
  EXPECT_EQ(text(sent.first(), "description"), QStringLiteral("APP_LAUNCHED"));
  std::optional<tixo::Json> launchQid, listQid;
  for (const auto& m : sent) {
    (text(m, "description") == QLatin1String("APP_LAUNCHED") ? launchQid : listQid) = m["qid"];
  }
  ASSERT_TRUE(launchQid && listQid);
  EXPECT_NE(*launchQid, *listQid);
  for (const auto& m : sent) {
    const bool launch = text(m, "description") == QLatin1String("APP_LAUNCHED");
    EXPECT_EQ(m["qid"], launch ? *launchQid : *listQid);
    if (!launch) {
      EXPECT_EQ(text(m, "description"), QStringLiteral("group list init"));
    }
  }
}

// The tab presence of the group home while the relay is away: each newer
// one takes the place of the one still waiting (an ordinary message keeps
// its own), the send does not wait for the relay, and the relay's return
// brings the latest once.
TEST_F(SocketConnTest, TheLatestPresenceTakesThePlaceOfTheOneStillWaiting) {
  connectWithPresence();
  auto& socket = service();
  server.stop();
  ASSERT_TRUE(advanceUntil([] { return !service().hasSocket(); }));
  send(tixo::Json{{"connectionCode", "mcm"},
                  {"usercode", kMyCode},
                  {"groupcode", kMyGroup},
                  {"roomcode", "77"},
                  {"text", "while away"},
                  {"state", "online"}});
  tixo::test::spinEventLoop();
  for (const char* room : {"public_chatlist", "personal_chatlist", "school_life"}) {
    socket.presenceToChange()["roomcode"] = room;
    auto sending = socket.sendLatestPresence();
    ASSERT_TRUE(sending.isReady()) << room;  // nothing waits for the relay
    tixo::test::spinEventLoop();
  }
  ASSERT_EQ(socket.sendQueue().size(), 2);
  EXPECT_EQ(text(*socket.sendQueue().items().front(), "text"), QStringLiteral("while away"));
  EXPECT_EQ(text(*socket.sendQueue().items().back(), "roomcode"), QStringLiteral("school_life"));

  ASSERT_TRUE(server.restart());
  ASSERT_TRUE(advanceUntil([this] { return server.received().contains("school_life"); }));
  ASSERT_TRUE(advanceUntil([] { return service().sendQueue().isEmpty(); }));
  ASSERT_TRUE(markerArrives("marker"));  // a second copy would come before it
  QStringList rooms;
  for (const auto& m : objectsWithCode(server.received(), QStringLiteral("msc")))
    if (text(m, "roomcode").endsWith(QLatin1String("chatlist")) ||
        text(m, "roomcode") == QLatin1String("school_life"))
      rooms << text(m, "roomcode");
  EXPECT_EQ(rooms, QStringList{"school_life"});
  EXPECT_TRUE(server.received().contains("while away"));
}

TEST_F(SocketConnTest, ReconnectAfterALostLinkStartsTheCatchUp) {
  int catchUps = 0;
  tixo::state::socket_conn_hooks::hooks().catchUp = [&catchUps](QString) -> QCoro::Task<> {
    ++catchUps;
    co_return;
  };
  connectWithPresence();
  EXPECT_EQ(catchUps, 0);  // the first connection has nothing to catch up on
  server.abortConnection();
  ASSERT_TRUE(advanceUntil([this] { return server.connectionCount() == 2 && service().hasSocket(); }));
  EXPECT_EQ(catchUps, 1);
}

// After the relay went and came back the new connection names its user at
// once and keeps beating, whether or not a screen is active: the relay
// delivers nothing to a connection that has not said whose it is.
TEST_F(SocketConnTest, AReconnectNamesTheUserAtOnceAndKeepsBeating) {
  tixo::state::socket_conn_hooks::hooks().catchUp = [](QString) -> QCoro::Task<> { co_return; };
  connectWithPresence();
  service().setHeartbeatInterval(10);
  server.clearReceived();
  const int beforeDrop = service().heartbeatCount();
  server.abortConnection();
  ASSERT_TRUE(advanceUntil([this] { return server.connectionCount() == 2 && service().hasSocket(); }));
  // The beat after the drop comes on the new connection without waiting
  // for the period.
  EXPECT_EQ(service().heartbeatCount(), beforeDrop + 1);
  ASSERT_TRUE(
      tixo::test::waitUntil([this] { return !objectsWithCode(server.received(), "heartbeat").isEmpty(); }));
  const auto first = objectsWithCode(server.received(), "heartbeat");
  EXPECT_EQ(first.first()["usercode"], kMyCode);
  EXPECT_EQ(first.first()["groupcode"], kMyGroup);
  const int before = service().heartbeatCount();
  clock.advance(10s);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return service().heartbeatCount() > before; }))
      << "no heartbeat runs on the new connection";
}

TEST_F(SocketConnTest, IdenticalMessageWaitingInTheQueueIsNotQueuedTwice) {
  server.stop();
  const tixo::Json notice{{"connectionCode", "mts"}, {"usercode", kMyCode}, {"description", "same"}};
  send(notice);
  send(notice);
  tixo::test::spinEventLoop();
  EXPECT_EQ(service().sendQueue().size(), 1);
}

TEST_F(SocketConnTest, HeartbeatsEveryTenSecondsWithTheirNumbers) {
  connectWithPresence();
  service().setHeartbeatInterval(10);
  server.clearReceived();

  clock.advance(9900ms);
  ASSERT_TRUE(markerArrives("marker 1"));  // an early beat would come before it
  EXPECT_TRUE(objectsWithCode(server.received(), "heartbeat").isEmpty());

  clock.advance(100ms);
  ASSERT_TRUE(server.waitForReceived("HB-1"));
  clock.advance(10s);
  ASSERT_TRUE(server.waitForReceived("HB-2"));

  const auto beats = objectsWithCode(server.received(), "heartbeat");
  ASSERT_EQ(beats.size(), 2);
  EXPECT_EQ(beats[0]["description"], "HB-1");
  EXPECT_EQ(beats[1]["description"], "HB-2");
  EXPECT_EQ(keysOf(beats[0]), (QStringList{"connectionCode", "usercode", "state", "groupcode", "roomcode",
                                           "description", "issubwindow", "uuid", "buildnumber", "qid"}));
  EXPECT_EQ(beats[0]["usercode"], kMyCode);
  EXPECT_EQ(beats[0]["groupcode"], kMyGroup);
  EXPECT_NE(beats[0]["qid"], beats[1]["qid"]);

  // No group code in the presence: the heartbeat stays silent.
  (*service().presenceMap)["groupcode"] = "";
  server.clearReceived();
  clock.advance(30s);
  ASSERT_TRUE(markerArrives("marker 2"));
  EXPECT_TRUE(objectsWithCode(server.received(), "heartbeat").isEmpty());
  EXPECT_EQ(service().heartbeatCount(), 2);
}

TEST_F(SocketConnTest, HeartbeatPeriodNeverBelowThreeSeconds) {
  connectWithPresence();
  service().setHeartbeatInterval(1);
  server.clearReceived();
  clock.advance(1s);  // the running timer keeps the period it was started with
  ASSERT_TRUE(server.waitForReceived("HB-1"));
  EXPECT_EQ(service().heartbeatInterval(), 3);
  service().startHeartbeat(QStringLiteral("restart"));
  clock.advance(2s);
  ASSERT_TRUE(markerArrives("marker"));
  EXPECT_FALSE(server.received().contains("HB-2"));
  clock.advance(1s);
  EXPECT_TRUE(server.waitForReceived("HB-2"));
}

TEST_F(SocketConnTest, ReqinfoMakesTheNextHeartbeatTheFullFormOnce) {
  connectWithPresence();
  service().setHeartbeatInterval(10);
  server.send("REQINFO");
  ASSERT_TRUE(clientReadsMarker("after REQINFO"));
  server.clearReceived();

  clock.advance(10s);
  ASSERT_TRUE(server.waitForReceived("HB-1"));
  clock.advance(10s);
  ASSERT_TRUE(server.waitForReceived("HB-2"));
  const auto beats = objectsWithCode(server.received(), "heartbeat");
  ASSERT_EQ(beats.size(), 2);
  EXPECT_EQ(keysOf(beats[0]),
            (QStringList{"connectionCode", "appinfo", "state", "groupcode", "roomcode", "usercode",
                         "username", "issubwindow", "description", "uuid", "buildnumber", "qid"}));
  EXPECT_EQ(beats[0]["username"], kMyName);
  EXPECT_FALSE(beats[1].contains("username"));  // back to the short form
}

TEST_F(SocketConnTest, ReqDeviceInfoRegistersTheDeviceToken) {
  QStringList registered;
  tixo::state::socket_conn_hooks::hooks().saveFMCToken = [&registered](QString usercode,
                                                                       QString deviceId) -> QCoro::Task<> {
    registered << usercode << deviceId;
    co_return;
  };
  connectWithPresence();
  server.send("req_deviceInfo");
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !registered.isEmpty(); }));
  EXPECT_EQ(registered, (QStringList{kMyCode, kDeviceId}));
}

}  // namespace
}  // namespace socket_conn_test
