/*
 * Gives the program coroutine access to the cache database while a single worker thread runs the
 * engine. A typical call checks its names against the schema list, waits in database() until the
 * file is open, queues a lambda through onWorker() and resumes with its result. Long reads can run
 * beside the worker on read-only connections of their own and report damage back to it. Two kinds
 * of counters tie this together: fileGeneration_ tells which file a side read began on, and the
 * write generations let a reader notice that a table was written meanwhile.
 */
#include "store/veko_database_helper.h"

#include "foundation/clock.h"
#include "foundation/debug_channels.h"
#include "foundation/folders.h"
#include "foundation/worker_pools.h"
#include "store/store_engine.h"

#include <QDir>
#include <QMutexLocker>
#include <QtConcurrent/QtConcurrent>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

using tixo::store::ChunkJob;
using tixo::store::ColumnDef;
using tixo::store::StoreEngine;
using tixo::store::TableDef;

namespace {

bool inSubWindow() { return VekoDatabaseHelper::instance().isSubWindow(); }

// A null result has already been logged under the operation's name, so the caller only has to
// leave. Otherwise t->name is the spelling to use for the write mark, whatever case the caller's
// name had.
const TableDef* knownTable(const QString& name, const char* operation) {
  const TableDef* t = tixo::store::findTable(name);
  if (!t)
    tixoDebugLOCALDB(QString::fromLatin1(operation) + QStringLiteral(": refused, unknown table [") + name +
                     u']');
  return t;
}

// The first row's columns, checked against the table: every name known,
// none twice. Nothing when the row cannot be written as it is.
std::optional<std::vector<const ColumnDef*>> rowColumns(const TableDef& t, const tixo::Json& row,
                                                        const char* operation) {
  // The columns are collected in the order of the row's keys. writeBatch() calls this for its
  // first row alone and sends the resulting list with each chunk, so that row decides the columns
  // for the whole batch.
  std::vector<const ColumnDef*> columns;
  QString why;
  if (!row.is_object() || row.empty()) {
    why = QStringLiteral("a row is not a map of columns");
  } else {
    for (auto it = row.begin(); it != row.end(); ++it) {
      const ColumnDef* c = tixo::store::findColumn(t, it.key());
      if (!c) {
        why = QStringLiteral("unknown column [") + QString::fromStdString(it.key()) + u']';
        break;
      }
      // findColumn() returns the same address for each spelling of a column. Comparing pointers
      // therefore catches "Data" beside "data", which are two different JSON keys but one column.
      if (std::find(columns.begin(), columns.end(), c) != columns.end()) {
        why = QStringLiteral("column named twice [") + QString::fromStdString(it.key()) + u']';
        break;
      }
      columns.push_back(c);
    }
  }
  if (!why.isEmpty()) {
    tixoDebugLOCALDB(QString::fromLatin1(operation) + QStringLiteral(": refused, table ") +
                     QString::fromUtf8(t.name) + QStringLiteral(": ") + why);
    return std::nullopt;
  }
  return columns;
}

// Leaves out the rows whose key an INTEGER PRIMARY KEY column would refuse
// (one such row fails a whole multi-row statement) and gives the others
// their key as an integer.
tixo::store::Rows keepIntegerKeys(const TableDef& t, const ColumnDef& key, tixo::store::Rows rows,
                                  const char* operation) {
  // Rows pass unchanged unless the batch is keyed on the table's integer key. The names are
  // compared as string_view because comparing two const char* would compare addresses.
  if (!t.integerKey || std::string_view(t.integerKey) != key.name) return rows;
  tixo::store::Rows kept;
  kept.reserve(rows.size());
  for (auto& row : rows) {
    auto it = row.is_object() ? row.find(key.name) : row.end();
    if (row.is_object() && it == row.end()) {  // another spelling of the key's name
      // The exact spelling is tried first; this slower pass finds a key such as "RoomCode" for
      // roomcode. The one-column TableDef makes findColumn() match the key's name and nothing
      // else.
      for (auto j = row.begin(); j != row.end(); ++j)
        if (tixo::store::findColumn(TableDef{"", {key}}, j.key())) it = j;
    }
    long long value = 0;
    bool ok = false;
    if (it != row.end()) {
      if (it->is_number_integer()) {
        // A JSON number can be unsigned and larger than a signed 64-bit key can hold:
        // 9223372036854775807 is kept, 9223372036854775808 is skipped.
        ok = it->is_number_unsigned() ? it->get<std::uint64_t>() <= std::uint64_t(INT64_MAX) : true;
        if (ok) value = it->get<long long>();
      } else if (it->is_string()) {
        // A text key such as "12" is accepted and replaced in the row by the number 12. A
        // floating-point number such as 12.0 matches neither branch and its row is skipped.
        ok = tixo::store::isIntegerText(it->get_ref<const std::string&>(), &value);
      }
    }
    if (!ok) {
      tixoDebugLOCALDB(QString::fromLatin1(operation) + QStringLiteral(": skipped a row of ") +
                       QString::fromUtf8(t.name) + QStringLiteral(" whose key ") +
                       QString::fromUtf8(key.name) + QStringLiteral(" is not an integer: ") +
                       (it == row.end() ? QStringLiteral("(missing)") : tixo::debug::text(*it)));
      continue;
    }
    *it = value;
    kept.push_back(std::move(row));
  }
  return kept;
}

}  // namespace

void VekoDatabaseHelper::setSubWindowSource(std::function<bool()> source) {
  subWindowSource_ = std::move(source);
}

// Until a source is set the process counts as the main window. The source is asked again on each
// call, so the answer may change while the program runs.
bool VekoDatabaseHelper::isSubWindow() const { return subWindowSource_ && subWindowSource_(); }

VekoDatabaseHelper& VekoDatabaseHelper::instance() {
  static VekoDatabaseHelper helper;  // closed when the process ends
  return helper;
}

