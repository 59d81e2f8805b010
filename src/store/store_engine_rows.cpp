// The store's row operations on the worker: single-row upserts of the user
// tables, chunk writes, reads, deletes and the navigation and badge rows.

#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "store/store_engine.h"

#include <QStringList>

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <unordered_set>

namespace tixo::store {
namespace {

// Keys named in one retry summary line; the rest are counted only.
constexpr int kMaxKeysInSummary = 10;

// Strings give their bare text and other values their JSON text, so the number 42 and the string
// "42" both become 42. lookupExisting compares keys in this form, so a key still matches when the
// file hands it back as another type than the row carried.
std::string keyText(const tixo::Json& v) {
  if (v.is_string()) return v.get<std::string>();
  return tixo::jsonText(v);
}

// The answer is a reference into the row or to the one static null, not a copy. The write methods
// keep its address as a bound parameter, so the row has to stay alive and unchanged until the
// statement has run.
const tixo::Json& valueOf(const Row& row, const char* column) {
  static const tixo::Json null;
  if (!row.is_object()) return null;  // a stray value writes as a row of NULLs, which the table refuses
  // Rows come with the columns' own spelling or another case of it.
  if (auto it = row.find(column); it != row.end()) return *it;
  const std::string_view want(column);
  // The scan runs only after the exact spelling was not found. Sizes are compared first because
  // std::equal reads as many characters of want as have holds, and the casts keep negative char
  // values out of std::tolower, which is undefined for them.
  for (auto it = row.begin(); it != row.end(); ++it) {
    const std::string& have = it.key();
    if (have.size() == want.size() && std::equal(have.begin(), have.end(), want.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        }))
      return *it;
  }
  // A column the row lacks binds as NULL instead of being skipped, so the number of parameters
  // stays equal to the number of placeholders.
  return null;
}

// Columns and bound values are matched by position alone, so callers must push their parameters in
// this same order.
std::string columnList(const std::vector<const ColumnDef*>& columns) {
  std::string s;
  for (size_t i = 0; i < columns.size(); ++i) {
    if (i) s += ", ";
    s += columns[i]->name;
  }
  return s;
}

// A count of 3 gives (?, ?, ?). The text serves both as one tuple of a VALUES list and as the IN
// list of lookupExisting.
std::string placeholders(size_t n) {
  std::string s = "(";
  for (size_t i = 0; i < n; ++i) s += i ? ", ?" : "?";
  s += ')';
  return s;
}

// Columns a and b give "a = ?, b = ?". These marks come before the one of the WHERE clause, which
// is why callers push the key after the column values.
std::string setList(const std::vector<const ColumnDef*>& columns) {
  std::string s;
  for (size_t i = 0; i < columns.size(); ++i) {
    if (i) s += ", ";
    s += columns[i]->name;
    s += " = ?";
  }
  return s;
}

}  // namespace

// ---------------------------------------------------------------------------
// Single rows of the user tables

long long StoreEngine::insert(const TableDef& t, const tixo::Json& key, const Row& row,
                              const std::vector<const ColumnDef*>& columns) {
  // The result has two meanings: rows changed when the user was already there, the new rowid when
  // the user was added. -1 stands for a failure at any step.
  long long result = -1;
  SqlError e;
  Transaction tx(db_, &e);
  if (tx.active()) {
    const std::string name = t.name;
    // The lookup sits in the same transaction as the write, so the choice between UPDATE and
    // INSERT still holds when the write runs.
    const Rows found =
        db_.query("SELECT * FROM " + name + " WHERE usercode = ?", &e, {valueOf(row, "usercode")});
    if (!e.failed()) {
      std::vector<const tixo::Json*> params;
      for (const ColumnDef* c : columns) params.push_back(&valueOf(row, c->name));
      if (!found.empty()) {
        // The key goes last because its placeholder follows those of the SET list.
        params.push_back(&key);
        if (db_.exec("UPDATE " + name + " SET " + setList(columns) + " WHERE usercode = ?", &e, params))
          result = db_.changes();
      } else if (db_.exec("INSERT INTO " + name + " (" + columnList(columns) + ") VALUES " +
                              placeholders(columns.size()),
                          &e, params)) {
        result = db_.lastInsertRowid();
      }
    }
    // A result is only reported once it is committed.
    if (!e.failed() && !tx.commit(&e)) result = -1;
  }
  // One check covers a transaction that did not start, a failed lookup, a failed write and a
  // failed commit, since they share e. It also withdraws a result that was set before the commit
  // failed.
  if (e.failed()) {
    tixoDebugLOCALDB(QStringLiteral("Error in insert transaction: ") + e.text());
    result = -1;
  }
  return result;
}

