// HttpClientWithTimeout and the request styles against a loopback server:
// what goes on the wire, the bound on the head, and the synthetic answers.

#include "api/http_api_client.h"
#include "api/http_client_with_timeout.h"
#include "api/network_access.h"
#include "api_test_support.h"
#include "foundation/debug_channels.h"
#include "http/http_server.h"
#include "support/fake_clock.h"
#include "support/fake_http_server.h"
#include "support/work_in_flight.h"

#include <QBuffer>
#include <QHash>
#include <QSet>
#include <QSslEllipticCurve>
#include <QTcpServer>
#include <QTcpSocket>

#include <sys/socket.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace tixo::api {
namespace {

using tixo::test::FakeAnswer;
using tixo::test::FakeHttpServer;
using namespace std::chrono_literals;

class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.isListening());
    test::pointApiAt(server.port());
  }

  // The lines the debug report kept while the case ran.
  static QStringList reportLines() { return debugReportsNotifier().lines(); }
  static void startReport() {
    DEBUGFLAG = true;
    debugReportsNotifier().clear();
  }

  FakeHttpServer server;
  HttpApiClient api;
};

TEST_F(HttpClientTest, FormStyleOnTheWire) {
  server.setAnswer("/searchgroup", FakeAnswer::json(R"([{"groupcode":"1"}])"));
  auto result = test::run(api.postForm("searchgroup", {{"keyword", "a b&c"}}));
  ASSERT_TRUE(result->value) << result->error.value_or("");
  EXPECT_EQ(result->value->status, 200);
  EXPECT_FALSE(result->value->synthetic);
  EXPECT_EQ(result->value->body, R"([{"groupcode":"1"}])");

  ASSERT_EQ(server.requestCount(), 1);
  const auto request = server.request(0);
  EXPECT_TRUE(request.secure);
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.target, "/searchgroup");
  EXPECT_EQ(request.header("content-type"), "application/x-www-form-urlencoded; charset=utf-8");
  EXPECT_EQ(request.readBody(), "keyword=a+b%26c");
  EXPECT_TRUE(request.header("authorization").isNull());
  EXPECT_TRUE(request.header("cookie").isNull());
}

TEST_F(HttpClientTest, JsonStyleOnTheWire) {
  server.setAnswer("/updateuserinformations", FakeAnswer::json("{}"));
  auto result = test::run(api.postJsonText("updateuserinformations", R"([{"usercode":"3"}])"));
  ASSERT_TRUE(result->value);
  const auto request = server.lastRequest();
  EXPECT_EQ(request.header("content-type"), "application/json; charset=utf-8");
  EXPECT_EQ(request.readBody(), R"([{"usercode":"3"}])");
}

