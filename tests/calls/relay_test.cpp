// The local service's signaling relay, driven by bare clients.

#include "foundation/json.h"
#include "support/local_service_process.h"
#include "support/service_credentials.h"
#include "support/signaling_peer.h"
#include "support/wait.h"

#include <QNetworkRequest>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QWebSocket>

#include <functional>

#include <gtest/gtest.h>

using tixo::Json;
using tixo::test::SignalingPeer;

namespace {

class Relay : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(service_.signalingPort(), 0) << service_.errors().toStdString(); }

  // A live login credential of the user, minted into the relay's state.
  QString credentialOf(const QString& usercode) const {
    return tixo::test::mintCredential(dir_.path(), usercode);
  }

  // A client of that user registered under her id, after the relay has
  // listed it.
  std::unique_ptr<SignalingPeer> join(const QString& id) {
    auto peer = std::make_unique<SignalingPeer>(service_.signalingPort());
    EXPECT_TRUE(peer->open(credentialOf(id)));
    peer->announce(id);
    EXPECT_TRUE(peer->waitFor(QStringLiteral("peers")));
    return peer;
  }

  static Json offer(const char* from, const char* to, const char* session) {
    return Json{{"to", to},
                {"from", from},
                {"description", {{"sdp", "v=0\r\n"}, {"type", "offer"}}},
                {"session_id", session},
                {"media", "audio"}};
  }

  QTemporaryDir dir_;
  tixo::test::LocalServiceProcess service_{dir_.path()};
};

}  // namespace

TEST_F(Relay, NewRegistersAndEveryoneGetsThePeers) {
  auto a = join(QStringLiteral("100"));
  auto b = join(QStringLiteral("200"));
  std::optional<Json> peers;
  ASSERT_TRUE(tixo::test::waitUntil([&] {
    peers = a->waitFor(QStringLiteral("peers"), std::chrono::milliseconds(50));
    return peers && (*peers)["data"].size() == 2;
  }));
  QStringList ids;
  for (const Json& p : (*peers)["data"]) ids << QString::fromStdString(p["id"]);
  ids.sort();
  EXPECT_EQ(ids, (QStringList{QStringLiteral("100"), QStringLiteral("200")}));
  EXPECT_EQ((*peers)["data"][0]["user_agent"], "test-peer");
}

TEST_F(Relay, OffersAnswersAndCandidatesGoToTheirReceiverOnly) {
  auto a = join(QStringLiteral("100"));
  auto b = join(QStringLiteral("200"));
  auto c = join(QStringLiteral("300"));
  a->send(QStringLiteral("offer"), offer("100", "200", "100_call"));
  const auto atB = b->waitFor(QStringLiteral("offer"));
  ASSERT_TRUE(atB);
  EXPECT_EQ((*atB)["data"]["session_id"], "100_call");
  b->send(QStringLiteral("answer"), Json{{"to", "100"},
                                         {"from", "200"},
                                         {"description", {{"sdp", "v=0\r\n"}, {"type", "answer"}}},
                                         {"session_id", "100_call"}});
  ASSERT_TRUE(a->waitFor(QStringLiteral("answer")));
  b->send(QStringLiteral("candidate"),
          Json{{"to", "100"},
               {"from", "200"},
               {"candidate", {{"candidate", "candidate:1"}, {"sdpMid", "0"}, {"sdpMLineIndex", 0}}},
               {"session_id", "100_call"}});
  ASSERT_TRUE(a->waitFor(QStringLiteral("candidate")));
  // The bye reaches the other side of the session.
  a->send(QStringLiteral("bye"), Json{{"session_id", "100_call"}, {"from", "100"}});
  ASSERT_TRUE(b->waitFor(QStringLiteral("bye")));
  // c saw none of it; a marker sent to c after all of it arrives alone.
  a->send(QStringLiteral("offer"), offer("100", "300", "100_other"));
  ASSERT_TRUE(c->waitFor(QStringLiteral("offer")));
  EXPECT_EQ(c->receivedOf(QStringLiteral("offer")).size(), 1);
  EXPECT_TRUE(c->receivedOf(QStringLiteral("answer")).isEmpty());
  EXPECT_TRUE(c->receivedOf(QStringLiteral("candidate")).isEmpty());
  EXPECT_TRUE(c->receivedOf(QStringLiteral("bye")).isEmpty());
}

