// What one request may cost the HTTP layer of localservice, with small
// limits set for the test: one head-size bound however the bytes arrive, an
// oversized body refused at its head (413, then closed), a body's whole
// time bounded however slowly it drips and its pace kept after its grace,
// and caps on the connections, where the one not being answered that is
// idle, or else furthest behind its time limit, makes room for a newcomer.

#include "http/http_server.h"
#include "http/request_parser.h"
#include "http/router.h"
#include "raw_connection.h"
#include "support/wait.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace std::chrono_literals;
using tixo::server::ConnectionLimits;
using tixo::server::HttpExchange;
using tixo::server::HttpResponse;
using tixo::server::HttpServer;
using tixo::server::ParserLimits;
using tixo::server::RequestParser;
using tixo::server::Router;

namespace {

// Feeds the bytes in the given pieces the way a connection does (what the
// parser leaves is handed in again with the next piece); the parser's end.
RequestParser::State parse(const ParserLimits& limits, const QList<QByteArray>& pieces) {
  RequestParser parser(limits);
  QByteArray inbox;
  qsizetype pos = 0;
  for (const QByteArray& piece : pieces) {
    inbox += piece;
    pos += parser.feed(QByteArrayView(inbox).sliced(pos));
    if (parser.hasFailed() || parser.isComplete()) break;
  }
  return parser.state();
}

// A head of exactly `length` bytes before the blank line that ends it.
QByteArray headOf(qsizetype length) {
  QByteArray head = "GET /status HTTP/1.1\r\nHost: x\r\nX-Fill: ";
  head += QByteArray(length - head.size(), 'a');
  return head + "\r\n\r\n";
}

TEST(HttpLimits, AHeadIsBoundedTheSameHoweverItsBytesArrive) {
  ParserLimits limits;
  limits.maxHeadBytes = 1024;
  struct Case {
    qsizetype length;
    RequestParser::State state;
  };
  const Case cases[] = {{1000, RequestParser::State::Complete},
                        {1024, RequestParser::State::Complete},
                        {1025, RequestParser::State::Failed},
                        {4000, RequestParser::State::Failed}};
  for (const Case& c : cases) {
    const QByteArray whole = headOf(c.length);
    EXPECT_EQ(parse(limits, {whole}), c.state) << c.length << " at once";
    // Cut anywhere, the last bytes coming later: the same answer.
    for (qsizetype cut = 1; cut < whole.size(); ++cut) {
      ASSERT_EQ(parse(limits, {whole.left(cut), whole.mid(cut)}), c.state) << c.length << " cut at " << cut;
    }
    QList<QByteArray> bytes;
    for (char b : whole) bytes.append(QByteArray(1, b));
    EXPECT_EQ(parse(limits, bytes), c.state) << c.length << " byte by byte";
  }
}

using RawClient = service_test::RawConnection;

// A server whose router reads "/form" whole and streams "/upload".
struct RoutedServer {
  explicit RoutedServer(qint64 wholeBodyBound = tixo::server::kMaxWholeBody) {
    router.add("POST", "/form", [this](HttpExchange& exchange) {
      ++formsRun;
      exchange.respond(HttpResponse::text("read"));
    });
    router.addStreaming("POST", "/upload",
                        [](HttpExchange& exchange) { exchange.respond(HttpResponse::text("stored")); });
    router.add("GET", "/hold", [this](HttpExchange& exchange) { held.append(&exchange); });
    router.add("GET", "/x", [](HttpExchange& exchange) { exchange.respond(HttpResponse::text("ok")); });
    ParserLimits limits;
    // The router's bound; the whole-body one smaller for the chunked case.
    limits.bodyLimit = [this, wholeBodyBound](const tixo::server::HttpRequest& head) {
      const qint64 routed = router.bodyLimit(head);
      return routed == tixo::server::kMaxWholeBody ? std::min(routed, wholeBodyBound) : routed;
    };
    server.setLimits(limits);
    server.setHandler(router.handler());
    EXPECT_TRUE(server.listen());
  }
  Router router;
  HttpServer server;
  int formsRun = 0;
  QList<QPointer<HttpExchange>> held;
};

TEST(HttpLimits, AnOversizedBodyIsRefusedAtItsHeadAndTheConnectionClosed) {
  struct Case {
    const char* what;
    qint64 bound;         // the whole-body bound of the server
    QByteArray sent;      // head, and what of the body is sent
    QByteArray answered;  // the start of the answer
  };
  const QByteArray tooLong = QByteArray::number(tixo::server::kMaxWholeBody + 1);
  const Case cases[] = {
      {"an announced length past the bound, nothing of it sent", tixo::server::kMaxWholeBody,
       "POST /form HTTP/1.1\r\nHost: x\r\nContent-Length: " + tooLong + "\r\n\r\n", "HTTP/1.1 413 "},
      {"the same length asking to continue first", tixo::server::kMaxWholeBody,
       "POST /form HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\nContent-Length: " + tooLong + "\r\n\r\n",
       "HTTP/1.1 413 "},
      {"a chunked body that passes the bound", 1000,
       "POST /form HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n258\r\n" + QByteArray(600, 'a') +
           "\r\n258\r\n",
       "HTTP/1.1 413 "},
  };
  for (const Case& c : cases) {
    RoutedServer routed(c.bound);
    RawClient client(routed.server.port());
    ASSERT_TRUE(client.connected) << c.what;
    client.socket.write(c.sent);
    EXPECT_TRUE(client.waitClosed()) << c.what;
    EXPECT_TRUE(client.received.startsWith(c.answered)) << c.what << ": " << client.received.toStdString();
    EXPECT_FALSE(client.received.contains("100 Continue")) << c.what;
    EXPECT_EQ(routed.formsRun, 0) << c.what;
  }

  // A streaming route takes the same length: it is waited for, not refused.
  RoutedServer routed;
  RawClient upload(routed.server.port());
  ASSERT_TRUE(upload.connected);
  upload.socket.write("POST /upload HTTP/1.1\r\nHost: x\r\nContent-Length: " + tooLong + "\r\n\r\nabc");
  // The point: nothing is answered in this time.
  tixo::test::runEventLoopFor(300ms);
  EXPECT_TRUE(upload.received.isEmpty()) << upload.received.toStdString();
  EXPECT_FALSE(upload.closed);
}

TEST(HttpLimits, ABodyThatDripsIsCutAtItsWholeTime) {
  RoutedServer routed;
  ConnectionLimits limits;
  limits.idleTimeout = 20s;  // each byte comes well within it
  limits.bodyTimeout = 800ms;
  routed.server.setConnectionLimits(limits);
  RawClient client(routed.server.port());
  ASSERT_TRUE(client.connected);
  QElapsedTimer clock;
  clock.start();
  client.socket.write("POST /form HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n");
  while (!client.closed && clock.elapsed() < 20000) {
    client.socket.write("a");
    // A slow client: a byte at this pace.
    tixo::test::runEventLoopFor(100ms);
  }
  EXPECT_TRUE(client.closed);
  EXPECT_TRUE(client.received.startsWith("HTTP/1.1 408 ")) << client.received.toStdString();
  EXPECT_GE(clock.elapsed(), 700);
  EXPECT_EQ(routed.formsRun, 0);
}

TEST(HttpLimits, TheTotalCapMakesRoomByClosingTheOldestWaitingConnection) {
  RoutedServer routed;
  ConnectionLimits limits;
  limits.maxConnections = 4;
  limits.maxConnectionsPerAddress = 100;
  routed.server.setConnectionLimits(limits);
  const quint16 port = routed.server.port();

  // Connections from other loopback addresses that send nothing fill the cap.
  std::vector<std::unique_ptr<RawClient>> silent;
  for (const char* from : {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.2"}) {
    silent.push_back(std::make_unique<RawClient>(port, QHostAddress(QString::fromLatin1(from))));
    ASSERT_TRUE(silent.back()->connected) << from;
    ASSERT_TRUE(tixo::test::waitUntil([&] { return routed.server.openConnections() == int(silent.size()); }));
  }
  // A client with a request gets its answer; the oldest silent one went.
  RawClient newcomer(port);
  ASSERT_TRUE(newcomer.connected);
  newcomer.socket.write("GET /x HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  EXPECT_TRUE(newcomer.waitClosed());
  EXPECT_TRUE(newcomer.received.startsWith("HTTP/1.1 200 OK")) << newcomer.received.toStdString();
  EXPECT_TRUE(silent.front()->waitClosed());
  EXPECT_FALSE(silent.back()->closed);
  EXPECT_LE(routed.server.openConnections(), 4);

  // A connection whose request is being answered never gives way: when
  // every one is, the newcomer is the one turned away.
  for (auto& s : silent) s->socket.abort();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return routed.server.openConnections() == 0; }));
  std::vector<std::unique_ptr<RawClient>> busy;
  for (int i = 0; i < 4; ++i) {
    busy.push_back(std::make_unique<RawClient>(port, QHostAddress(QStringLiteral("127.0.0.3"))));
    ASSERT_TRUE(busy.back()->connected);
    busy.back()->socket.write("GET /hold HTTP/1.1\r\nHost: x\r\n\r\n");
  }
  ASSERT_TRUE(tixo::test::waitUntil([&] { return routed.held.size() == 4; }));
  RawClient refused(port);
  EXPECT_TRUE(refused.waitClosed());
  EXPECT_TRUE(refused.received.isEmpty()) << refused.received.toStdString();
  for (const auto& b : busy) EXPECT_FALSE(b->closed);
  for (const auto& exchange : routed.held) {
    ASSERT_TRUE(exchange);
    exchange->respond(HttpResponse::text("late"));
  }
  for (const auto& b : busy) {
    EXPECT_TRUE(tixo::test::waitUntil([&] { return b->received.startsWith("HTTP/1.1 200 OK"); }))
        << b->received.toStdString();
  }
}

