// The signaling websocket against the local service's relay, whose
// certificate the test CA signs.

#include "calls_support.h"

#include "api/service_credential.h"
#include "support/fake_http_server.h"

#include <QSignalSpy>

using namespace calls_test;
using tixo::calls::SimpleWebSocket;

namespace {

QUrl relayUrl(quint16 port, const QString& path = QStringLiteral("/ws")) {
  QUrl url;
  url.setScheme(QStringLiteral("wss"));
  url.setHost(QStringLiteral("127.0.0.1"));
  url.setPort(port);
  url.setPath(path);
  return url;
}

// What one socket reported.
struct Reports {
  int opens = 0;
  QStringList messages;
  QList<std::pair<std::optional<int>, std::optional<QString>>> closes;

  void watch(SimpleWebSocket& socket) {
    socket.onOpen = [this] { ++opens; };
    socket.onMessage = [this](QString m) { messages << m; };
    socket.onClose = [this](std::optional<int> code, std::optional<QString> reason) {
      closes.append({code, reason});
    };
  }
};

void connectAndWait(SimpleWebSocket& socket) {
  auto connecting = socket.connect();
  bool done = false;
  tixo::detach(
      [](QCoro::Task<> t, bool* flag) -> QCoro::Task<> {
        QCoro::Task<> task = std::move(t);
        co_await task;
        *flag = true;
      }(std::move(connecting), &done),
      QStringLiteral("test connect"));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return done; }));
}

}  // namespace

TEST_F(CallsTest, TheFirstMessageAnnouncesTheUserWithTheDeviceLabelAndAgent) {
  auto peer = openPeer();
  // The relay answers "new" with the client's own entry, to it alone; the
  // callback is set before the connection opens so that the answer is seen.
  auto signaling = std::make_unique<tixo::calls::Signaling>(
      userWithCode(kSelf), QStringLiteral("teethtalk"), kCallId, QSizeF(390, 960),
      [this](QString text) { opened_ << text; }, nullptr);
  QList<tixo::Json> peersSeen;
  signaling->onPeers = [&](tixo::Json peers) { peersSeen << std::move(peers); };
  tixo::detach(signaling->connect(), QStringLiteral("test connect"));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !peersSeen.isEmpty(); }));
  ASSERT_TRUE(signaling->socket()->isOpen());
  const tixo::Json own{
      {"id", kSelf}, {"name", "veko windows(DESK-7)"}, {"user_agent", "veko-talk/windows-plugin 0.0.1"}};
  EXPECT_EQ(peersSeen[0], (tixo::Json{{"self", kSelf}, {"peers", tixo::Json::array({own})}}));
  EXPECT_EQ(signaling->deviceLabel(), QStringLiteral("veko windows(DESK-7)"));
  EXPECT_EQ(opened_, QStringList{QStringLiteral("SignalingState.ConnectionOpen")});
  // The peer that was there first hears nothing of the arrival.
  tixo::detach(signaling->invite(kPeer, QStringLiteral("data"), false), QStringLiteral("test invite"));
  ASSERT_TRUE(peer->waitFor(QStringLiteral("offer")));
  EXPECT_EQ(peer->receivedOf(QStringLiteral("peers")).size(), 1);
  EXPECT_EQ(peersSeen.size(), 1);
}

TEST_F(CallsTest, NewIsTheFirstMessageSent) {
  // Watching the socket the client makes: nothing leaves before "new".
  auto signaling = std::make_unique<tixo::calls::Signaling>(userWithCode(kSelf), QStringLiteral("teethtalk"),
                                                            kCallId, QSizeF(390, 960), nullptr, nullptr);
  QStringList sentTexts;
  QList<tixo::calls::SignalingState> states;
  signaling->onSignalingState = [&](tixo::calls::SignalingState s) {
    states << s;
    // The socket exists once it opens; its sends from here on are watched.
    QObject::connect(signaling->socket(), &SimpleWebSocket::sent, [&](const QString& t) { sentTexts << t; });
  };
  tixo::detach(signaling->connect(), QStringLiteral("test connect"));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !sentTexts.isEmpty(); }));
  const tixo::Json first = tixo::Json::parse(sentTexts.first().toStdString());
  EXPECT_EQ(first["type"], "new");
  EXPECT_EQ(first["data"]["id"], kSelf);
  EXPECT_EQ(first.begin().key(), "type");  // "type" then "data"
  EXPECT_EQ(states, QList<tixo::calls::SignalingState>{tixo::calls::SignalingState::ConnectionOpen});
}