long long StoreEngine::updateUser(const Row& row, const std::vector<const ColumnDef*>& columns) {
  // -1 stays in place until the commit has succeeded. A committed UPDATE that matched no usercode
  // gives 0, so a caller can tell an unknown user from a failure.
  long long result = -1;
  SqlError e;
  Transaction tx(db_, &e);
  if (tx.active()) {
    std::vector<const tixo::Json*> params;
    for (const ColumnDef* c : columns) params.push_back(&valueOf(row, c->name));
    params.push_back(&valueOf(row, "usercode"));
    if (db_.exec("UPDATE veko_user SET " + setList(columns) + " WHERE usercode = ?", &e, params)) {
      // The count is taken before the commit and handed out only after it, so a change that was
      // not committed is never reported.
      const long long changed = db_.changes();
      if (tx.commit(&e)) result = changed;
    }
  }
  if (e.failed()) tixoDebugLOCALDB(QStringLiteral("Database updateUser failed: ") + e.text());
  return result;
}

// orderBy enters the statement as SQL text, not as a bound value, so it must be text the program
// itself chose. A failed query and an empty table both give no rows; the log line is the only
// difference.
Rows StoreEngine::queryAllRows(const TableDef& t, const std::string& orderBy) {
  std::string sql = "SELECT * FROM " + std::string(t.name);
  if (!orderBy.empty()) sql += " ORDER BY " + orderBy;
  SqlError e;
  Rows rows = db_.query(sql, &e);
  if (e.failed()) {
    tixoDebugLOCALDB(QStringLiteral("ERROR queryAllRows() failed: ") + e.text());
    return {};
  }
  return rows;
}

// The sign of limit decides: 0 writes LIMIT 0 and yields no rows, while -1 leaves the clause out
// and yields them all. columns must not be empty, or the SELECT has nothing to name.
std::string StoreEngine::textColumnsSql(const TableDef& t, const std::vector<const ColumnDef*>& columns,
                                        const std::string& orderBy, int limit) {
  std::string sql = "SELECT ";
  for (size_t i = 0; i < columns.size(); ++i) {
    if (i) sql += ", ";
    sql += columns[i]->name;
  }
  sql += " FROM " + std::string(t.name);
  if (!orderBy.empty()) sql += " ORDER BY " + orderBy;
  if (limit >= 0) sql += " LIMIT " + std::to_string(limit);
  return sql;
}

// A failure is logged and answered with no rows, which the caller cannot tell from an empty table.
TextRows StoreEngine::queryTexts(const TableDef& t, const std::vector<const ColumnDef*>& columns,
                                 const std::string& orderBy, int limit) {
  SqlError e;
  TextRows rows = db_.queryTexts(textColumnsSql(t, columns, orderBy, limit), &e);
  if (e.failed()) {
    tixoDebugLOCALDB(QStringLiteral("ERROR queryTextColumns() failed: ") + e.text());
    return {};
  }
  return rows;
}

// ---------------------------------------------------------------------------
// Chunks

bool StoreEngine::execRows(const ChunkJob& job, size_t from, size_t count, SqlError* error) {
  // Writes count rows starting at from, and expects the caller to hold the transaction. When a
  // later statement fails, the earlier ones have already run, and only the caller's rollback takes
  // them back. writeChunk passes the whole chunk, retryRowByRow one row at a time.
  const size_t width = job.columns.size();
  // One statement holds at most the connection's limit of bound values; a
  // chunk wider than that is split into several statements in the same transaction.
  const size_t perStatement = std::max<size_t>(1, size_t(db_.variableLimit()) / std::max<size_t>(1, width));
  // The Upsert path resolves conflicts whatever the two flags say. On the Raw path either flag is
  // enough, and with both off a plain INSERT is sent, so a key already in the table makes the
  // statement fail.
  const bool conflict = job.path == ChunkJob::Path::Upsert || job.enableUpdate || job.updateCase;
  std::string conflictClause;
  if (conflict) {
    // In SQLite, excluded names the row the INSERT tried to add, so the values need no second
    // binding. Columns a and b give "a = excluded.a, b = excluded.b". SQLite accepts the clause
    // only when the key column has a unique index or is the primary key.
    conflictClause = std::string(" ON CONFLICT(") + job.key->name + ") DO UPDATE SET ";
    for (size_t i = 0; i < width; ++i) {
      if (i) conflictClause += ", ";
      conflictClause += job.columns[i]->name;
      conflictClause += " = excluded.";
      conflictClause += job.columns[i]->name;
    }
  }
  const std::string head =
      "INSERT INTO " + std::string(job.table->name) + " (" + columnList(job.columns) + ") VALUES ";
  const std::string tuple = placeholders(width);
  std::vector<const tixo::Json*> params;
  // With a limit of 999 values and 10 columns, perStatement is 99, so 250 rows go out as 99, 99
  // and 52. The lower bound of 1 on perStatement keeps this loop moving even when a row is wider
  // than the limit.
  for (size_t start = from; start < from + count; start += perStatement) {
    const size_t n = std::min(perStatement, from + count - start);
    std::string sql = head;
    sql.reserve(head.size() + n * (tuple.size() + 2) + conflictClause.size());
    for (size_t r = 0; r < n; ++r) {
      if (r) sql += ", ";
      sql += tuple;
    }
    sql += conflictClause;
    // The parameters are pointers into job.rows, pushed row by row in column order to match the
    // tuples built above. Clearing the vector drops the previous statement's values but keeps its
    // memory.
    params.clear();
    params.reserve(n * width);
    for (size_t r = start; r < start + n; ++r)
      for (const ColumnDef* c : job.columns) params.push_back(&valueOf(job.rows[r], c->name));
    if (!db_.exec(sql, error, params)) return false;
  }
  return true;
}