VekoDatabaseHelper::VekoDatabaseHelper() : engine_(std::make_unique<StoreEngine>()) {
  // One thread means the queued jobs run one after another in the order they were queued. The
  // engine is used only from these jobs, and the order of writes rests on this limit too.
  pool_.setMaxThreadCount(1);
  pool_.setObjectName(QStringLiteral("store"));
  tixo::worker_pools::track(&pool_);
  pool_.setExpiryTimeout(-1);  // the worker (and its connection's thread) stays for the process
}

VekoDatabaseHelper::~VekoDatabaseHelper() {
  // Queued jobs hold the engine as a raw pointer and also call back into this helper, so they must
  // finish before the engine is destroyed.
  pool_.waitForDone();
  engine_.reset();
}

template <typename F>
auto VekoDatabaseHelper::onWorker(F fn) {
  using R = std::invoke_result_t<F&>;
  // The time is taken here, when the job is queued, and not when the worker reaches it. The lambda
  // is mutable so that fn may change or move from what it captured.
  return QtConcurrent::run(&pool_, [this, fn = std::move(fn), now = tixo::clock::nowMs()]() mutable -> R {
    // Whatever the job met, a damaged file is moved aside before the next
    // job runs: no later statement writes into it.
    struct AfterJob {
      VekoDatabaseHelper* helper;
      qint64 now;
      // As a destructor this runs whether fn returned or threw. It also runs before the future
      // gets its result, so a caller resumes only after the rebuild attempt is over.
      ~AfterJob() { helper->rebuildIfDamaged(now); }
    } after{this, now};
    // Nothing may escape the worker: an exception would be lost in the future.
    try {
      return fn();
    } catch (const std::exception& e) {
      tixoDebugLOCALDB(QStringLiteral("store worker: ") + QString::fromUtf8(e.what()));
    } catch (...) {
      tixoDebugLOCALDB(QStringLiteral("store worker: unknown exception"));
    }
    // A job that threw still has to deliver something: false, 0, a null pointer or an empty
    // optional, depending on R. Callers that must tell this apart from a real answer use a
    // shared_ptr or an optional as the result type.
    if constexpr (!std::is_void_v<R>) return R{};
  });
}

void VekoDatabaseHelper::rebuildIfDamaged(qint64 nowMs) {
  tixo::store::RebuildOutcome outcome;
  // This is called from AfterJob's destructor, which an exception must not leave, so a failed
  // rebuild is logged and given up here.
  try {
    outcome = engine_->rebuildIfDamaged(nowMs);
  } catch (const std::exception& e) {
    tixoDebugLOCALDB(QStringLiteral("rebuild after damage: ") + QString::fromUtf8(e.what()));
    return;
  }
  if (!outcome.rebuilt) return;
  // Reads beside the worker that began on the old file report about it, not
  // about this one (several of them meet the same damage).
  fileGeneration_.fetch_add(1);
  markWrite(QString());  // a read begun beside the worker no longer holds
  // This code runs on the worker. Queuing the lambda moves the change of open_ and the signal to
  // the helper's own thread.
  QMetaObject::invokeMethod(
      this,
      [this, outcome] {
        if (!outcome.open) open_ = false;  // the next call tries to open a fresh file again
        Q_EMIT cacheWasRebuilt(outcome.loginKept);
      },
      Qt::QueuedConnection);
}

void VekoDatabaseHelper::reportDamageAside(const tixo::store::SqlError& error, quint64 generation) {
  if (!error.isDamage()) return;
  // Called from a pool thread: the engine is touched only on the worker,
  // where the generation also changes.
  QMetaObject::invokeMethod(
      this,
      [this, error, generation] {
        (void)onWorker([this, e = engine_.get(), error, generation] {
          // The comparison runs on the worker, in line with the rebuilds. If two reads began at
          // generation 4 and the first report led to a rebuild, the counter is 5 by the time the
          // second arrives, and that one is dropped instead of condemning the new file.
          if (generation == fileGeneration_.load()) e->reportDamage(error);
        });
      },
      Qt::QueuedConnection);
}

QString VekoDatabaseHelper::getSafeStoragePath() { return tixo::platform::appSupportDir(); }

// Call this before queuing work that needs the file. False means the file could not be opened, and
// the caller must then not queue its job; a later call tries the opening again.
QCoro::Task<bool> VekoDatabaseHelper::database() {
  // Callers go on in the order they came, across the opening too: one that
  // came after the file opened, while an earlier one had not yet resumed,
  // would otherwise queue its statements first, and an older write of a row
  // would land after a newer one.
  if (open_ && openTurns_.idle()) co_return true;
  auto taking = openTurns_.take();
  const tixo::InTurn::Turn turn = co_await taking;
  if (open_) co_return true;
  // The turn holder opens the file; the callers after it find it open, or
  // try again if it failed.
  auto opening = onWorker([e = engine_.get(), folder = getSafeStoragePath(), sub = inSubWindow(),
                           now = tixo::clock::nowMs()] { return e->openDB(folder, sub, now); });
  const tixo::store::OpenOutcome outcome = co_await opening;
  // open_ is set before the signals, so a slot that looks at the state finds the result of this
  // opening. The turn is a local of this coroutine and is still held while directly connected
  // slots run.
  open_ = outcome.open;
  if (outcome.resetRan) {
    // An older schema was reset: the start-up load takes its login variant.
    Q_EMIT olderSchemaWasReset();
    Q_EMIT cacheWasReset();
  }
  co_return open_;
}

// ---------------------------------------------------------------------------
// Schema

