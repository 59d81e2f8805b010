#include "store/sqlite_db.h"

#include "foundation/folders.h"
#include "foundation/json_write.h"

#include <QFile>

#include <sqlite3.h>

#include <charconv>

namespace tixo::store {
namespace {

// Another process (the desktop sub window) shares the file; give its short
// transactions time to finish instead of failing at once with SQLITE_BUSY.
constexpr int kBusyTimeoutMs = 5000;

// Kept statements; beyond this many the cache starts again (row statements of
// many different chunk sizes would otherwise pile up).
constexpr size_t kMaxCachedStatements = 128;

// A one-number pragma; 0 when it gives none.
long long pragmaNumber(sqlite3* db, const char* sql) {
  sqlite3_stmt* stmt = nullptr;
  long long n = 0;
  if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
    n = sqlite3_column_int64(stmt, 0);
  sqlite3_finalize(stmt);
  return n;
}

}  // namespace

bool SqlError::isDataError() const {
  switch (primary()) {
    case SQLITE_CONSTRAINT:
    case SQLITE_MISMATCH:
    case SQLITE_TOOBIG:
    case SQLITE_RANGE:
      return true;
    default:
      return false;
  }
}

bool SqlError::isDamage() const { return primary() == SQLITE_NOTADB || primary() == SQLITE_CORRUPT; }

QString SqlError::text() const { return message + QStringLiteral(" (code ") + QString::number(code) + u')'; }

int bindValue(sqlite3_stmt* stmt, int index, const tixo::Json& value) {
  switch (value.type()) {
    case tixo::Json::value_t::string: {
      const auto& s = value.get_ref<const std::string&>();
      return sqlite3_bind_text64(stmt, index, s.data(), s.size(), SQLITE_STATIC, SQLITE_UTF8);
    }
    case tixo::Json::value_t::number_integer:
      return sqlite3_bind_int64(stmt, index, value.get<std::int64_t>());
    case tixo::Json::value_t::number_unsigned: {
      const auto u = value.get<std::uint64_t>();
      if (u > std::uint64_t(INT64_MAX)) return sqlite3_bind_double(stmt, index, double(u));
      return sqlite3_bind_int64(stmt, index, std::int64_t(u));
    }
    case tixo::Json::value_t::number_float:
      return sqlite3_bind_double(stmt, index, value.get<double>());
    case tixo::Json::value_t::boolean:
      return sqlite3_bind_int(stmt, index, value.get<bool>() ? 1 : 0);
    case tixo::Json::value_t::null:
    case tixo::Json::value_t::discarded:
      return sqlite3_bind_null(stmt, index);
    case tixo::Json::value_t::object:
    case tixo::Json::value_t::array:
    case tixo::Json::value_t::binary: {
      // A structured value is stored as its JSON text, as the pools store records.
      const std::string s = tixo::jsonText(value);
      return sqlite3_bind_text64(stmt, index, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
  }
  return sqlite3_bind_null(stmt, index);
}

tixo::Json columnValue(sqlite3_stmt* stmt, int index) {
  switch (sqlite3_column_type(stmt, index)) {
    case SQLITE_INTEGER:
      return tixo::Json(static_cast<std::int64_t>(sqlite3_column_int64(stmt, index)));
    case SQLITE_FLOAT:
      return tixo::Json(sqlite3_column_double(stmt, index));
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
      const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, index));
      const int size = sqlite3_column_bytes(stmt, index);
      return tixo::Json(std::string(bytes ? bytes : "", size_t(size)));
    }
    default:
      return tixo::Json(nullptr);
  }
}

Database::~Database() { close(); }

bool Database::open(const QString& path, SqlError* error) {
  // The cache holds the e-mail address and the user code: the file is the
  // owner's alone (0600), made so before SQLite first writes it. SQLite gives
  // its -wal and -shm files the mode of the database file; those left by an
  // older build are tightened too.
  QFile file(path);
  if (!file.exists()) {
    file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.close();
  }
  for (const char* suffix : {"", "-wal", "-shm"})
    tixo::platform::restrictToOwner(path + QLatin1String(suffix));
  return openWith(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, error);
}