bool StoreEngine::lookupExisting(const ChunkJob& job, std::vector<bool>* exists, SqlError* error) {
  // Fills one flag per row, in row order, for execLookup. The flags describe the table before the
  // chunk is written: two rows that share a new key are both marked as absent.
  const size_t n = job.rows.size();
  exists->assign(n, false);
  // The keys are copied into a vector that is complete before addresses are taken from it, because
  // growth would move the elements and leave the parameters dangling.
  std::vector<tixo::Json> keys;
  keys.reserve(n);
  for (const Row& row : job.rows) keys.push_back(valueOf(row, job.key->name));
  std::unordered_set<std::string> existing;
  // Each key takes one bound value, so the limit is also the number of keys in a statement: 1200
  // keys under a limit of 999 need two queries, of 999 and 201.
  const size_t perStatement = std::max(1, db_.variableLimit());
  for (size_t start = 0; start < n; start += perStatement) {
    const size_t count = std::min(perStatement, n - start);
    std::string sql = std::string("SELECT ") + job.key->name + " FROM " + job.table->name + " WHERE " +
                      job.key->name + " IN " + placeholders(count);
    std::vector<const tixo::Json*> params;
    for (size_t i = start; i < start + count; ++i) params.push_back(&keys[i]);
    const Rows found = db_.query(sql, error, params);
    if (error->failed()) return false;
    for (const Row& r : found) existing.insert(keyText(*r.begin()));
  }
  // Both sides pass through keyText, so a key sent as a number still matches one that is stored as
  // text.
  for (size_t i = 0; i < n; ++i) (*exists)[i] = existing.count(keyText(keys[i])) > 0;
  return true;
}

bool StoreEngine::execLookup(const ChunkJob& job, const std::vector<bool>& exists, size_t index,
                             SqlError* error) {
  // index addresses job.rows and exists alike, so exists must come from lookupExisting on this
  // same job.
  const Row& row = job.rows[index];
  std::vector<const tixo::Json*> params;
  for (const ColumnDef* c : job.columns) params.push_back(&valueOf(row, c->name));
  if (!exists[index]) {
    return db_.exec("INSERT INTO " + std::string(job.table->name) + " (" + columnList(job.columns) +
                        ") VALUES " + placeholders(job.columns.size()),
                    error, params);
  }
  // The row's key is bound a second time, after the SET values, for the WHERE clause.
  params.push_back(&valueOf(row, job.key->name));
  return db_.exec("UPDATE " + std::string(job.table->name) + " SET " + setList(job.columns) + " WHERE " +
                      job.key->name + " = ?",
                  error, params);
}

// This only words the failure for each path. What happens next, a retry or giving up, is decided
// in writeChunk.
void StoreEngine::logChunkFailure(const ChunkJob& job, const SqlError& error) {
  const QString table = QString::fromUtf8(job.table->name);
  const QString key = QString::fromUtf8(job.key->name);
  const QString size = QString::number(job.rows.size());
  switch (job.path) {
    case ChunkJob::Path::Raw:
      tixoDebugLOCALDB(QStringLiteral("ERROR: insertBatchRawSQL() enableUpdate: ") +
                       tixo::debug::text(job.enableUpdate) + QStringLiteral(" updateCase:") +
                       tixo::debug::text(job.updateCase) + QStringLiteral(" table: ") + table +
                       QStringLiteral(" uniqueColumn: ") + key + QStringLiteral(" rows.length: ") + size +
                       QStringLiteral("\n message:") + error.text());
      break;
    case ChunkJob::Path::Lookup:
      tixoDebugLOCALDB(QStringLiteral("ERROR: insertBatchInChunks.insertBatch() ") +
                       QString::number(job.total) + u' ' + error.text());
      break;
    case ChunkJob::Path::Upsert:
      tixoDebugLOCALDB(QStringLiteral("ERROR: upsertBatchRawSQL() isUpdate: true table: ") + table +
                       QStringLiteral(" uniqueColumn: ") + key + QStringLiteral(" rows.length: ") + size +
                       QStringLiteral("\n message: ") + error.text());
      break;
  }
}