QCoro::Task<> VekoDatabaseHelper::initNewTables(QString name) {
  // An empty name marks all tables as written, for operations that are not limited to one known
  // table. The mark is taken before the wait for the file, so it covers that wait as well as the
  // job.
  const WriteMark mark(*this, QString());
  auto opening = database();
  const bool ready = co_await opening;
  if (!ready) co_return;
  auto job = onWorker(
      [e = engine_.get(), n = name.toStdString(), sub = inSubWindow()] { e->initNewTables(n, sub); });
  co_await job;
}

// creator must be the number of a StoreEngine::Creator value, as it is cast back without a check.
// The initialize functions below each pass one fixed value.
QCoro::Task<> VekoDatabaseHelper::runCreator(int creator) {
  const WriteMark mark(*this, QString());
  auto opening = database();
  const bool ready = co_await opening;
  if (!ready) co_return;
  auto job = onWorker([e = engine_.get(), creator, sub = inSubWindow()] {
    e->runCreator(StoreEngine::Creator(creator), sub);
  });
  co_await job;
}

// This and the functions after it use a plain return, so they are not coroutines themselves: they
// hand runCreator()'s task straight to the caller.
QCoro::Task<> VekoDatabaseHelper::initializeNaviTable() {
  return runCreator(int(StoreEngine::Creator::Navi));
}
QCoro::Task<> VekoDatabaseHelper::initializeBadgeTable() {
  return runCreator(int(StoreEngine::Creator::Badge));
}
QCoro::Task<> VekoDatabaseHelper::initializeUserPoolTable() {
  return runCreator(int(StoreEngine::Creator::UserPool));
}
QCoro::Task<> VekoDatabaseHelper::initializeEdrMainPoolTable() {
  return runCreator(int(StoreEngine::Creator::EdrMain));
}
QCoro::Task<> VekoDatabaseHelper::initializeEdrTabPoolTable() {
  return runCreator(int(StoreEngine::Creator::EdrTab));
}
QCoro::Task<> VekoDatabaseHelper::initializeEdrSectionPoolTable() {
  return runCreator(int(StoreEngine::Creator::EdrSection));
}
QCoro::Task<> VekoDatabaseHelper::initializeEdrActivityPoolTable() {
  return runCreator(int(StoreEngine::Creator::EdrActivity));
}
QCoro::Task<> VekoDatabaseHelper::initializeEdrActivityContentPoolTable() {
  return runCreator(int(StoreEngine::Creator::EdrActivityContent));
}
QCoro::Task<> VekoDatabaseHelper::initializeEdrPermissionPoolTable() {
  return runCreator(int(StoreEngine::Creator::EdrPermission));
}
QCoro::Task<> VekoDatabaseHelper::initializeEdrUserPoolTable() {
  return runCreator(int(StoreEngine::Creator::EdrUser));
}
QCoro::Task<> VekoDatabaseHelper::initializeEdrFinalPoolTable() {
  return runCreator(int(StoreEngine::Creator::EdrFinal));
}

QCoro::Task<bool> VekoDatabaseHelper::doesTableExist(QString table) {
  // A sub window gets true without a look at the file, so there the answer does not prove that the
  // table exists.
  if (inSubWindow()) co_return true;
  auto opening = database();
  const bool ready = co_await opening;
  if (!ready) co_return false;
  auto job = onWorker([e = engine_.get(), t = table.toStdString()] {
    tixo::store::SqlError error;
    const bool exists = e->doesTableExist(t, &error);
    if (error.failed()) tixoDebugLOCALDB(QStringLiteral("doesTableExist(): ") + error.text());
    return exists;
  });
  const bool exists = co_await job;
  co_return exists;
}

QCoro::Task<> VekoDatabaseHelper::deleteAllTableRecords(QString table) {
  if (inSubWindow()) co_return;
  const TableDef* t = knownTable(table, "deleteAllTableRecords()");
  if (!t) co_return;
  // The mark comes after the checks: a refused call changes nothing and should not make readers
  // throw their results away.
  const WriteMark mark(*this, QString::fromLatin1(t->name));
  auto opening = database();
  const bool ready = co_await opening;
  if (!ready) co_return;
  auto job = onWorker([e = engine_.get(), n = std::string(t->name)] { e->deleteAllTableRecords(n); });
  co_await job;
}

QCoro::Task<> VekoDatabaseHelper::dropTables(bool excludeLoginInfo) {
  if (inSubWindow()) co_return;
  const WriteMark mark(*this, QString());
  auto opening = database();
  const bool ready = co_await opening;
  if (!ready) co_return;
  auto job = onWorker([e = engine_.get(), excludeLoginInfo] { e->dropTables(excludeLoginInfo); });
  co_await job;
}

QCoro::Task<> VekoDatabaseHelper::resetDatabase(bool excludeLoginInfo) {
  if (inSubWindow()) co_return;  // the main window owns the cache
  const WriteMark mark(*this, QString());
  auto opening = database();
  const bool ready = co_await opening;
  if (!ready) co_return;
  auto job = onWorker([e = engine_.get(), excludeLoginInfo] { e->resetDatabase(excludeLoginInfo); });
  co_await job;
  // The signal is sent after the job has ended, so a listener that queues new reads has them run
  // behind the reset.
  Q_EMIT cacheWasReset();
}

QCoro::Task<> VekoDatabaseHelper::printDatabaseInfo() {
  auto opening = database();
  const bool ready = co_await opening;
  if (!ready) co_return;
  // Counting every table's rows reads the whole file: on a connection of
  // its own the worker meanwhile goes on with the start-up load's reads.
  auto aside = QtConcurrent::run([this, file = databaseFile(), generation = fileGeneration_.load()] {
    try {
      tixo::store::Database db;
      tixo::store::SqlError e;
      // False is returned only when the read-only connection could not be opened, and only then
      // does the worker print the information itself.
      if (!db.openReadOnly(file, &e)) return false;
      StoreEngine::printDatabaseInfo(db);
      reportDamageAside(db.damage(), generation);
      return true;
    } catch (const std::exception& e) {
      tixoDebugLOCALDB(QStringLiteral("printDatabaseInfo(): ") + QString::fromUtf8(e.what()));
      // An exception during the printing counts as printed, so the worker does not repeat the
      // whole count.
      return true;
    }
  });
  const bool printed = co_await aside;
  if (printed) co_return;
  auto job = onWorker([e = engine_.get()] { e->printDatabaseInfo(); });
  co_await job;
}

