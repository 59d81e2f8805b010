// Batch writes of cached chat messages: the store's login-time batch path
// (chunks of 1000 rows, one transaction each, on the store's worker thread,
// awaited from the event loop) against the best plain sqlite3 loop (one
// prepared statement, one transaction) on a file with the same settings.
//
//   store_batch            100,000 rows of about 600 bytes of JSON
//   store_batch --smoke    2,000 rows (CI)
//
// Prints rows/s for both ways and "ratio" = batch path time / plain time.

#include "foundation/json.h"
#include "store/veko_database_helper.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr long long kFullRows = 100000;
constexpr long long kSmokeRows = 2000;
constexpr int kFullIterations = 3;  // best of three: the figure is the machine's, not a scheduler hiccup
constexpr int kSmokeIterations = 1;

// The values of one veko_messagepool row. Both ways of writing take them from here, so they store
// the same content.
struct Message {
  long long code;
  std::string room;
  std::string type;
  std::string data;
};

// Codes run from 1 to n without repeats, as the primary key msgcode requires. Rooms cycle through
// 40 codes: i = 39 gives 1039, i = 40 gives 1000, i = 41 gives 1001.
std::vector<Message> makeMessages(long long n) {
  std::vector<Message> out;
  out.reserve(size_t(n));
  for (long long i = 1; i <= n; ++i) {
    const std::string code = std::to_string(i);
    const std::string room = std::to_string(1000 + i % 40);
    std::string data =
        "{\"parent\":\"\",\"code\":\"" + code + "\",\"boxcode\":\"\",\"isblocked\":false,\"roomcode\":\"" +
        room +
        "\",\"usercode\":\"1207\",\"message\":\"오늘 수업 자료는 공지방에 올려 두었습니다. 확인 부탁드려요 "
        "-- it's here\",\"utctime\":\"2024-05-01 09:12:33.120Z\",\"username\":\"김선생\",\"userimage\":"
        "\"u1207\",\"linkdatas\":[],\"attachedimages\":[],\"cachedfile\":\"\",\"attachedfiles\":[],"
        "\"isnoti\":false,\"unreads\":[\"1301\",\"1302\",\"1303\"],\"type\":\"0\",\"schedule\":[],"
        "\"insertdate\":\"2024-05-01 09:12:33.120Z\"}";
    // Pads with spaces up to 600 bytes; the max keeps a longer text from being cut. Whitespace
    // after the closing brace is still valid JSON, so the padded text parses as before.
    data.resize(std::max<size_t>(data.size(), 600), ' ');
    out.push_back({i, room, "0", std::move(data)});
  }
  return out;
}

// Copies each message instead of moving from it, because the same messages serve every iteration
// and the plain loop afterwards.
VekoDatabaseHelper::Rows toRows(const std::vector<Message>& messages) {
  VekoDatabaseHelper::Rows rows;
  rows.reserve(messages.size());
  for (const auto& m : messages)
    rows.push_back(tixo::Json{{"msgcode", m.code}, {"roomcode", m.room}, {"type", m.type}, {"data", m.data}});
  return rows;
}

// Best time of each way, in seconds. Starting at infinity lets the first measured time win the min
// without a special case.
struct Figures {
  double batchSeconds = std::numeric_limits<double>::infinity();
  double plainSeconds = std::numeric_limits<double>::infinity();
};

Figures figures;
// Filled once in main before the benchmarks run and only read after that; the plain loop binds
// pointers straight into these strings.
std::vector<Message> messages;

// Brings the store back to an empty table and an empty write-ahead log between iterations. The
// delete goes first because it writes to the log itself; the truncating checkpoint then clears
// that too.
void checkpoint(tixo::store::Database& c) {
  tixo::store::SqlError e;
  c.exec("DELETE FROM veko_messagepool", &e);
  c.query("PRAGMA wal_checkpoint(TRUNCATE)", &e);
}

void BM_BatchPath(benchmark::State& state) {
  auto& db = VekoDatabaseHelper::instance();
  for (auto _ : state) {
    QCoro::waitFor(db.withConnection(checkpoint));
    // Built before the timer starts, so the conversion to Json is not counted. The insert takes
    // the rows by move, so each iteration needs a new set.
    VekoDatabaseHelper::Rows rows = toRows(messages);
    QElapsedTimer timer;
    timer.start();
    // Runs the event loop until the whole batch is done, so the time includes the hand-over
    // between threads as well as the SQL.
    const int written = QCoro::waitFor(
        db.insertBatchInChunks(QStringLiteral("veko_messagepool"), QStringLiteral("msgcode"), std::move(rows),
                               QStringLiteral("bench"),
                               VekoChunkOptions().setForce(true).setIsLoginTime(true).setMessage(
                                   QStringLiteral("채팅 메시지 저장 중···"))));
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    state.SetIterationTime(seconds);
    figures.batchSeconds = std::min(figures.batchSeconds, seconds);
    if (written != int(messages.size())) state.SkipWithError("not every row was written");
  }
}