TEST_F(HttpClientTest, GzipStyleHeadersInOrderAndBodyUnpacksToFieldsInOrder) {
  server.setAnswer("/getgroupuserGzip", FakeAnswer::gzipJson(R"([])"));
  Json fields = Json::object();
  fields["groupcode"] = "12";
  fields["usercode"] = "34";
  fields["modifydate"] = "2024-05-01 12:00:00.000";
  fields["desc"] = "getGroupMemberList(test)";
  auto result = test::run(api.postGzip("getgroupuserGzip", fields));
  ASSERT_TRUE(result->value);

  const auto request = server.lastRequest();
  const QList<QByteArray> names = request.headerNames();
  const auto at = [&](const char* name) {
    for (qsizetype i = 0; i < names.size(); ++i)
      if (names[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return qsizetype(-1);
  };
  ASSERT_GE(at("Content-Encoding"), 0);
  EXPECT_EQ(at("Content-Type"), at("Content-Encoding") + 1);
  EXPECT_EQ(at("Accept-Encoding"), at("Content-Type") + 1);
  EXPECT_EQ(request.header("content-encoding"), "gzip");
  EXPECT_EQ(request.header("content-type"), "application/json");
  EXPECT_EQ(request.header("accept-encoding"), "gzip");
  EXPECT_EQ(
      request.decodedBody(),
      R"js({"groupcode":"12","usercode":"34","modifydate":"2024-05-01 12:00:00.000","desc":"getGroupMemberList(test)"})js");
  // We asked for gzip ourselves, so the answer arrives packed for the reader.
  EXPECT_EQ(result->value->body.left(2), QByteArray("\x1f\x8b", 2));
}

TEST_F(HttpClientTest, GetCarriesQueryAndLowerCaseAnswerHeaders) {
  server.setAnswer("/api/role/list",
                   FakeAnswer::text(QStringLiteral(R"({"msg":"역할"})").toUtf8(), 200, "application/json"));
  QUrlQuery query;
  query.addQueryItem("target_type", "group");
  query.addQueryItem("target_code", "12");
  auto result = test::run(api.getPath("/api/role/list", query));
  ASSERT_TRUE(result->value);
  EXPECT_EQ(server.lastRequest().method, "GET");
  EXPECT_EQ(server.lastRequest().target, "/api/role/list?target_type=group&target_code=12");
  EXPECT_EQ(result->value->header("Content-Type"), "application/json");
  for (const auto& header : result->value->headers) EXPECT_EQ(header.first, header.first.toLower());
  // No charset declared: UTF-8, Korean intact.
  EXPECT_EQ(result->value->text(), QStringLiteral(R"({"msg":"역할"})"));
}

TEST_F(HttpClientTest, StatusesOtherThan200AreFailuresButRealAnswers) {
  for (int status : {201, 204, 404, 500, 503}) {
    server.queueAnswer("/getuser", FakeAnswer::json(status == 204 ? "" : R"({"x":1})", status));
  }
  startReport();
  for (int status : {201, 204, 404, 500, 503}) {
    auto result = test::run(api.postForm("getuser", {{"usercode", "7"}}));
    ASSERT_TRUE(result->value) << status;
    EXPECT_EQ(result->value->status, status);
    EXPECT_FALSE(result->value->synthetic);
    EXPECT_FALSE(result->value->ok());
    EXPECT_FALSE(HttpApiClient::succeeded(*result->value, FailureShape::Full, "getUser", "{usercode: 7}"));
  }
  const QStringList lines = reportLines();
  EXPECT_TRUE(lines.contains(
      R"([DEBUG] ERROR: HttpHelp.getUser() [201] requestBody: {usercode: 7} response.body: {"x":1})"));
  EXPECT_TRUE(
      lines.contains("[DEBUG] ERROR: HttpHelp.getUser() [204] requestBody: {usercode: 7} response.body: "));
  DEBUGFLAG = false;
}

TEST_F(HttpClientTest, WithheldHeadGives408AfterThirtySecondsOnTheClock) {
  tixo::test::FakeClock clock;
  server.setAnswer("/getuser", FakeAnswer::withheld());
  startReport();
  auto result = test::start(api.postForm("getuser", {{"usercode", "7"}}));
  ASSERT_TRUE(server.waitForRequests(1));
  clock.advance(29s);
  // On the fake clock: nothing may end in this real moment either.
  tixo::test::runEventLoopFor(50ms);
  EXPECT_FALSE(result->done());
  clock.advance(1s);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return result->done(); }));
  ASSERT_TRUE(result->value) << result->error.value_or("");
  const HttpResult& r = *result->value;
  EXPECT_EQ(r.status, 408);
  EXPECT_TRUE(r.synthetic);
  EXPECT_EQ(r.body, R"({"error": "timeout"})");
  const HeaderList single = {{"content-type", "application/json"}};
  EXPECT_EQ(r.headers, single);
  const QString expected =
      QStringLiteral("[DEBUG] 서버 응답 없음 (Timeout): ") + server.url("/getuser").toString() +
      " method: POST method: {Content-Type: application/x-www-form-urlencoded; charset=utf-8} "
      "POST " +
      server.url("/getuser").toString();
  EXPECT_TRUE(reportLines().contains(expected)) << reportLines().join("\n").toStdString();
  DEBUGFLAG = false;
}

TEST_F(HttpClientTest, UploadBoundIsTheCallersChoice) {
  tixo::test::FakeClock clock;
  server.setAnswer("/upload_multiple_content", FakeAnswer::withheld());
  HttpClientWithTimeout upload(kUploadTimeout);
  HttpRequest request = formRequest(apiUrl("upload_multiple_content"), {{"type", "chat"}});
  auto result = test::start(upload.fetch(request));
  ASSERT_TRUE(server.waitForRequests(1));
  clock.advance(599s);
  // On the fake clock: nothing may end in this real moment either.
  tixo::test::runEventLoopFor(50ms);
  EXPECT_FALSE(result->done());
  clock.advance(1s);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return result->done(); }));
  ASSERT_TRUE(result->value);
  EXPECT_EQ(result->value->status, 408);
}

