// The localservice socket relay between two real clients: each client is a
// process of its own with its own socket service, as two windows or two
// machines would be.

#include "socket/veko_socketservice_provider.h"
#include "state/socket_hooks.h"

#include "foundation/async.h"
#include "foundation/settings.h"
#include "models/model_user.h"
#include "models/model_user_hooks.h"

#include "support/second_process.h"
#include "support/wait.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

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

// One client's identity and its relay.
void becomeClient(const char* usercode, const char* name, quint16 port) {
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
  becomeClient("200", "lee", quint16(tixo::test::peer::arg("port").get<int>()));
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
  ASSERT_TRUE(peer.start());
  const auto ready = peer.waitForResult(QStringLiteral("ready"));
  ASSERT_TRUE(ready) << peer.output().toStdString();

  becomeClient("100", "kim", relay.port());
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

TEST(SocketRelay, ForwardsNumbersInTheClientsOwnForm) {
  QTemporaryDir data;
  RelayService relay(data.path());
  ASSERT_NE(relay.port(), 0) << relay.errors().toStdString();
  QTcpSocket sender;
  QTcpSocket receiver;
  QByteArray received;
  QObject::connect(&receiver, &QTcpSocket::readyRead, [&] { received += receiver.readAll(); });
  for (QTcpSocket* s : {&sender, &receiver}) s->connectToHost(QStringLiteral("127.0.0.1"), relay.port());
  ASSERT_TRUE(tixo::test::waitUntil([&] {
    return sender.state() == QAbstractSocket::ConnectedState &&
           receiver.state() == QAbstractSocket::ConnectedState;
  }));
  // The receiver names itself; the relay asks it for its full heartbeat.
  receiver.write(R"({"connectionCode":"msc","usercode":"202","groupcode":"10","state":"online"})");
  ASSERT_TRUE(tixo::test::waitUntil([&] { return received.contains("REQINFO"); }));

  sender.write(R"({"connectionCode":"mts","usercode":"201","receivers":["202"],)"
               R"("task":{"taskcode":"EMOTION","data":{"ratio":1e-7,"whole":57.0,"big":1e21}}})");
  ASSERT_TRUE(tixo::test::waitUntil([&] { return received.contains("EMOTION"); }));
  EXPECT_TRUE(received.contains(R"("data":{"ratio":1e-7,"whole":57.0,"big":1e+21})"))
      << received.toStdString();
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
  // Names itself with a presence message; true once the relay asked it for
  // its full heartbeat, so it is known as that user.
  bool identify(const char* usercode) {
    socket.write(QByteArray(R"({"connectionCode":"msc","usercode":")") + usercode +
                 R"(","groupcode":"10","state":"online"})");
    return tixo::test::waitUntil([this] { return received.contains("REQINFO"); });
  }
  void heartbeat(const char* usercode) {
    socket.write(QByteArray(R"({"connectionCode":"heartbeat","usercode":")") + usercode +
                 R"(","groupcode":"10","state":"online"})");
  }
  QTcpSocket socket;
  QByteArray received;
  bool connected = false;
  bool closed = false;
};

// A receiver that never reads is dropped once what waits for it passes the
// bound, instead of the relay holding everything sent to it; one that reads
// gets every message.
TEST(SocketRelay, AReceiverThatNeverReadsIsDroppedAtItsQueueBound) {
  QTemporaryDir data;
  RelayService relay(data.path(), {QStringLiteral("--socket-queue-bytes"), QStringLiteral("1048576")});
  ASSERT_NE(relay.port(), 0) << relay.errors().toStdString();
  RelayClient reader(relay.port());
  ASSERT_TRUE(reader.connected && reader.identify("301"));
  RelayClient stalled(relay.port());
  ASSERT_TRUE(stalled.connected && stalled.identify("302"));
  // From now on it reads nothing: what the relay writes to it stays in the
  // network, which takes little.
  QObject::disconnect(&stalled.socket, &QTcpSocket::readyRead, nullptr, nullptr);
  stalled.socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
  stalled.socket.setReadBufferSize(1);
  RelayClient sender(relay.port());
  ASSERT_TRUE(sender.connected);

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

// A connection that says nothing, not even whose it is, is closed after
// the idle time-out; one that keeps its heartbeat stays, and so does a
// user's connection that has gone quiet.
TEST(SocketRelay, QuietConnectionsCloseAfterTheIdleTimeOut) {
  QTemporaryDir data;
  RelayService relay(data.path(), {QStringLiteral("--socket-idle-ms"), QStringLiteral("600")});
  ASSERT_NE(relay.port(), 0) << relay.errors().toStdString();
  RelayClient quiet(relay.port());
  RelayClient alive(relay.port());
  RelayClient known(relay.port());
  ASSERT_TRUE(quiet.connected && alive.connected && known.connected);
  ASSERT_TRUE(alive.identify("401"));
  ASSERT_TRUE(known.identify("402"));
  QElapsedTimer clock;
  clock.start();
  const bool closed = tixo::test::waitUntil([&] {
    alive.heartbeat("401");
    // Heartbeats at this pace.
    tixo::test::runEventLoopFor(std::chrono::milliseconds(50));
    return quiet.closed;
  });
  EXPECT_TRUE(closed);
  EXPECT_GE(clock.elapsed(), 500);
  // Well past the time-out, the one with a heartbeat is still there.
  for (int i = 0; i < 10; ++i) {
    alive.heartbeat("401");
    // Heartbeats at this pace.
    tixo::test::runEventLoopFor(std::chrono::milliseconds(150));
  }
  EXPECT_FALSE(alive.closed);
  EXPECT_FALSE(known.closed);
  for (RelayClient* c : {&alive, &known}) {
    c->socket.write("checkin");
    EXPECT_TRUE(tixo::test::waitUntil([&] { return c->received.contains("checkinok"); }));
  }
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
  ASSERT_TRUE(first.connected && second.connected && first.identify("501") && second.identify("502"));
  RelayClient anonymous(relay.port());
  ASSERT_TRUE(anonymous.connected);
  anonymous.socket.write("checkin");
  ASSERT_TRUE(tixo::test::waitUntil([&] { return anonymous.received.contains("checkinok"); }));

  RelayClient newcomer(relay.port());
  ASSERT_TRUE(newcomer.connected);
  EXPECT_TRUE(tixo::test::waitUntil([&] { return anonymous.closed; }));
  EXPECT_TRUE(newcomer.identify("503"));
  EXPECT_FALSE(first.closed || second.closed);

  // All three are users, heard from just now: a fourth is refused.
  for (RelayClient* c : {&first, &second}) c->heartbeat(c == &first ? "501" : "502");
  RelayClient refused(relay.port());
  EXPECT_TRUE(tixo::test::waitUntil([&] { return refused.closed; }));
  first.socket.write("checkin");
  EXPECT_TRUE(tixo::test::waitUntil([&] { return first.received.contains("checkinok"); }));
  EXPECT_FALSE(second.closed || newcomer.closed);
}

}  // namespace