QCoro::Task<bool> VekoDatabaseHelper::checkIntegrity() {
  // The main window checks the file it writes, once something opened it.
  if (inSubWindow() || !open_) co_return true;
  auto job = onWorker([e = engine_.get()] { return e->quickCheck(); });
  const bool sound = co_await job;
  co_return sound;
}

QString VekoDatabaseHelper::databaseFile() {
  return QDir(getSafeStoragePath()).filePath(QLatin1String(tixo::store::kDatabaseFileName));
}

// ---------------------------------------------------------------------------
// Rows

QCoro::Task<qint64> VekoDatabaseHelper::insert(QString table, QString key, Row row) {
  if (inSubWindow()) co_return -1;
  const TableDef* t = knownTable(table, "insert()");
  // The row is written by user, so tables without a usercode column, such as the badge table, are
  // refused. As with the other refusals of this method the result is -1.
  if (!t || !tixo::store::findColumn(*t, "usercode")) {
    if (t) tixoDebugLOCALDB(QStringLiteral("insert(): refused, no usercode column in ") + table);
    co_return -1;
  }
  auto columns = rowColumns(*t, row, "insert()");
  if (!columns) co_return -1;
  const WriteMark mark(*this, QString::fromLatin1(t->name));
  auto opening = database();
  const bool ready = co_await opening;
  if (!ready) co_return -1;
  // t and the column pointers refer to the schema list, which is never destroyed, so the job can
  // hold them without a copy. The row itself is moved in, because the job outlives this statement.
  auto job = onWorker([e = engine_.get(), t, k = tixo::Json(key.toStdString()), r = std::move(row),
                       c = std::move(*columns)] { return e->insert(*t, k, r, c); });
  const long long result = co_await job;
  co_return result;
}

QCoro::Task<qint64> VekoDatabaseHelper::updateUser(Row row) {
  if (inSubWindow()) co_return -1;
  // The result needs no null test: table::user is one of the names buildTables() always enters.
  const TableDef* t = tixo::store::findTable(std::string_view(tixo::store::table::user));
  auto columns = rowColumns(*t, row, "updateUser()");
  if (!columns) co_return -1;
  const WriteMark mark(*this, QString::fromLatin1(tixo::store::table::user));
  auto opening = database();
  const bool ready = co_await opening;
  if (!ready) co_return -1;
  auto job = onWorker(
      [e = engine_.get(), r = std::move(row), c = std::move(*columns)] { return e->updateUser(r, c); });
  const long long result = co_await job;
  co_return result;
}

QCoro::Task<VekoDatabaseHelper::Rows> VekoDatabaseHelper::queryAllRows(QString table, QString orderBy) {
  const TableDef* t = tixo::store::findTable(table);
  // Two kinds of "nothing" are kept apart here: an empty string means that no ordering was asked
  // for, while an empty optional means that the ordering was refused.
  std::optional<std::string> order;
  if (t)
    order = orderBy.isEmpty() ? std::optional<std::string>(std::string())
                              : tixo::store::canonicalOrderBy(*t, orderBy);
  if (!t || !order) {
    tixoDebugLOCALDB(QStringLiteral("ERROR queryAllRows() failed: refused, ") +
                     (t ? QStringLiteral("unknown ordering [") + orderBy + u']'
                        : QStringLiteral("unknown table [") + table + u']'));
    co_return Rows{};
  }
  auto opening = database();
  const bool ready = co_await opening;
  if (!ready) {
    tixoDebugLOCALDB(QStringLiteral("ERROR queryAllRows() failed: the database is not open"));
    co_return Rows{};
  }
  // The rows travel in a shared_ptr, so taking the result out of the future copies a pointer and
  // not the rows. A null pointer means that the job threw; the caller then gets an empty list.
  auto job =
      onWorker([e = engine_.get(), t, o = *order] { return std::make_shared<Rows>(e->queryAllRows(*t, o)); });
  std::shared_ptr<Rows> rows = co_await job;
  if (!rows) co_return Rows{};
  co_return std::move(*rows);
}

std::optional<VekoDatabaseHelper::TextColumnsQuery> VekoDatabaseHelper::resolveTextColumns(
    const QString& table, const QStringList& columns, const QString& orderBy, const char* caller) {
  const TableDef* t = tixo::store::findTable(table);
  std::optional<std::string> order;
  std::vector<const tixo::store::ColumnDef*> defs;
  // An empty column list counts as unknown, since a SELECT needs at least one column.
  bool known = t != nullptr && !columns.isEmpty();
  if (t) {
    order = orderBy.isEmpty() ? std::optional<std::string>(std::string())
                              : tixo::store::canonicalOrderBy(*t, orderBy);
    for (const QString& c : columns) {
      const tixo::store::ColumnDef* def = tixo::store::findColumn(*t, c.toStdString());
      if (!def) known = false;
      // An unknown column puts a null pointer into defs, but known is false by then and the list
      // never leaves this function.
      defs.push_back(def);
    }
  }
  if (!known || !order) {
    tixoDebugLOCALDB(QStringLiteral("ERROR ") + QLatin1String(caller) +
                     QStringLiteral("() failed: refused, ") +
                     (!t       ? QStringLiteral("unknown table [") + table + u']'
                      : !order ? QStringLiteral("unknown ordering [") + orderBy + u']'
                               : QStringLiteral("unknown columns [") + columns.join(u',') + u']'));
    return std::nullopt;
  }
  return TextColumnsQuery{t, std::move(defs), *order};
}

