// The localservice socket relay between two real clients: each client is a
// process of its own with its own socket service, as two windows or two
// machines would be.

#include "foundation/socket_framing.h"
#include "socket/veko_socketservice_provider.h"
#include "state/socket_hooks.h"

#include "foundation/async.h"
#include "foundation/settings.h"
#include "models/model_user.h"
#include "models/model_user_hooks.h"

#include "support/second_process.h"
#include "support/service_credentials.h"
#include "support/wait.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

using namespace std::chrono_literals;

namespace {

const QString kProgram = QStringLiteral(TIXO_BINARY_DIR "/localservice");
constexpr char kGroup[] = "10";
constexpr char kRoom[] = "77";

// localservice on free ports; killed when the test ends.
class RelayService {
 public:
  // extraArgs: the relay's limits, small for the test.
  explicit RelayService(const QString& dataDir, const QStringList& extraArgs = {}) {
    process_.start(kProgram,
                   QStringList{QStringLiteral("--data"), dataDir, QStringLiteral("--certs"),
                               QStringLiteral(TIXO_TEST_CERT_DIR), QStringLiteral("--port"),
                               QStringLiteral("0"), QStringLiteral("--socket-port"), QStringLiteral("0")}
                       << extraArgs);
    static const QRegularExpression ready(QStringLiteral("localservice socket on 127\\.0\\.0\\.1:(\\d+)"));
    tixo::test::waitUntil(
        [&] {
          output_ += process_.readAllStandardOutput();
          const auto match = ready.match(QString::fromUtf8(output_));
          if (match.hasMatch()) port_ = quint16(match.captured(1).toUInt());
          return port_ != 0 || process_.state() == QProcess::NotRunning;
        },
        30s);
  }
  ~RelayService() {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished(5000);
    }
  }
  quint16 port() const { return port_; }
  QString errors() { return QString::fromUtf8(process_.readAllStandardError()); }

 private:
  QProcess process_;
  QByteArray output_;
  quint16 port_ = 0;
};

// One client's identity, the login credential it presents, and its relay.
void becomeClient(const char* usercode, const char* name, const QString& credential, quint16 port) {
  tixo::test::presentCredential(credential);
  qputenv("TIXO_SOCKET_HOST", "127.0.0.1");
  qputenv("TIXO_SOCKET_PORT", QByteArray::number(port));
  tixo::settings().reload();
  static UserPtr me;
  me = std::make_shared<User>(User::Init{.groupCode = kGroup, .userCode = usercode, .userName = name});
  tixo::models::model_hooks::setLoggedInUser([] { return me; });
  tixo::state::socket_hooks::hooks().deviceId = [usercode] {
    return QStringLiteral("device-") + QString::fromLatin1(usercode);
  };
}

tixo::Json presenceIn(const char* room) {
  return tixo::Json{{"connectionCode", "msc"}, {"usercode", ""},    {"groupcode", kGroup},
                    {"roomcode", room},        {"state", "online"}, {"description", "relay test"}};
}

QCoro::Task<> sendAndReport(tixo::Json message, QString reportName) {
  auto sending = VEKO_SOCKETSERVICE_INSTANCE().sendSignal(std::move(message));
  const bool sent = co_await sending;
  tixo::test::peer::report(reportName, sent);
}

// Sets *done when the send has completed (the first send of a client
// answers false: it went out through the resend that opened the connection).
QCoro::Task<> sendAndFlag(tixo::Json message, bool* done) {
  auto sending = VEKO_SOCKETSERVICE_INSTANCE().sendSignal(std::move(message));
  co_await sending;
  *done = true;
}