// A head that arrives in time stops the bound: a body that trickles in long
// after (on the clock) is still read in full.
TEST_F(HttpClientTest, SlowBodyAfterTheHeadDoesNotTimeOut) {
  tixo::test::FakeClock clock;
  server::HttpServer slow;
  auto tls = server::HttpServer::loadTlsConfiguration(QStringLiteral(TIXO_TEST_CERT_DIR "/server.pem"),
                                                      QStringLiteral(TIXO_TEST_CERT_DIR "/server.key"));
  ASSERT_TRUE(tls);
  slow.setTlsConfiguration(*tls);
  QPointer<server::HttpExchange> open;
  slow.setHandler([&](server::HttpExchange& exchange) {
    exchange.writeHead(200, {{"Content-Type", "application/json"}, {"Content-Length", "12"}});
    exchange.writeBody("[1,2,");
    open = &exchange;
  });
  ASSERT_TRUE(slow.listen(0));
  test::pointApiAt(slow.port());

  auto result = test::start(api.postForm("getchat2Gzip", {{"chatcode", "1"}}));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !open.isNull(); }));
  // The head reaches the client and the bound is cancelled with it.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return clock.pendingTimers() == 0; }));
  clock.advance(45s);
  // On the fake clock: nothing may end in this real moment either.
  tixo::test::runEventLoopFor(50ms);
  EXPECT_FALSE(result->done());
  ASSERT_TRUE(open);
  open->writeBody("3,4,");
  clock.advance(60s);
  // On the fake clock: nothing may end in this real moment either.
  tixo::test::runEventLoopFor(50ms);
  EXPECT_FALSE(result->done());
  ASSERT_TRUE(open);
  open->writeBody("5] ");
  open->end();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return result->done(); }));
  ASSERT_TRUE(result->value) << result->error.value_or("");
  EXPECT_EQ(result->value->status, 200);
  EXPECT_FALSE(result->value->synthetic);
  EXPECT_EQ(result->value->body, "[1,2,3,4,5] ");
}

// Every call has a connection and a handshake of its own: the key exchange
// offers X25519 first, whatever a system-wide OpenSSL setting puts first,
// and a server that knows no other group is reached with it.
TEST_F(HttpClientTest, CallsOfferX25519FirstAndReachAServerThatKnowsNoOther) {
  const QList<QSslEllipticCurve> groups = apiKeyExchangeGroups();
  ASSERT_FALSE(groups.isEmpty());
  EXPECT_EQ(groups.first().shortName(), QStringLiteral("X25519"));
  EXPECT_EQ(apiSslConfiguration().ellipticCurves(), groups);

  server::HttpServer only;
  auto tls = server::HttpServer::loadTlsConfiguration(QStringLiteral(TIXO_TEST_CERT_DIR "/server.pem"),
                                                      QStringLiteral(TIXO_TEST_CERT_DIR "/server.key"));
  ASSERT_TRUE(tls);
  tls->setEllipticCurves({QSslEllipticCurve::fromShortName(QStringLiteral("X25519"))});
  only.setTlsConfiguration(*tls);
  only.setHandler([](server::HttpExchange& exchange) {
    exchange.writeHead(200, {{"Content-Type", "application/json"}, {"Content-Length", "2"}});
    exchange.writeBody("[]");
    exchange.end();
  });
  ASSERT_TRUE(only.listen(0));
  test::pointApiAt(only.port());
  auto result = test::run(api.postForm("getuser", {{"usercode", "7"}}));
  ASSERT_TRUE(result->value) << result->error.value_or("");
  EXPECT_EQ(result->value->status, 200);
  EXPECT_FALSE(result->value->synthetic);
}

TEST_F(HttpClientTest, ClosedPortGives503) {
  QTcpServer probe;
  ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
  const quint16 port = probe.serverPort();
  probe.close();  // nothing listens there now
  test::pointApiAt(port);
  startReport();
  auto result = test::run(api.postForm("getuser", {{"usercode", "7"}}));
  ASSERT_TRUE(result->value);
  EXPECT_EQ(result->value->status, 503);
  EXPECT_TRUE(result->value->synthetic);
  EXPECT_EQ(result->value->body, R"({"error": "network_error"})");
  EXPECT_EQ(result->value->header("content-type"), "application/json");
  bool logged = false;
  for (const QString& line : reportLines())
    logged |=
        line.startsWith(QStringLiteral("[DEBUG] 네트워크 오류: https://127.0.0.1:") + QString::number(port));
  EXPECT_TRUE(logged) << reportLines().join("\n").toStdString();
  DEBUGFLAG = false;
}