TEST_F(CallsTest, AnUntrustedCertificateEndsInCloseWithoutOpen) {
  // Without the test CA the relay's certificate is nobody's.
  qunsetenv("TIXO_CA_FILE");
  tixo::settings().reload();
  auto peer = openPeer();
  SimpleWebSocket socket(relayUrl(service_.signalingPort()));
  Reports reports;
  reports.watch(socket);
  connectAndWait(socket);
  EXPECT_EQ(reports.opens, 0);
  ASSERT_EQ(reports.closes.size(), 1);
  EXPECT_EQ(reports.closes[0].first, 500);
  EXPECT_FALSE(reports.closes[0].second.value_or(QString()).isEmpty());
  EXPECT_FALSE(socket.isOpen());
  // Later sends and closes find no connection.
  socket.send(QStringLiteral("{\"type\":\"new\",\"data\":{\"id\":\"999\"}}"));
  socket.close();
  EXPECT_EQ(reports.closes.size(), 1);
}

TEST_F(CallsTest, AServerThatDoesNotUpgradeEndsInClose) {
  // The API port answers HTTPS, not a websocket upgrade.
  SimpleWebSocket socket(relayUrl(service_.port()));
  Reports reports;
  reports.watch(socket);
  connectAndWait(socket);
  EXPECT_EQ(reports.opens, 0);
  ASSERT_EQ(reports.closes.size(), 1);
  EXPECT_EQ(reports.closes[0].first, 500);
}

TEST_F(CallsTest, SendBeforeConnectSendsNothing) {
  auto peer = openPeer();
  SimpleWebSocket socket(relayUrl(service_.signalingPort()));
  socket.credential = credentialOf(kSelf);
  QSignalSpy sent(&socket, &SimpleWebSocket::sent);
  socket.send(QStringLiteral("{\"type\":\"offer\",\"data\":{}}"));
  socket.close();  // nothing to close either
  EXPECT_EQ(sent.count(), 0);
  EXPECT_FALSE(socket.isOpen());
  Reports reports;
  reports.watch(socket);
  connectAndWait(socket);
  EXPECT_EQ(reports.opens, 1);
  EXPECT_TRUE(reports.closes.isEmpty());
}

TEST_F(CallsTest, CloseTwiceClosesOnce) {
  SimpleWebSocket socket(relayUrl(service_.signalingPort()));
  socket.credential = credentialOf(kSelf);
  Reports reports;
  reports.watch(socket);
  connectAndWait(socket);
  ASSERT_EQ(reports.opens, 1);
  socket.close();
  socket.close();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !reports.closes.isEmpty(); }));
  tixo::test::spinEventLoop();
  ASSERT_EQ(reports.closes.size(), 1);
  EXPECT_EQ(reports.closes[0].first, 1000);
  EXPECT_FALSE(socket.isOpen());
  socket.close();
  socket.send(QStringLiteral("{}"));
  EXPECT_EQ(reports.closes.size(), 1);
  EXPECT_EQ(reports.opens, 1);
}

TEST_F(CallsTest, TheServersCloseReachesOnCloseWithItsCodeAndReason) {
  struct Case {
    QString path;
    bool presents;  // the upgrade presents the user's credential
    QString text;
    int code;
    QString reason;  // what the reason starts with
  };
  const QList<Case> cases = {
      // The relay closes on unparsable text.
      {QStringLiteral("/ws"), true, QStringLiteral("this is not JSON"), 1002, QStringLiteral("not")},
      // An unknown path is refused.
      {QStringLiteral("/elsewhere"), true, QString(), 1008, QStringLiteral("unknown path")},
      // So is an upgrade without a credential.
      {QStringLiteral("/ws"), false, QString(), 1008, QStringLiteral("unauthorized: missing")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.toStdString() + (c.presents ? " with a credential" : " without one"));
    SimpleWebSocket socket(relayUrl(service_.signalingPort(), c.path));
    if (c.presents) socket.credential = credentialOf(kSelf);
    Reports reports;
    reports.watch(socket);
    connectAndWait(socket);
    if (!c.text.isEmpty()) socket.send(c.text);
    ASSERT_TRUE(tixo::test::waitUntil([&] { return !reports.closes.isEmpty(); }));
    EXPECT_EQ(reports.opens, 1);
    EXPECT_EQ(reports.closes[0].first, c.code);
    EXPECT_TRUE(reports.closes[0].second.value_or(QString()).startsWith(c.reason))
        << reports.closes[0].second.value_or(QString()).toStdString();
  }
}

