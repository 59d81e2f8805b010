// The HTTP server layer itself, spoken to over raw loopback sockets where the
// bytes on the wire matter: framing, pipelining, refusals, spooled and
// streamed bodies, the router.

#include "http/http_server.h"
#include "http/gzip.h"
#include "http/router.h"
#include "support/fake_http_server.h"
#include "support/loopback_client.h"
#include "support/wait.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

using namespace std::chrono_literals;
using tixo::server::HttpExchange;
using tixo::server::HttpResponse;
using tixo::server::HttpServer;
using tixo::server::Router;

namespace {

// Sends raw bytes on a fresh plain connection and collects what comes back
// until `done` holds on it or the server closes.
QByteArray exchangeRaw(quint16 port, const QByteArray& bytes,
                       const std::function<bool(const QByteArray&)>& done = nullptr) {
  // Without `done` this returns only when the server closes the connection or the wait gives up,
  // so callers that pass none send `Connection: close` or a request they expect to be refused. The
  // wait's result is ignored: after a timeout the caller gets whatever arrived and its own
  // assertions fail on that.
  QTcpSocket socket;
  socket.connectToHost(QHostAddress::LocalHost, port);
  // The text stands in for an answer, so a failed connection shows up in the caller's failure
  // message.
  if (!socket.waitForConnected(5000)) return "not connected";
  socket.write(bytes);
  QByteArray received;
  bool closed = false;
  QObject::connect(&socket, &QTcpSocket::readyRead, [&] { received += socket.readAll(); });
  QObject::connect(&socket, &QTcpSocket::disconnected, [&] { closed = true; });
  tixo::test::waitUntil([&] { return closed || (done && done(received)); });
  // Picks up bytes still in the socket's buffer when the wait ended.
  received += socket.readAll();
  return received;
}

// An echo server: answers with the method, the target, and the body it got.
struct EchoServer {
  EchoServer() {
    // The handler captures `this`, so an EchoServer has to stay where it was built.
    server.setHandler([this](HttpExchange& exchange) {
      const auto& request = exchange.request();
      // Overwritten by each request, so a test must read it before sending the next one.
      lastSpooled = request.bodyFile != nullptr;
      exchange.respond(HttpResponse::text(request.method + ' ' + request.target + ' ' + request.readBody()));
    });
    // EXPECT rather than ASSERT, because a fatal assertion returns from its function and cannot be
    // used in a constructor.
    EXPECT_TRUE(server.listen());
  }
  HttpServer server;
  bool lastSpooled = false;
};

TEST(HttpServerLayer, DecodesChunkedBodiesAndAnswersPipelinedRequestsInOrder) {
  EchoServer echo;
  // The first body comes in chunks of 3 and 2 bytes, "abc" and "de", and must reach the handler as
  // "abcde", without the chunk extension or the trailer. All three requests go out in one write,
  // so the parser has to find where each ends. The last asks for a close, which is what lets
  // exchangeRaw return.
  const QByteArray wire =
      "POST /one HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"
      "3;ext=1\r\nabc\r\n2\r\nde\r\n0\r\nTrailer: t\r\n\r\n"
      "GET /two?x=1 HTTP/1.1\r\nHost: x\r\n\r\n"
      "POST /three HTTP/1.1\r\nHost: x\r\nContent-Length: 4\r\nConnection: close\r\n\r\nwxyz";
  const QByteArray answer = exchangeRaw(echo.server.port(), wire);
  const qsizetype one = answer.indexOf("POST /one abcde");
  const qsizetype two = answer.indexOf("GET /two?x=1 ");
  const qsizetype three = answer.indexOf("POST /three wxyz");
  ASSERT_GE(one, 0) << answer.toStdString();
  // A missing answer has index -1, which is below `one`, so these two comparisons also prove that
  // the answers exist.
  EXPECT_GT(two, one);
  EXPECT_GT(three, two);
  EXPECT_EQ(answer.count("HTTP/1.1 200 OK"), 3);
  EXPECT_TRUE(answer.contains("Connection: close"));
}

TEST(HttpServerLayer, RefusesMalformedRequestsWithTheRightStatus) {
  struct Case {
    const char* what;
    QByteArray wire;
    QByteArray status;
  };
  // Each row must be refused from the bytes given, as nothing more is sent. For "body too large"
  // that means the declared 2048 alone, against the bound of 1024 set below, decides. "Head too
  // large" relies on the default head bound, which the test leaves as it is.
  const Case cases[] = {
      {"bad request line", "GARBAGE\r\n\r\n", "400"},
      {"unknown version", "GET / HTTP/2.0\r\n\r\n", "505"},
      {"both framings", "POST / HTTP/1.1\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
       "400"},
      {"two lengths", "POST / HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd", "400"},
      {"bad length", "POST / HTTP/1.1\r\nContent-Length: -3\r\n\r\n", "400"},
      {"bad chunk size", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", "400"},
      {"other coding", "POST / HTTP/1.1\r\nTransfer-Encoding: gzip, chunked\r\n\r\n", "501"},
      {"folded header", "GET / HTTP/1.1\r\nX-A: 1\r\n  continued\r\n\r\n", "400"},
      {"head too large", "GET / HTTP/1.1\r\nX-Big: " + QByteArray(70 * 1024, 'a') + "\r\n\r\n", "431"},
      {"body too large", "POST / HTTP/1.1\r\nContent-Length: 2048\r\n\r\n", "413"},
      // HTTP/1.0 knows no transfer codings: the body's framing is faulty.
      {"chunked body on HTTP/1.0",
       "POST / HTTP/1.0\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n", "400"},
  };
  EchoServer echo;
  tixo::server::ParserLimits limits;
  limits.maxBodyBytes = 1024;
  echo.server.setLimits(limits);
  // One server takes every case, each on a new connection, so a refusal must also leave the server
  // able to answer the next client.
  for (const Case& c : cases) {
    const QByteArray answer = exchangeRaw(echo.server.port(), c.wire);
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 " + c.status)) << c.what << ": " << answer.left(80).toStdString();
  }
}

TEST(HttpServerLayer, ExpectContinueGetsAnInterimAnswer) {
  EchoServer echo;
  QTcpSocket socket;
  socket.connectToHost(QHostAddress::LocalHost, echo.server.port());
  ASSERT_TRUE(socket.waitForConnected(5000));
  // Only the head goes out. The three bytes it announces are held back until the interim answer
  // has come, as a client using Expect does.
  socket.write("PUT /up HTTP/1.1\r\nContent-Length: 3\r\nExpect: 100-continue\r\n\r\n");
  QByteArray received;
  QObject::connect(&socket, &QTcpSocket::readyRead, [&] { received += socket.readAll(); });
  ASSERT_TRUE(tixo::test::waitUntil([&] { return received.contains("\r\n\r\n"); }));
  // Equality rather than a prefix check: nothing of the final answer may come before the body has
  // been sent.
  EXPECT_EQ(received, "HTTP/1.1 100 Continue\r\n\r\n");
  socket.write("abc");
  ASSERT_TRUE(tixo::test::waitUntil([&] { return received.contains("PUT /up abc"); }));
}

TEST(HttpServerLayer, SpoolsLargeBodiesToDiskAndStreamsFileAnswers) {
  QTemporaryDir spool;
  EchoServer echo;
  tixo::server::ParserLimits limits;
  // The two uploads below lie on either side of this: 307,200 bytes go to a file, the 4 bytes of
  // "tiny" stay in memory.
  limits.spoolThreshold = 4096;
  limits.spoolDirectory = spool.path();
  echo.server.setLimits(limits);

  // Upload: above the threshold the handler gets a file, with the same bytes.
  QByteArray upload(300 * 1024, '\0');
  // The pattern runs 0, 7, 14 and so on and repeats only after 251 bytes. As 251 is an odd prime,
  // blocks of a power-of-two size never line up with it, so a block that is lost, doubled or
  // swapped changes the comparison.
  for (qsizetype i = 0; i < upload.size(); ++i) upload[i] = char(i * 7 % 251);
  QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/up").arg(echo.server.port())));
  const auto uploaded = tixo::test::fetch(request, "POST", upload);
  ASSERT_EQ(uploaded.status, 200);
  EXPECT_TRUE(echo.lastSpooled);
  EXPECT_EQ(uploaded.body, "POST /up " + upload);
  const auto small = tixo::test::fetch(request, "POST", "tiny");
  // The flag was true after the first upload, so this also shows that the choice is made anew for
  // each request.
  EXPECT_FALSE(echo.lastSpooled);
  EXPECT_EQ(small.body, "POST /up tiny");

  // Download: a file body larger than the stream window arrives whole.
  QFile file(spool.filePath(QStringLiteral("download.bin")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  const QByteArray content = upload.repeated(8);  // 2.4 MB
  file.write(content);
  // Closing flushes the content to disk before the handler serves the file by name.
  file.close();
  HttpServer files;
  files.setTlsConfiguration(*HttpServer::loadTlsConfiguration(
      tixo::test::FakeHttpServer::testCertificateDir() + QStringLiteral("/server.pem"),
      tixo::test::FakeHttpServer::testCertificateDir() + QStringLiteral("/server.key")));
  files.setHandler([&](HttpExchange& exchange) {
    exchange.respond(HttpResponse::file(file.fileName(), "application/octet-stream"));
  });
  ASSERT_TRUE(files.listen());
  // Both schemes go to the same port, so one listener has to tell plain connections from TLS ones,
  // and the file must arrive whole over either.
  for (const char* scheme : {"http", "https"}) {
    const auto downloaded = tixo::test::fetch(QNetworkRequest(
        QUrl(QStringLiteral("%1://127.0.0.1:%2/f").arg(QLatin1String(scheme)).arg(files.port()))));
    EXPECT_EQ(downloaded.status, 200) << scheme;
    EXPECT_EQ(downloaded.body.size(), content.size()) << scheme;
    // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of data; the size
    // check before it gives the readable hint.
    EXPECT_TRUE(downloaded.body == content) << scheme;
  }
}

// A request split into many reads, one byte at a time, and pipelined
// requests after a long first one: each parsed from where the last ended.
TEST(HttpServerLayer, RequestsSplitIntoSingleBytesArriveWhole) {
  EchoServer echo;
  QTcpSocket socket;
  socket.connectToHost(QHostAddress::LocalHost, echo.server.port());
  ASSERT_TRUE(socket.waitForConnected(5000));
  QByteArray received;
  QObject::connect(&socket, &QTcpSocket::readyRead, [&] { received += socket.readAll(); });
  // The third request ends its lines with a bare line feed and has no Host header; it must be
  // answered like the others.
  const QByteArray wire =
      "POST /a HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nhello"
      "GET /b HTTP/1.1\r\nHost: x\r\n\r\n"
      "GET /c HTTP/1.1\n\n";
  // Flushing and running the event loop after each byte keeps the socket from gathering the
  // request into one write, so the parser has to resume in the middle of request lines, headers
  // and the body.
  for (char c : wire) {
    socket.write(&c, 1);
    socket.flush();
    QCoreApplication::processEvents();
  }
  // No request here asks for a close, so the connection stays open and the number of answers is
  // what ends the wait.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return received.count("HTTP/1.1 200 OK") == 3; }))
      << received.toStdString();
  EXPECT_TRUE(received.contains("POST /a hello"));
  EXPECT_GT(received.indexOf("GET /b "), received.indexOf("POST /a hello"));
  EXPECT_GT(received.indexOf("GET /c "), received.indexOf("GET /b "));
}

// Short limits, so that the cases run in moments; the defaults are 10 s for
// a head, 60 s between requests and 10 s for a handshake.
tixo::server::ConnectionLimits shortLimits() {
  tixo::server::ConnectionLimits limits;
  limits.headTimeout = std::chrono::milliseconds(300);
  limits.idleTimeout = std::chrono::milliseconds(300);
  limits.handshakeTimeout = std::chrono::milliseconds(300);
  return limits;
}

struct SlowCase {
  const char* what;
  QByteArray first;     // sent at once
  QByteArray answered;  // the start of what the server sends before it closes ("" for nothing)
};

TEST(HttpServerLayer, ConnectionsThatKeepTheServerWaitingAreClosed) {
  // A request that was begun and not finished gets a 408 before the close, whether its head or its
  // body is what stops. A connection with no request under way is closed without one. The
  // handshake bytes carry an explicit length because they contain a zero byte, which would
  // otherwise end the string early.
  const SlowCase cases[] = {
      {"a head that never ends", "GET / HTTP/1.1\r\nHost: x\r\nX-Slow: a", "HTTP/1.1 408 "},
      {"a connection that says nothing", "", ""},
      {"a kept-alive connection left idle after its answer", "GET /one HTTP/1.1\r\nHost: x\r\n\r\n",
       "HTTP/1.1 200 OK"},
      {"a body that stops coming", "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\nabc",
       "HTTP/1.1 408 "},
      {"a TLS handshake that stops half way", QByteArray("\x16\x03\x01\x00\xc8\x01\x00\x00\xc4\x03\x03", 11),
       ""},
  };
  for (const SlowCase& c : cases) {
    // A new server for each case, so that the connection count checked at the end concerns this
    // case's connection alone.
    EchoServer echo;
    // The certificate is set in every case, so the plain-text rows also run against a listener
    // that accepts TLS.
    echo.server.setTlsConfiguration(*HttpServer::loadTlsConfiguration(
        tixo::test::FakeHttpServer::testCertificateDir() + QStringLiteral("/server.pem"),
        tixo::test::FakeHttpServer::testCertificateDir() + QStringLiteral("/server.key")));
    echo.server.setConnectionLimits(shortLimits());
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, echo.server.port());
    ASSERT_TRUE(socket.waitForConnected(5000)) << c.what;
    QByteArray received;
    bool closed = false;
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { received += socket.readAll(); });
    QObject::connect(&socket, &QTcpSocket::disconnected, [&] { closed = true; });
    if (!c.first.isEmpty()) socket.write(c.first);
    EXPECT_TRUE(tixo::test::waitUntil([&] { return closed; })) << c.what;
    received += socket.readAll();
    EXPECT_TRUE(received.startsWith(c.answered)) << c.what << ": " << received.left(80).toStdString();
    // Waited for rather than read once, because the server may drop its record of the connection a
    // little after the client sees the close.
    EXPECT_TRUE(tixo::test::waitUntil([&] { return echo.server.openConnections() == 0; })) << c.what;
  }
}

TEST(HttpServerLayer, OneAddressCannotHoldEveryConnection) {
  HttpServer server;
  tixo::server::ConnectionLimits limits;
  limits.maxConnectionsPerAddress = 3;
  server.setConnectionLimits(limits);
  // The QPointer turns null if the exchange is destroyed, so the test can tell whether a held
  // request is still alive before answering it.
  QList<QPointer<HttpExchange>> held;  // answered only when the test says so
  server.setHandler([&](HttpExchange& exchange) {
    if (exchange.request().path == "/hold") {
      // Returning without a response leaves the request open, which is what makes its connection
      // count as busy.
      held.append(&exchange);
    } else {
      exchange.respond(HttpResponse::text("ok"));
    }
  });
  ASSERT_TRUE(server.listen());

  // Three connections that send nothing fill the address's share; a fourth
  // client with a request takes the place of the oldest of them.
  std::vector<std::unique_ptr<QTcpSocket>> silent;
  // Each connection is established before the next is begun, which makes `silent.front()` the
  // oldest.
  for (int i = 0; i < 3; ++i) {
    silent.push_back(std::make_unique<QTcpSocket>());
    silent.back()->connectToHost(QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(silent.back()->waitForConnected(5000));
  }
  // A client can be connected before the server has taken the connection in. Without this wait the
  // next request might not be the fourth connection, and nothing would have to give way.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return server.openConnections() == 3; }));
  const QByteArray answer = exchangeRaw(server.port(), "GET /x HTTP/1.1\r\nConnection: close\r\n\r\n");
  EXPECT_TRUE(answer.startsWith("HTTP/1.1 200 OK")) << answer.toStdString();
  // Checks which connection gave way: the oldest, not just one of the three.
  EXPECT_TRUE(
      tixo::test::waitUntil([&] { return silent.front()->state() == QAbstractSocket::UnconnectedState; }));
  EXPECT_LE(server.openConnections(), 3);

  // When every connection of the address is busy with a request, a newcomer
  // is turned away instead.
  for (auto& s : silent) s->abort();
  // The places must be free again, or the busy connections below would compete with leftovers of
  // the first part.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return server.openConnections() == 0; }));
  std::vector<std::unique_ptr<QTcpSocket>> busy;
  for (int i = 0; i < 3; ++i) {
    busy.push_back(std::make_unique<QTcpSocket>());
    busy.back()->connectToHost(QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(busy.back()->waitForConnected(5000));
    busy.back()->write("GET /hold HTTP/1.1\r\nHost: x\r\n\r\n");
  }
  // All three requests must have reached the handler; a connection still without a request could
  // be displaced like the silent ones above.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return held.size() == 3; }));
  const QByteArray refused = exchangeRaw(server.port(), "GET /x HTTP/1.1\r\nConnection: close\r\n\r\n");
  // Only a 200 is ruled out, so a refusal may be an error status or a plain close.
  EXPECT_FALSE(refused.startsWith("HTTP/1.1 200")) << refused.toStdString();
  for (const auto& exchange : held) {
    // A null pointer here would mean that the newcomer had cost a busy connection its request.
    ASSERT_TRUE(exchange);
    exchange->respond(HttpResponse::text("late"));
  }
  for (auto& s : busy) {
    EXPECT_TRUE(tixo::test::waitUntil([&] { return s->bytesAvailable() > 0; }));
    EXPECT_TRUE(s->readAll().startsWith("HTTP/1.1 200 OK"));
  }
}

// Routes that read their body whole refuse one beyond the bound before they
// run; streaming routes get it.
TEST(HttpServerLayer, OnlyStreamingRoutesTakeBodiesBeyondTheWholeBodyBound) {
  QTemporaryDir spool;
  Router router;
  bool wholeRan = false;
  router.add("POST", "/form", [&](HttpExchange& exchange) {
    wholeRan = true;
    exchange.respond(HttpResponse::text("read"));
  });
  qint64 streamed = 0;
  router.addStreaming("POST", "/upload", [&](HttpExchange& exchange) {
    // The body is read in pieces of at most 1 MiB and only counted. If no device is returned, the
    // count stays 0 and the comparison at the end fails.
    std::unique_ptr<QIODevice> body = exchange.request().openBody();
    while (body && !body->atEnd()) streamed += body->read(1 << 20).size();
    exchange.respond(HttpResponse::text("stored"));
  });
  HttpServer server;
  tixo::server::ParserLimits limits;
  limits.spoolDirectory = spool.path();
  server.setLimits(limits);
  server.setHandler(router.handler());
  ASSERT_TRUE(server.listen());
  // One byte over the bound is the smallest body that an ordinary route must refuse.
  const QByteArray big(qsizetype(tixo::server::kMaxWholeBody + 1), 'z');
  const QUrl base(QStringLiteral("http://127.0.0.1:%1").arg(server.port()));
  const auto form = tixo::test::fetch(QNetworkRequest(base.resolved(QUrl(QStringLiteral("/form")))), "POST",
                                      big, std::chrono::seconds(60));
  EXPECT_EQ(form.status, 413);
  // The status alone would not show this: the refusal has to come before the handler is called.
  EXPECT_FALSE(wholeRan);
  const auto upload = tixo::test::fetch(QNetworkRequest(base.resolved(QUrl(QStringLiteral("/upload")))),
                                        "POST", big, std::chrono::seconds(60));
  EXPECT_EQ(upload.status, 200);
  EXPECT_EQ(streamed, big.size());
}

TEST(HttpServerLayer, HandlerExceptionBecomesA500) {
  HttpServer server;
  // The handler never responds itself, so the 500 has to come from the server catching the
  // exception.
  server.setHandler([](HttpExchange&) { throw std::runtime_error("boom"); });
  ASSERT_TRUE(server.listen());
  const QByteArray answer = exchangeRaw(server.port(), "GET / HTTP/1.1\r\nConnection: close\r\n\r\n");
  EXPECT_TRUE(answer.startsWith("HTTP/1.1 500 ")) << answer.toStdString();
}

TEST(HttpServerLayer, RouterPrefersExactThenLongestPrefixAndRefusesOtherMethods) {
  Router router;
  // Builds a handler that answers with its route's name, so the body of an answer tells which
  // route was chosen. The name is captured by value because the handler outlives this call.
  auto answer = [](QByteArray name) {
    return [name](HttpExchange& exchange) { exchange.respond(HttpResponse::text(name)); };
  };
  router.add("GET", "/status", answer("status"));
  router.addPrefix("GET", "/api/", answer("api"));
  router.addPrefix("GET", "/api/edr/", answer("edr"));
  router.add("POST", "/api/edr/exact", answer("exact"));
  HttpServer server;
  server.setHandler(router.handler());
  ASSERT_TRUE(server.listen());

  struct Case {
    QByteArray method;
    const char* path;
    int status;
    QByteArray body;
  };
  // "/api/edr/getmain" fits both prefixes and must go to the longer one. The query plays no part
  // in matching "/status". A path known only under another method gives 405, while "/statusx"
  // gives 404, because an exact route does not act as a prefix.
  const Case cases[] = {
      {"GET", "/status", 200, "status"},
      {"GET", "/status?x=1", 200, "status"},
      {"GET", "/api/role/list", 200, "api"},
      {"GET", "/api/edr/getmain", 200, "edr"},
      {"POST", "/api/edr/exact", 200, "exact"},
      {"POST", "/status", 405, R"({"error": "method_not_allowed"})"},
      {"GET", "/statusx", 404, R"({"error": "not_found"})"},
  };
  for (const Case& c : cases) {
    QNetworkRequest request(
        QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server.port()).arg(QLatin1String(c.path))));
    const auto result = tixo::test::fetch(request, c.method, c.method == "POST" ? "x" : "");
    EXPECT_EQ(result.status, c.status) << c.method.constData() << ' ' << c.path;
    EXPECT_EQ(result.body, c.body) << c.method.constData() << ' ' << c.path;
  }
}

}  // namespace

namespace {

TEST(GzipBodies, RoundTripAndRefuseWhatIsNotOneValidMember) {
  const QByteArray text = QByteArray("{\"message\": \"안녕\"}").repeated(100);
  const QByteArray packed = tixo::server::gzipCompress(text);
  ASSERT_TRUE(tixo::server::looksGzipped(packed));
  // `value_or` turns a failed decompression into an ordinary mismatch instead of reading an empty
  // optional.
  EXPECT_EQ(tixo::server::gzipDecompress(packed).value_or(""), text);

  struct Case {
    const char* what;
    QByteArray input;
    qint64 limit;
  };
  // The text is only 2,100 bytes, far below the 1 MiB limit, so the first four rows must be
  // refused for their form. The last is valid gzip whose 4 MiB of output exceeds the limit.
  const Case refused[] = {
      {"plain bytes", text, qint64(1) << 20},
      {"one byte", QByteArray(1, '\x1f'), qint64(1) << 20},
      {"magic only", QByteArray("\x1f\x8b", 2), qint64(1) << 20},
      {"truncated", packed.left(packed.size() / 2), qint64(1) << 20},
      {"beyond the output bound", tixo::server::gzipCompress(QByteArray(4 << 20, 'a')), qint64(1) << 20},
  };
  for (const Case& c : refused) EXPECT_FALSE(tixo::server::gzipDecompress(c.input, c.limit)) << c.what;
}

}  // namespace