bool Database::openReadOnly(const QString& path, SqlError* error) {
  // One thread uses such a connection from its open to its close: SQLite
  // need not lock it around every call (a scan makes several per row).
  if (!openWith(path, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, error)) return false;
  // These connections scan: each page is read once, so SQLite's default
  // cache of about 2 MB would only hold pages never read again, and its
  // memory would stay with the reading thread after the connection closes.
  exec("PRAGMA cache_size = 64", nullptr);
  return true;
}

bool Database::openWith(const QString& path, int flags, SqlError* error) {
  close();
  const QByteArray utf8 = path.toUtf8();
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(utf8.constData(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    if (error) {
      error->code = db ? sqlite3_extended_errcode(db) : rc;
      error->message = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    }
    sqlite3_close(db);
    return false;
  }
  db_ = db;
  damage_ = SqlError{};
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  return true;
}

void Database::close() {
  clearStatementCache();
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

void Database::clearStatementCache() {
  for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
  statements_.clear();
}

SqlError Database::errorFrom(int rc) {
  SqlError e;
  e.code = db_ ? sqlite3_extended_errcode(db_) : rc;
  if (e.code == 0) e.code = rc;
  e.message = QString::fromUtf8(db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
  if (e.isDamage() && !damage_.failed()) damage_ = e;
  return e;
}

sqlite3_stmt* Database::prepared(std::string_view sql, SqlError* error) {
  std::string key(sql);
  if (auto it = statements_.find(key); it != statements_.end()) return it->second;
  if (!db_) {
    if (error) *error = SqlError{SQLITE_MISUSE, QStringLiteral("database is not open")};
    return nullptr;
  }
  sqlite3_stmt* stmt = nullptr;
  const int rc =
      sqlite3_prepare_v3(db_, key.data(), int(key.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
  if (rc != SQLITE_OK || !stmt) {
    const SqlError e = errorFrom(rc == SQLITE_OK ? SQLITE_ERROR : rc);
    if (error) *error = e;
    sqlite3_finalize(stmt);
    return nullptr;
  }
  if (statements_.size() >= kMaxCachedStatements) clearStatementCache();
  statements_.emplace(std::move(key), stmt);
  return stmt;
}

bool Database::bindAll(sqlite3_stmt* stmt, const std::vector<const tixo::Json*>& params, SqlError* error) {
  for (size_t i = 0; i < params.size(); ++i) {
    const int rc = bindValue(stmt, int(i + 1), *params[i]);
    if (rc != SQLITE_OK) {
      const SqlError e = errorFrom(rc);
      if (error) *error = e;
      return false;
    }
  }
  return true;
}

bool Database::run(sqlite3_stmt* stmt, Rows* rows, SqlError* error) {
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    if (!rows) continue;
    tixo::Json row = tixo::Json::object();
    const int n = sqlite3_column_count(stmt);
    for (int i = 0; i < n; ++i) row[sqlite3_column_name(stmt, i)] = columnValue(stmt, i);
    rows->push_back(std::move(row));
  }
  const bool ok = rc == SQLITE_DONE;
  if (!ok) {
    const SqlError e = errorFrom(rc);
    if (error) *error = e;
  }
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  return ok;
}

bool Database::exec(std::string_view sql, SqlError* error, const std::vector<const tixo::Json*>& params) {
  sqlite3_stmt* stmt = prepared(sql, error);
  if (!stmt) return false;
  if (!bindAll(stmt, params, error)) {
    sqlite3_clear_bindings(stmt);
    return false;
  }
  return run(stmt, nullptr, error);
}

bool Database::exec(std::string_view sql, SqlError* error, std::initializer_list<tixo::Json> params) {
  std::vector<const tixo::Json*> ptrs;
  for (const auto& p : params) ptrs.push_back(&p);
  return exec(sql, error, ptrs);
}

Rows Database::query(std::string_view sql, SqlError* error, const std::vector<const tixo::Json*>& params) {
  Rows rows;
  sqlite3_stmt* stmt = prepared(sql, error);
  if (!stmt) return rows;
  if (!bindAll(stmt, params, error)) {
    sqlite3_clear_bindings(stmt);
    return rows;
  }
  if (!run(stmt, &rows, error)) rows.clear();
  return rows;
}

Rows Database::query(std::string_view sql, SqlError* error, std::initializer_list<tixo::Json> params) {
  std::vector<const tixo::Json*> ptrs;
  for (const auto& p : params) ptrs.push_back(&p);
  return query(sql, error, ptrs);
}

namespace {

// Appends the statement's current row to rows, every value as its text.
void appendTextRow(sqlite3_stmt* stmt, TextRows& rows) {
  for (size_t i = 0; i < rows.columns; ++i) {
    TextRows::Cell cell;
    const int type = sqlite3_column_type(stmt, int(i));
    if (type == SQLITE_INTEGER) {
      // The digits SQLite would give as the text, written here: asking
      // SQLite for the text converts the value in place first.
      char digits[24];
      const auto written = std::to_chars(digits, digits + sizeof digits, sqlite3_column_int64(stmt, int(i)));
      cell.number = true;
      cell.null = false;
      cell.begin = rows.bytes.size();
      cell.size = size_t(written.ptr - digits);
      rows.bytes.append(digits, cell.size);
    } else if (type != SQLITE_NULL) {
      cell.number = type == SQLITE_FLOAT;
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, int(i)));
      cell.size = size_t(sqlite3_column_bytes(stmt, int(i)));
      cell.begin = rows.bytes.size();
      cell.null = false;
      if (text) rows.bytes.append(text, cell.size);
    }
    rows.cells.push_back(cell);
  }
}

}  // namespace

TextRows Database::queryTexts(std::string_view sql, SqlError* error) {
  TextRows out;
  sqlite3_stmt* stmt = prepared(sql, error);
  if (!stmt) return out;
  out.columns = size_t(sqlite3_column_count(stmt));
  // The texts cannot be longer than the file: reserving that much (address
  // space only until written) saves growing and copying a buffer of tens of
  // megabytes over and over.
  const long long fileBytes = pragmaNumber(db_, "PRAGMA page_count") * pragmaNumber(db_, "PRAGMA page_size");
  if (fileBytes > 0) out.bytes.reserve(size_t(fileBytes));
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    appendTextRow(stmt, out);
  }
  const bool ok = rc == SQLITE_DONE;
  if (!ok) {
    const SqlError e = errorFrom(rc);
    if (error) *error = e;
  }
  sqlite3_reset(stmt);
  if (!ok) out = TextRows{out.columns, {}, {}};
  return out;
}

bool Database::queryTextChunks(std::string_view sql, std::size_t chunkBytes,
                               const std::function<void(TextRows&&)>& onChunk, SqlError* error) {
  sqlite3_stmt* stmt = prepared(sql, error);
  if (!stmt) return false;
  const auto columns = size_t(sqlite3_column_count(stmt));
  // A little room over the chunk size: the row that crosses it still fits.
  const std::size_t reserve = chunkBytes + chunkBytes / 4;
  TextRows chunk{columns, {}, {}};
  chunk.bytes.reserve(reserve);
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    appendTextRow(stmt, chunk);
    if (chunk.bytes.size() >= chunkBytes) {
      onChunk(std::move(chunk));
      chunk = TextRows{columns, {}, {}};
      chunk.bytes.reserve(reserve);
    }
  }
  const bool ok = rc == SQLITE_DONE;
  if (!ok) {
    const SqlError e = errorFrom(rc);
    if (error) *error = e;
  }
  sqlite3_reset(stmt);
  if (ok && !chunk.empty()) onChunk(std::move(chunk));
  return ok;
}

int Database::changes() const { return db_ ? sqlite3_changes(db_) : 0; }
long long Database::lastInsertRowid() const { return db_ ? sqlite3_last_insert_rowid(db_) : 0; }
bool Database::inTransaction() const { return db_ && sqlite3_get_autocommit(db_) == 0; }
int Database::variableLimit() const { return db_ ? sqlite3_limit(db_, SQLITE_LIMIT_VARIABLE_NUMBER, -1) : 0; }

Transaction::Transaction(Database& db, SqlError* error) : db_(db) {
  active_ = db_.exec("BEGIN IMMEDIATE", error);
}

Transaction::~Transaction() { rollback(); }

bool Transaction::commit(SqlError* error) {
  if (!active_) return false;
  if (!db_.exec("COMMIT", error)) {
    rollback();
    return false;
  }
  active_ = false;
  return true;
}

void Transaction::rollback() {
  if (!active_) return;
  active_ = false;
  // SQLite may already have rolled back on its own (a full disk, I/O errors).
  if (db_.inTransaction()) db_.exec("ROLLBACK", nullptr);
}

}  // namespace tixo::store
