// The start-up load from a full local cache: loadAppInitData against a
// loopback server that has nothing new (every request is still made), beside
// the lower bound of the same work: reading the same rows with plain sqlite3
// and parsing their JSON with simdjson on one thread.
//
//   startup_load_bench            20 groups, 5,000 users, 2,000 rooms,
//                                 100,000 messages, 2,000 boxes
//   startup_load_bench --smoke    a tiny cache (CI)
//
// The start is a signed-in user's: the stored account row (written with the
// cache) and its login credential in the keychain, as the sign-in left them;
// a stored login without one loads nothing. A round that loads nothing, or
// fewer messages than the cache holds, fails the bench (exit code 1).
//
// The load runs as the main window's start runs it: what the first screen
// does not need (the member lists, the schedules, the device registration,
// the statistics and the integrity check) is held until the load is done,
// then let go; its time is printed apart.
//
// Each round is a process of its own started on the same cache, as every
// start of the application is: the load, then the bound. Five rounds; the
// figures are their medians, each with its spread, since the machine is
// shared and one round alone jumps.
//
// Prints each round, the medians of the load and of the bound, their ratio
// ("ratio" line, goal 1.5), the resident memory after the load and the
// rows' JSON size with the memory target (1.5 x JSON + 60 MB), and the held
// work's time.

#include "api/http_helper_accounts.h"
#include "api/service_credential.h"
#include "cache_generator.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "foundation/settings.h"
#include "platform/secure_store.h"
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

#include <algorithm>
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
// The child process that runs one round and prints its figures.
constexpr char kRoundFlag[] = "--one-round";
constexpr int kRoundTimeoutMs = 5 * 60 * 1000;
constexpr int kRounds = 5;
// The line a round's child prints its figures on, for the parent.
constexpr char kFiguresTag[] = "round figures:";
// The login credential the stored account's sign-in left in the keychain
// (the loopback server takes any).
constexpr char kStoredCredential[] = "bench-stored-login";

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

// What one round measured, as its child prints it.
struct RoundFigures {
  double loadMs = 0;
  double boundMs = 0;
  double deferredMs = 0;
  long residentBeforeKb = 0;
  long residentAfterLoadKb = 0;
  long residentAfterDeferredKb = 0;
  int deferredJobs = 0;
  int requests = 0;
  long long boundBytes = 0;
  long long loadedMessages = 0;
  long long loadedChatData = 0;
};

constexpr char kFiguresFormat[] = "%lf %lf %lf %ld %ld %ld %d %d %lld %lld %lld";

void printFigures(const RoundFigures& f) {
  std::printf("%s %.3f %.3f %.3f %ld %ld %ld %d %d %lld %lld %lld\n", kFiguresTag, f.loadMs, f.boundMs,
              f.deferredMs, f.residentBeforeKb, f.residentAfterLoadKb, f.residentAfterDeferredKb,
              f.deferredJobs, f.requests, f.boundBytes, f.loadedMessages, f.loadedChatData);
  std::fflush(stdout);
}

bool readFigures(const QByteArray& output, RoundFigures& f) {
  const qsizetype at = output.lastIndexOf(kFiguresTag);
  if (at < 0) return false;
  const QByteArray line = output.mid(at + qsizetype(std::strlen(kFiguresTag))).split('\n').first();
  return std::sscanf(line.constData(), kFiguresFormat, &f.loadMs, &f.boundMs, &f.deferredMs,
                     &f.residentBeforeKb, &f.residentAfterLoadKb, &f.residentAfterDeferredKb, &f.deferredJobs,
                     &f.requests, &f.boundBytes, &f.loadedMessages, &f.loadedChatData) == 11;
}

template <typename T>
struct Spread {
  T median;
  T low;
  T high;
};

template <typename T>
Spread<T> spreadOf(const std::vector<RoundFigures>& rounds, T RoundFigures::*field) {
  std::vector<T> values;
  for (const RoundFigures& r : rounds) values.push_back(r.*field);
  std::sort(values.begin(), values.end());
  return {values[values.size() / 2], values.front(), values.back()};
}

