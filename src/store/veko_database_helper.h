#pragma once
// VekoDatabaseHelper: the local SQLite cache ("kestil.db" in the
// application-support folder, schema version 261002).
//
// One instance per process. All statements run on one dedicated worker thread
// over one connection, in the order the calls were made; every operation is a
// coroutine awaited from the UI thread and completes there. No operation
// throws: single-row writes give -1, batch writes and deletes log on the
// local-database channel and return, reads give an empty result.
//
// Table, column and ORDER BY texts are checked against the fixed list of the
// cache's tables (store_schema.h); values are always bound. In the desktop
// sub window (VEKO_INTERFACE_PROVIDER.issubwindow) nothing is written.

#include "foundation/in_turn.h"
#include "store/sqlite_db.h"
#include "store/store_schema.h"

#include <QFuture>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <qcoro/qcorotask.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tixo::store {
class StoreEngine;
}

// A read of the local database that the file refused (a damaged or changed
// table), handed to the caller instead of an empty answer.
struct StoreReadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Options of VekoDatabaseHelper::insertBatchInChunks, set by name:
//   VekoChunkOptions().setForce(true).setIsLoginTime(true).setMessage(text)
struct VekoChunkOptions {
  bool enableUpdate = true;  // add ON CONFLICT(key) DO UPDATE to the raw statement
  bool updateCase = false;   // the same, for callers that update known rows
  bool force = false;        // raw multi-row statement path
  bool isLoginTime = false;  // raw path, and progress in the processing label
  QString message;           // text of the processing label before " (n%)"

  VekoChunkOptions& setEnableUpdate(bool v) {
    enableUpdate = v;
    return *this;
  }
  VekoChunkOptions& setUpdateCase(bool v) {
    updateCase = v;
    return *this;
  }
  VekoChunkOptions& setForce(bool v) {
    force = v;
    return *this;
  }
  VekoChunkOptions& setIsLoginTime(bool v) {
    isLoginTime = v;
    return *this;
  }
  VekoChunkOptions& setMessage(QString v) {
    message = std::move(v);
    return *this;
  }
};

class VekoDatabaseHelper : public QObject {
  Q_OBJECT
 public:
  using Row = tixo::store::Row;    // column -> text, integer, float or null
  using Rows = tixo::store::Rows;  // rows of one batch share the first row's columns

  using ChunkOptions = VekoChunkOptions;

  // Rows per transaction of a batch write.
  static constexpr int kChunkSize = 1000;

  static VekoDatabaseHelper& instance();
  ~VekoDatabaseHelper() override;

  // --- file, schema and versions ---
  // Opens the database on first use (moving an older copy, moving a damaged
  // file aside, creating, upgrading or resetting as the stored version asks)
  // and answers whether it is open. Later calls answer at once.
  QCoro::Task<bool> database();
  // Whether this process is a sub window, asked at every operation: a sub
  // window only reads the cache the main window owns. The state holder
  // installs its answer when it starts; until then the answer is no.
  void setSubWindowSource(std::function<bool()> source);
  bool isSubWindow() const;
  static QString getSafeStoragePath();
  static QString databaseFile();  // the cache file in that folder

  QCoro::Task<> initNewTables(QString name);  // a table name or "CHECK_ALL"
  QCoro::Task<> initializeNaviTable();
  QCoro::Task<> initializeBadgeTable();
  QCoro::Task<> initializeUserPoolTable();
  QCoro::Task<> initializeEdrMainPoolTable();
  QCoro::Task<> initializeEdrTabPoolTable();
  QCoro::Task<> initializeEdrSectionPoolTable();
  QCoro::Task<> initializeEdrActivityPoolTable();
  QCoro::Task<> initializeEdrActivityContentPoolTable();
  QCoro::Task<> initializeEdrPermissionPoolTable();
  QCoro::Task<> initializeEdrUserPoolTable();
  QCoro::Task<> initializeEdrFinalPoolTable();
  QCoro::Task<bool> doesTableExist(QString table);
  QCoro::Task<> deleteAllTableRecords(QString table);
  QCoro::Task<> dropTables(bool excludeLoginInfo);
  // Empties, drops and re-creates the cache; veko_user survives when
  // excludeLoginInfo is true. Emits cacheWasReset() when done.
  QCoro::Task<> resetDatabase(bool excludeLoginInfo = false);
  QCoro::Task<> printDatabaseInfo();
  // PRAGMA quick_check of the whole file on the worker, for after the
  // start-up load has read what it needs. A file that fails is handled as
  // any damage found by a statement (cacheWasRebuilt). False when it failed.
  QCoro::Task<bool> checkIntegrity();

