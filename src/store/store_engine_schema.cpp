// The store's file, schema and versions: opening, the full creation, the
// upgrade and downgrade steps, the reset, the table check and the size dump.

#include "foundation/debug_channels.h"
#include "store/store_engine.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sqlite3.h>

namespace tixo::store {
namespace {

// Schema versions with a history of their own.
constexpr int kVersionBoxPools = 241001;
constexpr int kVersionReset251001 = 251001;

// Where an older build kept the file, below the application-support folder.
constexpr const char* kLegacyDatabasesFolder = "databases";

// SQLite keeps these beside the file in WAL mode; they belong to it.
const char* const kCompanionSuffixes[] = {"-wal", "-shm"};

QString qs(const std::string& s) { return QString::fromStdString(s); }

// function appears only in log lines. table is what the check looks for and what initNewTables
// compares with the requested name.
struct CreatorDef {
  const char* function;
  const char* table;
};

// The position in this list is the number of the Creator value, which also indexes ready_. A
// change in the order of the enum has to be made here too, or a creator would make another one's
// table.
constexpr CreatorDef kCreators[StoreEngine::kCreatorCount] = {
    {"initializeNaviTable", table::navigation},
    {"initializeBadgeTable", table::badge},
    {"initializeUserPoolTable", table::userpool},
    {"initializeEdrMainPoolTable", table::edrmainpool},
    {"initializeEdrTabPoolTable", table::edrtabpool},
    {"initializeEdrFinalPoolTable", table::edrfinalpool},
    {"initializeEdrPermissionPoolTable", table::edrpermissionpool},
    {"initializeEdrUserPoolTable", table::edruserpool},
    {"initializeEdrSectionPoolTable", table::edrsectionpool},
    {"initializeEdrActivityPoolTable", table::edractivitypool},
    {"initializeEdrActivityContentPoolTable", table::edractivitycontentpool},
};

// The label is used only in the log line of a failed check and need not be unique; the two box
// tables share one.
struct ResetStep {
  const char* label;
  const char* table;
};

// The order in which the reset empties the tables (veko_emotionpool is only dropped).
constexpr ResetStep kResetSteps[] = {
    {"tableNavi", table::navigation},
    {"tableBadge", table::badge},
    {"tableRoom", table::room},
    {"tableMessage", table::messagepool},
    {"tableBox", table::boxpool},
    {"tableBox", table::boxresponsepool},
    {"tableUserPool", table::userpool},
    {"tableVekoSchedule", table::schedulepool},
    {"tableEdrMain", table::edrmainpool},
    {"tableEdrPermission", table::edrpermissionpool},
    {"tableEdrUser", table::edruserpool},
    {"tableEdrTab", table::edrtabpool},
    {"tableEdrSection", table::edrsectionpool},
    {"tableEdrActivity", table::edractivitypool},
    {"tableEdrActivityContent", table::edractivitycontentpool},
    {"tableEdrFinal", table::edrfinalpool},
};

// veko_user is left out on purpose of this list, because dropTables drops it only when the login
// is not to be kept. A new table that a reset should remove has to be added here.
constexpr const char* kDropOrder[] = {
    table::navigation,
    table::badge,
    table::room,
    table::messagepool,
    table::boxpool,
    table::boxresponsepool,
    table::userpool,
    table::schedulepool,
    table::emotionpool,
    table::edrmainpool,
    table::edrpermissionpool,
    table::edruserpool,
    table::edrtabpool,
    table::edrsectionpool,
    table::edractivitypool,
    table::edractivitycontentpool,
    table::edrfinalpool,
};

// The lookup result is dereferenced unchecked, so this takes only names that the schema knows. For
// a name from elsewhere, call findTable and test the pointer, as deleteAllTableRecordsImpl does.
const TableDef& def(const char* name) { return *findTable(std::string_view(name)); }

// Identifiers read from sqlite_master are not ours; quote them.
std::string quotedIdentifier(const std::string& name) {
  // SQL escapes a double quote inside a quoted identifier by doubling it, so a"b becomes "a""b".
  std::string out = "\"";
  for (char c : name) {
    out += c;
    if (c == '"') out += '"';
  }
  out += '"';
  return out;
}

// A missing source counts as success, because the companion files need not exist. The target is
// removed first since QFile::copy does not overwrite, and the source is deleted only after the
// copy has worked.
bool moveFile(const QString& from, const QString& to) {
  if (!QFile::exists(from)) return true;
  QFile::remove(to);
  return QFile::copy(from, to) && QFile::remove(from);
}

}  // namespace

// ---------------------------------------------------------------------------
// Opening

void StoreEngine::_migrateAndCleanOldDB(const QString& folder, const QString& newPath) {
  const QString oldPath =
      folder + u'/' + QLatin1String(kLegacyDatabasesFolder) + u'/' + QLatin1String(kDatabaseFileName);
  if (!QFile::exists(oldPath)) return;
  // The older copy is taken over only when nothing is at the new place yet, so a file already in
  // use there is not overwritten.
  if (!QFile::exists(newPath)) {
    // moveFile stands to the left of && below, so each companion is still tried after an earlier
    // move has failed. ok only decides whether the log line says incomplete.
    bool ok = moveFile(oldPath, newPath);
    for (const char* suffix : kCompanionSuffixes)
      ok = moveFile(oldPath + QLatin1String(suffix), newPath + QLatin1String(suffix)) && ok;
    tixoDebugLOCALDB(QStringLiteral("_migrateAndCleanOldDB(): moved ") + oldPath + QStringLiteral(" -> ") +
                     newPath + (ok ? QString() : QStringLiteral(" (incomplete)")));
    return;
  }
  // Both exist: the copy in the application-support folder wins.
  QFile::remove(oldPath);
  // The companions go together with their file; a write-ahead log has no use without the database
  // it belongs to.
  for (const char* suffix : kCompanionSuffixes) QFile::remove(oldPath + QLatin1String(suffix));
  tixoDebugLOCALDB(QStringLiteral("_migrateAndCleanOldDB(): removed the older copy ") + oldPath);
}

void StoreEngine::moveDamagedAside(const QString& path, qint64 nowMs, const SqlError& why) {
  // The connection is closed before the files are touched, so that it no longer holds or writes
  // them while they are renamed.
  db_.close();
  const QString stamp = QDateTime::fromMSecsSinceEpoch(nowMs).toString(QStringLiteral("yyyyMMdd-HHmmss"));
  // The new name is the old one plus .damaged- and the time, for example .damaged-20300102-030405.
  // If that name is taken, -2, -3 and so on are tried until one is free.
  QString target = path + QStringLiteral(".damaged-") + stamp;
  for (int n = 2; QFile::exists(target); ++n)
    target = path + QStringLiteral(".damaged-") + stamp + u'-' + QString::number(n);
  const bool moved = QFile::rename(path, target);
  // The companions take the same new name, so the set aside still belongs together. One that
  // cannot be renamed is deleted, because SQLite would otherwise find it beside the fresh file of
  // the same name.
  for (const char* suffix : kCompanionSuffixes) {
    const QString companion = path + QLatin1String(suffix);
    if (QFile::exists(companion) && !QFile::rename(companion, target + QLatin1String(suffix)))
      QFile::remove(companion);
  }
  if (!moved) QFile::remove(path);  // a cache that cannot be kept aside is not worth keeping
  tixoDebugLOCALDB(
      QStringLiteral("openDB(): ") + why.text() +
      (moved ? QStringLiteral(": the damaged file was moved aside to ") + QFileInfo(target).fileName()
             : QStringLiteral(": the damaged file could not be moved aside and was removed")) +
      QStringLiteral("; a fresh cache is made"));
}

// The answer only requests the reset; runVersionStep carries it out. That caller passes
// kSchemaVersion as newVersion, so an upgrade coming from there asks for a reset.
bool StoreEngine::_onUpgradeDB(int oldVersion, int newVersion) {
  if (oldVersion >= newVersion) return false;
  tixoDebugLOCALDB(QStringLiteral("VekoDatabaseHelper._onUpgradeDB: ver: ") + QString::number(newVersion) +
                   QStringLiteral(" oldVersion: ") + QString::number(oldVersion));
  if (newVersion == kVersionReset251001 || newVersion == kSchemaVersion) return true;
  for (const char* name : {table::boxpool, table::boxresponsepool}) {
    SqlError e;
    if (db_.exec(createTableSql(def(name), true), &e))
      tixoDebugLOCALDB(QString::fromUtf8(name) + QStringLiteral(" 테이블 생성 성공"));
    else
      tixoDebugLOCALDB(QString::fromUtf8(name) + QStringLiteral(" CREATE TABLE ERROR: ") + e.text());
  }
  return false;
}

// A newer file is reset only for the two target versions named in the return line. For other
// targets the tables stay as they are and runVersionStep only changes the version stamp.
bool StoreEngine::_onDowngradeDB(int oldVersion, int newVersion) {
  const bool older = oldVersion > newVersion;
  tixoDebugLOCALDB(QStringLiteral("VekoDatabaseHelper._onDowngradeDB: ") + tixo::debug::text(older) +
                   QStringLiteral(" ver: ") + QString::number(newVersion) + QStringLiteral(" oldVersion: ") +
                   QString::number(oldVersion));
  return older && (newVersion == kVersionBoxPools || newVersion == kVersionReset251001);
}

// Reads the stored version, lets it choose between creation, upgrade and downgrade, then stamps
// the current version, all in one transaction. If it is interrupted, the old version is still in
// the file and the next open starts the step again.
bool StoreEngine::runVersionStep(bool* resetRan, SqlError* error) {
  Transaction tx(db_, error);
  if (!tx.active()) return false;
  const Rows versionRows = db_.query("PRAGMA user_version", error);
  if (error->failed()) return false;
  if (versionRows.empty() || versionRows.front().empty()) {
    *error = SqlError{1, QStringLiteral("PRAGMA user_version gave no value")};
    return false;
  }
  const int stored = versionRows.front().begin()->get<int>();
  bool reset = false;
  // SQLite reports 0 for a file whose user_version was never set, which is how a new file is
  // recognised.
  if (stored == 0) {
    onCreateDB();
  } else if (stored < kSchemaVersion) {
    reset = _onUpgradeDB(stored, kSchemaVersion);
  } else if (stored > kSchemaVersion) {
    reset = _onDowngradeDB(stored, kSchemaVersion);
  }
  // The reset of an older schema runs here, inside the open step, so that
  // nothing reads the old tables and the version is stamped only with it.
  if (reset) resetSteps(true);
  if (stored != kSchemaVersion && !db_.exec("PRAGMA user_version = " + std::to_string(kSchemaVersion), error))
    return false;
  if (!tx.commit(error)) return false;
  *resetRan = reset;
  return true;
}

OpenOutcome StoreEngine::openDB(const QString& folder, bool subWindow, qint64 nowMs) {
  // With a connection already open the arguments are ignored, and resetRan is false because this
  // call did no reset.
  if (db_.isOpen()) return {true, false};
  // Both values are kept for rebuildIfDamaged, which needs the folder to find the file again and
  // must do nothing in the sub window.
  folder_ = folder;
  subWindow_ = subWindow;
  const QString newPath = folder + u'/' + QLatin1String(kDatabaseFileName);
  // The sub window shares the main window's file and never changes it: no
  // move, no creation, no version stamp.
  if (!subWindow) _migrateAndCleanOldDB(folder, newPath);

  // A second attempt follows a damaged file that was moved aside.
  for (int attempt = 0; attempt < 2; ++attempt) {
    // The error is new for each attempt, so the damage that ended the first one does not fail the
    // second.
    SqlError e;
    if (!db_.open(newPath, &e)) {
      tixoDebugLOCALDB(QStringLiteral("openDB() failed: ") + e.text());
      return {};
    }
    // Reading the schema reads the header: a file that is not a database or
    // whose first pages are damaged fails here.
    db_.query("SELECT count(*) FROM sqlite_master", &e);
    if (!e.failed() && !subWindow) {
      // The journal mode has to be set before runVersionStep, since SQLite cannot switch to WAL
      // inside a transaction.
      db_.query("PRAGMA journal_mode=WAL", &e);
      // In WAL mode NORMAL cannot corrupt the file; a power cut may lose the
      // last commits, which the next sync fetches again.
      if (!e.failed()) db_.exec("PRAGMA synchronous=NORMAL", &e);
    }
    bool resetRan = false;
    // A failure in the version step comes back through e, so the checks below treat it like one in
    // the statements before.
    if (!e.failed() && !subWindow) runVersionStep(&resetRan, &e);
    if (!e.failed()) return {true, resetRan};
    // For a damaged file, attempt 0 moves it aside and attempt 1 opens a fresh one, whose version
    // 0 leads to onCreateDB. Damage met again on attempt 1 ends the open, so there is no endless
    // loop. The sub window does not move the file.
    if (e.isDamage() && !subWindow && attempt == 0) {
      moveDamagedAside(newPath, nowMs, e);
      continue;
    }
    tixoDebugLOCALDB(QStringLiteral("openDB() failed: ") + e.text());
    // Closing here makes isOpen() false after a failed open, so a later openDB call tries again
    // instead of returning early.
    db_.close();
    return {};
  }
  return {};
}

void StoreEngine::reportDamage(const SqlError& error) {
  // The first damage is kept and later reports are ignored, as are errors of another kind.
  // rebuildIfDamaged uses the entry and clears it.
  if (error.isDamage() && !reportedDamage_.failed()) reportedDamage_ = error;
}

bool StoreEngine::quickCheck() {
  // Without a connection there is nothing to check, and true keeps the caller from treating that
  // as damage.
  if (!db_.isOpen()) return true;
  SqlError e;
  const Rows rows = db_.query("PRAGMA quick_check", &e);
  if (e.failed()) {
    // Damage it met is on the connection already; anything else (a busy
    // file, no memory) says nothing about the pages.
    tixoDebugLOCALDB(QStringLiteral("quick_check: ") + e.text());
    return !e.isDamage();
  }
  QStringList problems;
  for (const Row& row : rows) {
    for (auto it = row.begin(); it != row.end(); ++it) {
      // A value that is not text turns into an empty string and therefore counts as a problem,
      // like any text other than ok.
      const QString text = it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
      if (text != QLatin1String("ok")) problems << text;
    }
  }
  // No rows at all is a failure too, since a whole file answers with one row saying ok. The log
  // then reads "no answer" with 0 problems.
  if (problems.isEmpty() && !rows.empty()) return true;
  const QString first = problems.isEmpty() ? QStringLiteral("no answer") : problems.first();
  tixoDebugLOCALDB(QStringLiteral("quick_check: ") + QString::number(problems.size()) +
                   QStringLiteral(" problems, the first: ") + first);
  reportDamage(SqlError{SQLITE_CORRUPT, QStringLiteral("quick_check: ") + first});
  return false;
}

RebuildOutcome StoreEngine::rebuildIfDamaged(qint64 nowMs) {
  // Damage met by this connection's own statements comes before damage reported from elsewhere.
  // The error is copied because the connection is closed and opened again below, while the text is
  // still needed for the log.
  const SqlError why = db_.damage().failed() ? db_.damage() : reportedDamage_;
  if (!why.failed() || !db_.isOpen() || subWindow_) return {};
  // Cleared before the rebuild, so that the same report does not make the next call throw away the
  // fresh file.
  reportedDamage_ = SqlError{};

  // The login rows first, while the file still answers: a damaged message
  // table must not cost the user the sign-in.
  SqlError readError;
  const Rows stored = db_.query("SELECT usercode, data FROM veko_user ORDER BY rowid", &readError);
  std::vector<std::pair<std::string, std::string>> login;
  // A failed read leaves login empty and the rebuild goes on; the user then loses the stored login
  // but gets a working cache.
  if (!readError.failed()) {
    for (const Row& row : stored) {
      const auto code = row.find("usercode");
      const auto data = row.find("data");
      // Only rows in which both columns hold text are carried over; others are left out without a
      // log line.
      if (code != row.end() && code->is_string() && data != row.end() && data->is_string())
        login.emplace_back(code->get<std::string>(), data->get<std::string>());
    }
  }

  const QString path = folder_ + u'/' + QLatin1String(kDatabaseFileName);
  moveDamagedAside(path, nowMs, why);  // closes the connection: nothing more goes into that file
  ready_.fill(false);                  // the fresh file has none of the checked tables yet
  // openDB takes the folder by reference and assigns folder_ from it, so it is given a separate
  // copy.
  const QString folder = folder_;
  // This goes through the normal open because moveDamagedAside has closed the connection; with an
  // open one, openDB would return at once. The fresh file gets its tables there, veko_user
  // included.
  const OpenOutcome reopened = openDB(folder, false, nowMs);
  if (!reopened.open) {
    tixoDebugLOCALDB(QStringLiteral("rebuild after damage: no fresh cache could be made"));
    return {true, false, false};
  }

  bool kept = false;
  if (!login.empty()) {
    // The login rows go back all together or not at all: the first failing INSERT ends the loop,
    // and the commit is then not reached.
    SqlError e;
    Transaction tx(db_, &e);
    for (const auto& [code, data] : login) {
      if (tx.active() && !db_.exec("INSERT INTO veko_user (usercode, data) VALUES (?, ?)", &e,
                                   {tixo::Json(code), tixo::Json(data)}))
        break;
    }
    kept = tx.active() && !e.failed() && tx.commit(&e);
    if (!kept) tixoDebugLOCALDB(QStringLiteral("rebuild after damage: the login was not kept: ") + e.text());
  }
  tixoDebugLOCALDB(QStringLiteral("rebuild after damage: a fresh cache was made") +
                   (kept ? QStringLiteral(", the stored login kept")
                    : readError.failed()
                        ? QStringLiteral(", the stored login could not be read: ") + readError.text()
                        : QStringLiteral(", no stored login")));
  // Reaching this point means a fresh file is open. Only the last value varies, and it is false
  // both when no login was stored and when it could not be read or written.
  return {true, true, kept};
}

// ---------------------------------------------------------------------------
// Full creation, reset, drop

void StoreEngine::onCreateDB() {
  // Each statement has its own error and its failure is only logged, so one failing table does not
  // stop the rest. That matters because deleteAllTableRecordsImpl also calls onCreateDB when a
  // single table is missing and others may exist.
  auto guarded = [this](const char* tableName, const std::string& sql) {
    SqlError e;
    if (!db_.exec(sql, &e))
      tixoDebugLOCALDB(QString::fromUtf8(tableName) + QStringLiteral(" CREATE TABLE ERROR: ") + e.text());
    return !e.failed();
  };
  guarded(table::navigation, createTableSql(def(table::navigation), true));
  // Row 0 is the one that setNaviCode updates and getNaviCode reads. The badge table gets its row
  // 0 below for the same reason.
  guarded(table::navigation, "INSERT INTO veko_navigation (id, roomcode) VALUES (0,'undefined')");
  guarded(table::badge, createTableSql(def(table::badge), true));
  guarded(table::badge, "INSERT INTO veko_badge (id, count) VALUES (0,0)");
  for (const char* name : {table::room, table::user, table::messagepool, table::boxpool,
                           table::boxresponsepool, table::edrmainpool})
    guarded(name, createTableSql(def(name), true));
  // The trigger needs its table, so it is made only when the statement for the table succeeded.
  if (guarded(table::userpool, createTableSql(def(table::userpool), true)))
    guarded(table::userpool, userPoolTriggerSql(true));
  guarded(table::schedulepool, createTableSql(def(table::schedulepool), true));
  guarded(table::emotionpool, createTableSql(def(table::emotionpool), true));
}

// false is returned for a failed query as well as for a missing table, so the caller has to look
// at error before it trusts the answer.
bool StoreEngine::doesTableExist(const std::string& tableName, SqlError* error) {
  const Rows rows = db_.query("SELECT name FROM sqlite_master WHERE type='table' AND name=?", error,
                              {tixo::Json(tableName)});
  return !rows.empty();
}

StoreEngine::DeleteResult StoreEngine::deleteAllTableRecordsImpl(const std::string& tableName) {
  SqlError check;
  const bool exists = doesTableExist(tableName, &check);
  // This case is not logged here, because each caller words it in its own way.
  if (check.failed()) return DeleteResult::CheckFailed;
  if (!exists) onCreateDB();
  // The table name cannot be a bound value, so it is looked up in the schema first. An unknown
  // name ends as DeleteFailed without any DELETE being sent.
  const TableDef* t = findTable(std::string_view(tableName));
  const std::string sql = "DELETE FROM " + std::string(t ? t->name : tableName);
  SqlError e;
  if (!t || !db_.exec(sql, &e)) {
    tixoDebugLOCALDB(QStringLiteral("ERROR deleteAllTableRecords() [DELETE FROM ") + qs(tableName) +
                     QStringLiteral("] ---> failed: ") + e.text());
    return DeleteResult::DeleteFailed;
  }
  tixoDebugLOCALDB(QStringLiteral("deleteAllTableRecords() [DELETE FROM ") + qs(tableName) +
                   QStringLiteral("] ---> ") + QString::number(db_.changes()) +
                   QStringLiteral(" rows deleted"));
  return DeleteResult::Done;
}

void StoreEngine::deleteAllTableRecords(const std::string& tableName) {
  if (deleteAllTableRecordsImpl(tableName) == DeleteResult::CheckFailed)
    tixoDebugLOCALDB(QStringLiteral("ERROR deleteAllTableRecords() [DELETE FROM ") + qs(tableName) +
                     QStringLiteral("] ---> failed: the table check failed"));
}

void StoreEngine::dropTables(bool excludeLoginInfo) {
  tixoDebugLOCALDB(QStringLiteral("dropTables()"));
  // Each DROP has its own error, so a table that cannot be dropped is logged and the next ones
  // still go.
  auto drop = [this](const char* name) {
    SqlError e;
    if (!db_.exec("DROP TABLE IF EXISTS " + std::string(name) + " ", &e)) tixoDebugLOCALDB(e.text());
  };
  if (!excludeLoginInfo) drop(table::user);
  for (const char* name : kDropOrder) drop(name);
}

// Empties the tables, drops them and creates the schema anew, in that order. It opens no
// transaction itself; runVersionStep and resetDatabase both begin one before calling it.
void StoreEngine::resetSteps(bool excludeLoginInfo) {
  // Statements kept from before would only hold the dropped tables' schema.
  db_.clearStatementCache();
  auto empty = [this](const char* label, const char* tableName) {
    if (deleteAllTableRecordsImpl(tableName) == DeleteResult::CheckFailed)
      tixoDebugLOCALDB(QStringLiteral("[error] ") + QLatin1String(label) + QStringLiteral(" delete: ") +
                       QLatin1String(tableName));
  };
  if (!excludeLoginInfo) empty("tableLoginUser", table::user);
  for (const auto& step : kResetSteps) empty(step.label, step.table);
  dropTables(excludeLoginInfo);
  onCreateDB();
  // The statements run since the first clearing were prepared against the tables as they were
  // before the drop, so they are discarded as well.
  db_.clearStatementCache();
}

void StoreEngine::resetDatabase(bool excludeLoginInfo) {
  // One transaction: a reset cut short (a crash, a full disk) leaves the
  // cache as it was instead of half emptied.
  SqlError e;
  Transaction tx(db_, &e);
  if (!tx.active()) tixoDebugLOCALDB(QStringLiteral("resetDatabase(): ") + e.text());
  resetSteps(excludeLoginInfo);
  if (tx.active() && !tx.commit(&e)) tixoDebugLOCALDB(QStringLiteral("resetDatabase(): ") + e.text());
}

// ---------------------------------------------------------------------------
// Table check

void StoreEngine::addNewColumn() {
  SqlError e;
  const Rows columns = db_.query("PRAGMA table_info(veko_room)", &e);
  if (e.failed()) {
    tixoDebugLOCALDB(QStringLiteral("addRoomStateColumn(): ") + e.text());
    return;
  }
  for (const Row& c : columns)
    if (c.contains("name") && c["name"].is_string() && c["name"].get_ref<const std::string&>() == "state")
      return;
  // A default lets the column join a table that already holds rooms.
  if (!db_.exec("ALTER TABLE veko_room ADD COLUMN state TEXT NOT NULL DEFAULT 'N'", &e))
    tixoDebugLOCALDB(e.text());
}

// The return value says whether initNewTables may go on, not whether the table was made. It is
// false only when the navigation creator fails as a whole; other failures are logged and answered
// with true.
bool StoreEngine::runCreatorImpl(Creator creator, bool subWindow) {
  const auto index = size_t(creator);
  const CreatorDef& c = kCreators[index];
  const bool isNavi = creator == Creator::Navi;
  // In the sub window only the user pool table is checked; the other creators return before a
  // transaction is opened.
  if (subWindow && creator != Creator::UserPool) return true;

  auto failWhole = [&](const SqlError& e) {
    // With the flag cleared, the next check of this table by name runs the creator again.
    ready_[index] = false;
    if (isNavi) {  // the navigation creator's transaction is not guarded: it ends the check
      tixoDebugPrint(QStringLiteral("initNewtables(): ") + e.text());
      return false;
    }
    tixoDebugLOCALDB(QLatin1String(c.function) + QStringLiteral("(): ") + e.text());
    return true;
  };

  SqlError e;
  Transaction tx(db_, &e);
  if (!tx.active()) return failWhole(e);
  // The room table's extra column is handled along with the badge check, inside the same
  // transaction. addNewColumn logs its own errors, so a failure there does not end this creator.
  if (creator == Creator::Badge) addNewColumn();
  const bool exists = doesTableExist(c.table, &e);
  if (e.failed()) return failWhole(e);
  if (exists) {
    ready_[index] = true;
  } else {
    // Creation errors are kept apart from e. A failed CREATE is therefore logged and leaves ready_
    // false, but the check goes on to the commit, for the navigation table too.
    SqlError ce;
    bool ok = db_.exec(createTableSql(def(c.table), false), &ce);
    if (ok && creator == Creator::UserPool) {
      tixoDebugLOCALDB(QStringLiteral("------ CREATE TABLE veko_userpool"));
      ok = db_.exec(userPoolTriggerSql(false), &ce);
      if (ok) tixoDebugLOCALDB(QStringLiteral("------ CREATE TRIGGER veko_userpool"));
    } else if (ok && isNavi) {
      ok = db_.exec("INSERT INTO veko_navigation (id, roomcode) VALUES (0, 'undefined')", &ce);
    } else if (ok && creator == Creator::Badge) {
      ok = db_.exec("INSERT INTO veko_badge (id, count) VALUES (0, 0)", &ce);
    }
    ready_[index] = ok;
    if (!ok) {
      if (isNavi)
        tixoDebugPrint(QStringLiteral("CREATE TABLE ERROR: ") + ce.text());
      else if (creator == Creator::Badge || creator == Creator::UserPool)
        tixoDebugLOCALDB(QStringLiteral("CREATE TABLE ERROR: ") + ce.text());
      else
        tixoDebugLOCALDB(QStringLiteral("CREATE TABLE ERROR [") + QLatin1String(c.table) +
                         QStringLiteral("]: ") + ce.text());
    }
  }
  // A failed commit means a table made here is not in the file, so failWhole takes back the flag
  // set above.
  if (!tx.commit(&e)) return failWhole(e);
  return true;
}

void StoreEngine::runCreator(Creator creator, bool subWindow) { runCreatorImpl(creator, subWindow); }

// CHECK_ALL runs the creators even for tables already marked ready, while a single name is skipped
// once its flag is set. Navigation comes first in the list, so when its transaction fails under
// CHECK_ALL the other ten creators do not run.
void StoreEngine::initNewTables(const std::string& name, bool subWindow) {
  const bool all = name == "CHECK_ALL";
  for (size_t i = 0; i < kCreatorCount; ++i) {
    const bool run = all || (name == kCreators[i].table && !ready_[i]);
    if (run && !runCreatorImpl(Creator(i), subWindow)) return;
  }
}

void StoreEngine::printDatabaseInfo() { printDatabaseInfo(db_); }

// Works on whichever connection it is given and only reads from it, so it can report on the file
// from outside the worker's own connection.
void StoreEngine::printDatabaseInfo(Database& db) {
  SqlError e;
  const Rows version = db.query("PRAGMA user_version", &e);
  QString separator;
  for (int i = 0; i < 35; ++i) separator += QStringLiteral("- ");
  tixoDebugLOCALDB(separator);
  tixoDebugLOCALDB(QStringLiteral("📌 Database Version: ") +
                   (version.empty() ? QStringLiteral("null") : tixo::debug::text(*version.front().begin())));
  const Rows tables =
      db.query("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%';", &e);
  for (const Row& t : tables) {
    const std::string name = t["name"].is_string() ? t["name"].get<std::string>() : std::string();
    // Each count has its own error, so a table that cannot be counted is shown with 0 and the
    // report continues with the next one.
    SqlError ce;
    const Rows count = db.query("SELECT COUNT(*) FROM " + quotedIdentifier(name), &ce);
    const QString n = count.empty() ? QStringLiteral("0") : tixo::debug::text(*count.front().begin());
    tixoDebugLOCALDB(QStringLiteral("📂 Table: ") + qs(name) + QStringLiteral(" — 총 ") + n +
                     QStringLiteral("개 레코드"));
  }
  tixoDebugLOCALDB(separator);
}

}  // namespace tixo::store