TEST_F(Relay, AForgedFromReachesNobody) {
  auto a = join(QStringLiteral("100"));
  auto b = join(QStringLiteral("200"));
  auto mallory = join(QStringLiteral("666"));
  mallory->send(QStringLiteral("offer"), offer("100", "200", "100_call"));
  mallory->send(QStringLiteral("candidate"),
                Json{{"to", "200"},
                     {"from", "100"},
                     {"candidate", {{"candidate", "candidate:1"}, {"sdpMid", "0"}, {"sdpMLineIndex", 0}}},
                     {"session_id", "100_call"}});
  mallory->send(QStringLiteral("bye"), Json{{"session_id", "100_call"}, {"from", "100"}});
  // Then an honest message from the same socket: it arrives, the forged ones before it did not.
  mallory->send(QStringLiteral("offer"), offer("666", "200", "666_call"));
  const auto seen = b->waitFor(QStringLiteral("offer"));
  ASSERT_TRUE(seen);
  EXPECT_EQ((*seen)["data"]["from"], "666");
  EXPECT_EQ(b->receivedOf(QStringLiteral("offer")).size(), 1);
  EXPECT_TRUE(b->receivedOf(QStringLiteral("candidate")).isEmpty());
  EXPECT_TRUE(b->receivedOf(QStringLiteral("bye")).isEmpty());
  // Nor can a bystander end a session it is not a side of.
  a->send(QStringLiteral("offer"), offer("100", "200", "100_real"));
  ASSERT_TRUE(b->waitFor(QStringLiteral("offer")));
  mallory->send(QStringLiteral("bye"), Json{{"session_id", "100_real"}, {"from", "666"}});
  a->send(QStringLiteral("offer"), offer("100", "200", "100_marker"));
  ASSERT_TRUE(b->waitFor(QStringLiteral("offer")));
  EXPECT_TRUE(b->receivedOf(QStringLiteral("bye")).isEmpty());
}

TEST_F(Relay, NothingIsRelayedBeforeNew) {
  auto b = join(QStringLiteral("200"));
  SignalingPeer anonymous(service_.signalingPort());
  ASSERT_TRUE(anonymous.open(credentialOf(QStringLiteral("300"))));
  anonymous.send(QStringLiteral("offer"), offer("", "200", "_call"));
  anonymous.announce(QStringLiteral("300"));
  anonymous.send(QStringLiteral("offer"), offer("300", "200", "300_call"));
  const auto seen = b->waitFor(QStringLiteral("offer"));
  ASSERT_TRUE(seen);
  EXPECT_EQ((*seen)["data"]["from"], "300");
  EXPECT_EQ(b->receivedOf(QStringLiteral("offer")).size(), 1);
}

TEST_F(Relay, AClosedSocketsSessionPeersGetLeave) {
  auto a = join(QStringLiteral("100"));
  auto b = join(QStringLiteral("200"));
  auto c = join(QStringLiteral("300"));
  a->send(QStringLiteral("offer"), offer("100", "200", "100_call"));
  ASSERT_TRUE(b->waitFor(QStringLiteral("offer")));
  a->close();
  const auto leave = b->waitFor(QStringLiteral("leave"));
  ASSERT_TRUE(leave);
  EXPECT_EQ((*leave)["data"], "100");
  // The others hear of the new list, not of a leave.
  std::optional<Json> peers;
  ASSERT_TRUE(tixo::test::waitUntil([&] {
    peers = c->waitFor(QStringLiteral("peers"), std::chrono::milliseconds(50));
    return peers && (*peers)["data"].size() == 2;
  }));
  EXPECT_TRUE(c->receivedOf(QStringLiteral("leave")).isEmpty());
}

TEST_F(Relay, BadInputClosesOnlyThatSocket) {
  struct Case {
    const char* what;
    QString text;
  };
  const QList<Case> cases = {
      {"unparsable", QStringLiteral("{\"type\": \"offer\", ")},
      {"not an object", QStringLiteral("[\"offer\"]")},
      {"over 256 KiB", QStringLiteral("{\"type\":\"keepalive\",\"data\":\"") +
                           QString(300 * 1024, QLatin1Char('x')) + QStringLiteral("\"}")},
  };
  auto a = join(QStringLiteral("100"));
  auto b = join(QStringLiteral("200"));
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto bad = join(QStringLiteral("9%1").arg(++n));
    bad->sendText(c.text);
    ASSERT_TRUE(bad->waitClosed());
    // The others go on.
    a->send(QStringLiteral("offer"), offer("100", "200", "100_call"));
    ASSERT_TRUE(b->waitFor(QStringLiteral("offer")));
    EXPECT_TRUE(a->isOpen());
  }
}

TEST_F(Relay, ANewerSocketOfTheSameIdTakesItsPlace) {
  auto a = join(QStringLiteral("100"));
  auto older = join(QStringLiteral("200"));
  a->send(QStringLiteral("offer"), offer("100", "200", "100_first"));
  ASSERT_TRUE(older->waitFor(QStringLiteral("offer")));
  auto newer = join(QStringLiteral("200"));
  ASSERT_TRUE(older->waitClosed());
  a->send(QStringLiteral("offer"), offer("100", "200", "100_call"));
  ASSERT_TRUE(newer->waitFor(QStringLiteral("offer")));
  // The older one's end tells nobody that 200 left.
  a->send(QStringLiteral("offer"), offer("100", "200", "100_marker"));
  ASSERT_TRUE(newer->waitFor(QStringLiteral("offer")));
  EXPECT_TRUE(a->receivedOf(QStringLiteral("leave")).isEmpty());
}