// A body after its grace keeps its pace: a drip is cut (408) though each
// byte comes well within the idle bound, and a fast start earns no more
// than the grace, so a stall after it is cut too; a body at a good pace is
// read whole. The grace here is two seconds, the pace 100 bytes a second,
// the idle and whole bounds an hour: only the pace can cut.
TEST(HttpLimits, ABodyKeepsItsPaceAfterItsGrace) {
  struct Case {
    const char* what;
    QByteArray first;  // sent with the head
    QByteArray piece;  // then sent at each step
    std::chrono::milliseconds step;
    qint64 length;  // of the whole body
    bool cut;
  };
  const Case cases[] = {
      {"a drip of a byte every 200 ms", "", "a", 200ms, 200 * 1024, true},
      {"100 KB at once, then nothing", QByteArray(100 * 1024, 'b'), "", 200ms, 200 * 1024, true},
      {"a kilobyte every 100 ms, past the grace", "", QByteArray(1000, 'c'), 100ms, 30 * 1000, false},
  };
  for (const Case& c : cases) {
    RoutedServer routed;
    ConnectionLimits limits;
    limits.idleTimeout = std::chrono::hours(1);
    limits.bodyTimeout = std::chrono::hours(1);
    limits.bodyGrace = 2s;
    limits.minBodyRate = 100;
    routed.server.setConnectionLimits(limits);
    RawClient client(routed.server.port());
    ASSERT_TRUE(client.connected) << c.what;
    const qint64 length = c.length;
    client.socket.write("POST /form HTTP/1.1\r\nHost: x\r\nContent-Length: " + QByteArray::number(length) +
                        "\r\n\r\n" + c.first);
    qint64 sent = c.first.size();
    const bool ended = tixo::test::waitUntil([&] {
      if (client.closed || !client.received.isEmpty()) return true;
      const QByteArray piece = c.piece.left(qsizetype(length - sent));
      client.socket.write(piece);
      sent += piece.size();
      tixo::test::runEventLoopFor(c.step);
      return false;
    });
    ASSERT_TRUE(ended) << c.what;
    if (c.cut) {
      EXPECT_TRUE(client.waitClosed()) << c.what;
      EXPECT_TRUE(client.received.startsWith("HTTP/1.1 408 "))
          << c.what << ": " << client.received.toStdString();
      EXPECT_EQ(routed.formsRun, 0) << c.what;
    } else {
      EXPECT_TRUE(tixo::test::waitUntil([&] { return client.received.contains("\r\n\r\nread"); }))
          << c.what << ": " << client.received.toStdString();
      EXPECT_EQ(routed.formsRun, 1) << c.what;
      EXPECT_EQ(sent, length) << c.what;
    }
  }
}