TEST_F(HttpClientTest, ConnectionClosedBeforeTheHeadGives503) {
  server.setAnswer("/getuser", FakeAnswer::closed());
  auto result = test::run(api.postForm("getuser", {{"usercode", "7"}}));
  ASSERT_TRUE(result->value);
  EXPECT_EQ(result->value->status, 503);
  EXPECT_EQ(result->value->body, R"({"error": "network_error"})");
}

// Bodies of every size go out whole and in order (a form, a JSON text and a
// streamed body of a few megabytes).
TEST_F(HttpClientTest, LargeBodiesArriveIntact) {
  server.setAnswer("/updateuserinformations", FakeAnswer::json("{}"));
  QByteArray json = "[";
  for (int i = 0; i < 200000; ++i) json += "{\"usercode\":\"" + QByteArray::number(i) + "\"},";
  json.back() = ']';
  auto posted = test::run(api.postJsonText("updateuserinformations", json));
  ASSERT_TRUE(posted->value);
  EXPECT_EQ(posted->value->status, 200);
  ASSERT_EQ(server.requestCount(), 1);
  EXPECT_EQ(server.request(0).readBody(), json);

  server.setAnswer("/upload_multiple_content", FakeAnswer::json("[]"));
  auto device = std::make_shared<QBuffer>();
  device->setData(json);
  ASSERT_TRUE(device->open(QIODevice::ReadOnly));
  HttpRequest request;
  request.method = "POST";
  request.url = server.url(QStringLiteral("/upload_multiple_content"));
  request.headers = {{"Content-Type", "application/octet-stream"}};
  request.bodyDevice = device;
  HttpClientWithTimeout client(kUploadTimeout);
  auto streamed = test::run(client.fetch(std::move(request)));
  ASSERT_TRUE(streamed->value);
  EXPECT_EQ(streamed->value->status, 200);
  ASSERT_EQ(server.requestCount(), 2);
  EXPECT_EQ(server.request(1).readBody(), json);
}

// A connection that breaks after the request went out and before any answer
// (the server read the POST and dropped the connection): the caller gets the
// synthetic 503, and the request reached the server exactly once. Qt's own
// network layer would otherwise rewind the body and post it again on a new
// connection, and a second `setchatonly` stores the message twice.
TEST_F(HttpClientTest, AResetPostIsNeverSentAgain) {
  struct Case {
    const char* name;
    std::function<QCoro::Task<HttpResult>(HttpApiClient&)> call;
    const char* path;
  };
  const std::vector<Case> cases = {
      {"form",
       [](HttpApiClient& c) {
         return c.postForm("setchatonly", {{"message", "hi"}});
       },
       "/setchatonly"},
      {"json", [](HttpApiClient& c) { return c.postJsonText("savebox", R"({"boxcode":"1"})"); }, "/savebox"},
      {"gzip",
       [](HttpApiClient& c) {
         return c.postGzip("getroom3Gzip", Json{{"usercode", "7"}});
       },
       "/getroom3Gzip"},
  };
  for (const Case& c : cases) {
    server.clearRequests();
    server.setAnswer(c.path, FakeAnswer::closed());
    auto result = test::run(c.call(api));
    ASSERT_TRUE(result->value) << c.name << ": " << result->error.value_or("");
    EXPECT_EQ(result->value->status, 503) << c.name;
    EXPECT_TRUE(result->value->synthetic) << c.name;
    EXPECT_EQ(result->value->body, R"({"error": "network_error"})") << c.name;
    // A re-send would run inside a reply that has not ended.
    ASSERT_TRUE(tixo::test::waitForRequestsToEnd()) << c.name;
    EXPECT_EQ(server.requestsTo(c.path).size(), 1) << c.name;
  }
}

// A loopback server that resets each connection (RST, not an orderly close)
// as soon as a request's head has arrived, while the body is still on its
// way: a proxy or a server that falls over in the middle of a POST. It
// counts the request heads that reached it.
class ResettingServer : public QObject {
 public:
  ResettingServer() {
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
          QByteArray& seen = received_[socket];
          seen += socket->readAll();
          if (!seen.contains("\r\n\r\n")) return;
          ++heads_;
          const linger reset{1, 0};
          ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
          socket->abort();
          socket->deleteLater();
        });
      }
    });
  }
  QUrl url(const char* path) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(QLatin1String(path)));
  }
  int heads() const { return heads_; }

 private:
  QTcpServer server_;
  QHash<QTcpSocket*, QByteArray> received_;
  int heads_ = 0;
};

