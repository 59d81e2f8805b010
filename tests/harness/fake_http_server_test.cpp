// The fake HTTP server as a client test sees it, through a plain
// QNetworkAccessManager: scripted answers, the recorded request, and the
// faults (withheld, held, delayed, cut, closed).

#include "support/fake_http_server.h"
#include "http/gzip.h"
#include "support/loopback_client.h"
#include "support/wait.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;
using tixo::test::FakeAnswer;
using tixo::test::FakeHttpServer;
using tixo::test::fetch;

namespace {

// Every request gets the test CA, the plain ones too, where it has no effect.
QNetworkRequest requestTo(const QUrl& url) {
  QNetworkRequest request(url);
  request.setSslConfiguration(FakeHttpServer::trustingTestCa());
  return request;
}

// A reply still in flight, for the faults where the test looks in between.
struct PendingReply {
  // The manager is declared before the reply, so it already exists when this initializer uses it,
  // and the reply is destroyed before it.
  explicit PendingReply(const QUrl& url) : reply(manager.get(requestTo(url))) {
    // Qt emits this signal when the headers arrive, so the flag tells a head that came from a body
    // that is still on its way.
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, [this] { sawHead = true; });
  }
  // A test may end with its answer still withheld, so the request is aborted here instead of being
  // left running.
  ~PendingReply() {
    if (!reply->isFinished()) reply->abort();
  }
  QNetworkAccessManager manager;
  std::unique_ptr<QNetworkReply> reply;
  bool sawHead = false;
  // Until a head has arrived the attribute is unset and toInt() gives 0, which the tests read as
  // "no status yet".
  int status() const { return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); }
};

TEST(FakeHttpServer, AnswersTlsAndPlainOnOnePort) {
  FakeHttpServer server;
  server.setAnswer("/status", FakeAnswer::json(R"({"message": "ok"})"));

  // The second argument of url() picks TLS or plain. The fetches run one after the other, so
  // request 0 is the secure one.
  const auto secure = fetch(requestTo(server.url("/status", true)));
  const auto plain = fetch(requestTo(server.url("/status", false)));

  for (const auto& result : {secure, plain}) {
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.error, QNetworkReply::NoError);
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.body, R"({"message": "ok"})");
  }
  ASSERT_EQ(server.requestCount(), 2);
  EXPECT_TRUE(server.request(0).secure);
  EXPECT_FALSE(server.request(1).secure);
}

TEST(FakeHttpServer, ClientThatDoesNotTrustTheTestCaFailsTheHandshake) {
  FakeHttpServer server;
  server.setAnswer("/status", FakeAnswer::json("{}"));
  QNetworkRequest request(server.url("/status"));
  // The default configuration does not know the test CA. The handshake fails before any HTTP is
  // sent, which is why the server must have recorded no request.
  request.setSslConfiguration(QSslConfiguration::defaultConfiguration());
  QNetworkAccessManager manager;
  std::unique_ptr<QNetworkReply> reply(manager.get(request));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return reply->isFinished(); }));
  EXPECT_EQ(reply->error(), QNetworkReply::SslHandshakeFailedError);
  EXPECT_EQ(server.requestCount(), 0);
}

TEST(FakeHttpServer, RecordsMethodTargetHeadersInOrderAndBody) {
  FakeHttpServer server;
  server.setAnswer("/setchatonly", FakeAnswer::json("[]"));
  QNetworkRequest request = requestTo(server.url("/setchatonly?room=12&x=%20y"));
  // Zulu goes before Alpha, against the alphabet, so a recording that sorted its headers would
  // fail below.
  request.setRawHeader("X-Zulu", "1");
  request.setRawHeader("X-Alpha", "2");
  request.setRawHeader("Content-Type", "application/x-www-form-urlencoded; charset=utf-8");
  const auto result = fetch(request, "POST", "keyword=a+b%26c");
  ASSERT_EQ(result.status, 200);

  ASSERT_EQ(server.requestCount(), 1);
  const auto recorded = server.request(0);
  EXPECT_EQ(recorded.method, "POST");
  // The escapes stay as sent: %20 is not decoded in the target or the query, nor %26 in the body.
  EXPECT_EQ(recorded.target, "/setchatonly?room=12&x=%20y");
  EXPECT_EQ(recorded.path, "/setchatonly");
  EXPECT_EQ(recorded.query, "room=12&x=%20y");
  EXPECT_EQ(recorded.body, "keyword=a+b%26c");
  // The header was set as Content-Type and is asked for in lower case, so the lookup must ignore
  // case.
  EXPECT_EQ(recorded.header("content-type"), "application/x-www-form-urlencoded; charset=utf-8");
  const QList<QByteArray> names = recorded.headerNames();
  const auto zulu = names.indexOf("X-Zulu");
  const auto alpha = names.indexOf("X-Alpha");
  ASSERT_GE(zulu, 0);
  ASSERT_GE(alpha, 0);
  EXPECT_LT(zulu, alpha) << "headers must be recorded in the order sent";
}