// A socket is its upgrade's credential's user: without a live credential
// it is closed before it can say anything; nobody hears of it.
TEST_F(Relay, AnUpgradeWithoutALiveCredentialIsClosedAtOnce) {
  struct Case {
    const char* what;
    std::function<QByteArray()> authorization;  // empty: no header
  };
  const QList<Case> cases = {
      {"no header", [] { return QByteArray(); }},
      {"a made-up credential", [] { return QByteArray("Bearer bWFkZS11cA"); }},
      {"the user's revoked credential",
       [this] {
         const QString credential = credentialOf(QStringLiteral("300"));
         EXPECT_TRUE(tixo::test::revokeMintedCredential(dir_.path(), credential));
         return "Bearer " + credential.toUtf8();
       }},
      {"a credential in another scheme",
       [this] { return "Basic " + credentialOf(QStringLiteral("300")).toUtf8(); }},
  };
  auto b = join(QStringLiteral("200"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QWebSocket socket;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates(QSslCertificate::fromPath(QStringLiteral(TIXO_TEST_CERT_DIR "/ca.pem")));
    socket.setSslConfiguration(tls);
    bool closed = false;
    QObject::connect(&socket, &QWebSocket::disconnected, [&] { closed = true; });
    QObject::connect(&socket, &QWebSocket::connected, [&] {
      // What it says at once, as a client would, counts for nothing.
      socket.sendTextMessage(R"({"type":"new","data":{"id":"300","name":"x","user_agent":"x"}})");
      socket.sendTextMessage(
          QString::fromStdString(Json{{"type", "offer"}, {"data", offer("300", "200", "300_call")}}.dump()));
    });
    QNetworkRequest request(QUrl(QStringLiteral("wss://127.0.0.1:%1/ws").arg(service_.signalingPort())));
    const QByteArray authorization = c.authorization();
    if (!authorization.isEmpty()) request.setRawHeader("Authorization", authorization);
    socket.open(request);
    ASSERT_TRUE(tixo::test::waitUntil([&] { return closed; }));
    EXPECT_EQ(socket.closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
    EXPECT_TRUE(socket.closeReason().startsWith(QStringLiteral("unauthorized")))
        << socket.closeReason().toStdString();
  }
  // b heard of none of them: a marker offer from a real user arrives alone.
  auto a = join(QStringLiteral("100"));
  a->send(QStringLiteral("offer"), offer("100", "200", "100_marker"));
  const auto seen = b->waitFor(QStringLiteral("offer"));
  ASSERT_TRUE(seen);
  EXPECT_EQ((*seen)["data"]["from"], "100");
  EXPECT_EQ(b->receivedOf(QStringLiteral("offer")).size(), 1);
  for (const Json& peers : b->receivedOf(QStringLiteral("peers")))
    for (const Json& entry : peers["data"]) EXPECT_NE(entry["id"], "300");
}

// An id is taken only by its own user: another user's "new" with it closes
// that socket, and the real user keeps her id and her offers.
TEST_F(Relay, NewWithAnotherUsersIdIsRefusedAndTheUserKeepsHerId) {
  auto a = join(QStringLiteral("100"));
  auto b = join(QStringLiteral("200"));
  SignalingPeer mallory(service_.signalingPort());
  ASSERT_TRUE(mallory.open(credentialOf(QStringLiteral("666"))));
  mallory.announce(QStringLiteral("200"));
  ASSERT_TRUE(mallory.waitClosed());
  EXPECT_EQ(mallory.closeCode(), int(QWebSocketProtocol::CloseCodePolicyViolated));
  // Nor does a socket without a credential get anywhere with it.
  SignalingPeer nobody(service_.signalingPort());
  if (nobody.open()) nobody.announce(QStringLiteral("200"));  // it may be closed by then
  ASSERT_TRUE(nobody.waitClosed());
  EXPECT_EQ(nobody.closeCode(), int(QWebSocketProtocol::CloseCodePolicyViolated));

  a->send(QStringLiteral("offer"), offer("100", "200", "100_call"));
  const auto seen = b->waitFor(QStringLiteral("offer"));
  ASSERT_TRUE(seen);
  EXPECT_EQ((*seen)["data"]["session_id"], "100_call");
  EXPECT_TRUE(b->isOpen());
  EXPECT_TRUE(mallory.receivedOf(QStringLiteral("offer")).isEmpty());
  EXPECT_TRUE(a->receivedOf(QStringLiteral("leave")).isEmpty());
}

TEST(RelayPort, ABadSignalingPortStopsTheServiceWithItsReason) {
  for (const QStringList& args : {QStringList{QStringLiteral("--signaling-port"), QStringLiteral("abc")},
                                  QStringList{QStringLiteral("--signaling-port=70000")},
                                  QStringList{QStringLiteral("--signaling-port")}}) {
    SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
    QTemporaryDir data;
    QProcess service;
    service.start(
        QStringLiteral(TIXO_BINARY_DIR "/localservice"),
        QStringList{QStringLiteral("--data"), data.path(), QStringLiteral("--certs"),
                    QStringLiteral(TIXO_TEST_CERT_DIR), QStringLiteral("--port"), QStringLiteral("0")} +
            args);
    ASSERT_TRUE(service.waitForFinished(30000));
    EXPECT_EQ(service.exitCode(), 2);
    EXPECT_TRUE(service.readAllStandardError().contains("--signaling-port"));
  }
}