// The second client: present in the room, it reports what reaches it.
TEST(SocketRelayPeer, ReportsWhatReachesIt) {
  TIXO_PEER_CASE();
  becomeClient("200", "lee", QString::fromStdString(tixo::test::peer::arg("credential").get<std::string>()),
               quint16(tixo::test::peer::arg("port").get<int>()));
  QList<tixo::Json> received;
  QObject::connect(&VEKO_SOCKETSERVICE_INSTANCE(), &VEKO_SOCKETSERVICE_PROVIDER::incomingMessage,
                   &VEKO_SOCKETSERVICE_INSTANCE(), [&received](const tixo::Json& m) { received.append(m); });
  tixo::detach(sendAndReport(presenceIn(kRoom), QStringLiteral("ready")), QStringLiteral("presence"));

  ASSERT_TRUE(tixo::test::waitUntil([&] { return received.size() >= 2; }));
  // A resend under the same qid must not reach it a second time.
  tixo::test::runEventLoopFor(300ms);
  tixo::Json all = tixo::Json::array();
  for (const auto& m : received) all.push_back(m);
  tixo::test::peer::report("received", all);
}

TEST(SocketRelay, ChatNoticeAndTaskFromOneClientReachTheOther) {
  QTemporaryDir data;
  RelayService relay(data.path());
  ASSERT_NE(relay.port(), 0) << relay.errors().toStdString();

  tixo::test::SecondProcess peer(QStringLiteral("SocketRelayPeer.ReportsWhatReachesIt"));
  peer.arg(QStringLiteral("port"), int(relay.port()));
  peer.arg(QStringLiteral("credential"),
           tixo::test::mintCredential(data.path(), QStringLiteral("200")).toStdString());
  ASSERT_TRUE(peer.start());
  const auto ready = peer.waitForResult(QStringLiteral("ready"));
  ASSERT_TRUE(ready) << peer.output().toStdString();

  becomeClient("100", "kim", tixo::test::mintCredential(data.path(), QStringLiteral("100")), relay.port());
  auto& service = VEKO_SOCKETSERVICE_INSTANCE();
  bool presenceSent = false;
  tixo::detach(sendAndFlag(presenceIn("public_chatlist"), &presenceSent), QStringLiteral("presence"));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return presenceSent; }));

  tixo::detach(service.sendSignal(tixo::Json{{"connectionCode", "mcm"},
                                             {"buildnumber", 402},
                                             {"usercode", "100"},
                                             {"username", "kim"},
                                             {"groupcode", kGroup},
                                             {"roomcode", kRoom},
                                             {"msgcode", "5001"},
                                             {"receivers", tixo::Json::array()},
                                             {"text", "안녕하세요"},
                                             {"state", "online"}}),
               QStringLiteral("mcm"));
  tixo::detach(service.sendSignal(tixo::Json{{"connectionCode", "mts"},
                                             {"usercode", "100"},
                                             {"groupcode", kGroup},
                                             {"receivers", tixo::Json::array({"200", "100"})},
                                             {"state", "online"},
                                             {"task",
                                              {{"taskcode", "UPDATE_ROOMINFO"},
                                               {"data", {{"groupcode", kGroup}, {"roomcode", kRoom}}}}}}),
               QStringLiteral("mts"));

  const auto received = peer.waitForResult(QStringLiteral("received"));
  ASSERT_TRUE(received) << peer.output().toStdString();
  ASSERT_EQ(received->size(), 2u) << received->dump();
  const tixo::Json& notice = (*received)[0];
  EXPECT_EQ(notice["connectionCode"], "mcm");
  EXPECT_EQ(notice["usercode"], "100");
  EXPECT_EQ(notice["msgcode"], "5001");
  EXPECT_EQ(notice["text"], "안녕하세요");
  // The relay counts who is in the room: the second client is.
  EXPECT_EQ(notice["currenttime_members"], tixo::Json::array({"200"}));
  const tixo::Json& task = (*received)[1];
  EXPECT_EQ(task["connectionCode"], "mts");
  EXPECT_EQ(task["taskcode"], "UPDATE_ROOMINFO");
  EXPECT_EQ(task["task"]["data"]["roomcode"], kRoom);
  EXPECT_TRUE(peer.waitForFinished());
  EXPECT_TRUE(peer.passed()) << peer.output().toStdString();
  service.dispose();
  tixo::test::presentCredential({});
}

