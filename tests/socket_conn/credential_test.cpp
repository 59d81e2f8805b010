// The login credential on the socket connection: the relay knows whose a
// connection is only from it, so the first message on every new connection
// is the heartbeat that presents it. It never reaches a log line.

#include "api/service_credential.h"
#include "socket_conn_support.h"

#include "foundation/debug_channels.h"

namespace socket_conn_test {
namespace {

constexpr char kCredential[] = "bG9naW4tY3JlZGVudGlhbC1vZi0xMDA";

class SocketCredential : public SocketConnTest {
 protected:
  void SetUp() override {
    SocketConnTest::SetUp();
    tixo::api::setServiceCredential(QString::fromLatin1(kCredential));
    tixo::state::socket_conn_hooks::hooks().catchUp = [](QString) -> QCoro::Task<> { co_return; };
  }
  void TearDown() override {
    tixo::api::clearServiceCredential();
    SocketConnTest::TearDown();
  }

  // The objects a connection wrote, once the one carrying this text is in.
  QList<tixo::Json> writtenUpTo(const QByteArray& needle, int connection) {
    EXPECT_TRUE(server.waitForReceived(needle, connection)) << server.received(connection).toStdString();
    return objectsIn(server.received(connection));
  }

  // Checks that the object is the heartbeat presenting the credential, with
  // the members of the short heartbeat before it and a qid of its text
  // without the credential.
  static void expectCredentialHeartbeat(const tixo::Json& message, const char* credential = kCredential) {
    EXPECT_EQ(message.value("connectionCode", ""), "heartbeat") << message.dump();
    EXPECT_EQ(message.value("credential", ""), credential) << message.dump();
    EXPECT_EQ(message.value("usercode", ""), kMyCode);
    EXPECT_EQ(keysOf(message),
              (QStringList{"connectionCode", "usercode", "state", "groupcode", "roomcode", "description",
                           "issubwindow", "uuid", "buildnumber", "qid", "credential"}));
    tixo::Json withoutSecret = message;
    withoutSecret.erase("credential");
    withoutSecret.erase("qid");
    const auto qid =
        tixo::socket::socket_protocol::qidHash(QString::fromStdString(tixo::jsonText(withoutSecret)));
    EXPECT_EQ(message.value("qid", std::int64_t(0)), std::int64_t(qid));
  }
};

TEST_F(SocketCredential, EveryNewConnectionBeginsWithTheHeartbeatThatPresentsIt) {
  connectWithPresence();
  auto first = writtenUpTo("\"open\"", 0);
  ASSERT_GE(first.size(), 2);
  expectCredentialHeartbeat(first[0]);
  EXPECT_EQ(first[0]["groupcode"], kMyGroup);
  EXPECT_EQ(first[0]["state"], "online");
  EXPECT_EQ(first[0]["description"], "HB-1");  // it is the process's first heartbeat
  EXPECT_EQ(text(first[1], "description"), "open");
  for (qsizetype i = 1; i < first.size(); ++i) EXPECT_FALSE(first[i].contains("credential"));
  EXPECT_EQ(service().heartbeatCount(), 1);

  // After a drop the new connection presents it again, first; that
  // heartbeat is also the presence that names the user at once.
  service().setHeartbeatInterval(10);
  server.abortConnection(0);
  ASSERT_TRUE(advanceUntil([this] { return server.connectionCount() == 2 && service().hasSocket(); }));
  ASSERT_TRUE(markerArrives("after the drop"));
  const auto second = objectsIn(server.received(1));
  ASSERT_FALSE(second.isEmpty());
  expectCredentialHeartbeat(second[0]);
  EXPECT_EQ(second[0]["description"], "HB-2");
  EXPECT_EQ(objectsWithCode(server.received(1), "heartbeat").size(), 1);
  EXPECT_EQ(service().heartbeatCount(), 2);

  // The beats that follow carry no credential.
  server.clearReceived(1);
  clock.advance(10s);
  ASSERT_TRUE(server.waitForReceived("HB-3", 1));
  for (const tixo::Json& beat : objectsWithCode(server.received(1), "heartbeat"))
    EXPECT_FALSE(beat.contains("credential")) << beat.dump();
}

// A phone in the background keeps its heartbeat stopped, but its new
// connection still presents the credential (with the offline state the
// pause gives), so that the call pushes reach it.
TEST_F(SocketCredential, APausedPhoneStillPresentsItOnItsNewConnection) {
  tixo::state::socket_hooks::hooks().isDesktopPlatform = [] { return false; };
  service().appLifecycleState = AppLifecycleState::paused;
  service().strAppLifecycleState = QStringLiteral("paused");
  (*service().presenceMap)["groupcode"] = kMyGroup;
  send(presence(kMyGroup, "in the background"));
  const auto written = writtenUpTo("in the background", 0);
  ASSERT_FALSE(written.isEmpty());
  expectCredentialHeartbeat(written[0]);
  EXPECT_EQ(written[0]["state"], "offline");
  EXPECT_FALSE(service().isHeartbeatRunning());
  service().strAppLifecycleState = QStringLiteral("resumed");
}

// A connection opened while no credential was held (the start screen)
// presents the credential of the sign-in ahead of the next message; a new
// sign-in's credential is presented the same way.
TEST_F(SocketCredential, AConnectionOpenedBeforeTheSignInPresentsItAheadOfTheNextMessage) {
  tixo::api::clearServiceCredential();
  connectWithPresence();
  ASSERT_TRUE(markerArrives("signed out"));
  EXPECT_FALSE(server.received(0).contains("credential"));

  struct Step {
    const char* credential;
    const char* message;
  };
  const Step steps[] = {{kCredential, "first after the sign-in"}, {"YW5vdGhlci1zaWduLWlu", "after another"}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.message);
    tixo::api::setServiceCredential(QString::fromLatin1(step.credential));
    server.clearReceived(0);
    ASSERT_TRUE(markerArrives(step.message));
    ASSERT_TRUE(markerArrives("the next one"));
    const auto written = objectsIn(server.received(0));
    ASSERT_GE(written.size(), 3);
    expectCredentialHeartbeat(written[0], step.credential);
    EXPECT_EQ(text(written[1], "description"), step.message);
    EXPECT_EQ(server.received(0).count("credential"), 1);
  }
  EXPECT_EQ(server.connectionCount(), 1);
}

// A relay that refuses the credential closes the connection: the service
// reconnects with its usual pause and presents it again; nothing signs the
// user out.
TEST_F(SocketCredential, ARefusalClosesOnlyTheConnection) {
  server.setOnReceive([this](int connection, const QByteArray& bytes) {
    if (connection < 2 && bytes.contains("credential")) server.closeConnection(connection);
  });
  (*service().presenceMap)["groupcode"] = kMyGroup;
  send(presence(kMyGroup, "open"));
  ASSERT_TRUE(advanceUntil([this] { return server.connectionCount() >= 3 && service().hasSocket(); }));
  for (int connection = 0; connection < 3; ++connection) {
    ASSERT_TRUE(server.waitForReceived("credential", connection));
    const auto written = objectsIn(server.received(connection));
    ASSERT_FALSE(written.isEmpty());
    expectCredentialHeartbeat(written[0]);
  }
  EXPECT_EQ(tixo::api::serviceCredential(), QString::fromLatin1(kCredential));
  ASSERT_TRUE(tixo::models::model_hooks::loggedInUser());
  EXPECT_EQ(tixo::models::model_hooks::loggedInUser()->userCode, kMyCode);
}

// Through connections, drops, a failed resend and the queue's failure
// lines, the debug report never holds the credential.
TEST_F(SocketCredential, TheCredentialNeverReachesTheDebugLines) {
  DEBUGFLAG = true;
  debugReportsNotifier().clear();
  connectWithPresence();
  server.abortConnection(0);
  ASSERT_TRUE(advanceUntil([this] { return server.connectionCount() == 2 && service().hasSocket(); }));
  ASSERT_TRUE(markerArrives("after the drop"));
  server.stop();
  ASSERT_TRUE(advanceUntil([] { return !service().hasSocket(); }));
  // Queued, with its resend and failure lines, while refused attempts go on.
  send(presence(kMyGroup, "while the server is away"));
  for (int i = 0; i < 4; ++i) {
    clock.advance(500ms);
    tixo::test::runEventLoopFor(10ms);
  }
  ASSERT_TRUE(server.restart());
  ASSERT_TRUE(advanceUntil([this] { return server.received().contains("while the server is away"); }));
  DEBUGFLAG = false;

  const QStringList lines = debugReportsNotifier().lines();
  EXPECT_TRUE(lines.filter(QStringLiteral("presents the login credential")).size() >= 3)
      << lines.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(lines.filter(QStringLiteral("_processQueue.request")).size() > 0);
  for (const QString& line : lines)
    EXPECT_FALSE(line.contains(QLatin1String(kCredential))) << line.toStdString();
  debugReportsNotifier().clear();
}

}  // namespace
}  // namespace socket_conn_test
