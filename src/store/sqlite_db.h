#pragma once
// A thin layer over the sqlite3 C library for the store's worker thread.
//
// One Database is one connection; it is used only on the store's worker
// thread. Values go in through sqlite3_bind_* and come out as tixo::Json
// (text, integer, float or null); statements are prepared once and kept.

#include "foundation/json.h"

#include <QString>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tixo::store {

using Row = tixo::Json;  // a JSON object: column -> text, integer, float or null
using Rows = std::vector<tixo::Json>;

struct SqlError {
  int code = 0;  // extended result code; 0 = no error
  QString message;

  int primary() const { return code & 0xff; }
  bool failed() const { return code != 0; }
  // Errors that belong to the row's own values (a constraint, a key of the
  // wrong type, a value too big): another row of the same chunk may still go in.
  bool isDataError() const;
  // The file is not a database or its pages are damaged.
  bool isDamage() const;
  QString text() const;  // "message (code n)"
};

// Rows of a few columns read as texts, for bulk reads that need no JSON object
// per row: all values back to back in one buffer. An integer or float column
// reads as SQLite's text of the number.
struct TextRows {
  struct Cell {
    std::size_t begin = 0;
    std::size_t size = 0;
    bool null = true;
    bool number = false;  // stored as an integer or a float (SQLite orders those before texts)
  };
  std::size_t columns = 0;
  std::string bytes;
  std::vector<Cell> cells;  // row by row, `columns` cells each

  std::size_t rows() const { return columns ? cells.size() / columns : 0; }
  bool empty() const { return rows() == 0; }
  bool isNull(std::size_t row, std::size_t column) const { return cells[row * columns + column].null; }
  bool isNumber(std::size_t row, std::size_t column) const { return cells[row * columns + column].number; }
  std::string_view text(std::size_t row, std::size_t column) const {
    const Cell& c = cells[row * columns + column];
    return std::string_view(bytes).substr(c.begin, c.size);
  }
};

class Database {
 public:
  Database() = default;
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  bool open(const QString& path, SqlError* error);
  // A connection that only reads an existing file (a second reader beside
  // the writing connection; WAL mode lets both go on at once), made for
  // scans: its page cache is small.
  bool openReadOnly(const QString& path, SqlError* error);
  void close();
  bool isOpen() const { return db_ != nullptr; }
  sqlite3* handle() const { return db_; }

  // Runs one statement and steps it to the end, binding params in order.
  bool exec(std::string_view sql, SqlError* error, std::initializer_list<tixo::Json> params = {});
  bool exec(std::string_view sql, SqlError* error, const std::vector<const tixo::Json*>& params);
  // Runs one statement and returns its rows as objects of column -> value.
  Rows query(std::string_view sql, SqlError* error, std::initializer_list<tixo::Json> params = {});
  Rows query(std::string_view sql, SqlError* error, const std::vector<const tixo::Json*>& params);

  // Runs one statement without parameters; its rows as texts.
  TextRows queryTexts(std::string_view sql, SqlError* error);
  // The same rows handed on in order, in chunks of at least one row and
  // about chunkBytes of text each, so that a consumer can work on a chunk
  // while later rows are still read. False when the read failed; the chunks
  // handed on before the failure stay handed on.
  bool queryTextChunks(std::string_view sql, std::size_t chunkBytes,
                       const std::function<void(TextRows&&)>& onChunk, SqlError* error);

  int changes() const;
  long long lastInsertRowid() const;
  bool inTransaction() const;
  int variableLimit() const;  // the most "?" one statement may hold

  // Prepared statements are kept by their text; a schema change re-prepares
  // them inside SQLite, a reset of the cache drops them all.
  void clearStatementCache();

  // The first damage (SQLITE_CORRUPT or SQLITE_NOTADB) any statement of this
  // connection met since it was opened, whoever asked for the error; no
  // failure when there was none.
  const SqlError& damage() const { return damage_; }

 private:
  bool openWith(const QString& path, int flags, SqlError* error);
  sqlite3_stmt* prepared(std::string_view sql, SqlError* error);
  SqlError errorFrom(int rc);
  bool bindAll(sqlite3_stmt* stmt, const std::vector<const tixo::Json*>& params, SqlError* error);
  bool run(sqlite3_stmt* stmt, Rows* rows, SqlError* error);

  sqlite3* db_ = nullptr;
  std::unordered_map<std::string, sqlite3_stmt*> statements_;
  SqlError damage_;
};

// BEGIN IMMEDIATE ... COMMIT; rolls back when left without commit().
class Transaction {
 public:
  Transaction(Database& db, SqlError* error);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  bool active() const { return active_; }
  bool commit(SqlError* error);
  void rollback();

 private:
  Database& db_;
  bool active_ = false;
};

// Binds one value; texts are bound without copying, so the value must outlive
// the statement's step.
int bindValue(sqlite3_stmt* stmt, int index, const tixo::Json& value);
tixo::Json columnValue(sqlite3_stmt* stmt, int index);

}  // namespace tixo::store