// The upgrade request carries the credential as its Authorization header,
// and nothing of it when there is none; it stays out of what the failure
// reports.
TEST_F(CallsTest, TheUpgradePresentsTheCredentialAsItsHeaderOnly) {
  const QString credential = credentialOf(kSelf);
  for (const QString& presented : {credential, QString()}) {
    SCOPED_TRACE(presented.isEmpty() ? "without a credential" : "with a credential");
    tixo::test::FakeHttpServer server;  // answers the upgrade with a 404
    SimpleWebSocket socket(relayUrl(server.port()));
    socket.credential = presented;
    Reports reports;
    reports.watch(socket);
    connectAndWait(socket);
    ASSERT_TRUE(server.waitForRequests(1));
    const tixo::test::RecordedRequest upgrade = server.request(0);
    EXPECT_EQ(upgrade.path, "/ws");
    EXPECT_EQ(upgrade.header("Upgrade").toLower(), "websocket");
    if (presented.isEmpty()) {
      EXPECT_FALSE(upgrade.headerNames().contains("Authorization"));
    } else {
      EXPECT_EQ(upgrade.header("Authorization"), "Bearer " + credential.toUtf8());
    }
    EXPECT_EQ(upgrade.target.count(credential.toUtf8()), 0);
    ASSERT_EQ(reports.closes.size(), 1);
    EXPECT_EQ(reports.closes[0].first, 500);
    EXPECT_FALSE(reports.closes[0].second.value_or(QString()).contains(credential));
  }
}

// A refused credential ends the call as a closed signaling connection; the
// program keeps its credential (nothing here signs the user out).
TEST_F(CallsTest, ARefusedCredentialEndsTheCallAsAClosedConnection) {
  const QString revoked = credentialOf(kSelf);
  ASSERT_TRUE(tixo::test::revokeMintedCredential(dir_.path(), revoked));
  tixo::test::presentCredential(revoked);
  auto signaling = std::make_unique<tixo::calls::Signaling>(
      userWithCode(kSelf), QStringLiteral("teethtalk"), kCallId, QSizeF(390, 960),
      [this](QString text) { opened_ << text; }, [this](QString text) { closed_ << text; });
  tixo::detach(signaling->connect(), QStringLiteral("test connect"));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !closed_.isEmpty(); }));
  EXPECT_EQ(
      closed_,
      QStringList{QStringLiteral("SignalingState.ConnectionClosed code:1008 reason:unauthorized: revoked")});
  EXPECT_EQ(tixo::api::serviceCredential(), revoked);
}

TEST_F(CallsTest, AClosedConnectionIsReportedToTheCallOwner) {
  auto signaling = openSignaling();
  QList<tixo::calls::SignalingState> states;
  signaling->onSignalingState = [&](tixo::calls::SignalingState s) { states << s; };
  tixo::detach(signaling->close(), QStringLiteral("test close"));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !closed_.isEmpty(); }));
  EXPECT_EQ(closed_, QStringList{QStringLiteral("SignalingState.ConnectionClosed code:1000 reason:")});
  EXPECT_EQ(states, QList<tixo::calls::SignalingState>{tixo::calls::SignalingState::ConnectionClosed});
  // A second close finds nothing to close.
  tixo::detach(signaling->close(), QStringLiteral("test close again"));
  tixo::test::spinEventLoop();
  EXPECT_EQ(closed_.size(), 1);
}

TEST_F(CallsTest, ACallClosedWhileItsSocketOpensLeavesNothingBehind) {
  // The screen goes away in the middle of the opening handshake; the
  // connect still under way ends without touching it (the sanitizers watch).
  bool finished = false;
  {
    auto signaling = std::make_unique<tixo::calls::Signaling>(
        userWithCode(kSelf), QStringLiteral("teethtalk"), kCallId, QSizeF(390, 960), nullptr, nullptr);
    tixo::detach(
        [](tixo::calls::Signaling* s, bool* flag) -> QCoro::Task<> {
          auto connecting = s->connect();
          co_await connecting;
          *flag = true;
        }(signaling.get(), &finished),
        QStringLiteral("test connect"));
    ASSERT_TRUE(tixo::test::waitUntil([&] { return signaling->socket() != nullptr; }));
  }
  ASSERT_TRUE(tixo::test::waitUntil([&] { return finished; }));
}
