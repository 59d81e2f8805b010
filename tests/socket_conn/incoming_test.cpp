// Incoming bytes: joined and split reads reach the dispatch whole; bad
// input from the peer costs at most the message it spoiled.

#include "socket_conn_support.h"

namespace socket_conn_test {
namespace {

class IncomingTest : public SocketConnTest {
 protected:
  void SetUp() override {
    SocketConnTest::SetUp();
    QObject::connect(&service(), &VEKO_SOCKETSERVICE_PROVIDER::incomingMessage, &listening,
                     [this](const tixo::Json& message) { received.append(message); });
  }
  QStringList seenNumbers() const {
    QStringList numbers;
    for (const auto& m : received) numbers.append(QString::fromStdString(m.value("n", std::string("?"))));
    return numbers;
  }
  QList<tixo::Json> received;
  QObject listening;  // the connection ends with this case
};

TEST_F(IncomingTest, JoinedAndSplitReadsAreAllDispatched) {
  connectWithPresence();
  server.send(R"({"connectionCode":"zz","n":"1"}{"connectionCode":"zz","n":"2"})");
  const QByteArray third =
      QStringLiteral(u"{\"connectionCode\":\"zz\",\"n\":\"3\",\"text\":\"안녕\"}").toUtf8();
  // Three reads; the second cut falls inside the three bytes of "녕".
  const qsizetype cut = third.indexOf(QStringLiteral(u"녕").toUtf8()) + 1;
  server.sendChunks({third.left(10), third.mid(10, cut - 10), third.mid(cut)});
  ASSERT_TRUE(tixo::test::waitUntil([this] { return received.size() == 3; }));
  EXPECT_EQ(seenNumbers(), (QStringList{"1", "2", "3"}));
  EXPECT_EQ(received[2]["text"], "안녕");
  EXPECT_EQ(service().lastReceivedSignal, received[2]);
}

TEST_F(IncomingTest, BadInputCostsOnlyTheMessageItSpoiled) {
  connectWithPresence();
  const QByteArray huge = QByteArray(R"({"connectionCode":"mcm","text":")") +
                          QByteArray(10 * 1024 * 1024, 'y') + QByteArray(R"("})");
  const QByteArray invalidUtf8 =
      QByteArray(R"({"connectionCode":"zz","n":"bad)") + QByteArray::fromHex("fffe") + QByteArray(R"("})");
  server.send(R"({"connectionCode":"zz","n":"1"})");
  server.send("garbage that is no message");
  server.send(R"({"connectionCode":"zz","n":"2"})");
  server.send(huge);
  server.send(R"({"connectionCode":"zz","n":"3"})");
  server.send(invalidUtf8);
  server.send(R"({"connectionCode":"zz","n":"4"})");
  server.send(R"([1,2,3]{"not json": }{"connectionCode":"zz","n":"5"})");
  ASSERT_TRUE(clientReadsMarker("end")) << received.size();  // everything before it is read
  EXPECT_EQ(seenNumbers(), (QStringList{"1", "2", "3", "4", "5", "end"}));
  EXPECT_TRUE(service().hasSocket());  // the connection survives all of it
}

// The nine bytes of an unclosed object, then three notices: the one it runs
// into is lost with it, the other two reach the dispatch at once (nothing
// more has to arrive first), and so does everything after them.
TEST_F(IncomingTest, AnUnclosedPrefixCostsOnlyTheNoticeItRunsInto) {
  connectWithPresence();
  server.send(R"({"t":"abc)");
  server.send(R"({"connectionCode":"zz","n":"1","text":"첫 알림"})"
              R"({"connectionCode":"zz","n":"2","text":"둘째 알림"})");
  server.send(R"({"connectionCode":"zz","n":"3","text":"셋째 알림"})");
  ASSERT_TRUE(tixo::test::waitUntil([this] { return seenNumbers().contains(QStringLiteral("3")); }))
      << seenNumbers().join(u',').toStdString();
  EXPECT_EQ(seenNumbers(), (QStringList{"2", "3"}));
  EXPECT_EQ(received.value(0).value("text", std::string()), "둘째 알림");
  ASSERT_TRUE(clientReadsMarker("end"));
  EXPECT_EQ(seenNumbers(), (QStringList{"2", "3", "end"}));
  EXPECT_TRUE(service().hasSocket());
}

TEST_F(IncomingTest, HalfAMessageThenACloseIsForgottenOnTheNextConnection) {
  connectWithPresence();
  server.send(R"({"connectionCode":"zz","n":"lost","text":"cut h)");
  // The half message reaches the client on its own before the close.
  tixo::test::runEventLoopFor(50ms);
  server.closeConnection();
  ASSERT_TRUE(advanceUntil([this] { return server.connectionCount() == 2 && service().hasSocket(); }));
  server.send(R"({"connectionCode":"zz","n":"after"})");
  ASSERT_TRUE(clientReadsMarker("end"));
  EXPECT_EQ(seenNumbers(), (QStringList{"after", "end"}));
}

}  // namespace
}  // namespace socket_conn_test