TEST(SocketRelay, AnswersCheckinAndIgnoresGarbage) {
  QTemporaryDir data;
  RelayService relay(data.path());
  ASSERT_NE(relay.port(), 0) << relay.errors().toStdString();
  QTcpSocket socket;
  socket.connectToHost(QStringLiteral("127.0.0.1"), relay.port());
  ASSERT_TRUE(tixo::test::waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }));
  QByteArray answer;
  QObject::connect(&socket, &QTcpSocket::readyRead, [&] { answer += socket.readAll(); });
  socket.write("not json at all {\"half\":");
  socket.write("1}\xff\xfe checkin");
  ASSERT_TRUE(tixo::test::waitUntil([&] { return answer.contains("checkinok"); }));
  EXPECT_EQ(socket.state(), QAbstractSocket::ConnectedState);
}

// A raw relay connection: what it reads, and whether the relay closed it.
struct RelayClient {
  explicit RelayClient(quint16 port) {
    QObject::connect(&socket, &QTcpSocket::readyRead, [this] { received += socket.readAll(); });
    QObject::connect(&socket, &QTcpSocket::disconnected, [this] { closed = true; });
    QObject::connect(&socket, &QTcpSocket::errorOccurred,
                     [this](QAbstractSocket::SocketError) { closed = true; });
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    connected = socket.waitForConnected(5000);
  }
  void write(const tixo::Json& message) { socket.write(QByteArray::fromStdString(message.dump())); }
  // Presents the credential in a heartbeat of the user, as the client's
  // first message on a connection; true once the relay asked it for its
  // full heartbeat, so it is known as that user.
  bool identify(const QString& credential, const char* usercode) {
    write(tixo::Json{{"connectionCode", "heartbeat"},
                     {"usercode", usercode},
                     {"state", "online"},
                     {"groupcode", "10"},
                     {"roomcode", "public_chatlist"},
                     {"description", "HB-1"},
                     {"credential", credential.toStdString()}});
    return tixo::test::waitUntil([this] { return received.contains("REQINFO"); });
  }
  void heartbeat(const char* usercode) {
    socket.write(QByteArray(R"({"connectionCode":"heartbeat","usercode":")") + usercode +
                 R"(","groupcode":"10","state":"online"})");
  }
  // The relay reads a connection's bytes in order: once it answered this
  // "checkin", it has handled (and forwarded) all that came before. False
  // when the connection closed instead.
  bool handled() {
    const qsizetype answers = received.count("checkinok");
    socket.write("checkin");
    return tixo::test::waitUntil([&] { return closed || received.count("checkinok") > answers; }) && !closed;
  }
  QTcpSocket socket;
  QByteArray received;
  bool connected = false;
  bool closed = false;
};

// A live credential of the user, minted into the relay's state.
QString credentialOf(const QTemporaryDir& data, const char* usercode) {
  return tixo::test::mintCredential(data.path(), QString::fromLatin1(usercode));
}

TEST(SocketRelay, ForwardsNumbersInTheClientsOwnForm) {
  QTemporaryDir data;
  RelayService relay(data.path());
  ASSERT_NE(relay.port(), 0) << relay.errors().toStdString();
  RelayClient sender(relay.port());
  RelayClient receiver(relay.port());
  ASSERT_TRUE(sender.connected && receiver.connected);
  ASSERT_TRUE(receiver.identify(credentialOf(data, "202"), "202"));
  ASSERT_TRUE(sender.identify(credentialOf(data, "201"), "201"));

  sender.socket.write(R"({"connectionCode":"mts","usercode":"201","receivers":["202"],)"
                      R"("task":{"taskcode":"EMOTION","data":{"ratio":1e-7,"whole":57.0,"big":1e21}}})");
  ASSERT_TRUE(tixo::test::waitUntil([&] { return receiver.received.contains("EMOTION"); }));
  EXPECT_TRUE(receiver.received.contains(R"("data":{"ratio":1e-7,"whole":57.0,"big":1e+21})"))
      << receiver.received.toStdString();
}

