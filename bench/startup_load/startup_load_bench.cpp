// The start-up load from a full local cache: loadAppInitData against a
// loopback server that has nothing new (every request is still made), beside
// the lower bound of the same work: reading the same rows with plain sqlite3
// and parsing their JSON with simdjson on one thread.
//
//   startup_load_bench            20 groups, 5,000 users, 2,000 rooms,
//                                 100,000 messages, 2,000 boxes
//   startup_load_bench --smoke    a tiny cache (CI)
//
// The load runs as the main window's start runs it: what the first screen
// does not need (the member lists, the schedules, the device registration,
// the statistics and the integrity check) is held until the load is done,
// then let go; its time is printed apart.
//
// Prints the load time, the bound, their ratio ("ratio" line, goal 1.5),
// the resident memory after the load and the rows' JSON size with the
// memory target (1.5 x JSON + 60 MB), and the held work's time.

#include "api/http_helper_accounts.h"
#include "cache_generator.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "foundation/settings.h"
#include "state/after_first_screen.h"
#include "state/box_interface_provider.h"
#include "state/veko_interface_provider.h"
#include "store/veko_database_helper.h"
#include "support/fake_http_server.h"
#include "widgets/notifications_provider.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>
#include <simdjson.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using tixo::test::FakeAnswer;

constexpr double kBytesPerMb = 1024.0 * 1024.0;
// Memory target: the rows' JSON counted one and a half times, plus what the
// process and its libraries hold before any data (Qt, ICU, the allocators).
constexpr double kMemoryFactor = 1.5;
constexpr double kMemoryBaseMb = 60.0;
// The load up to the first screen's data, against the bound.
constexpr double kRatioTarget = 1.5;
// The child process that writes the cache.
constexpr char kGenerateFlag[] = "--generate-cache";
constexpr int kGenerateTimeoutMs = 10 * 60 * 1000;

startup_bench::CacheSize cacheSize;
startup_bench::GeneratedCache generated;
double loadMs = 0;
double boundMs = 0;
long residentAfterLoadKb = 0;
double deferredMs = 0;
int deferredJobs = 0;
long residentAfterDeferredKb = 0;
std::uint64_t boundBytes = 0;
std::size_t loadedMessages = 0;
std::size_t loadedChatData = 0;

long statusKb(const char* field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith(field))
      return line.mid(int(std::strlen(field))).trimmed().split(' ').first().toLong();
  }
  return -1;
}

// The tables the load reads rows of, with their JSON column.
const char* const kTables[] = {"veko_user",        "veko_userpool", "veko_room",
                               "veko_messagepool", "veko_boxpool",  "veko_boxresponsepool"};

// The lower bound: every data text read and parsed once, on one thread.
void BM_Bound(benchmark::State& state) {
  const QString path = QDir(VekoDatabaseHelper::getSafeStoragePath()).filePath(QStringLiteral("kestil.db"));
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    simdjson::dom::parser parser;
    std::uint64_t bytes = 0;
    std::size_t members = 0;
    for (const char* table : kTables) {
      const std::string sql = std::string("SELECT data FROM ") + table;
      sqlite3_stmt* stmt = nullptr;
      if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) continue;
      while (sqlite3_step(stmt) == SQLITE_ROW) {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        const auto length = std::size_t(sqlite3_column_bytes(stmt, 0));
        bytes += length;
        simdjson::dom::element root;
        if (parser.parse(text, length).get(root) == simdjson::SUCCESS) {
          simdjson::dom::object object;
          if (root.get(object) == simdjson::SUCCESS) members += object.size();
        }
      }
      sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    boundMs = double(timer.nsecsElapsed()) / 1e6;
    boundBytes = bytes;
    benchmark::DoNotOptimize(members);
    state.SetIterationTime(boundMs / 1000.0);
  }
}

QCoro::Task<> checkIntegrity() {
  auto checking = VekoDatabaseHelper::instance().checkIntegrity();
  const bool sound = co_await checking;
  Q_UNUSED(sound);
}

void BM_Load(benchmark::State& state) {
  for (auto _ : state) {
    VEKO_INTERFACE_PROVIDER& holder = VEKO_INTERFACE_INSTANCE();
    tixo::startup::AfterFirstScreen& later = tixo::startup::afterFirstScreen();
    // As the main window's start does: what the first screen does not need
    // is held from before the load until the screen is shown.
    later.hold();
    QElapsedTimer timer;
    timer.start();
    QCoro::waitFor(holder.loadAppInitData(QStringLiteral("main()")));
    loadMs = double(timer.nsecsElapsed()) / 1e6;
    residentAfterLoadKb = statusKb("VmRSS:");
    loadedMessages = std::size_t(holder.messagePool.size());
    loadedChatData = std::size_t(holder.chatDataPublic.size() + holder.chatDataPersonal.size());
    state.SetIterationTime(loadMs / 1000.0);

    // The screen is shown: the held work (and the integrity check the start
    // adds) runs now; its time is counted apart.
    state.PauseTiming();
    later.start(&checkIntegrity, QStringLiteral("cache integrity check"));
    deferredJobs = later.kept();
    timer.restart();
    later.release();
    QCoro::waitFor(later.settled());
    deferredMs = double(timer.nsecsElapsed()) / 1e6;
    residentAfterDeferredKb = statusKb("VmRSS:");
    state.ResumeTiming();
  }
}