TEST_F(HttpClientTest, AConnectionResetDuringThePostIsNeverSentAgain) {
  ResettingServer resetting;
  for (const bool streamed : {false, true}) {
    HttpRequest request;
    request.method = "POST";
    request.url = resetting.url("/savebox");
    request.headers = {{"Content-Type", "application/json"}};
    const QByteArray body = "{\"box\":\"" + QByteArray(32 << 20, 'x') + "\"}";
    if (streamed) {
      auto device = std::make_shared<QBuffer>();
      device->setData(body);
      ASSERT_TRUE(device->open(QIODevice::ReadOnly));
      request.bodyDevice = device;
    } else {
      request.body = body;
    }
    const int before = resetting.heads();
    HttpClientWithTimeout client;
    auto result = test::run(client.fetch(std::move(request)));
    ASSERT_TRUE(result->value) << result->error.value_or("");
    EXPECT_EQ(result->value->status, 503) << streamed;
    EXPECT_EQ(result->value->body, R"({"error": "network_error"})") << streamed;
    ASSERT_TRUE(tixo::test::waitForRequestsToEnd()) << streamed;
    EXPECT_EQ(resetting.heads() - before, 1) << streamed;
  }
}

// The same for a body streamed from a device (the uploads).
TEST_F(HttpClientTest, AResetStreamedBodyIsNeverSentAgain) {
  server.setAnswer("/upload_multiple_content", FakeAnswer::closed());
  auto device = std::make_shared<QBuffer>();
  device->setData(QByteArray(300 * 1024, 'x'));
  ASSERT_TRUE(device->open(QIODevice::ReadOnly));
  HttpRequest request;
  request.method = "POST";
  request.url = server.url(QStringLiteral("/upload_multiple_content"));
  request.headers = {{"Content-Type", "application/octet-stream"}};
  request.bodyDevice = device;
  HttpClientWithTimeout client(kUploadTimeout);
  auto result = test::run(client.fetch(std::move(request)));
  ASSERT_TRUE(result->value) << result->error.value_or("");
  EXPECT_EQ(result->value->status, 503);
  ASSERT_TRUE(tixo::test::waitForRequestsToEnd());
  EXPECT_EQ(server.requestsTo("/upload_multiple_content").size(), 1);
}

// Nothing is pooled: every call opens its own connection, so no request ever
// goes out on a connection the server may be closing.
TEST_F(HttpClientTest, EveryCallHasAConnectionOfItsOwn) {
  server.setAnswer("/getuser", FakeAnswer::json("[]"));
  server.setAnswer("/status", FakeAnswer::json(R"({"message":"ok"})"));
  for (int i = 0; i < 3; ++i) {
    auto posted = test::run(api.postForm("getuser", {{"usercode", "7"}}));
    ASSERT_TRUE(posted->value);
    EXPECT_EQ(posted->value->status, 200);
    auto got = test::run(api.getPath("status"));
    ASSERT_TRUE(got->value);
    EXPECT_EQ(got->value->status, 200);
  }
  ASSERT_EQ(server.requestCount(), 6);
  QSet<int> connections;
  for (const auto& request : server.requests()) {
    connections.insert(request.connectionId);
    EXPECT_EQ(request.header("connection").toLower(), "close");
  }
  EXPECT_EQ(connections.size(), 6);
  EXPECT_EQ(server.acceptedConnections(), 6);
}

TEST_F(HttpClientTest, UntrustedServerCertificateGives500) {
  test::pointApiAt(server.port(), /*trustTestCa=*/false);
  server.setAnswer("/getuser", FakeAnswer::json("[]"));
  startReport();
  auto result = test::run(api.postForm("getuser", {{"usercode", "7"}}));
  ASSERT_TRUE(result->value);
  EXPECT_EQ(result->value->status, 500);
  EXPECT_TRUE(result->value->synthetic);
  EXPECT_EQ(result->value->body, R"({"error": "unknown_error"})");
  EXPECT_EQ(server.requestCount(), 0);
  bool logged = false;
  for (const QString& line : reportLines())
    logged |= line.startsWith(QStringLiteral("[DEBUG] 기타 오류: https://"));
  EXPECT_TRUE(logged);
  DEBUGFLAG = false;
}