// A receiver that never reads is dropped once what waits for it passes the
// bound, instead of the relay holding everything sent to it; one that reads
// gets every message.
TEST(SocketRelay, AReceiverThatNeverReadsIsDroppedAtItsQueueBound) {
  QTemporaryDir data;
  RelayService relay(data.path(), {QStringLiteral("--socket-queue-bytes"), QStringLiteral("1048576")});
  ASSERT_NE(relay.port(), 0) << relay.errors().toStdString();
  RelayClient reader(relay.port());
  ASSERT_TRUE(reader.connected && reader.identify(credentialOf(data, "301"), "301"));
  RelayClient stalled(relay.port());
  ASSERT_TRUE(stalled.connected && stalled.identify(credentialOf(data, "302"), "302"));
  // From now on it reads nothing: what the relay writes to it stays in the
  // network, which takes little.
  QObject::disconnect(&stalled.socket, &QTcpSocket::readyRead, nullptr, nullptr);
  stalled.socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
  stalled.socket.setReadBufferSize(1);
  RelayClient sender(relay.port());
  ASSERT_TRUE(sender.connected && sender.identify(credentialOf(data, "300"), "300"));

  // Notices of 100 KB each to both receivers: 10 MB, twice what the bound
  // (1 MB) and the network's buffers (the relay's send buffer to it, 4 MB at
  // most on loopback) can hold together. More would only make the relay's
  // work outlast the wait on a loaded machine.
  constexpr int kNotices = 100;
  constexpr qsizetype kHeldAtMost = 7'500'000;
  const QByteArray text(100 * 1000, 'x');
  const auto notice = [&text](int n) {
    return QByteArray(R"({"connectionCode":"mcm","usercode":"300","groupcode":"10","roomcode":"77",)") +
           R"("receivers":["301","302"],"msgcode":")" + QByteArray::number(n) + R"(","text":")" + text +
           "\"}";
  };
  int sent = 0;
  ASSERT_TRUE(tixo::test::waitUntil([&] {
    while (sent < kNotices && sender.socket.bytesToWrite() < (4 << 20)) sender.socket.write(notice(sent++));
    // In order: the last one is at the end.
    const QByteArrayView tail =
        QByteArrayView(reader.received).last(std::min<qsizetype>(reader.received.size(), 2 * text.size()));
    return tail.contains(QByteArray(R"("msgcode":")" + QByteArray::number(kNotices - 1) + '"'));
  })) << "sent "
      << sent << ", read " << reader.received.size();
  EXPECT_FALSE(reader.closed);

  // The stalled receiver, reading at last, gets what the network held for
  // it and nothing of the rest; the relay no longer answers it.
  QByteArray late;
  QObject::connect(&stalled.socket, &QTcpSocket::readyRead, [&] { late += stalled.socket.readAll(); });
  stalled.socket.setReadBufferSize(0);
  late += stalled.socket.readAll();
  stalled.socket.write("checkin");
  EXPECT_TRUE(tixo::test::waitUntil([&] {
    late += stalled.socket.readAll();
    return stalled.closed;
  })) << "read late "
      << late.size();
  EXPECT_LT(late.size(), kHeldAtMost) << late.size();
  EXPECT_FALSE(late.contains(R"("msgcode":")" + QByteArray::number(kNotices - 1) + '"'));
  EXPECT_FALSE(late.contains("checkinok"));
}

// A connection that has not presented a live credential within the grace
// is closed, however busy it keeps itself (words, heartbeats without a
// credential); a user's connection that has gone quiet stays, and so does
// one that keeps its heartbeat.
TEST(SocketRelay, AConnectionWithoutACredentialIsClosedAfterTheGrace) {
  QTemporaryDir data;
  RelayService relay(data.path(), {QStringLiteral("--socket-credential-ms"), QStringLiteral("600")});
  ASSERT_NE(relay.port(), 0) << relay.errors().toStdString();
  RelayClient quiet(relay.port());
  RelayClient busy(relay.port());
  RelayClient alive(relay.port());
  RelayClient known(relay.port());
  ASSERT_TRUE(quiet.connected && busy.connected && alive.connected && known.connected);
  ASSERT_TRUE(alive.identify(credentialOf(data, "401"), "401"));
  ASSERT_TRUE(known.identify(credentialOf(data, "402"), "402"));
  QElapsedTimer clock;
  clock.start();
  const bool closed = tixo::test::waitUntil([&] {
    alive.heartbeat("401");
    busy.heartbeat("403");
    busy.socket.write("checkin");
    // Heartbeats at this pace.
    tixo::test::runEventLoopFor(std::chrono::milliseconds(50));
    return quiet.closed && busy.closed;
  });
  EXPECT_TRUE(closed);
  EXPECT_GE(clock.elapsed(), 500);
  // Well past the grace, the users' connections are still there.
  for (int i = 0; i < 10; ++i) {
    alive.heartbeat("401");
    // Heartbeats at this pace.
    tixo::test::runEventLoopFor(std::chrono::milliseconds(150));
  }
  EXPECT_FALSE(alive.closed);
  EXPECT_FALSE(known.closed);
  for (RelayClient* c : {&alive, &known}) EXPECT_TRUE(c->handled());
  EXPECT_TRUE(relay.errors().contains("presented no live credential within 600 ms"));
}

// The relay holds a bounded number of connections: a newcomer takes the
// place of one that never said whose it is; when every place is a user's
// that is alive, the newcomer is turned away.
TEST(SocketRelay, ConnectionsAreCappedAndAnonymousOnesGiveWay) {
  QTemporaryDir data;
  RelayService relay(data.path(), {QStringLiteral("--socket-max-connections"), QStringLiteral("3")});
  ASSERT_NE(relay.port(), 0) << relay.errors().toStdString();
  RelayClient first(relay.port());
  RelayClient second(relay.port());
  ASSERT_TRUE(first.connected && second.connected && first.identify(credentialOf(data, "501"), "501") &&
              second.identify(credentialOf(data, "502"), "502"));
  RelayClient anonymous(relay.port());
  ASSERT_TRUE(anonymous.connected);
  anonymous.socket.write("checkin");
  ASSERT_TRUE(tixo::test::waitUntil([&] { return anonymous.received.contains("checkinok"); }));

  RelayClient newcomer(relay.port());
  ASSERT_TRUE(newcomer.connected);
  EXPECT_TRUE(tixo::test::waitUntil([&] { return anonymous.closed; }));
  EXPECT_TRUE(newcomer.identify(credentialOf(data, "503"), "503"));
  EXPECT_FALSE(first.closed || second.closed);

  // All three are users, heard from just now: a fourth is refused.
  for (RelayClient* c : {&first, &second}) c->heartbeat(c == &first ? "501" : "502");
  RelayClient refused(relay.port());
  EXPECT_TRUE(tixo::test::waitUntil([&] { return refused.closed; }));
  first.socket.write("checkin");
  EXPECT_TRUE(tixo::test::waitUntil([&] { return first.received.contains("checkinok"); }));
  EXPECT_FALSE(second.closed || newcomer.closed);
}

// What one connection of a user received, as JSON objects.
QList<tixo::Json> objectsIn(const QByteArray& bytes) {
  QList<tixo::Json> objects;
  tixo::socket::SocketFrameSplitter splitter;
  for (const auto& frame : splitter.feed(bytes).frames)
    if (!frame.isControlWord()) objects.append(tixo::Json::parse(frame.bytes.toStdString()));
  return objects;
}

// The victim "200" and the observer "300", bound and present in the group;
// strangers try to be the victim.
class RelayStrangers : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(relay.port(), 0) << relay.errors().toStdString();
    ASSERT_TRUE(victim.connected && victim.identify(credentialOf(data, "200"), "200"));
    ASSERT_TRUE(observer.connected && observer.identify(credentialOf(data, "300"), "300"));
  }

  // A probe from the observer to the victim in room "77": its
  // `currenttime_members` are the users the relay holds present there.
  tixo::Json presentInRoom77() {
    const QByteArray marker = "probe-" + QByteArray::number(++probes);
    observer.write(tixo::Json{{"connectionCode", "mcm"},
                              {"usercode", "300"},
                              {"groupcode", "10"},
                              {"roomcode", "77"},
                              {"msgcode", marker.toStdString()},
                              {"receivers", {"200"}}});
    if (!tixo::test::waitUntil([&] { return victim.received.contains(marker); })) return {};
    for (const tixo::Json& m : objectsIn(victim.received))
      if (m.value("msgcode", "") == marker.toStdString()) return m["currenttime_members"];
    return {};
  }

  QTemporaryDir data;
  RelayService relay{data.path()};
  RelayClient victim{relay.port()};
  RelayClient observer{relay.port()};
  int probes = 0;
};

