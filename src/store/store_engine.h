#pragma once
// The store's worker side: the one connection and every operation as plain
// synchronous code. It runs only on the store's worker thread, one call at a
// time, so a transaction is never interleaved with another statement.
// VekoDatabaseHelper (UI side) validates names, applies the sub-window rule
// and hands each call over.

#include "store/sqlite_db.h"
#include "store/store_schema.h"

#include <QString>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace tixo::store {

struct OpenOutcome {
  bool open = false;
  bool resetRan = false;  // an older schema was reset inside the open step
};

struct RebuildOutcome {
  bool rebuilt = false;    // the damaged file was moved aside
  bool open = false;       // a fresh file is open in its place
  bool loginKept = false;  // the stored login was read back and is in the fresh file
};

// One chunk of a batch write, with its columns already checked.
struct ChunkJob {
  enum class Path {
    Raw,     // multi-row INSERT (login-time and forced writes)
    Lookup,  // look the keys up, then INSERT or UPDATE each row
    Upsert,  // multi-row INSERT ... ON CONFLICT DO UPDATE, always
  };
  Path path = Path::Raw;
  const TableDef* table = nullptr;
  const ColumnDef* key = nullptr;
  std::vector<const ColumnDef*> columns;  // the first row's columns, in its order
  Rows rows;
  bool enableUpdate = true;
  bool updateCase = false;
  size_t total = 0;  // rows of the whole batch, for the log lines
};

struct ChunkOutcome {
  int written = 0;      // rows committed
  int refused = 0;      // rows left out for their own values
  bool failed = false;  // the chunk was not written (nothing of it is in the file)
};

class StoreEngine {
 public:
  // The creators of the table check, in the check's order.
  enum class Creator {
    Navi,
    Badge,
    UserPool,
    EdrMain,
    EdrTab,
    EdrFinal,
    EdrPermission,
    EdrUser,
    EdrSection,
    EdrActivity,
    EdrActivityContent,
  };
  static constexpr size_t kCreatorCount = 11;

  // --- file, schema and versions ---
  // Moves an older copy, opens folder/kestil.db, moves a damaged file aside,
  // and runs creation, upgrade or downgrade with the version stamp in one
  // transaction, the reset of an older schema included.
  OpenOutcome openDB(const QString& folder, bool subWindow, qint64 nowMs);
  bool isOpen() const { return db_.isOpen(); }

  // A damaged cache found after the open (a statement answered
  // SQLITE_CORRUPT or SQLITE_NOTADB, or quickCheck() failed): the stored
  // login rows are read while they still can be, the file is moved aside, a
  // fresh one is made and the login rows go back into it. Nothing when no
  // damage was met, and never in the sub window (the main window owns the
  // file). What the file held is fetched again by the caller.
  RebuildOutcome rebuildIfDamaged(qint64 nowMs);
  // Damage met on another connection to the file (a read beside the worker).
  void reportDamage(const SqlError& error);
  // PRAGMA quick_check over the whole file; false (and the file counted as
  // damaged) when it reports anything but "ok".
  bool quickCheck();

  void onCreateDB();
  bool doesTableExist(const std::string& table, SqlError* error);
  void deleteAllTableRecords(const std::string& table);
  void dropTables(bool excludeLoginInfo);
  void resetDatabase(bool excludeLoginInfo);
  void initNewTables(const std::string& name, bool subWindow);
  void runCreator(Creator creator, bool subWindow);
  void printDatabaseInfo();
  // The same report over another connection to the file.
  static void printDatabaseInfo(Database& db);

  // --- rows ---
  long long insert(const TableDef& table, const tixo::Json& key, const Row& row,
                   const std::vector<const ColumnDef*>& columns);
  long long updateUser(const Row& row, const std::vector<const ColumnDef*>& columns);
  Rows queryAllRows(const TableDef& table, const std::string& orderBy);
  // limit: the first rows only when 0 or more.
  TextRows queryTexts(const TableDef& table, const std::vector<const ColumnDef*>& columns,
                      const std::string& orderBy, int limit = -1);
  // The SELECT of queryTexts; the names come from the schema, never from input.
  static std::string textColumnsSql(const TableDef& table, const std::vector<const ColumnDef*>& columns,
                                    const std::string& orderBy, int limit = -1);
  ChunkOutcome writeChunk(const ChunkJob& job);
  void deleteRecord(const TableDef& table, const tixo::Json& roomcode);
  // One transaction; the rows deleted (0 when it failed, logged).
  int deleteKeys(const TableDef& table, const ColumnDef& key, const std::vector<tixo::Json>& keys);
  void setNaviCode(const QString& text);
  // The two one-row reads answer none when the query itself failed (logged).
  std::optional<QString> getNaviCode();
  void setBadgeCount(long long count);
  std::optional<long long> getBadgeCount();

  // Diagnostics and tests: the raw connection, on the worker thread.
  Database& connection() { return db_; }

 private:
  enum class DeleteResult { Done, DeleteFailed, CheckFailed };

  static void _migrateAndCleanOldDB(const QString& folder, const QString& newPath);
  bool _onUpgradeDB(int oldVersion, int newVersion);    // true: reset needed
  bool _onDowngradeDB(int oldVersion, int newVersion);  // true: reset needed
  void moveDamagedAside(const QString& path, qint64 nowMs, const SqlError& why);
  bool runVersionStep(bool* resetRan, SqlError* error);
  DeleteResult deleteAllTableRecordsImpl(const std::string& table);
  void resetSteps(bool excludeLoginInfo);
  bool runCreatorImpl(Creator creator, bool subWindow);  // false: the check ends
  void addNewColumn();

  // Chunk writing.
  bool execRows(const ChunkJob& job, size_t from, size_t count, SqlError* error);
  bool execLookup(const ChunkJob& job, const std::vector<bool>& exists, size_t index, SqlError* error);
  bool lookupExisting(const ChunkJob& job, std::vector<bool>* exists, SqlError* error);
  ChunkOutcome retryRowByRow(const ChunkJob& job, const std::vector<bool>& exists);
  void logChunkFailure(const ChunkJob& job, const SqlError& error);

  Database db_;
  std::array<bool, kCreatorCount> ready_{};  // a table of the check is known to exist
  QString folder_;                           // where the file lives, from the open
  bool subWindow_ = false;                   // the sub window only reads the file
  SqlError reportedDamage_;                  // damage met outside this connection's statements
};

}  // namespace tixo::store
