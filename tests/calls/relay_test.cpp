// The local service's signaling relay, driven by bare clients.

#include "foundation/json.h"
#include "support/local_service_process.h"
#include "support/signaling_peer.h"
#include "support/wait.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using tixo::Json;
using tixo::test::SignalingPeer;

namespace {

class Relay : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(service_.signalingPort(), 0) << service_.errors().toStdString(); }

  // A client registered as id, after the relay has listed it.
  std::unique_ptr<SignalingPeer> join(const QString& id) {
    auto peer = std::make_unique<SignalingPeer>(service_.signalingPort());
    EXPECT_TRUE(peer->open());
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
  ASSERT_TRUE(anonymous.open());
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