// The ways of trying to be someone else on the relay. None delivers
// anything in the victim's name, changes her presence or takes what is
// sent to her.
struct Stranger {
  const char* name;
  // What the stranger's first message carries as "credential" (nothing
  // when it returns nullopt).
  std::function<std::optional<QString>(const QTemporaryDir&)> credential;
  bool closed;        // the relay closes the connection for it
  const char* binds;  // whom the connection then is, if anyone
};

const Stranger kStrangers[] = {
    {"no credential", [](const QTemporaryDir&) { return std::optional<QString>(); }, false, nullptr},
    {"an empty credential", [](const QTemporaryDir&) { return std::optional<QString>(QString()); }, true,
     nullptr},
    {"a made-up credential",
     [](const QTemporaryDir&) { return std::optional<QString>(QStringLiteral("c2VjcmV0LWd1ZXNz")); }, true,
     nullptr},
    {"the victim's revoked credential",
     [](const QTemporaryDir& data) {
       const QString credential = credentialOf(data, "200");
       EXPECT_TRUE(tixo::test::revokeMintedCredential(data.path(), credential));
       return std::optional<QString>(credential);
     },
     true, nullptr},
    {"another user's live credential",
     [](const QTemporaryDir& data) { return std::optional<QString>(credentialOf(data, "400")); }, false,
     "400"},
};