TEST(FakeHttpServer, QueuedAnswersComeFirstThenTheStandingOneThenTheDefault) {
  FakeHttpServer server;
  // The standing answer is set before the queued ones, so the order below cannot come from the
  // order of the calls.
  server.setAnswer("/a", FakeAnswer::json(R"("standing")"));
  server.queueAnswer("/a", FakeAnswer::json(R"("first")", 201));
  server.queueAnswer("/a", FakeAnswer::json(R"("second")", 202));
  server.setResponder(
      "/echo", [](const tixo::test::RecordedRequest& request) { return FakeAnswer::text(request.query); });

  struct Case {
    const char* path;
    int status;
    QByteArray body;
  };
  // The order of the cases matters: the first two fetches of /a use up the queued answers, and
  // from the third on the standing one is left. /a?q=1 gets it too, so answers are matched by path
  // without the query.
  const Case cases[] = {
      {"/a", 201, R"("first")"},    {"/a", 202, R"("second")"},
      {"/a", 200, R"("standing")"}, {"/a?q=1", 200, R"("standing")"},
      {"/echo?n=7", 200, "n=7"},    {"/unknown", 404, R"({"error": "not_found"})"},
  };
  for (const Case& c : cases) {
    const auto result = fetch(requestTo(server.url(QString::fromLatin1(c.path))));
    EXPECT_EQ(result.status, c.status) << c.path;
    EXPECT_EQ(result.body, c.body) << c.path;
  }
}

TEST(FakeHttpServer, GzipAnswerArrivesCompressed) {
  FakeHttpServer server;
  const QByteArray json = R"([{"code": "1", "message": "안녕"}])";
  server.setAnswer("/getchat2Gzip", FakeAnswer::gzipJson(json));
  QNetworkRequest request = requestTo(server.url("/getchat2Gzip"));
  // Asking for gzip ourselves keeps Qt from unpacking the body.
  request.setRawHeader("Accept-Encoding", "gzip");
  // The request body is compressed as well, so decodedBody() has something to unpack at the end of
  // the test.
  const auto result = fetch(request, "POST", tixo::server::gzipCompress("{}"));
  ASSERT_EQ(result.status, 200);
  EXPECT_TRUE(tixo::server::looksGzipped(result.body));
  // A failed unpacking becomes an empty text, which differs from the JSON and fails the test
  // instead of reading a missing value.
  EXPECT_EQ(tixo::server::gzipDecompress(result.body).value_or(""), json);
  EXPECT_EQ(server.request(0).decodedBody(), "{}");
}

TEST(FakeHttpServer, WithheldHeadIsNeverSeenByTheClient) {
  FakeHttpServer server;
  server.setAnswer("/status", FakeAnswer::withheld());
  PendingReply pending(server.url("/status"));
  // Once the request has arrived, the quiet time that follows measures the server's silence and
  // not a slow connection.
  ASSERT_TRUE(server.waitForRequests(1));
  // The point: a withheld answer does not come in this time.
  tixo::test::runEventLoopFor(300ms);
  EXPECT_FALSE(pending.reply->isFinished());
  EXPECT_FALSE(pending.sawHead);
  EXPECT_EQ(pending.status(), 0);
  // The connection is still open, so the client is kept waiting and has not been dropped.
  EXPECT_EQ(server.openConnections(), 1);
}

TEST(FakeHttpServer, HeldHeadGoesOutWhenReleased) {
  FakeHttpServer server;
  server.setAnswer("/status", FakeAnswer::held(FakeAnswer::json(R"({"message": "late"})")));
  PendingReply pending(server.url("/status"));
  ASSERT_TRUE(server.waitForRequests(1));
  // The point: a held answer does not come before it is released.
  tixo::test::runEventLoopFor(100ms);
  EXPECT_FALSE(pending.sawHead);
  EXPECT_EQ(server.heldCount(), 1);

  // Returns how many answers it let go, here the single one held; the count of held answers then
  // falls to 0.
  EXPECT_EQ(server.releaseHeld(), 1);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return pending.reply->isFinished(); }));
  EXPECT_EQ(pending.status(), 200);
  EXPECT_EQ(pending.reply->readAll(), R"({"message": "late"})");
  EXPECT_EQ(server.heldCount(), 0);
}