QCoro::Task<tixo::store::TextRows> VekoDatabaseHelper::queryTextColumns(QString table, QStringList columns,
                                                                        QString orderBy, int limit) {
  std::optional<TextColumnsQuery> query = resolveTextColumns(table, columns, orderBy, "queryTextColumns");
  if (!query) co_return tixo::store::TextRows{};
  auto opening = database();
  const bool ready = co_await opening;
  if (!ready) {
    tixoDebugLOCALDB(QStringLiteral("ERROR queryTextColumns() failed: the database is not open"));
    co_return tixo::store::TextRows{};
  }
  auto job = onWorker([e = engine_.get(), q = std::move(*query), limit] {
    return std::make_shared<tixo::store::TextRows>(e->queryTexts(*q.table, q.columns, q.orderBy, limit));
  });
  std::shared_ptr<tixo::store::TextRows> rows = co_await job;
  if (!rows) co_return tixo::store::TextRows{};
  co_return std::move(*rows);
}

QFuture<bool> VekoDatabaseHelper::readTextChunksAside(QString table, QStringList columns, QString orderBy,
                                                      std::size_t chunkBytes,
                                                      std::function<void(tixo::store::TextRows&&)> onChunk) {
  std::optional<TextColumnsQuery> query = resolveTextColumns(table, columns, orderBy, "readTextChunksAside");
  // This does not open the file itself: before a first database() call has succeeded the answer is
  // a finished future holding false. open_ is read here, on the caller's thread, and not in the
  // pool job.
  if (!query || !open_ || inSubWindow()) return QtFuture::makeReadyFuture(false);
  const QString file = databaseFile();
  const std::string sql =
      tixo::store::StoreEngine::textColumnsSql(*query->table, query->columns, query->orderBy);
  return QtConcurrent::run([this, file, sql, chunkBytes, generation = fileGeneration_.load(),
                            onChunk = std::move(onChunk)]() -> bool {
    // onChunk runs on the pool thread, not on the caller's. Chunks it received before an error are
    // not taken back, so the caller should treat the data as complete only when the future gives
    // true.
    try {
      tixo::store::Database db;
      tixo::store::SqlError e;
      if (db.openReadOnly(file, &e) &&
          db.queryTextChunks(sql, std::max<std::size_t>(1, chunkBytes), onChunk, &e))
        return true;
      tixoDebugLOCALDB(QStringLiteral("ERROR readTextChunksAside() failed: ") + e.text());
      reportDamageAside(e, generation);
    } catch (const std::exception& e) {
      tixoDebugLOCALDB(QStringLiteral("ERROR readTextChunksAside() failed: ") + QString::fromUtf8(e.what()));
    }
    return false;
  });
}

namespace {

// Range `part` of `parts` over the keys [low, high], of about equal widths;
// none when the keys run out before it (fewer keys than ranges).
std::optional<std::pair<qint64, qint64>> keyRange(qint64 low, qint64 high, int part, int parts) {
  // Offsets from low in unsigned arithmetic: the span of two 64-bit keys
  // need not fit a qint64.
  const quint64 span = quint64(high) - quint64(low);
  // Adding 1 after the rounded-down division makes parts * width larger than span, so the ranges
  // together reach the highest key.
  const quint64 width = span / quint64(parts) + 1;
  // The test divides because width * part could overflow. With low 1, high 2 and 4 parts, span and
  // width are both 1: part 1 still gets key 2, and part 2 gets nothing because 1 > 1 / 2. Part 0
  // always has a range.
  if (part > 0 && width > span / quint64(part)) return std::nullopt;  // width * part > span
  const quint64 offset = width * quint64(part);
  // The inner min stops a range at high when fewer than width keys are left. It compares against
  // what remains instead of adding first, so the sum cannot wrap around.
  const quint64 last = part == parts - 1 ? span : offset + std::min(width - 1, span - offset);
  return std::pair<qint64, qint64>{qint64(quint64(low) + offset), qint64(quint64(low) + last)};
}

}  // namespace