TEST_F(HttpClientTest, BodyCutAfterTheHeadIsAnErrorNotASyntheticAnswer) {
  server.setAnswer("/getroom3Gzip", FakeAnswer::cut(FakeAnswer::json(QByteArray(4000, ' ') + "[]"), 100));
  auto result = test::run(api.postForm("getroom3Gzip", {{"usercode", "7"}}));
  EXPECT_FALSE(result->value);
  ASSERT_TRUE(result->error);
}

TEST_F(HttpClientTest, StreamedAnswerGivesHeadBeforeBody) {
  server.setAnswer("/getchat2Gzip", FakeAnswer::json(R"([{"code":"9"}])", 200));
  HttpClientWithTimeout client;
  auto head = test::run(client.send(formRequest(apiUrl("getchat2Gzip"), {{"chatcode", "1"}})));
  ASSERT_TRUE(head->value);
  EXPECT_EQ(head->value->status(), 200);
  EXPECT_FALSE(head->value->synthetic());
  ASSERT_NE(head->value->reply(), nullptr);
  auto body = test::run(head->value->readAll());
  ASSERT_TRUE(body->value);
  EXPECT_EQ(*body->value, R"([{"code":"9"}])");
}

TEST_F(HttpClientTest, OneNetworkManagerServesManyClients) {
  server.setAnswer("/status", FakeAnswer::json(R"({"message":"ok"})"));
  for (int i = 0; i < 3; ++i) {
    HttpApiClient fresh;  // callers make a client per call and drop it
    auto result = test::run(fresh.getPath("status"));
    ASSERT_TRUE(result->value);
    EXPECT_EQ(result->value->status, 200);
  }
  EXPECT_EQ(server.requestCount(), 3);
}

// Qt's own warnings while a case runs.
QStringList& qtWarnings() {
  static QStringList lines;
  return lines;
}
void keepQtWarning(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtWarningMsg || type == QtCriticalMsg) qtWarnings().append(text);
}

// Every failing request ends its reply once: an answer dropped unread is
// deleted, not aborted, so an error already on its way from the network
// thread is not a second one (Qt warns when an error comes twice).
TEST_F(HttpClientTest, AFailingRequestReportsItsErrorOnce) {
  struct Case {
    const char* name;
    std::function<void(FakeHttpServer&)> prepare;
    // Drop the answer after its head instead of reading it whole.
    bool dropAfterHead;
    int status;
  };
  const std::vector<Case> cases{
      {"closed port",
       [](FakeHttpServer&) {
         QTcpServer probe;
         ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
         const quint16 port = probe.serverPort();
         probe.close();
         test::pointApiAt(port);
       },
       false, 503},
      {"closed before the head", [](FakeHttpServer& s) { s.setAnswer("/getuser", FakeAnswer::closed()); },
       false, 503},
      {"a refusal whose body is left unread",
       [](FakeHttpServer& s) {
         s.setAnswer("/getuser", FakeAnswer::json("{\"error\":\"" + QByteArray(8 << 20, 'x') + "\"}", 404));
       },
       true, 404},
      {"a server error whose body is cut",
       [](FakeHttpServer& s) {
         s.setAnswer("/getuser", FakeAnswer::cut(FakeAnswer::json(QByteArray(40000, ' ') + "{}", 500), 100));
       },
       true, 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::pointApiAt(server.port());
    c.prepare(server);
    qtWarnings().clear();
    const QtMessageHandler before = qInstallMessageHandler(keepQtWarning);
    int status = 0;
    if (c.dropAfterHead) {
      HttpClientWithTimeout client;
      auto head = test::run(client.send(formRequest(apiUrl("getuser"), {{"usercode", "7"}})));
      if (head->value) status = head->value->status();
      head.reset();  // the answer goes with its body unread
    } else {
      auto result = test::run(api.postForm("getuser", {{"usercode", "7"}}));
      if (result->value) status = result->value->status;
    }
    // The reply's own end and its deletion come after the call's answer.
    tixo::test::spinEventLoop();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    tixo::test::spinEventLoop();
    qInstallMessageHandler(before);
    EXPECT_EQ(status, c.status);
    for (const QString& line : std::as_const(qtWarnings()))
      EXPECT_FALSE(line.contains(QStringLiteral("must only be called once"))) << line.toStdString();
  }
}
}  // namespace
}  // namespace tixo::api