TEST_F(RelayStrangers, NobodyActsDeliversOrListensAsTheVictimWithoutHerCredential) {
  for (const Stranger& way : kStrangers) {
    SCOPED_TRACE(way.name);
    RelayClient stranger(relay.port());
    ASSERT_TRUE(stranger.connected);
    tixo::Json first{{"connectionCode", "heartbeat"},
                     {"usercode", "200"},
                     {"state", "online"},
                     {"groupcode", "10"},
                     {"roomcode", "77"},
                     {"description", "HB-1"}};
    if (const auto credential = way.credential(data)) first["credential"] = credential->toStdString();
    stranger.write(first);
    // The victim's presence, the victim as sender, the victim named only
    // as the sender of a chat message, and a task in her name.
    stranger.write(
        tixo::Json{{"connectionCode", "msc"}, {"usercode", "200"}, {"groupcode", "10"}, {"roomcode", "77"}});
    stranger.write(tixo::Json{{"connectionCode", "mcm"},
                              {"usercode", "200"},
                              {"groupcode", "10"},
                              {"roomcode", "77"},
                              {"msgcode", "forged-1"},
                              {"receivers", {"300"}}});
    stranger.write(tixo::Json{{"connectionCode", "mcm"},
                              {"sendercode", "200"},
                              {"groupcode", "10"},
                              {"roomcode", "77"},
                              {"msgcode", "forged-2"},
                              {"receivers", {"300"}}});
    stranger.write(tixo::Json{{"connectionCode", "mts"},
                              {"usercode", "200"},
                              {"groupcode", "10"},
                              {"receivers", {"300"}},
                              {"task", {{"taskcode", "FORGED_TASK"}, {"data", tixo::Json::object()}}}});
    // And one that names nobody: it goes out only as a bound user's own.
    stranger.write(tixo::Json{{"connectionCode", "mts"},
                              {"groupcode", "10"},
                              {"receivers", {"300"}},
                              {"task", {{"taskcode", "NAMELESS_TASK"}, {"data", tixo::Json::object()}}}});
    EXPECT_EQ(stranger.handled(), !way.closed);
    if (way.closed) {
      EXPECT_TRUE(tixo::test::waitUntil([&] { return stranger.closed; }));
    }
    EXPECT_EQ(stranger.received.contains("REQINFO"), way.binds != nullptr) << stranger.received.toStdString();

    ASSERT_TRUE(observer.handled());
    EXPECT_FALSE(observer.received.contains("forged")) << observer.received.toStdString();
    EXPECT_FALSE(observer.received.contains("FORGED_TASK")) << observer.received.toStdString();
    QList<tixo::Json> nameless;
    for (const tixo::Json& m : objectsIn(observer.received))
      if (m.value("taskcode", "") == "NAMELESS_TASK") nameless << m;
    if (way.binds) {
      ASSERT_EQ(nameless.size(), 1);
      EXPECT_EQ(nameless[0]["usercode"], way.binds);
    } else {
      EXPECT_TRUE(nameless.isEmpty()) << observer.received.toStdString();
    }
    observer.received.clear();
    // Nobody's presence moved to room 77: the victim's is where she put it.
    EXPECT_EQ(presentInRoom77(), tixo::Json::array());

    // What is sent to the victim reaches her connection and no other.
    const std::string marker = std::string("for-the-victim-") + way.name;
    observer.write(tixo::Json{{"connectionCode", "mts"},
                              {"usercode", "300"},
                              {"groupcode", "10"},
                              {"receivers", {"200"}},
                              {"task", {{"taskcode", marker}, {"data", tixo::Json::object()}}}});
    EXPECT_TRUE(tixo::test::waitUntil([&] { return victim.received.contains(marker.c_str()); }));
    if (!way.closed) {
      ASSERT_TRUE(stranger.handled());
    }
    EXPECT_FALSE(stranger.received.contains(marker.c_str())) << stranger.received.toStdString();
    EXPECT_FALSE(victim.closed);
  }
  ASSERT_TRUE(victim.handled());
}