QFuture<bool> VekoDatabaseHelper::readTextChunksAsideInParts(
    QString table, QStringList columns, QString orderBy, int parts, std::size_t chunkBytes,
    std::function<void(int part, tixo::store::TextRows&&)> onChunk) {
  // This moves the parameters out through its reference captures, so it may be called once at
  // most, and only as the last thing the function does. All rows then arrive as part 0.
  const auto oneRange = [&] {
    return readTextChunksAside(
        std::move(table), std::move(columns), std::move(orderBy), chunkBytes,
        [onChunk = std::move(onChunk)](tixo::store::TextRows&& rows) { onChunk(0, std::move(rows)); });
  };
  if (parts <= 1) return oneRange();
  std::optional<TextColumnsQuery> query =
      resolveTextColumns(table, columns, orderBy, "readTextChunksAsideInParts");
  if (!query) return QtFuture::makeReadyFuture(false);
  const char* key = query->table->integerKey;
  // Splitting by key keeps the requested order only when that order is the key, ascending: then
  // part 0 followed by part 1 and so on gives the whole result. The text was rebuilt by
  // canonicalOrderBy(), so "ROOMCODE" on the room table compares here as "roomcode ASC".
  if (!key || query->orderBy != std::string(key) + " ASC") return oneRange();
  if (!open_ || inSubWindow()) return QtFuture::makeReadyFuture(false);
  const QString file = databaseFile();
  // The ordering is left empty because readRange() appends its own WHERE and ORDER BY to this
  // text.
  const std::string select = tixo::store::StoreEngine::textColumnsSql(*query->table, query->columns, {});
  // Two queries of one aggregate each: SQLite finds the smallest and the
  // largest key in the key's tree only so; min() and max() side by side in
  // one query scan the whole table.
  const std::string ofTable = std::string(" FROM ") + query->table->name;
  const std::string bounds = std::string("SELECT (SELECT min(") + key + ")" + ofTable +
                             ") AS low, (SELECT max(" + key + ")" + ofTable + ") AS high";
  const std::string keyName = key;
  chunkBytes = std::max<std::size_t>(1, chunkBytes);
  return QtConcurrent::run([this, file, select, bounds, keyName, parts, chunkBytes,
                            generation = fileGeneration_.load(), onChunk = std::move(onChunk)]() -> bool {
    // One range, read on its own connection. The keys are numbers this
    // reader computed, so they go into the statement as text.
    auto readRange = [&](tixo::store::Database& db, int part, qint64 from, qint64 to) {
      // BETWEEN includes both ends, which fits keyRange(): its ranges include their last key, and
      // the next range starts one above it.
      const std::string sql = select + " WHERE " + keyName + " BETWEEN " + std::to_string(from) + " AND " +
                              std::to_string(to) + " ORDER BY " + keyName + " ASC";
      tixo::store::SqlError e;
      // onChunk is shared by all ranges and is called from several threads at once, so it has to
      // cope with that. Within one part the chunks come from a single thread, and the part number
      // tells the caller where they belong.
      if (db.queryTextChunks(
              sql, chunkBytes, [&](tixo::store::TextRows&& rows) { onChunk(part, std::move(rows)); }, &e))
        return true;
      tixoDebugLOCALDB(QStringLiteral("ERROR readTextChunksAsideInParts() failed: ") + e.text());
      reportDamageAside(e, generation);
      return false;
    };
    try {
      tixo::store::Database db;
      tixo::store::SqlError e;
      if (!db.openReadOnly(file, &e)) {
        tixoDebugLOCALDB(QStringLiteral("ERROR readTextChunksAsideInParts() failed: ") + e.text());
        reportDamageAside(e, generation);
        return false;
      }
      const tixo::store::Rows range = db.query(bounds, &e);
      if (e.failed() || range.size() != 1) {
        tixoDebugLOCALDB(QStringLiteral("ERROR readTextChunksAsideInParts() failed: ") + e.text());
        reportDamageAside(e, generation);
        return false;
      }
      // The smallest and largest key of an empty table are NULL. That is a successful read without
      // rows, so the result is true and onChunk is not called.
      const tixo::Json lowest = range.front().value("low", tixo::Json());
      const tixo::Json highest = range.front().value("high", tixo::Json());
      if (lowest.is_null() || highest.is_null()) return true;  // an empty table
      if (!lowest.is_number_integer() || !highest.is_number_integer()) return false;
      const auto low = lowest.get<qint64>();
      const auto high = highest.get<qint64>();
      // The other ranges on pool threads of their own; the first one here.
      std::vector<QFuture<bool>> others;
      // Part 0 is left out here because this thread reads it below, on the connection that is
      // already open.
      for (int part = 1; part < parts; ++part) {
        const auto keys = keyRange(low, high, part, parts);
        // Once one part has no keys, the later ones have none either. onChunk is then simply never
        // called for those part numbers, so the caller must not wait for them.
        if (!keys) break;
        others.push_back(QtConcurrent::run([&, part, from = keys->first, to = keys->second]() -> bool {
          // The exception is caught inside the task because the future would otherwise throw it
          // again at result(), and the loop below would end before it had waited for the other
          // ranges.
          try {
            tixo::store::Database own;
            tixo::store::SqlError openError;
            if (!own.openReadOnly(file, &openError)) {
              tixoDebugLOCALDB(QStringLiteral("ERROR readTextChunksAsideInParts() failed: ") +
                               openError.text());
              reportDamageAside(openError, generation);
              return false;
            }
            return readRange(own, part, from, to);
          } catch (const std::exception& failure) {
            tixoDebugLOCALDB(QStringLiteral("ERROR readTextChunksAsideInParts() failed: ") +
                             QString::fromUtf8(failure.what()));
            return false;
          }
        }));
      }
      const auto first = keyRange(low, high, 0, parts);
      bool ok = false;
      // A failure must not leave this block directly: the other ranges still use sql text,
      // callback and other locals of this job by reference. It is logged, ok stays false and the
      // waiting below still happens.
      try {
        ok = readRange(db, 0, first->first, first->second);
      } catch (const std::exception& failure) {
        tixoDebugLOCALDB(QStringLiteral("ERROR readTextChunksAsideInParts() failed: ") +
                         QString::fromUtf8(failure.what()));
      }
      // Every range ends before this job does: they use its captures.
      for (QFuture<bool>& other : others) ok = other.result() && ok;
      return ok;
    } catch (const std::exception& e) {
      tixoDebugLOCALDB(QStringLiteral("ERROR readTextChunksAsideInParts() failed: ") +
                       QString::fromUtf8(e.what()));
    }
    return false;
  });
}

// --- write generations ---

quint64 VekoDatabaseHelper::writeGeneration(const QString& table) const {
  // A reader takes this number before its read and compares it afterwards; a different number
  // means that a write was marked in between. Pass the schema list's spelling, since the marks are
  // stored under it and QString keys differ by case. A table without marks of its own counts as 0.
  const QMutexLocker lock(&generationMutex_);
  return everyTableGeneration_ + generations_.value(table);
}

void VekoDatabaseHelper::markWrite(const QString& table) {
  const QMutexLocker lock(&generationMutex_);
  // An empty name raises the counter that is added to each table's number, so one step changes the
  // answer for all tables, including those not marked before.
  if (table.isEmpty())
    ++everyTableGeneration_;
  else
    ++generations_[table];
}