// One round in this process: the server, the load, the bound. Prints the
// figures line for the parent.
int runRound(int& count, std::vector<char*>& args) {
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

  generated = startup_bench::describeCache(cacheSize);
  answerNothingNew(server);
  // The keychain of a signed-in user's machine: the start reads the stored
  // login's credential from it before its first call. In memory, so that no
  // round reaches the machine's own keyring.
  tixo::platform::MemorySecureStore keychain;
  tixo::platform::setSecureStore(&keychain);
  const tixo::platform::SecureStoreStatus stored = QCoro::waitFor(
      keychain.write(tixo::api::credentialKey(generated.me), QString::fromLatin1(kStoredCredential)));
  if (stored != tixo::platform::SecureStoreStatus::ok) {
    std::fprintf(stderr, "the stored login's credential could not be kept\n");
    return 1;
  }
  // The server stands for another machine: it answers on a thread of its
  // own, so that its work is not counted on the client's UI thread.
  QThread serverThread;
  serverThread.setObjectName(QStringLiteral("fake server"));
  server.moveToThread(&serverThread);
  serverThread.start();
  RoundFigures figures;
  figures.residentBeforeKb = statusKb("VmRSS:");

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

  QThread* const mainThread = QThread::currentThread();
  QMetaObject::invokeMethod(
      &server,
      [&] {
        figures.requests = server.requestCount();
        server.moveToThread(mainThread);
      },
      Qt::BlockingQueuedConnection);
  serverThread.quit();
  serverThread.wait();
  tixo::platform::setSecureStore(nullptr);
  tixo::api::clearServiceCredential();

  figures.loadMs = loadMs;
  figures.boundMs = boundMs;
  figures.deferredMs = deferredMs;
  figures.residentAfterLoadKb = residentAfterLoadKb;
  figures.residentAfterDeferredKb = residentAfterDeferredKb;
  figures.deferredJobs = deferredJobs;
  figures.boundBytes = static_cast<long long>(boundBytes);
  figures.loadedMessages = static_cast<long long>(loadedMessages);
  figures.loadedChatData = static_cast<long long>(loadedChatData);
  printFigures(figures);
  return 0;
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
  const bool oneRound = count > 1 && std::strcmp(args[1], kRoundFlag) == 0;
  if (smoke) cacheSize = startup_bench::CacheSize{3, 40, 20, 300, 10};

  if (generateOnly) {
    // Child: TIXO_DATA_DIR comes from the parent.
    QApplication app(count, args.data());
    VEKO_INTERFACE_INSTANCE().install();
    const std::uint64_t bytes = startup_bench::writeCache(cacheSize);
    std::printf("generator wrote %.1f MB of JSON\n", double(bytes) / kBytesPerMb);
    return 0;
  }
  if (oneRound) {
    // Child: the cache is the parent's; what follows the flag is for the
    // benchmark library.
    args.erase(args.begin() + 1);
    --count;
    return runRound(count, args);
  }

  QTemporaryDir dataDir;
  qputenv("TIXO_DATA_DIR", dataDir.path().toUtf8());
  qputenv("QT_QPA_PLATFORM", "offscreen");  // for the children
  QCoreApplication app(count, args.data());
  QStringList sizeArgs;
  if (smoke) sizeArgs << QStringLiteral("--smoke");

  // The cache is written by a child process, so that none of the
  // generator's memory counts in a round's figures.
  QElapsedTimer generating;
  generating.start();
  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedChannels);
  child.start(QCoreApplication::applicationFilePath(),
              QStringList{QString::fromLatin1(kGenerateFlag)} + sizeArgs);
  if (!child.waitForFinished(kGenerateTimeoutMs) || child.exitCode() != 0) {
    std::fprintf(stderr, "the cache generator failed\n");
    return 1;
  }
  std::printf("generated: %d groups, %d users, %d rooms, %d messages, %d boxes in %.0f ms\n",
              cacheSize.groups, cacheSize.users, cacheSize.rooms, cacheSize.messages, cacheSize.boxes,
              double(generating.elapsed()));

  QStringList roundArgs = QStringList{QString::fromLatin1(kRoundFlag)} + sizeArgs;
  for (int i = 1; i < count; ++i) roundArgs << QString::fromLocal8Bit(args[std::size_t(i)]);
  std::vector<RoundFigures> rounds;
  for (int round = 0; round < kRounds; ++round) {
    QProcess one;
    one.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    one.start(QCoreApplication::applicationFilePath(), roundArgs);
    const bool finished = one.waitForFinished(kRoundTimeoutMs);
    const QByteArray output = one.readAllStandardOutput();
    RoundFigures figures;
    if (!finished || one.exitCode() != 0 || !readFigures(output, figures)) {
      std::fprintf(stderr, "round %d failed:\n%s\n", round + 1, output.constData());
      return 1;
    }
    // A start that did not load the stored account's data times nothing
    // worth a figure (a stored login without its credential is one); one
    // that loaded part of the messages is not measured against the bound,
    // which reads them all.
    if (figures.loadedMessages == 0 || figures.requests == 0) {
      std::fprintf(stderr,
                   "round %d loaded nothing (%lld messages, %d requests): the start did not load the stored "
                   "account's data\n",
                   round + 1, figures.loadedMessages, figures.requests);
      return 1;
    }
    if (figures.loadedMessages != cacheSize.messages) {
      std::fprintf(stderr, "round %d loaded %lld of the cache's %d messages\n", round + 1,
                   figures.loadedMessages, cacheSize.messages);
      return 1;
    }
    std::printf("round %d: load %.1f ms, bound %.1f ms, ratio %.2f\n", round + 1, figures.loadMs,
                figures.boundMs, figures.boundMs > 0 ? figures.loadMs / figures.boundMs : 0.0);
    std::fflush(stdout);
    rounds.push_back(figures);
  }

  const RoundFigures& first = rounds.front();
  const Spread<double> load = spreadOf(rounds, &RoundFigures::loadMs);
  const Spread<double> bound = spreadOf(rounds, &RoundFigures::boundMs);
  const Spread<double> deferred = spreadOf(rounds, &RoundFigures::deferredMs);
  const Spread<long> residentBefore = spreadOf(rounds, &RoundFigures::residentBeforeKb);
  const Spread<long> residentAfterLoad = spreadOf(rounds, &RoundFigures::residentAfterLoadKb);
  const Spread<long> residentAfterDeferred = spreadOf(rounds, &RoundFigures::residentAfterDeferredKb);

  const double jsonMb = double(first.boundBytes) / kBytesPerMb;
  const double residentMb = double(residentAfterLoad.median) / 1024.0;
  const double memoryTargetMb = kMemoryFactor * jsonMb + kMemoryBaseMb;
  const double ratio = bound.median > 0 ? load.median / bound.median : 0.0;
  std::printf("requests made: %d\n", first.requests);
  std::printf("loaded: %lld messages, %lld rooms with chat data\n", first.loadedMessages,
              first.loadedChatData);
  std::printf("rows json: %.1f MB\n", jsonMb);
  std::printf("load: median %.1f ms of %d rounds (spread %.1f to %.1f)\n", load.median, kRounds, load.low,
              load.high);
  std::printf("bound (sqlite3 + simdjson, one thread): median %.1f ms of %d rounds (spread %.1f to %.1f)\n",
              bound.median, kRounds, bound.low, bound.high);
  std::printf(
      "after the first screen: %d held jobs (member lists, schedules, statistics, integrity check) in median "
      "%.1f ms, resident then %.1f MB\n",
      first.deferredJobs, deferred.median, double(residentAfterDeferred.median) / 1024.0);
  std::printf("resident before load: %.1f MB\n", double(residentBefore.median) / 1024.0);
  std::printf("resident after load: %.1f MB (target %.1f MB: %s)\n", residentMb, memoryTargetMb,
              residentMb <= memoryTargetMb ? "met" : "missed");
  std::printf("ratio load/bound (medians): %.2f (target 1.50: %s)\n", ratio,
              bound.median > 0 && ratio <= kRatioTarget ? "met" : "missed");
  return 0;
}