// A connection is its user's for good: another user's credential later on
// closes it, and the other user loses nothing.
TEST_F(RelayStrangers, AConnectionNeverChangesUser) {
  RelayClient other(relay.port());
  ASSERT_TRUE(other.connected && other.identify(credentialOf(data, "400"), "400"));
  other.write(tixo::Json{{"connectionCode", "heartbeat"},
                         {"usercode", "200"},
                         {"state", "online"},
                         {"groupcode", "10"},
                         {"roomcode", "77"},
                         {"credential", credentialOf(data, "200").toStdString()}});
  EXPECT_TRUE(tixo::test::waitUntil([&] { return other.closed; }));
  EXPECT_EQ(presentInRoom77(), tixo::Json::array());
  ASSERT_TRUE(victim.handled());
}

// A user's connections (each window has its own) all receive what is sent
// to her once each presented her credential; a message that names nobody
// as its sender goes out as its connection's user's; the credential a
// message carries is never relayed.
TEST_F(RelayStrangers, EveryConnectionThatPresentedTheUsersCredentialIsHers) {
  RelayClient window(relay.port());
  ASSERT_TRUE(window.connected && window.identify(credentialOf(data, "200"), "200"));
  const QString observers = credentialOf(data, "300");
  observer.write(tixo::Json{{"connectionCode", "mcm"},
                            {"groupcode", "10"},
                            {"roomcode", "public_chatlist"},
                            {"msgcode", "to-both-windows"},
                            {"receivers", {"200"}},
                            {"credential", observers.toStdString()}});
  for (RelayClient* c : {&victim, &window}) {
    ASSERT_TRUE(tixo::test::waitUntil([&] { return c->received.contains("to-both-windows"); }));
    EXPECT_FALSE(c->received.contains(observers.toUtf8()));
    const auto objects = objectsIn(c->received);
    ASSERT_FALSE(objects.isEmpty());
    EXPECT_EQ(objects.last()["usercode"], "300");
    EXPECT_FALSE(objects.last().contains("credential"));
  }
  // Either window moves her presence.
  window.write(
      tixo::Json{{"connectionCode", "msc"}, {"usercode", "200"}, {"groupcode", "10"}, {"roomcode", "77"}});
  ASSERT_TRUE(window.handled());
  EXPECT_EQ(presentInRoom77(), tixo::Json::array({"200"}));
}

}  // namespace