VekoDatabaseHelper::WriteMark::WriteMark(VekoDatabaseHelper& helper, QString table)
    : helper_(helper), table_(std::move(table)) {
  // Marking at both ends is what makes overlaps visible. If the number is 7, the write raises it
  // to 8 at its start and to 9 at its end: a read begun before the write sees the first step, one
  // begun during it sees the second.
  helper_.markWrite(table_);
}

// As a destructor this also runs when the coroutine leaves early, for example because the file did
// not open. Readers may then discard a result that was still good, but do not keep one that a
// write has overtaken.
VekoDatabaseHelper::WriteMark::~WriteMark() { helper_.markWrite(table_); }

QCoro::Task<int> VekoDatabaseHelper::writeBatch(int path, QString table, QString keyColumn, Rows rows,
                                                ChunkOptions options, bool chunked) {
  // path must be the number of a ChunkJob::Path value. Upsert batches and chunked inserts share
  // this method and differ in path, in the chunking and in the wording of the log.
  const auto jobPath = ChunkJob::Path(path);
  const char* operation = jobPath == ChunkJob::Path::Upsert ? "upsertBatchRawSQL()" : "insertBatchInChunks()";
  if (inSubWindow() || rows.empty()) co_return 0;
  const TableDef* t = knownTable(table, operation);
  if (!t) co_return 0;
  const ColumnDef* key = tixo::store::findColumn(*t, keyColumn.toStdString());
  if (!key) {
    tixoDebugLOCALDB(QString::fromLatin1(operation) + QStringLiteral(": refused, unknown key column [") +
                     keyColumn + QStringLiteral("] of ") + table);
    co_return 0;
  }
  // The columns are read from the first row before the rows are filtered, so that row sets the
  // columns even if its own key is rejected later. If it has an unknown or doubled column, the
  // whole batch is refused.
  auto columns = rowColumns(*t, rows.front(), operation);
  if (!columns) co_return 0;

  const WriteMark mark(*this, QString::fromLatin1(t->name));
  auto opening = database();
  const bool ready = co_await opening;
  if (!ready) {
    tixoDebugLOCALDB(jobPath == ChunkJob::Path::Upsert
                         ? QStringLiteral("VekoDatabaseHelper.upsertBatchRawSQL() DB is Not Open!")
                         : QStringLiteral("Database is not open."));
    co_return 0;
  }

  rows = keepIntegerKeys(*t, *key, std::move(rows), operation);
  // From here on n counts the rows that are left after the filter, so the progress and the final
  // log line do not include skipped rows. If none are left, the loop does not run and the result
  // is 0.
  const size_t n = rows.size();
  // Without chunking one step covers all rows; the lower bound of 1 keeps the step from being
  // zero.
  const size_t step = chunked ? size_t(kChunkSize) : std::max<size_t>(1, n);
  int written = 0;
  size_t done = 0;
  // Each chunk is a worker job of its own and is awaited before the next is queued. Jobs of other
  // callers can therefore run between two chunks, and chunks already written stay if a later one
  // fails.
  for (size_t i = 0; i < n; i += step) {
    ChunkJob job;
    job.path = jobPath;
    job.table = t;
    job.key = key;
    job.columns = *columns;
    job.enableUpdate = options.enableUpdate;
    job.updateCase = options.updateCase;
    job.total = n;
    // The last chunk may be shorter: if kChunkSize were 2, five rows would go as [0,2), [2,4) and
    // [4,5).
    const size_t end = std::min(i + step, n);
    job.rows.assign(std::make_move_iterator(rows.begin() + qsizetype(i)),
                    std::make_move_iterator(rows.begin() + qsizetype(end)));
    if (jobPath == ChunkJob::Path::Raw) tixoDebugLOCALDB(QStringLiteral("@1 insertBatchRawSQL()"));
    if (jobPath == ChunkJob::Path::Lookup) tixoDebugLOCALDB(QStringLiteral("@1 insertBatch()"));
    auto chunk = onWorker([e = engine_.get(), j = std::move(job)] { return e->writeChunk(j); });
    const tixo::store::ChunkOutcome outcome = co_await chunk;
    written += outcome.written;
    // done counts rows handed to the worker, and written counts rows the engine reports as stored.
    // Progress follows done, so it reaches 100% even when some rows were not written.
    done += end - i;
    if (chunked && options.isLoginTime) {
      // With 200 of 300 rows done this is 66.67, shown as 67%. n cannot be zero inside the loop.
      const long percent = std::lround(double(done) / double(n) * 100.0);
      Q_EMIT loginWriteProgress(options.message + QStringLiteral(" (") + QString::number(percent) +
                                QStringLiteral("%)"));
    }
  }
  if (chunked)
    tixoDebugLOCALDB(QStringLiteral("insertBatchInChunks: ALL_DONE ") + QString::number(n) +
                     QStringLiteral(" records"));
  co_return written;
}

QCoro::Task<int> VekoDatabaseHelper::insertBatchInChunks(QString table, QString keyColumn, Rows rows,
                                                         QString description, ChunkOptions options) {
  Q_UNUSED(description);  // the caller's own label; the batch does not read it
  // Either option alone selects the Raw path, while Lookup is taken when neither is set.
  // isLoginTime also turns on the progress signal in writeBatch().
  const bool raw = options.force || options.isLoginTime;
  const int path = int(raw ? ChunkJob::Path::Raw : ChunkJob::Path::Lookup);
  auto batch =
      writeBatch(path, std::move(table), std::move(keyColumn), std::move(rows), std::move(options), true);
  const int written = co_await batch;
  co_return written;
}

QCoro::Task<int> VekoDatabaseHelper::upsertBatchRawSQL(QString description, Rows rows, QString table,
                                                       QString keyColumn) {
  Q_UNUSED(description);
  // The batch goes as one job with default options, so it sends no login progress.
  auto batch = writeBatch(int(ChunkJob::Path::Upsert), std::move(table), std::move(keyColumn),
                          std::move(rows), ChunkOptions{}, false);
  const int written = co_await batch;
  co_return written;
}

