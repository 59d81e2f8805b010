// The fake TCP server: what it records per connection, joined and split
// sends as the client's reads see them, greeting, close and restart.

#include "support/fake_tcp_server.h"
#include "support/wait.h"

#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using tixo::test::FakeTcpServer;

namespace {

// A client that keeps each read apart.
struct Client {
  // The read handler is attached before connecting, so a greeting sent at once is kept. A refused
  // connection leaves connected false, which the restart test relies on.
  explicit Client(quint16 port) {
    QObject::connect(&socket, &QTcpSocket::readyRead, [this] { reads.append(socket.readAll()); });
    socket.connectToHost(QHostAddress::LocalHost, port);
    connected = socket.waitForConnected(5000);
  }
  // Joins the reads, so content can be compared however the bytes were divided.
  QByteArray all() const { return reads.join(); }
  QTcpSocket socket;
  QList<QByteArray> reads;
  bool connected = false;
};

TEST(FakeTcpServer, SendsJoinedOrSplitAsTheTestSays) {
  struct Case {
    const char* what;
    bool split;
    QList<QByteArray> expectedReads;
  };
  // The cuts fall inside one JSON object, so no chunk but the whole is valid JSON.
  const QList<QByteArray> chunks = {R"({"connectionCode":)", R"("mcm",)", R"("x":1})"};
  const Case cases[] = {
      {"joined", false, {chunks.join()}},
      {"split", true, chunks},
  };
  for (const Case& c : cases) {
    FakeTcpServer server;
    Client client(server.port());
    ASSERT_TRUE(client.connected);
    ASSERT_TRUE(server.waitForConnections(1));
    if (c.split) {
      server.sendChunks(chunks);
    } else {
      server.send(chunks.join());
    }
    // Waits for the whole content first; only then are the read boundaries compared, one read for
    // joined and three for split.
    ASSERT_TRUE(tixo::test::waitUntil([&] { return client.all() == chunks.join(); })) << c.what;
    EXPECT_EQ(client.reads, c.expectedReads) << c.what;
  }
}

TEST(FakeTcpServer, RecordsWhatEachConnectionSentAndGreetsIt) {
  FakeTcpServer server;
  server.setGreeting("req_deviceInfo");
  QList<std::pair<int, QByteArray>> seen;
  server.setOnReceive([&](int connection, const QByteArray& bytes) {
    seen.append({connection, bytes});
    // Answers on the connection that sent the bytes, so only the second client may get
    // "checkinok".
    if (bytes.contains("checkin")) server.send("checkinok", connection);
  });
  Client first(server.port());
  Client second(server.port());
  ASSERT_TRUE(server.waitForConnections(2));
  // Both greetings must be in before either client writes, so what comes later can only be an
  // answer.
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] { return first.all() == "req_deviceInfo" && second.all() == "req_deviceInfo"; }));

  first.socket.write("hello from one");
  second.socket.write("checkin");
  ASSERT_TRUE(server.waitForReceived("hello from one", 0));
  ASSERT_TRUE(server.waitForReceived("checkin", 1));
  EXPECT_EQ(server.received(0), "hello from one");
  EXPECT_EQ(server.received(1), "checkin");
  // The greeting is still at the front of the gathered bytes, hence endsWith.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return second.all().endsWith("checkinok"); }));
  EXPECT_EQ(first.all(), "req_deviceInfo");
  EXPECT_FALSE(seen.isEmpty());
}

TEST(FakeTcpServer, ClosesAndRestartsOnTheSamePort) {
  FakeTcpServer server;
  // Kept from before the stop, to show that the restart takes the same port again.
  const quint16 port = server.port();
  Client before(port);
  ASSERT_TRUE(server.waitForConnections(1));

  server.stop();
  // Stopping also drops connections already made, not just the listening.
  ASSERT_TRUE(
      tixo::test::waitUntil([&] { return before.socket.state() == QAbstractSocket::UnconnectedState; }));
  Client refused(port);
  EXPECT_FALSE(refused.connected);

  ASSERT_TRUE(server.restart());
  EXPECT_EQ(server.port(), port);
  Client after(port);
  ASSERT_TRUE(after.connected);
  // The count runs on across the restart: the first client and this one make two, and the refused
  // one was never accepted.
  ASSERT_TRUE(server.waitForConnections(2));
  after.socket.write("again");
  EXPECT_TRUE(server.waitForReceived("again"));

  // Closes the connection while the server itself goes on running.
  server.closeConnection();
  EXPECT_TRUE(
      tixo::test::waitUntil([&] { return after.socket.state() == QAbstractSocket::UnconnectedState; }));
}

}  // namespace