TEST(FakeHttpServer, DelayedHeadComesAfterTheRealTimeDelay) {
  FakeHttpServer server;
  // The delay runs in real time. Looking after 100 ms leaves about 300 ms before the answer is
  // due, so a somewhat slow machine does not upset the check.
  server.setAnswer("/status", FakeAnswer::delayed(FakeAnswer::json("{}"), 400ms));
  PendingReply pending(server.url("/status"));
  ASSERT_TRUE(server.waitForRequests(1));
  // The point: a delayed answer does not come before its delay.
  tixo::test::runEventLoopFor(100ms);
  EXPECT_FALSE(pending.sawHead);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return pending.reply->isFinished(); }));
  EXPECT_EQ(pending.status(), 200);
}

TEST(FakeHttpServer, CutBodyEndsTheReplyInAnErrorAfterTheHead) {
  FakeHttpServer server;
  const QByteArray body(1000, 'x');
  // Only the first 100 of the 1000 body bytes are sent. The client gets a normal 200 head first,
  // so the failure shows in the reply's error and not in its status.
  server.setAnswer("/getfile", FakeAnswer::cut(FakeAnswer::text(body), 100));
  PendingReply pending(server.url("/getfile"));
  QByteArray received;
  // Bytes are gathered as they arrive and once more after the end, so that nothing still buffered
  // is missed when the total is compared.
  QObject::connect(pending.reply.get(), &QNetworkReply::readyRead,
                   [&] { received += pending.reply->readAll(); });
  ASSERT_TRUE(tixo::test::waitUntil([&] { return pending.reply->isFinished(); }));
  received += pending.reply->readAll();
  EXPECT_TRUE(pending.sawHead);
  EXPECT_EQ(pending.status(), 200);
  EXPECT_NE(pending.reply->error(), QNetworkReply::NoError);
  EXPECT_EQ(received, body.left(100));
}

TEST(FakeHttpServer, ClosedConnectionGivesNoHeadAndAnError) {
  FakeHttpServer server;
  server.setAnswer("/status", FakeAnswer::closed());
  // Plain HTTP, so the client reports the closed connection itself and no TLS handshake comes into
  // it.
  const auto result = fetch(requestTo(server.url("/status", false)));
  ASSERT_TRUE(result.finished);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.error, QNetworkReply::RemoteHostClosedError);
  // Qt sends an idempotent request once more when the connection drops before
  // any answer byte, so the request may be recorded twice.
  EXPECT_GE(server.requestCount(), 1);
}

TEST(FakeHttpServer, RefusingPortRefuses) {
  // No server object is needed: the helper names a port that refuses, and the error must differ
  // from that of a connection closed after it was accepted.
  QNetworkRequest request(
      QUrl(QStringLiteral("http://127.0.0.1:%1/status").arg(FakeHttpServer::refusingPort())));
  const auto result = fetch(request);
  ASSERT_TRUE(result.finished);
  EXPECT_EQ(result.error, QNetworkReply::ConnectionRefusedError);
}

TEST(FakeHttpServer, KeptAliveRequestsShareOneConnection) {
  FakeHttpServer server;
  server.setAnswer("/a", FakeAnswer::json("1"));
  // One manager serves all three requests, because Qt keeps open connections for reuse within a
  // manager.
  QNetworkAccessManager manager;
  for (int i = 0; i < 3; ++i) {
    std::unique_ptr<QNetworkReply> reply(manager.get(requestTo(server.url("/a", false))));
    // Each reply is waited out before the next request starts; requests in flight together could
    // make Qt open more connections.
    ASSERT_TRUE(tixo::test::waitUntil([&] { return reply->isFinished(); }));
    EXPECT_EQ(reply->readAll(), "1");
  }
  ASSERT_EQ(server.requestCount(), 3);
  EXPECT_EQ(server.acceptedConnections(), 1);
  EXPECT_EQ(server.request(0).connectionId, server.request(2).connectionId);
}

}  // namespace