  // --- rows ---
  // Insert-or-update of one veko_user / veko_userpool row keyed by usercode:
  // the rows changed or the new row id; -1 when nothing was written.
  QCoro::Task<qint64> insert(QString table, QString key, Row row);
  QCoro::Task<qint64> updateUser(Row row);
  // Every row of the table; orderBy is "" or terms such as "msgcode ASC" or
  // "modifyDate DESC" over the table's own columns. Anything else is refused.
  QCoro::Task<Rows> queryAllRows(QString table, QString orderBy);
  // The same read narrowed to some of the table's columns, as texts (see
  // tixo::store::TextRows): no JSON object per row. Unknown tables, columns
  // or orderings are refused (empty result, logged). With a limit of 0 or
  // more, the first `limit` rows of the ordering only.
  QCoro::Task<tixo::store::TextRows> queryTextColumns(QString table, QStringList columns, QString orderBy,
                                                      int limit = -1);
  // The same columns read on a connection of its own on a pool thread, so
  // that the worker goes on with other statements meanwhile; the rows are
  // handed to onChunk (on that thread) in order, in chunks of about
  // chunkBytes of text. False at once when the request is refused or the
  // database is not open yet, later when the read fails (the chunks handed
  // on by then are incomplete).
  QFuture<bool> readTextChunksAside(QString table, QStringList columns, QString orderBy,
                                    std::size_t chunkBytes,
                                    std::function<void(tixo::store::TextRows&&)> onChunk);
  // The same read split into `parts` ranges of the table's integer key, of
  // about equal width between its smallest and largest key, each read on a
  // connection and a pool thread of its own: a large table is read several
  // times as fast. onChunk (on the reading threads, at once) gets the
  // range's number, 0 for the lowest keys, with each chunk; within a range
  // the chunks come in key order. Only an order by the integer key
  // ascending is split; any other read is one range (number 0) in orderBy.
  // The ranges are read on connections of their own, each in its own
  // snapshot: a caller that needs one snapshot checks the write generation.
  QFuture<bool> readTextChunksAsideInParts(QString table, QStringList columns, QString orderBy, int parts,
                                           std::size_t chunkBytes,
                                           std::function<void(int part, tixo::store::TextRows&&)> onChunk);
  // A number that changes whenever a write to the table is queued and again
  // when it is done (a reset, a drop or raw use of the connection changes it
  // for every table). A read made beside the worker holds only while the
  // number is the one it began with: a write queued earlier but not done yet
  // changes it too.
  quint64 writeGeneration(const QString& table) const;

  // Writes rows in chunks of at most kChunkSize, each in one transaction.
  // Rows whose key is not an integer (for INTEGER PRIMARY KEY tables) are
  // left out and logged first; a chunk refused for its rows' values is
  // retried row by row; a chunk the file refuses (full disk) is not written
  // at all. Answers the number of rows committed.
  QCoro::Task<int> insertBatchInChunks(QString table, QString keyColumn, Rows rows, QString description,
                                       ChunkOptions options = {});
  // All rows as INSERT ... ON CONFLICT(key) DO UPDATE in one transaction.
  QCoro::Task<int> upsertBatchRawSQL(QString description, Rows rows, QString table, QString keyColumn);
  QCoro::Task<> deleteRecord(QString table, QString roomcode);
  // Deletes the rows whose key column holds one of the keys, in chunks of at
  // most kChunkSize, each in one transaction. Unknown tables or columns are
  // refused (logged). Answers the number of rows deleted.
  QCoro::Task<int> deleteKeys(QString table, QString keyColumn, QStringList keys);

