// The HTTP server layer under the loads a hostile or careless client can
// make:
// - pipelined requests: many small GETs sent in one go must cost time in
//   proportion to their bytes (each request parsed from where the last one
//   ended). Prints the time for n and 2n requests and their ratio (2 when
//   linear, 4 when every request searches the whole buffer again);
// - a large body: it is spooled to disk while it arrives, a route that reads
//   it streams it in slices, and a route that would read it whole refuses it.
//   Prints the growth of the peak resident memory for each (bounded, far
//   below the body's size).
// Client and server run in this one process on loopback.

#include "http/http_server.h"
#include "http/router.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using tixo::server::HttpExchange;
using tixo::server::HttpResponse;
using tixo::server::HttpServer;
using tixo::server::Router;

// Full size: the 2.1 MB of pipelined GETs of the probe, and a 512 MiB body.
constexpr int kFullRequests = 40000;
constexpr int kSmokeRequests = 500;
constexpr qint64 kFullBody = qint64(512) << 20;
constexpr qint64 kSmokeBody = qint64(16) << 20;

// The peak resident set of the process so far, in KiB (VmHWM).
long peakResidentKiB() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
  }
  return -1;
}

// Resets the peak to the current resident size, so that one phase's peak is
// measured on its own.
void resetPeak() {
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

// Runs the event loop until done() holds or the bound passes.
bool spinUntil(const std::function<bool()>& done, int boundMs) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > boundMs) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  }
  return true;
}

// Seconds to answer `count` GETs sent in one write, or -1 when not all
// answers came.
double pipelinedSeconds(HttpServer& server, int count) {
  QByteArray wire;
  for (int i = 0; i < count; ++i) wire += "GET /r/" + QByteArray::number(i) + " HTTP/1.1\r\nHost: x\r\n\r\n";
  QTcpSocket socket;
  socket.connectToHost(QHostAddress::LocalHost, server.port());
  if (!socket.waitForConnected(5000)) return -1;
  qsizetype answers = 0;
  QByteArray tail;
  QObject::connect(&socket, &QTcpSocket::readyRead, [&] {
    tail += socket.readAll();
    // Count the status lines; keep a short tail for one cut by the read.
    qsizetype at = 0;
    while ((at = tail.indexOf("HTTP/1.1 200", at)) >= 0) {
      ++answers;
      at += 12;
    }
    tail = tail.right(16);
    if (tail.contains("HTTP/1.1 200")) tail.clear();
  });
  QElapsedTimer timer;
  timer.start();
  socket.write(wire);
  if (!spinUntil([&] { return answers >= count; }, 600000)) return -1;
  return double(timer.nsecsElapsed()) / 1e9;
}

struct BodyOutcome {
  int status = 0;
  double seconds = 0;
  long peakGrowthKiB = 0;
};

// Posts `size` bytes (made as they are sent, never held whole) and reads the
// answer's status.
BodyOutcome postLargeBody(HttpServer& server, const QByteArray& path, qint64 size) {
  BodyOutcome outcome;
  resetPeak();
  const long before = peakResidentKiB();
  QTcpSocket socket;
  socket.connectToHost(QHostAddress::LocalHost, server.port());
  if (!socket.waitForConnected(5000)) return outcome;
  socket.write("POST " + path + " HTTP/1.1\r\nHost: x\r\nContent-Type: application/octet-stream\r\n" +
               "Content-Length: " + QByteArray::number(size) + "\r\n\r\n");
  QByteArray slice(256 * 1024, 'b');
  qint64 sent = 0;
  QByteArray answer;
  const auto feed = [&] {
    while (sent < size && socket.bytesToWrite() < 1024 * 1024) {
      const qint64 n = std::min<qint64>(slice.size(), size - sent);
      socket.write(slice.constData(), n);
      sent += n;
    }
  };
  QObject::connect(&socket, &QTcpSocket::bytesWritten, feed);
  QObject::connect(&socket, &QTcpSocket::readyRead, [&] { answer += socket.readAll(); });
  QElapsedTimer timer;
  timer.start();
  feed();
  spinUntil([&] { return answer.contains("\r\n\r\n") || socket.state() != QAbstractSocket::ConnectedState; },
            600000);
  outcome.seconds = double(timer.nsecsElapsed()) / 1e9;
  if (answer.startsWith("HTTP/1.1 ")) outcome.status = answer.mid(9, 3).toInt();
  outcome.peakGrowthKiB = peakResidentKiB() - before;
  return outcome;
}

