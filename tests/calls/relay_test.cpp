// The local service's signaling relay, driven by bare clients.

#include "foundation/json.h"
#include "support/local_service_process.h"
#include "support/service_credentials.h"
#include "support/signaling_peer.h"
#include "support/wait.h"

#include <QHostAddress>
#include <QNetworkRequest>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QWebSocket>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using tixo::Json;
using tixo::test::RawSignalingClient;
using tixo::test::SignalingPeer;

namespace {

class Relay : public ::testing::Test {
 protected:
  void SetUp() override { start(); }
  // The service with these options beside the defaults.
  void start(const QStringList& limits = {}) {
    service_ = std::make_unique<tixo::test::LocalServiceProcess>(dir_.path(), false, limits);
    ASSERT_NE(service_->signalingPort(), 0) << service_->errors().toStdString();
  }
  quint16 port() const { return service_->signalingPort(); }

  // A live login credential of the user, minted into the relay's state.
  QString credentialOf(const QString& usercode) const {
    return tixo::test::mintCredential(dir_.path(), usercode);
  }

  // A client of that user registered under her id, after the relay has
  // listed it.
  std::unique_ptr<SignalingPeer> join(const QString& id) {
    auto peer = std::make_unique<SignalingPeer>(port());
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
  std::unique_ptr<tixo::test::LocalServiceProcess> service_;
};

}  // namespace

// The answer to "new" is the newcomer's own entry, to it alone: nobody
// else hears of an arrival.
TEST_F(Relay, NewIsAnsweredWithItsOwnEntryToItAlone) {
  auto a = join(QStringLiteral("100"));
  auto b = join(QStringLiteral("200"));
  ASSERT_EQ(b->receivedOf(QStringLiteral("peers")).size(), 1);
  EXPECT_EQ(b->receivedOf(QStringLiteral("peers"))[0]["data"],
            (Json::array({{{"id", "200"}, {"name", "test peer"}, {"user_agent", "test-peer"}}})));
  // A message from b to a after it: a heard of nothing in between.
  b->send(QStringLiteral("offer"), offer("200", "100", "200_call"));
  ASSERT_TRUE(a->waitFor(QStringLiteral("offer")));
  EXPECT_EQ(a->receivedOf(QStringLiteral("peers")).size(), 1);
  EXPECT_EQ(a->received().size(), 2);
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
  SignalingPeer anonymous(port());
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
  // The others hear nothing of it: a marker from b reaches c alone.
  b->send(QStringLiteral("offer"), offer("200", "300", "200_marker"));
  ASSERT_TRUE(c->waitFor(QStringLiteral("offer")));
  EXPECT_TRUE(c->receivedOf(QStringLiteral("leave")).isEmpty());
  EXPECT_EQ(c->receivedOf(QStringLiteral("peers")).size(), 1);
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
    QNetworkRequest request(QUrl(QStringLiteral("wss://127.0.0.1:%1/ws").arg(port())));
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
  SignalingPeer mallory(port());
  ASSERT_TRUE(mallory.open(credentialOf(QStringLiteral("666"))));
  mallory.announce(QStringLiteral("200"));
  ASSERT_TRUE(mallory.waitClosed());
  EXPECT_EQ(mallory.closeCode(), int(QWebSocketProtocol::CloseCodePolicyViolated));
  // Nor does a socket without a credential get anywhere with it.
  SignalingPeer nobody(port());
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
    ASSERT_TRUE(service.waitForFinished(int(tixo::test::kWaitBound.count())));
    EXPECT_EQ(service.exitCode(), 2);
    EXPECT_TRUE(service.readAllStandardError().contains("--signaling-port"));
  }
}

// --- bounds: each case as it was measured, with the bound it now meets ---

namespace {

// The "new" of a user with this name and agent.
Json announcement(const QString& id, const QString& name, const QString& agent) {
  return Json{{"name", name.toStdString()}, {"id", id.toStdString()}, {"user_agent", agent.toStdString()}};
}

// A candidate message of about `bytes` bytes.
Json bigCandidate(const char* from, const char* to, const char* session, int n, int bytes) {
  return Json{{"to", to},
              {"from", from},
              {"candidate",
               {{"candidate", "candidate:" + std::to_string(n) + " " + std::string(size_t(bytes), 'x')},
                {"sdpMid", "0"},
                {"sdpMLineIndex", 0}}},
              {"session_id", session}};
}

}  // namespace