// Accepts SQLITE_DONE as well as SQLITE_OK, since a finished INSERT step answers DONE. Anything
// else ends the process, so no figure is printed from a failed run.
void mustOk(int rc, sqlite3* db, const char* what) {
  if (rc == SQLITE_OK || rc == SQLITE_DONE) return;
  std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
  std::exit(1);
}

void BM_PlainLoop(benchmark::State& state) {
  // The process id in the name keeps runs at the same time from sharing one file.
  const QByteArray path =
      (QDir::tempPath() + QStringLiteral("/store_batch_plain_%1.db").arg(QCoreApplication::applicationPid()))
          .toUtf8();
  sqlite3* db = nullptr;
  mustOk(sqlite3_open(path.constData(), &db), db, "open");
  // The same file settings as the store's: WAL, synchronous NORMAL.
  mustOk(sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr),
         db, "pragma");
  mustOk(sqlite3_exec(
             db,
             "CREATE TABLE IF NOT EXISTS veko_messagepool (msgcode INTEGER PRIMARY KEY, roomcode TEXT NOT "
             "NULL, type TEXT NOT NULL, data TEXT NOT NULL)",
             nullptr, nullptr, nullptr),
         db, "create");
  for (auto _ : state) {
    // The same reset as checkpoint does for the store, also outside the timed part.
    mustOk(sqlite3_exec(db, "DELETE FROM veko_messagepool; PRAGMA wal_checkpoint(TRUNCATE);", nullptr,
                        nullptr, nullptr),
           db, "empty");
    QElapsedTimer timer;
    timer.start();
    sqlite3_stmt* stmt = nullptr;
    mustOk(sqlite3_prepare_v2(
               db, "INSERT INTO veko_messagepool (msgcode, roomcode, type, data) VALUES (?, ?, ?, ?)", -1,
               &stmt, nullptr),
           db, "prepare");
    // Without an explicit transaction each INSERT would commit by itself, and the loop would
    // measure commits instead of row writes.
    mustOk(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
    for (const Message& m : messages) {
      sqlite3_bind_int64(stmt, 1, m.code);
      // SQLITE_STATIC makes sqlite keep the pointer without copying the text. That holds because
      // messages does not change while the statement uses it.
      sqlite3_bind_text(stmt, 2, m.room.data(), int(m.room.size()), SQLITE_STATIC);
      sqlite3_bind_text(stmt, 3, m.type.data(), int(m.type.size()), SQLITE_STATIC);
      sqlite3_bind_text(stmt, 4, m.data.data(), int(m.data.size()), SQLITE_STATIC);
      mustOk(sqlite3_step(stmt), db, "step");
      // A stepped statement must be reset before new values can be bound to it.
      sqlite3_reset(stmt);
    }
    // The commit falls inside the timed part, as writing the transaction out belongs to the cost.
    mustOk(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_finalize(stmt);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    state.SetIterationTime(seconds);
    figures.plainSeconds = std::min(figures.plainSeconds, seconds);
  }
  sqlite3_close(db);
  // WAL mode can keep two companion files beside the database. Removing one that is already gone
  // just answers false.
  for (const char* suffix : {"", "-wal", "-shm"})
    QFile::remove(QString::fromUtf8(path) + QLatin1String(suffix));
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

  QTemporaryDir dataDir;  // the store's kestil.db lives here for the run
  // Must be set before the first use of the store below, which opens its database in this
  // directory.
  qputenv("TIXO_DATA_DIR", dataDir.path().toUtf8());
  QCoreApplication app(count, args.data());

  const long long n = smoke ? kSmokeRows : kFullRows;
  const int iterations = smoke ? kSmokeIterations : kFullIterations;
  messages = makeMessages(n);
  // Opening the store here keeps that cost out of the first timed iteration.
  if (!QCoro::waitFor(VekoDatabaseHelper::instance().database())) {
    std::fprintf(stderr, "the store did not open\n");
    return 1;
  }

  // Manual time makes the library report what SetIterationTime was given, leaving out the resets
  // and row building. The fixed iteration count stops it from choosing its own.
  benchmark::RegisterBenchmark("store_batch/batch_path", BM_BatchPath)
      ->UseManualTime()
      ->Iterations(iterations)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("store_batch/plain_loop", BM_PlainLoop)
      ->UseManualTime()
      ->Iterations(iterations)
      ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&count, args.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  std::printf("rows: %lld of about %zu bytes of JSON\n", n, messages.front().data.size());
  // For example, 100,000 rows in a best time of 0.8 s print as 125000 rows/s (800.0 ms).
  std::printf("batch path: %.0f rows/s (%.1f ms)\n", double(n) / figures.batchSeconds,
              figures.batchSeconds * 1e3);
  std::printf("plain loop: %.0f rows/s (%.1f ms)\n", double(n) / figures.plainSeconds,
              figures.plainSeconds * 1e3);
  // Above 1 means the batch path is slower: 1.2 s against 0.8 s gives 1.50. The target is only
  // printed; the exit code does not depend on it.
  std::printf("ratio batch/plain time: %.2f (target 1.5 or less)\n",
              figures.batchSeconds / figures.plainSeconds);
  return 0;
}
