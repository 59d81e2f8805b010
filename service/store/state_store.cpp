/*
 * Wraps SQLite prepared statements and the one connection they run on, recording failures as text.
 * A StateStore opens the file and hands out Statements that borrow its connection; a caller binds
 * values, steps, then reads the current row's columns. Migration uses both, moving a family from
 * its recorded version through the later steps.
 */
#include "store/state_store.h"

#include <sqlite3.h>

#include <utility>

namespace tixo::service {

Statement::Statement(sqlite3* db, const char* sql) : db_(db) {
  if (!db_) {
    error_ = QStringLiteral("database not open");
    return;
  }
  if (sqlite3_prepare_v2(db_, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
    error_ = QString::fromUtf8(sqlite3_errmsg(db_));
    stmt_ = nullptr;
  }
}

Statement::~Statement() {
  if (stmt_) sqlite3_finalize(stmt_);
}

// Taking the handle out of other leaves null there, so only one of the two destructors finalizes
// it.
Statement::Statement(Statement&& other) noexcept
    : db_(other.db_), stmt_(std::exchange(other.stmt_, nullptr)), error_(std::move(other.error_)) {}

Statement& Statement::bind(int index, const QString& value) {
  if (stmt_) {
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which die with utf8 at the end of this block.
    // A null QString still binds as empty text; SQL NULL needs bindNull.
    sqlite3_bind_text(stmt_, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
  }
  return *this;
}

Statement& Statement::bind(int index, const QByteArray& blob) {
  if (stmt_) sqlite3_bind_blob(stmt_, index, blob.constData(), int(blob.size()), SQLITE_TRANSIENT);
  return *this;
}

Statement& Statement::bind(int index, qint64 value) {
  if (stmt_) sqlite3_bind_int64(stmt_, index, value);
  return *this;
}

Statement& Statement::bindNull(int index) {
  if (stmt_) sqlite3_bind_null(stmt_, index);
  return *this;
}

bool Statement::next() {
  if (!stmt_) return false;
  const int result = sqlite3_step(stmt_);
  if (result == SQLITE_ROW) return true;
  // False means the end of the rows or a failure; only a failure writes error_.
  if (result != SQLITE_DONE) error_ = QString::fromUtf8(sqlite3_errmsg(db_));
  return false;
}

bool Statement::run() {
  if (!stmt_) return false;
  const int result = sqlite3_step(stmt_);
  if (result == SQLITE_DONE || result == SQLITE_ROW) return true;
  error_ = QString::fromUtf8(sqlite3_errmsg(db_));
  return false;
}

QString Statement::text(int column) const {
  // Fetched before the byte count, since the fetch may convert the value to UTF-8 and change its
  // length.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  return text ? QString::fromUtf8(text, sqlite3_column_bytes(stmt_, column)) : QString();
}

qint64 Statement::integer(int column) const { return sqlite3_column_int64(stmt_, column); }

bool Statement::isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

StateStore::~StateStore() {
  // sqlite3_close refuses while prepared statements remain, so Statements must be destroyed before
  // their store.
  if (db_) sqlite3_close(db_);
}

bool StateStore::open(const QString& path, QString* error) {
  const QByteArray file = path.toUtf8();
  if (sqlite3_open_v2(file.constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    if (error)
      *error = QStringLiteral("cannot open %1: %2").arg(path, QString::fromUtf8(sqlite3_errmsg(db_)));
    // A failed open usually still leaves a handle, which held the message read above and has to be
    // closed.
    sqlite3_close(db_);
    db_ = nullptr;
    return false;
  }
  path_ = path;
  // Tests read the file while the service runs; WAL keeps them from blocking it.
  return exec("PRAGMA journal_mode=WAL", error) && exec("PRAGMA busy_timeout=5000", error) &&
         exec(
             "CREATE TABLE IF NOT EXISTS schema_versions (family TEXT PRIMARY KEY, version INTEGER NOT NULL)",
             error);
}

bool StateStore::exec(const char* sql, QString* error) {
  if (!db_) {
    if (error) *error = QStringLiteral("database not open");
    return false;
  }
  char* message = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    if (error) *error = QString::fromUtf8(message ? message : "unknown error");
    sqlite3_free(message);
    return false;
  }
  return true;
}

int StateStore::familyVersion(const char* family) {
  Statement query = prepare("SELECT version FROM schema_versions WHERE family = ?1");
  query.bind(1, QString::fromUtf8(family));
  return query.next() ? int(query.integer(0)) : 0;
}

bool StateStore::migrate(const char* family, std::initializer_list<const char*> steps, QString* error) {
  int version = familyVersion(family);
  int index = 0;
  for (const char* step : steps) {
    ++index;
    // A step's position is its version, so new steps go at the end. With version 2 recorded and
    // three steps, the first two are skipped and the third runs, recording 3.
    if (index <= version) continue;
    if (!exec("BEGIN IMMEDIATE", error)) return false;
    Statement mark = prepare(
        "INSERT INTO schema_versions (family, version) VALUES (?1, ?2) "
        "ON CONFLICT(family) DO UPDATE SET version = excluded.version");
    mark.bind(1, QString::fromUtf8(family)).bind(2, qint64(index));
    // The version is written only after the step succeeds, in the same transaction, so a rollback
    // undoes both. A step must not hold its own BEGIN or COMMIT.
    if (!exec(step, error) || !mark.run()) {
      if (error && !mark.error().isEmpty()) *error = mark.error();
      exec("ROLLBACK");
      return false;
    }
    if (!exec("COMMIT", error)) {
      exec("ROLLBACK");
      return false;
    }
    version = index;
  }
  return true;
}

int StateStore::changes() const { return db_ ? sqlite3_changes(db_) : 0; }

}  // namespace tixo::service