ChunkOutcome StoreEngine::retryRowByRow(const ChunkJob& job, const std::vector<bool>& exists) {
  // The second try gives each row a statement of its own within one transaction, so a row the
  // table refuses costs only itself. exists is still right here because the first try was not
  // committed.
  SqlError e;
  Transaction tx(db_, &e);
  if (!tx.active()) {
    tixoDebugLOCALDB(QStringLiteral("insertBatchInChunks: row-by-row retry not started: ") + e.text());
    return {0, 0, true};
  }
  ChunkOutcome out;
  QStringList refusedKeys;
  SqlError firstRefusal;
  for (size_t i = 0; i < job.rows.size(); ++i) {
    // Each row gets a fresh error, so one refused row does not mark the following ones, or the
    // commit, as failed.
    SqlError re;
    const bool ok =
        job.path == ChunkJob::Path::Lookup ? execLookup(job, exists, i, &re) : execRows(job, i, 1, &re);
    if (ok) {
      ++out.written;
      continue;
    }
    if (!re.isDataError()) {
      // The file itself refuses (full disk, I/O): keep none of the chunk.
      tixoDebugLOCALDB(
          QStringLiteral("insertBatchInChunks: row-by-row retry abandoned, chunk not written: ") + re.text());
      tx.rollback();
      return {0, 0, true};
    }
    if (!out.refused) firstRefusal = re;
    // The counter goes on past the list: with 12 refused rows the summary names 10 keys, adds an
    // ellipsis and still reports 12.
    if (++out.refused <= kMaxKeysInSummary)
      refusedKeys << QString::fromStdString(keyText(valueOf(job.rows[i], job.key->name)));
  }
  // Without the commit none of the rows counted in out are in the file, so the counts are dropped
  // and the whole chunk is reported as failed.
  if (!tx.commit(&e)) {
    tixoDebugLOCALDB(QStringLiteral("insertBatchInChunks: row-by-row retry not committed: ") + e.text());
    return {0, 0, true};
  }
  tixoDebugLOCALDB(QStringLiteral("insertBatchInChunks: chunk retried row by row in ") +
                   QString::fromUtf8(job.table->name) + QStringLiteral(": ") + QString::number(out.written) +
                   QStringLiteral(" written, ") + QString::number(out.refused) +
                   QStringLiteral(" refused [") + refusedKeys.join(QStringLiteral(", ")) +
                   (out.refused > kMaxKeysInSummary ? QStringLiteral(", …") : QString()) +
                   QStringLiteral("] first error: ") + firstRefusal.text());
  return out;
}

ChunkOutcome StoreEngine::writeChunk(const ChunkJob& job) {
  const size_t n = job.rows.size();
  // An empty chunk is a success with nothing written; no transaction is opened for it.
  if (n == 0) return {};
  std::vector<bool> exists;
  SqlError e;
  {
    // The inner block ends this transaction before retryRowByRow begins its own, as SQLite does
    // not nest them.
    Transaction tx(db_, &e);
    if (tx.active()) {
      bool ok;
      if (job.path == ChunkJob::Path::Lookup) {
        ok = lookupExisting(job, &exists, &e);
        // The loop stops at the first failure, and the chunk is then not committed even if earlier
        // rows went through.
        for (size_t i = 0; ok && i < n; ++i) ok = execLookup(job, exists, i, &e);
      } else {
        ok = execRows(job, 0, n, &e);
      }
      if (ok && tx.commit(&e)) return {int(n), 0, false};
    }
  }
  logChunkFailure(job, e);
  // A retry can only help when single rows are at fault. A full disk or an I/O error would meet
  // each row again, so the chunk is reported as failed at once.
  if (!e.isDataError()) return {0, 0, true};
  return retryRowByRow(job, exists);
}

// ---------------------------------------------------------------------------
// Deletes, navigation and badge rows