QCoro::Task<> VekoDatabaseHelper::deleteRecord(QString table, QString roomcode) {
  if (inSubWindow()) co_return;
  const TableDef* t = tixo::store::findTable(table);
  // Rows are deleted by room here, so a table without a roomcode column, such as the badge table,
  // is refused before anything is marked or queued.
  if (!t || !tixo::store::findColumn(*t, "roomcode")) {
    tixoDebugLOCALDB(QStringLiteral("deleteRecord 실패: refused, no roomcode column in [") + table + u']');
    co_return;
  }
  const WriteMark mark(*this, QString::fromLatin1(t->name));
  auto opening = database();
  const bool ready = co_await opening;
  if (!ready) {
    tixoDebugLOCALDB(QStringLiteral("deleteRecord 실패: the database is not open"));
    co_return;
  }
  auto job = onWorker(
      [e = engine_.get(), t, code = tixo::Json(roomcode.toStdString())] { e->deleteRecord(*t, code); });
  co_await job;
}

QCoro::Task<int> VekoDatabaseHelper::deleteKeys(QString table, QString keyColumn, QStringList keys) {
  if (inSubWindow() || keys.isEmpty()) co_return 0;
  const TableDef* t = knownTable(table, "deleteKeys()");
  if (!t) co_return 0;
  const ColumnDef* key = tixo::store::findColumn(*t, keyColumn.toStdString());
  if (!key) {
    tixoDebugLOCALDB(QStringLiteral("deleteKeys(): refused, unknown key column [") + keyColumn +
                     QStringLiteral("] of ") + table);
    co_return 0;
  }
  const WriteMark mark(*this, QString::fromLatin1(t->name));
  auto opening = database();
  const bool ready = co_await opening;
  if (!ready) {
    tixoDebugLOCALDB(QStringLiteral("deleteKeys(): the database is not open"));
    co_return 0;
  }
  int deleted = 0;
  // The keys go out in groups of kChunkSize, each as its own job. A group whose job threw counts
  // as 0 and the loop goes on with the next, so the sum can be lower than the number of keys
  // without saying which ones remain.
  for (qsizetype i = 0; i < keys.size(); i += kChunkSize) {
    std::vector<tixo::Json> chunk;
    for (qsizetype j = i; j < std::min(keys.size(), i + kChunkSize); ++j)
      chunk.emplace_back(keys[j].toStdString());
    auto job =
        onWorker([e = engine_.get(), t, key, c = std::move(chunk)] { return e->deleteKeys(*t, *key, c); });
    const int n = co_await job;
    deleted += n;
  }
  co_return deleted;
}

QCoro::Task<> VekoDatabaseHelper::setNaviCode(QString text) {
  if (inSubWindow()) co_return;
  // The sub window test is the only difference from setNaviCodeForBackground(), which writes from
  // whichever window calls it.
  auto write = setNaviCodeForBackground(std::move(text));
  co_await write;
}

QCoro::Task<> VekoDatabaseHelper::setNaviCodeForBackground(QString text) {
  // The mark is set here and not in setNaviCode(), so both ways of writing the code are covered by
  // one mark.
  const WriteMark mark(*this, QString::fromLatin1(tixo::store::table::navigation));
  auto opening = database();
  const bool ready = co_await opening;
  if (!ready) co_return;
  auto job = onWorker([e = engine_.get(), text] { e->setNaviCode(text); });
  co_await job;
}

QCoro::Task<QString> VekoDatabaseHelper::getNaviCode() {
  if (inSubWindow()) co_return QString();
  auto opening = database();
  const bool ready = co_await opening;
  if (!ready) co_return QString();
  auto job = onWorker([e = engine_.get()] { return e->getNaviCode(); });
  const std::optional<QString> code = co_await job;
  // An empty string is also the answer for a sub window or a file that is not open. A failed read
  // throws, so that callers do not mistake it for an empty code; the optional is empty as well
  // when the job itself threw.
  if (!code) throw StoreReadError("getNaviCode(): the navigation row could not be read");
  co_return *code;
}

QCoro::Task<> VekoDatabaseHelper::setBadgeCount(qint64 count) {
  if (inSubWindow()) co_return;
  const WriteMark mark(*this, QString::fromLatin1(tixo::store::table::badge));
  auto opening = database();
  const bool ready = co_await opening;
  if (!ready) co_return;
  auto job = onWorker([e = engine_.get(), count] { e->setBadgeCount(count); });
  co_await job;
}

QCoro::Task<qint64> VekoDatabaseHelper::getBadgeCount() {
  auto opening = database();
  const bool ready = co_await opening;
  // -1 means that the file is not open, while a row that could not be read throws below. Unlike
  // getNaviCode(), this also reads the file for a sub window.
  if (!ready) co_return -1;
  auto job = onWorker([e = engine_.get()] { return e->getBadgeCount(); });
  const std::optional<long long> count = co_await job;
  if (!count) throw StoreReadError("getBadgeCount(): the badge row could not be read");
  co_return *count;
}

QCoro::Task<> VekoDatabaseHelper::withConnection(std::function<void(tixo::store::Database&)> fn) {
  // What fn will do with the connection is not known here, so all tables are marked as written,
  // even if it only reads.
  const WriteMark mark(*this, QString());
  auto opening = database();
  const bool ready = co_await opening;
  if (!ready) co_return;
  // fn runs on the worker thread and holds up the other jobs until it returns. It should use the
  // connection only during the call, because a kept reference would be used outside the worker's
  // order. An exception from fn is logged by onWorker() and does not reach the caller.
  auto job = onWorker([e = engine_.get(), fn = std::move(fn)] { fn(e->connection()); });
  co_await job;
}