// 30 peers with 100 KB names joined and left, and every arrival sent the
// whole list to everybody (memory grew with the cube of the peers). Now a
// name and an agent are cut to a few hundred bytes, at a character, and
// each peer gets one list: its own entry.
TEST_F(Relay, NamesAreCutAndEachPeerHearsOnlyItsOwnEntry) {
  struct Case {
    const char* what;
    QString name;
    QString agent;
  };
  const QString korean = QString(50 * 1000, QChar(0xD55C));  // 한, three bytes in UTF-8
  const QList<Case> cases = {
      {"a client's own name", QStringLiteral("veko windows(교무실-PC)"),
       QStringLiteral("veko-talk/windows-plugin 0.0.1")},
      {"a 100 KB name and agent", QString(100 * 1000, QLatin1Char('n')),
       QString(100 * 1000, QLatin1Char('a'))},
      {"a name of 150 KB in Korean", korean, QStringLiteral("x")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start();
    std::vector<std::unique_ptr<SignalingPeer>> peers;
    for (int i = 0; i < 30; ++i) {
      const QString id = QString::number(1000 + i);
      peers.push_back(std::make_unique<SignalingPeer>(port()));
      ASSERT_TRUE(peers.back()->open(credentialOf(id)));
      peers.back()->send(QStringLiteral("new"), announcement(id, c.name, c.agent));
      ASSERT_TRUE(peers.back()->waitFor(QStringLiteral("peers")));
    }
    for (size_t i = 0; i < peers.size(); ++i) {
      const QList<Json> lists = peers[i]->receivedOf(QStringLiteral("peers"));
      ASSERT_EQ(lists.size(), 1) << i;
      ASSERT_EQ(lists[0]["data"].size(), 1u);
      const Json& entry = lists[0]["data"][0];
      EXPECT_EQ(entry["id"], std::to_string(1000 + i));
      for (const auto& [field, sent] : {std::pair{"name", c.name}, std::pair{"user_agent", c.agent}}) {
        const QByteArray kept = QByteArray::fromStdString(entry[field].get<std::string>());
        EXPECT_LE(kept.size(), 256) << field;
        // A prefix of what was sent, whole characters only.
        EXPECT_TRUE(sent.toUtf8().startsWith(kept)) << field;
        EXPECT_EQ(QString::fromUtf8(kept).toUtf8(), kept) << field;
        if (sent.toUtf8().size() <= 256) {
          EXPECT_EQ(kept, sent.toUtf8()) << field;
        } else {
          EXPECT_GT(kept.size(), 250) << field;
        }
      }
    }
    // They leave; the last one still heard of nobody.
    SignalingPeer& last = *peers.back();
    for (size_t i = 0; i + 1 < peers.size(); ++i) peers[i]->close();
    for (size_t i = 0; i + 1 < peers.size(); ++i) ASSERT_TRUE(peers[i]->waitClosed());
    auto marker = join(QStringLiteral("1999"));
    marker->send(QStringLiteral("offer"), offer("1999", "1029", "1999_marker"));
    ASSERT_TRUE(last.waitFor(QStringLiteral("offer")));
    EXPECT_EQ(last.receivedOf(QStringLiteral("peers")).size(), 1);
    EXPECT_TRUE(last.receivedOf(QStringLiteral("leave")).isEmpty());
  }
}

// A peer that never read while others sent to it was held without limit
// (200 MiB). Now, past its queue bound (256 KiB here), it is closed and the
// other side of its session hears "leave", as when a connection closes; a
// peer that reads gets everything.
TEST_F(Relay, APeerThatNeverReadsIsClosedAndItsCallEndsOnBothSides) {
  start({QStringLiteral("--signaling-queue-bytes"), QStringLiteral("262144")});
  struct Case {
    const char* what;
    bool reads;
  };
  // 100 messages of 100 KB: 10 MB, far more than the bound and what the
  // network holds (the relay's send buffer, 4 MB at most on loopback).
  constexpr int kMessages = 100;
  int n = 0;
  for (const Case& c : {Case{"a peer that never reads", false}, Case{"a peer that reads", true}}) {
    SCOPED_TRACE(c.what);
    const std::string sender = std::to_string(400 + n);
    const std::string receiver = std::to_string(500 + n);
    const std::string session = sender + "_call";
    ++n;
    auto a = join(QString::fromStdString(sender));
    std::unique_ptr<SignalingPeer> reader;
    RawSignalingClient stalled(port());
    if (c.reads) {
      reader = join(QString::fromStdString(receiver));
    } else {
      ASSERT_TRUE(stalled.openAndAnnounce(credentialOf(QString::fromStdString(receiver)),
                                          QString::fromStdString(receiver)));
      ASSERT_TRUE(tixo::test::waitUntil([&] { return stalled.received().contains("\"peers\""); }));
      stalled.stopReading();
    }
    a->send(QStringLiteral("offer"), offer(sender.c_str(), receiver.c_str(), session.c_str()));
    for (int i = 0; i < kMessages; ++i)
      a->send(QStringLiteral("candidate"),
              bigCandidate(sender.c_str(), receiver.c_str(), session.c_str(), i, 100 * 1000));
    if (c.reads) {
      ASSERT_TRUE(tixo::test::waitUntil(
          [&] { return reader->receivedOf(QStringLiteral("candidate")).size() == kMessages; }));
      EXPECT_TRUE(reader->isOpen());
      // The sender's own marker arrives after them, and no "leave" came.
      reader->send(QStringLiteral("offer"), offer(receiver.c_str(), sender.c_str(), "marker"));
      ASSERT_TRUE(a->waitFor(QStringLiteral("offer")));
      EXPECT_TRUE(a->receivedOf(QStringLiteral("leave")).isEmpty());
    } else {
      const auto leave = a->waitFor(QStringLiteral("leave"));
      ASSERT_TRUE(leave);
      EXPECT_EQ((*leave)["data"], receiver);
      // Reading at last, it finds its connection closed.
      stalled.resumeReading();
      EXPECT_TRUE(stalled.waitClosed());
      EXPECT_TRUE(a->isOpen());
    }
  }
}

// Every new session id was kept for good (500 MiB of them). Now a session
// is forgotten when its call ends (a "bye", or the "leave" of a closed
// socket), and a peer starts at most 16: one more forgets its oldest. What
// shows that one is forgotten: a stranger's offer under its id, dropped
// while the session is known, reaches the peer.
TEST_F(Relay, SessionIdsAreForgottenWhenTheirCallEndsAndBoundedPerPeer) {
  struct Case {
    const char* what;
    // Plays the case between caller a and b; returns the session ids now
    // forgotten and those still held.
    std::function<std::pair<QStringList, QStringList>(SignalingPeer& a, SignalingPeer& b)> play;
  };
  const QList<Case> cases = {
      {"a bye",
       [](SignalingPeer& a, SignalingPeer& b) {
         a.send(QStringLiteral("offer"), offer("100", "200", "100_ended"));
         a.send(QStringLiteral("offer"), offer("100", "200", "100_live"));
         EXPECT_TRUE(b.waitFor(QStringLiteral("offer")) && b.waitFor(QStringLiteral("offer")));
         a.send(QStringLiteral("bye"), Json{{"session_id", "100_ended"}, {"from", "100"}});
         EXPECT_TRUE(b.waitFor(QStringLiteral("bye")));
         return std::pair{QStringList{QStringLiteral("100_ended")}, QStringList{QStringLiteral("100_live")}};
       }},
      {"the socket closed",
       [](SignalingPeer& a, SignalingPeer& b) {
         a.send(QStringLiteral("offer"), offer("100", "200", "100_left"));
         EXPECT_TRUE(b.waitFor(QStringLiteral("offer")));
         a.close();
         EXPECT_TRUE(b.waitFor(QStringLiteral("leave")));
         return std::pair{QStringList{QStringLiteral("100_left")}, QStringList{}};
       }},
      {"17 sessions started by one peer",
       [](SignalingPeer& a, SignalingPeer& b) {
         for (int i = 0; i < 17; ++i) {
           const std::string session = "100_many" + std::to_string(i);
           a.send(QStringLiteral("offer"), offer("100", "200", session.c_str()));
         }
         EXPECT_TRUE(
             tixo::test::waitUntil([&] { return b.receivedOf(QStringLiteral("offer")).size() == 17; }));
         return std::pair{QStringList{QStringLiteral("100_many0")},
                          QStringList{QStringLiteral("100_many1"), QStringLiteral("100_many16")}};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start();
    auto a = join(QStringLiteral("100"));
    auto b = join(QStringLiteral("200"));
    auto stranger = join(QStringLiteral("666"));
    const auto [forgotten, held] = c.play(*a, *b);
    QStringList tried = forgotten + held;
    for (const QString& session : tried)
      stranger->send(QStringLiteral("offer"), offer("666", "200", session.toUtf8().constData()));
    stranger->send(QStringLiteral("offer"), offer("666", "200", "666_marker"));
    ASSERT_TRUE(tixo::test::waitUntil([&] {
      for (const Json& m : b->receivedOf(QStringLiteral("offer")))
        if (m["data"]["session_id"] == "666_marker") return true;
      return false;
    }));
    QStringList reached;
    for (const Json& m : b->receivedOf(QStringLiteral("offer")))
      if (m["data"]["from"] == "666") reached << QString::fromStdString(m["data"]["session_id"]);
    EXPECT_EQ(reached, forgotten + QStringList{QStringLiteral("666_marker")});
  }
}

// 512 connections could lock every newcomer out of the relay. Now, from the
// TCP accept on, one address holds its share and the relay its total (2
// and 4 here): past either the connection that has waited longest without
// its "new" gives way, and a registered peer never does.
TEST_F(Relay, ConnectionsAreCappedInAllAndPerAddress) {
  start({QStringLiteral("--signaling-max-connections"), QStringLiteral("4"),
         QStringLiteral("--signaling-max-connections-per-address"), QStringLiteral("2")});
  auto a = join(QStringLiteral("100"));
  auto b = join(QStringLiteral("200"));
  // The clients' address holds two registered peers: a third is refused.
  RawSignalingClient third(port());
  ASSERT_TRUE(third.connectOnly());
  EXPECT_TRUE(third.waitClosed());
  // Two that never begin TLS from another address fill the total.
  const QHostAddress second(QStringLiteral("127.0.0.2"));
  const QHostAddress other(QStringLiteral("127.0.0.3"));
  RawSignalingClient x1(port(), second);
  ASSERT_TRUE(x1.connectOnly());
  RawSignalingClient x2(port(), second);
  ASSERT_TRUE(x2.connectOnly());
  // One more from a third address: the one that waited longest goes.
  RawSignalingClient x3(port(), other);
  ASSERT_TRUE(x3.connectOnly());
  EXPECT_TRUE(x1.waitClosed());
  RawSignalingClient x4(port(), second);
  ASSERT_TRUE(x4.connectOnly());
  EXPECT_TRUE(x2.waitClosed());
  // The registered peers stayed and still talk.
  a->send(QStringLiteral("offer"), offer("100", "200", "100_call"));
  ASSERT_TRUE(b->waitFor(QStringLiteral("offer")));
  EXPECT_TRUE(a->isOpen() && b->isOpen());
  EXPECT_FALSE(x3.isClosed() || x4.isClosed());
}

// A connection that has not said "new" within the grace (1.5 s here) is
// closed, whether it stopped before TLS or after its upgrade; a registered
// peer stays.
TEST_F(Relay, AConnectionWithoutNewIsClosedAfterTheGrace) {
  start({QStringLiteral("--signaling-new-ms"), QStringLiteral("1500")});
  auto a = join(QStringLiteral("100"));
  RawSignalingClient beforeTls(port());
  ASSERT_TRUE(beforeTls.connectOnly());
  RawSignalingClient upgraded(port());
  ASSERT_TRUE(upgraded.openAndAnnounce(credentialOf(QStringLiteral("200")), QString()));
  EXPECT_TRUE(beforeTls.waitClosed());
  EXPECT_TRUE(upgraded.waitClosed());
  tixo::test::runEventLoopFor(std::chrono::milliseconds(1600));
  auto b = join(QStringLiteral("300"));
  a->send(QStringLiteral("offer"), offer("100", "300", "100_call"));
  ASSERT_TRUE(b->waitFor(QStringLiteral("offer")));
  EXPECT_TRUE(a->isOpen());
  EXPECT_TRUE(service_->errors().contains("without \"new\" within 1500 ms"));
}

// The callee offers as soon as its own socket is open, which may be before
// the caller's "new" has come: what it sends to an id not registered yet
// waits for it and arrives, in order, right after that peer's own list. A
// message past what may wait (64 KiB of one sender) is not kept.
TEST_F(Relay, WhatIsSentToAPeerNotYetArrivedWaitsForIt) {
  auto callee = join(QStringLiteral("200"));
  Json tooLarge = offer("200", "100", "200_large");
  tooLarge["description"]["sdp"] = std::string(100 * 1000, 's');
  callee->send(QStringLiteral("offer"), tooLarge);
  callee->send(QStringLiteral("offer"), offer("200", "100", "200_call"));
  callee->send(QStringLiteral("candidate"), bigCandidate("200", "100", "200_call", 1, 10));
  // Everything the relay has read of the callee so far is behind this
  // marker's answer.
  auto bystander = join(QStringLiteral("300"));
  callee->send(QStringLiteral("offer"), offer("200", "300", "200_marker"));
  ASSERT_TRUE(bystander->waitFor(QStringLiteral("offer")));

  auto caller = join(QStringLiteral("100"));
  ASSERT_TRUE(caller->waitFor(QStringLiteral("candidate")));
  QStringList types;
  for (const Json& m : caller->received()) types << QString::fromStdString(m.value("type", ""));
  EXPECT_EQ(types,
            (QStringList{QStringLiteral("peers"), QStringLiteral("offer"), QStringLiteral("candidate")}));
  EXPECT_EQ(caller->receivedOf(QStringLiteral("offer"))[0]["data"]["session_id"], "200_call");
  // The session it opened is the two sides': the caller answers in it.
  caller->send(QStringLiteral("answer"), Json{{"to", "200"},
                                              {"from", "100"},
                                              {"description", {{"sdp", "v=0\r\n"}, {"type", "answer"}}},
                                              {"session_id", "200_call"}});
  ASSERT_TRUE(callee->waitFor(QStringLiteral("answer")));
}