void StoreEngine::deleteRecord(const TableDef& t, const tixo::Json& roomcode) {
  // A roomcode that matches nothing is no error: the DELETE removes no rows and is committed all
  // the same.
  SqlError e;
  Transaction tx(db_, &e);
  if (tx.active() && db_.exec("DELETE FROM " + std::string(t.name) + " WHERE roomcode = ?", &e, {roomcode}))
    tx.commit(&e);
  if (e.failed()) tixoDebugLOCALDB(QStringLiteral("deleteRecord 실패: ") + e.text());
}

int StoreEngine::deleteKeys(const TableDef& t, const ColumnDef& key, const std::vector<tixo::Json>& keys) {
  SqlError e;
  int deleted = 0;
  {
    Transaction tx(db_, &e);
    // The names come from the schema, never from input.
    const std::string sql = "DELETE FROM " + std::string(t.name) + " WHERE " + std::string(key.name) + " = ?";
    bool ok = tx.active();
    // Running the keys in one transaction makes the call all or nothing: the first failing key
    // ends the loop and nothing is committed.
    for (size_t i = 0; ok && i < keys.size(); ++i) {
      ok = db_.exec(sql, &e, {keys[i]});
      // sqlite3_changes reports the latest statement only, so the counts are added up. Keys A, B,
      // A with three rows for A and none for B give 3 + 0 + 0 = 3.
      if (ok) deleted += sqlite3_changes(db_.handle());
    }
    if (!ok || !tx.commit(&e)) deleted = 0;
  }
  if (e.failed()) tixoDebugLOCALDB(QStringLiteral("deleteKeys 실패: ") + e.text());
  return deleted;
}

void StoreEngine::setNaviCode(const QString& text) {
  // The UPDATE below needs row 0, which the navigation creator inserts along with the table. The
  // check has to come before the transaction because the creator opens one itself.
  initNewTables(table::navigation, false);
  SqlError e;
  Transaction tx(db_, &e);
  if (tx.active() && db_.exec("UPDATE veko_navigation SET roomcode = ? WHERE id = ?", &e,
                              {tixo::Json(text.toStdString()), 0}))
    tx.commit(&e);
  if (e.failed()) {
    tixoDebugLOCALDB(QStringLiteral("setNaviCode(): ") + e.text());
    return;
  }
  tixoDebugPrint(QStringLiteral("setNaviCode() recored()"));
}

std::optional<QString> StoreEngine::getNaviCode() {
  initNewTables(table::navigation, false);
  SqlError e;
  const Rows rows = db_.query("SELECT roomcode FROM veko_navigation WHERE id = ?", &e, {0});
  if (e.failed()) {
    tixoDebugLOCALDB(QStringLiteral("getNaviCode(): ") + e.text());
    return std::nullopt;
  }
  // An empty string means that no code is stored, by a missing row or a NULL. A failed query has
  // already left with nullopt, so callers can tell the two apart.
  if (rows.empty() || rows.front().empty()) return QString();
  const tixo::Json& v = *rows.front().begin();
  if (v.is_null()) return QString();
  return tixo::debug::text(v);
}

void StoreEngine::setBadgeCount(long long count) {
  // Only row 0 is written, the one put in when the table is created. The statement does not add
  // it, so without that row the UPDATE matches nothing and reports no error.
  SqlError e;
  Transaction tx(db_, &e);
  if (tx.active() && db_.exec("UPDATE veko_badge SET count = ? WHERE id = ?", &e, {count, 0})) tx.commit(&e);
  if (e.failed()) tixoDebugLOCALDB(QStringLiteral("setBadgeCount(): ") + e.text());
}

std::optional<long long> StoreEngine::getBadgeCount() {
  SqlError e;
  const Rows rows = db_.query("SELECT count FROM veko_badge WHERE id = ?", &e, {0});
  if (e.failed()) {
    tixoDebugLOCALDB(QStringLiteral("getBadgeCount(): ") + e.text());
    return std::nullopt;
  }
  // -1 means that no count is stored. It cannot be mistaken for a stored value, since those are
  // raised to at least 0 below.
  if (rows.empty() || rows.front().empty()) return -1;
  const tixo::Json& v = *rows.front().begin();
  long long n = 0;
  if (v.is_null()) return -1;
  if (v.is_number_integer()) {
    n = v.get<long long>();
  } else if (v.is_string()) {
    // Text is accepted as well as a number: "7" gives 7, and text that is not an integer gives 0.
    if (!isIntegerText(v.get_ref<const std::string&>(), &n)) n = 0;
  }
  // A stored -3 comes out as 0, which keeps -1 free for the missing row.
  return std::max(0LL, n);
}

}  // namespace tixo::store