  // The pending navigation target (row 0 of veko_navigation). A read the
  // file refuses throws StoreReadError (the caller decides what a missing
  // target means); a missing row or a null value reads as the empty text.
  QCoro::Task<> setNaviCode(QString text);
  QCoro::Task<> setNaviCodeForBackground(QString text);
  QCoro::Task<QString> getNaviCode();
  // The stored badge count (row 0 of veko_badge): -1 when missing; a read
  // the file refuses throws StoreReadError.
  QCoro::Task<> setBadgeCount(qint64 count);
  QCoro::Task<qint64> getBadgeCount();

  // Diagnostics and tests: runs fn with the open connection on the worker.
  QCoro::Task<> withConnection(std::function<void(tixo::store::Database&)> fn);

 Q_SIGNALS:
  // Opening found an older schema and reset the cache: the start-up load
  // must take its login variant. Emitted before cacheWasReset().
  void olderSchemaWasReset();
  // A chunked write at login time reached another percentage: the label to
  // show ("<message> (<percent>%)").
  void loginWriteProgress(const QString& label);
  // The cache was emptied and rebuilt (resetDatabase, or an older schema
  // reset when the file was opened). Holders of pools mirrored from the cache
  // (reactions, schedules) clear them here.
  void cacheWasReset();
  // A statement of any operation (or the integrity check) found the file
  // damaged (SQLITE_CORRUPT, SQLITE_NOTADB): before the next operation ran,
  // the file was moved aside ("kestil.db.damaged-<time>") and a fresh one
  // made, with the stored login rows copied over when they could still be
  // read (loginKept). What the cache held must be fetched again; the shipped
  // app hands that to its normal start-up load.
  void cacheWasRebuilt(bool loginKept);

 private:
  // Marks a write from its start to its end: the table's write generation
  // changes at both ("" for every table).
  class WriteMark {
   public:
    WriteMark(VekoDatabaseHelper& helper, QString table);
    ~WriteMark();
    WriteMark(const WriteMark&) = delete;
    WriteMark& operator=(const WriteMark&) = delete;

   private:
    VekoDatabaseHelper& helper_;
    QString table_;
  };
  struct TextColumnsQuery {
    const tixo::store::TableDef* table = nullptr;
    std::vector<const tixo::store::ColumnDef*> columns;
    std::string orderBy;
  };

  VekoDatabaseHelper();
  static std::optional<TextColumnsQuery> resolveTextColumns(const QString& table, const QStringList& columns,
                                                            const QString& orderBy, const char* caller);
  void markWrite(const QString& table);
  // Every job runs through here; a damaged file met by the job is replaced
  // right after it, still on the worker.
  template <typename F>
  auto onWorker(F fn);
  void rebuildIfDamaged(qint64 nowMs);  // on the worker
  // Damage a read beside the worker met, in the file of that generation
  // (taken before its connection opened); from any thread. A report about a
  // file since replaced is dropped: the fresh file is not the damaged one.
  void reportDamageAside(const tixo::store::SqlError& error, quint64 generation);
  QCoro::Task<> runCreator(int creator);
  QCoro::Task<int> writeBatch(int path, QString table, QString keyColumn, Rows rows, ChunkOptions options,
                              bool chunked);

  QThreadPool pool_;  // one thread: statements run one at a time, in order
  std::unique_ptr<tixo::store::StoreEngine> engine_;
  std::function<bool()> subWindowSource_;
  bool open_ = false;
  // Counts the files the cache has been in: one more after each rebuild.
  std::atomic<quint64> fileGeneration_{0};
  // The callers that came while the file was opening, in call order.
  tixo::InTurn openTurns_;
  mutable QMutex generationMutex_;
  quint64 everyTableGeneration_ = 0;
  QHash<QString, quint64> generations_;
};