namespace {

tixo::Json callRequest(const char* sender, const char* callee, const char* callId) {
  tixo::Json request{{"connectionCode", "mtfc"}, {"calltype", "facetalk"},  {"callsignal", "request"},
                     {"sessionId", callee},      {"calluuid", callId},      {"reciver", callee},
                     {"username", "김교사"},     {"userimage", "/p/1.jpg"}, {"groupcode", "10"}};
  if (sender) request["usercode"] = sender;
  return request;
}

// The call pushes a connection received.
QList<tixo::Json> pushesIn(const QByteArray& bytes) {
  QList<tixo::Json> pushes;
  for (const tixo::Json& m : objectsIn(bytes))
    if (m.value("connectionCode", "") == "push") pushes << m;
  return pushes;
}

// A call's request rings the callee: every connection of hers gets the
// push beside the request itself, carrying the call as a phone's push does,
// its sender the connection's user.
TEST_F(RelayStrangers, ACallsRequestPushesToEveryConnectionOfTheCallee) {
  RelayClient window(relay.port());
  ASSERT_TRUE(window.connected && window.identify(credentialOf(data, "200"), "200"));
  observer.write(callRequest("300", "200", "call-1"));
  for (RelayClient* c : {&victim, &window}) {
    ASSERT_TRUE(tixo::test::waitUntil([&] { return !pushesIn(c->received).isEmpty(); }))
        << c->received.toStdString();
    const QList<tixo::Json> pushes = pushesIn(c->received);
    ASSERT_EQ(pushes.size(), 1);
    EXPECT_EQ(pushes[0]["data"], (tixo::Json{{"msgType", "facetalk"},
                                             {"id", "call-1"},
                                             {"sessionId", "200"},
                                             {"groupCode", "10"},
                                             {"senderCode", "300"},
                                             {"username", "김교사"},
                                             {"userimage", "/p/1.jpg"},
                                             {"handle", "영상 통화"}}));
    EXPECT_TRUE(c->received.contains("\"callsignal\":\"request\""));
  }
  // The other call words are relayed but push nothing.
  victim.received.clear();
  tixo::Json cancel = callRequest("300", "200", "call-1");
  cancel["callsignal"] = "cancel";
  observer.write(cancel);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return victim.received.contains("\"cancel\""); }));
  ASSERT_TRUE(observer.handled());
  EXPECT_TRUE(pushesIn(victim.received).isEmpty());
  ASSERT_TRUE(observer.handled());
  EXPECT_TRUE(pushesIn(observer.received).isEmpty()) << "the caller heard her own push";
}

// A request that names another user as its sender rings nobody; one that
// names nobody rings as its connection's user; a callee without a
// connection gets nothing, and nothing comes back to the caller.
TEST_F(RelayStrangers, OnlyTheCallersOwnConnectionRingsAndOnlyAConnectedCallee) {
  RelayClient stranger(relay.port());
  ASSERT_TRUE(stranger.connected && stranger.identify(credentialOf(data, "400"), "400"));
  stranger.write(callRequest("300", "200", "forged-call"));
  stranger.write(callRequest(nullptr, "200", "nameless-call"));
  observer.write(callRequest("300", "999", "nobody-there"));
  observer.write(callRequest("300", "300", "to-myself"));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return victim.received.contains("nameless-call"); }));
  ASSERT_TRUE(stranger.handled());
  ASSERT_TRUE(observer.handled());
  ASSERT_TRUE(victim.handled());
  EXPECT_FALSE(victim.received.contains("forged-call")) << victim.received.toStdString();
  const QList<tixo::Json> pushes = pushesIn(victim.received);
  ASSERT_EQ(pushes.size(), 1) << victim.received.toStdString();
  EXPECT_EQ(pushes[0]["data"]["id"], "nameless-call");
  EXPECT_EQ(pushes[0]["data"]["senderCode"], "400");
  EXPECT_TRUE(pushesIn(observer.received).isEmpty()) << observer.received.toStdString();
  EXPECT_TRUE(pushesIn(stranger.received).isEmpty());
}

}  // namespace