void BM_Pipelined(benchmark::State& state) {
  HttpServer server;
  server.setHandler([](HttpExchange& exchange) { exchange.respond(HttpResponse::text("ok")); });
  server.listen();
  for (auto _ : state) benchmark::DoNotOptimize(pipelinedSeconds(server, int(state.range(0))));
}

}  // namespace

int main(int argc, char** argv) {
  bool smoke = false;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--smoke") == 0) {
      smoke = true;
    } else {
      args.push_back(argv[i]);
    }
  }
  int qtArgc = 1;
  QCoreApplication app(qtArgc, argv);
  bool ok = true;

  // Pipelined GETs.
  {
    HttpServer server;
    server.setHandler([](HttpExchange& exchange) { exchange.respond(HttpResponse::text("ok")); });
    if (!server.listen()) return 1;
    const int n = smoke ? kSmokeRequests : kFullRequests;
    const double t1 = pipelinedSeconds(server, n);
    const double t2 = pipelinedSeconds(server, 2 * n);
    std::printf("pipelined GETs: %d requests in %.3f s, %d requests in %.3f s\n", n, t1, 2 * n, t2);
    if (t1 > 0 && t2 > 0) {
      std::printf("ratio %.2f (time for 2n requests / time for n; 2 is linear)\n", t2 / t1);
    } else {
      std::printf("WARNING: not every pipelined request was answered\n");
      ok = false;
    }
  }

  // A large body.
  {
    QTemporaryDir spool;
    HttpServer server;
    tixo::server::ParserLimits limits;
    limits.spoolDirectory = spool.path();
    server.setLimits(limits);
    Router router;
    qint64 streamed = 0;
    router.addStreaming("POST", "/upload", [&streamed](HttpExchange& exchange) {
      std::unique_ptr<QIODevice> body = exchange.request().openBody();
      QCryptographicHash hash(QCryptographicHash::Sha256);
      streamed = 0;
      while (body) {
        const QByteArray piece = body->read(1024 * 1024);
        if (piece.isEmpty()) break;
        hash.addData(piece);
        streamed += piece.size();
      }
      exchange.respond(HttpResponse::text(hash.result().toHex()));
    });
    router.add("POST", "/form", [](HttpExchange& exchange) {
      // A handler that reads its body whole, as the form and JSON calls do.
      exchange.respond(HttpResponse::text(QByteArray::number(exchange.request().readBody().size())));
    });
    server.setHandler(router.handler());
    if (!server.listen()) return 1;
    const qint64 size = smoke ? kSmokeBody : kFullBody;
    const BodyOutcome up = postLargeBody(server, "/upload", size);
    std::printf(
        "body of %lld MiB streamed by its route: status %d, %lld MiB read, %.2f s, peak memory +%ld KiB\n",
        static_cast<long long>(size >> 20), up.status, static_cast<long long>(streamed >> 20), up.seconds,
        up.peakGrowthKiB);
    const BodyOutcome whole = postLargeBody(server, "/form", size);
    std::printf(
        "body of %lld MiB to a route that reads bodies whole: status %d, %.2f s, peak memory +%ld KiB\n",
        static_cast<long long>(size >> 20), whole.status, whole.seconds, whole.peakGrowthKiB);
    if (up.status != 200 || streamed != size) ok = false;
    if (size > tixo::server::kMaxWholeBody && whole.status != 413) ok = false;
#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer keeps freed memory aside for a while, so the
    // peak grows with any traffic: only a Release build gives the figure.
    std::printf("(sanitizer build: the memory figures are not meaningful)\n");
#else
    // A body read in slices costs a few slices, wherever it is taken.
    const long bound = 64 * 1024;
    if (up.peakGrowthKiB > bound || (size > tixo::server::kMaxWholeBody && whole.peakGrowthKiB > bound)) {
      std::printf("WARNING: memory grew with the body\n");
      ok = false;
    }
#endif
  }

  benchmark::RegisterBenchmark("pipelined_gets", BM_Pipelined)
      ->Arg(smoke ? kSmokeRequests : kFullRequests)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1);
  int n = int(args.size());
  benchmark::Initialize(&n, args.data());
  if (!smoke) benchmark::RunSpecifiedBenchmarks();
  return ok ? 0 : 1;
}