// At a cap (of the address, or in all) a newcomer gets the room of a
// connection not being answered: one idle between requests first, else the
// request furthest behind its time limit, so the slowest body goes before
// a body that keeps its pace, busy or not; when every connection is being
// answered, the newcomer is refused.
TEST(HttpLimits, AtACapTheSlowestBodyGivesWayFirst) {
  enum class Kind { idle, stalled, flowing, answered };
  struct Case {
    const char* what;
    bool perAddress;   // the cap met is the address's share, else the total
    QList<Kind> held;  // in the order they came
    int givesWay;      // the index of the one that goes; -1: the newcomer is refused
  };
  const Case cases[] = {
      {"three stalled bodies and a flowing one",
       false,
       {Kind::stalled, Kind::flowing, Kind::stalled, Kind::stalled},
       0},
      {"the flowing body first in line",
       false,
       {Kind::flowing, Kind::stalled, Kind::stalled, Kind::stalled},
       1},
      {"a connection idle between requests beside stalled bodies",
       false,
       {Kind::stalled, Kind::stalled, Kind::idle, Kind::flowing},
       2},
      {"bodies being answered and a stalled one",
       false,
       {Kind::answered, Kind::answered, Kind::stalled, Kind::answered},
       2},
      {"every one being answered",
       false,
       {Kind::answered, Kind::answered, Kind::answered, Kind::answered},
       -1},
      {"the address's share, stalled bodies and a flowing one",
       true,
       {Kind::flowing, Kind::stalled, Kind::stalled, Kind::flowing},
       1},
  };
  for (const Case& c : cases) {
    RoutedServer routed;
    ConnectionLimits limits;
    limits.maxConnections = c.perAddress ? 100 : int(c.held.size());
    limits.maxConnectionsPerAddress = c.perAddress ? int(c.held.size()) : 100;
    limits.idleTimeout = std::chrono::hours(1);
    limits.bodyTimeout = std::chrono::hours(2);
    limits.bodyGrace = std::chrono::hours(1);
    routed.server.setConnectionLimits(limits);
    const quint16 port = routed.server.port();
    // The held connections come from one address, the newcomer from
    // another when the cap met is the total.
    const QHostAddress from(QStringLiteral("127.0.0.2"));
    std::vector<std::unique_ptr<RawClient>> held;
    int answering = 0;
    for (const Kind kind : c.held) {
      held.push_back(std::make_unique<RawClient>(port, from));
      RawClient& client = *held.back();
      ASSERT_TRUE(client.connected) << c.what;
      switch (kind) {
        case Kind::idle:
          client.socket.write("GET /x HTTP/1.1\r\nHost: x\r\n\r\n");
          ASSERT_TRUE(tixo::test::waitUntil([&] { return client.received.endsWith("ok"); })) << c.what;
          break;
        case Kind::stalled:
          client.socket.write("POST /form HTTP/1.1\r\nHost: x\r\nContent-Length: 1000000\r\n\r\na");
          break;
        case Kind::flowing:
          client.socket.write("POST /form HTTP/1.1\r\nHost: x\r\nContent-Length: 10000000\r\n\r\n");
          break;
        case Kind::answered:
          client.socket.write("GET /hold HTTP/1.1\r\nHost: x\r\n\r\n");
          ++answering;
          break;
      }
      ASSERT_TRUE(tixo::test::waitUntil([&] { return routed.server.openConnections() == int(held.size()); }))
          << c.what;
    }
    ASSERT_TRUE(tixo::test::waitUntil([&] { return routed.held.size() == answering; })) << c.what;
    // The flowing bodies go on up to the newcomer's arrival, and what they
    // sent has reached the server.
    for (size_t i = 0; i < held.size(); ++i)
      if (c.held[qsizetype(i)] == Kind::flowing) held[i]->socket.write(QByteArray(256 * 1024, 'f'));
    ASSERT_TRUE(tixo::test::waitUntil([&] {
      return std::all_of(held.cbegin(), held.cend(),
                         [](const auto& h) { return h->socket.bytesToWrite() == 0; });
    })) << c.what;
    tixo::test::processReadyEvents();
    RawClient newcomer(port, c.perAddress ? from : QHostAddress(QHostAddress::LocalHost));
    ASSERT_TRUE(newcomer.connected) << c.what;
    if (c.givesWay < 0) {
      EXPECT_TRUE(newcomer.waitClosed()) << c.what;
      EXPECT_TRUE(newcomer.received.isEmpty()) << c.what;
    } else {
      newcomer.socket.write("GET /x HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
      EXPECT_TRUE(newcomer.waitClosed()) << c.what;
      EXPECT_TRUE(newcomer.received.startsWith("HTTP/1.1 200 OK"))
          << c.what << ": " << newcomer.received.toStdString();
      EXPECT_TRUE(held[size_t(c.givesWay)]->waitClosed()) << c.what;
    }
    for (size_t i = 0; i < held.size(); ++i) {
      if (int(i) != c.givesWay) {
        EXPECT_FALSE(held[i]->closed) << c.what << ": connection " << i;
      }
    }
    for (const auto& exchange : routed.held)
      if (exchange) exchange->respond(HttpResponse::text("late"));
  }
}

}  // namespace