// Everything but the group list is "nothing new"; the groups are always
// answered whole.
void answerNothingNew(tixo::test::FakeHttpServer& server) {
  server.setDefaultAnswer(FakeAnswer::json("[]"));
  tixo::Json groups = tixo::Json::array();
  for (const tixo::Json& g : generated.groups) groups.push_back(g);
  server.setAnswer("/getgroup2Gzip", FakeAnswer::gzipJson(QByteArray::fromStdString(tixo::jsonText(groups))));
  tixo::Json account = tixo::Json::array({generated.account});
  server.setAnswer("/getuserbygroupcode",
                   FakeAnswer::json(QByteArray::fromStdString(tixo::jsonText(account))));
}

}  // namespace

int main(int argc, char** argv) {
  bool smoke = false;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--smoke") == 0)
      smoke = true;
    else
      args.push_back(argv[i]);
  }
  int count = int(args.size());
  const bool generateOnly = count > 1 && std::strcmp(args[1], kGenerateFlag) == 0;
  if (smoke) cacheSize = startup_bench::CacheSize{3, 40, 20, 300, 10};

  if (generateOnly) {
    // Child: TIXO_DATA_DIR comes from the parent.
    QApplication app(count, args.data());
    VEKO_INTERFACE_INSTANCE().install();
    const std::uint64_t bytes = startup_bench::writeCache(cacheSize);
    std::printf("generator wrote %.1f MB of JSON\n", double(bytes) / kBytesPerMb);
    return 0;
  }

  QTemporaryDir dataDir;
  qputenv("TIXO_DATA_DIR", dataDir.path().toUtf8());
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(count, args.data());

  tixo::test::FakeHttpServer server;
  qputenv("TIXO_API_HOST", "127.0.0.1");
  qputenv("TIXO_API_PORT", QByteArray::number(server.port()));
  qputenv("TIXO_CA_FILE", QByteArray(TIXO_TEST_CERT_DIR) + "/ca.pem");
  tixo::settings().reload();
  DEBUGFLAG = false;

  VEKO_INTERFACE_PROVIDER& holder = VEKO_INTERFACE_INSTANCE();
  holder.install();
  BOX_INTERFACE_INSTANCE().install();
  tixo::api::installAccountsHooks();
  NotificationsProvider::instance().install();

  // The cache is written by a child process, so that none of the
  // generator's memory counts in this process's figures.
  QElapsedTimer generating;
  generating.start();
  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedChannels);
  QStringList childArgs{QString::fromLatin1(kGenerateFlag)};
  if (smoke) childArgs << QStringLiteral("--smoke");
  child.start(QCoreApplication::applicationFilePath(), childArgs);
  if (!child.waitForFinished(kGenerateTimeoutMs) || child.exitCode() != 0) {
    std::fprintf(stderr, "the cache generator failed\n");
    return 1;
  }
  std::printf("generated: %d groups, %d users, %d rooms, %d messages, %d boxes in %.0f ms\n",
              cacheSize.groups, cacheSize.users, cacheSize.rooms, cacheSize.messages, cacheSize.boxes,
              double(generating.elapsed()));
  generated = startup_bench::describeCache(cacheSize);
  answerNothingNew(server);
  // The server stands for another machine: it answers on a thread of its
  // own, so that its work is not counted on the client's UI thread.
  QThread serverThread;
  serverThread.setObjectName(QStringLiteral("fake server"));
  server.moveToThread(&serverThread);
  serverThread.start();
  const long residentBeforeKb = statusKb("VmRSS:");

  benchmark::RegisterBenchmark("startup/loadAppInitData", BM_Load)
      ->Iterations(1)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("startup/bound_sqlite3_simdjson", BM_Bound)
      ->Iterations(1)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&count, args.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  int requests = 0;
  QThread* const mainThread = QThread::currentThread();
  QMetaObject::invokeMethod(
      &server,
      [&] {
        requests = server.requestCount();
        server.moveToThread(mainThread);
      },
      Qt::BlockingQueuedConnection);
  serverThread.quit();
  serverThread.wait();

  const double jsonMb = double(boundBytes) / kBytesPerMb;
  const double residentMb = double(residentAfterLoadKb) / 1024.0;
  const double memoryTargetMb = kMemoryFactor * jsonMb + kMemoryBaseMb;
  std::printf("requests made: %d\n", requests);
  std::printf("loaded: %zu messages, %zu rooms with chat data\n", loadedMessages, loadedChatData);
  std::printf("rows json: %.1f MB\n", jsonMb);
  std::printf("load: %.1f ms\n", loadMs);
  std::printf("bound (sqlite3 + simdjson, one thread): %.1f ms\n", boundMs);
  std::printf(
      "after the first screen: %d held jobs (member lists, schedules, statistics, integrity check) in %.1f "
      "ms, "
      "resident then %.1f MB\n",
      deferredJobs, deferredMs, double(residentAfterDeferredKb) / 1024.0);
  std::printf("resident before load: %.1f MB\n", double(residentBeforeKb) / 1024.0);
  std::printf("resident after load: %.1f MB (target %.1f MB: %s)\n", residentMb, memoryTargetMb,
              residentMb <= memoryTargetMb ? "met" : "missed");
  std::printf("ratio load/bound: %.2f (target 1.50: %s)\n", boundMs > 0 ? loadMs / boundMs : 0.0,
              boundMs > 0 && loadMs / boundMs <= kRatioTarget ? "met" : "missed");
  return 0;
}
