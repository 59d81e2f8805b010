#pragma once
// The local service's state: one SQLite file in its data folder. Every value
// goes in through bound parameters; SQL texts are fixed strings of the code.
// Each endpoint family keeps its own schema version, so families add tables
// without touching one another.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace tixo::service {

class Statement {
 public:
  Statement(sqlite3* db, const char* sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&&) = delete;

  bool isValid() const { return stmt_ != nullptr; }
  // Parameters are numbered from 1, as in SQLite.
  Statement& bind(int index, const QString& value);
  Statement& bind(int index, const QByteArray& blob);
  Statement& bind(int index, qint64 value);
  Statement& bindNull(int index);

  // Steps once: true while a row is available. Failures are in error().
  bool next();
  // Runs a statement that returns no rows; false on failure.
  bool run();
  QString text(int column) const;
  qint64 integer(int column) const;
  bool isNull(int column) const;
  const QString& error() const { return error_; }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
  QString error_;
};

class StateStore {
 public:
  StateStore() = default;
  ~StateStore();
  StateStore(const StateStore&) = delete;
  StateStore& operator=(const StateStore&) = delete;

  // Opens (or creates) the file, in WAL mode.
  bool open(const QString& path, QString* error);
  bool isOpen() const { return db_ != nullptr; }
  const QString& path() const { return path_; }

  // Fixed SQL without values (schema, pragmas); false and *error on failure.
  bool exec(const char* sql, QString* error = nullptr);
  Statement prepare(const char* sql) { return Statement(db_, sql); }
  // Rows the last finished INSERT, UPDATE or DELETE changed.
  int changes() const;

  // Brings the family's tables to the last step: steps[i] takes version i to
  // i + 1. Each step runs in its own transaction and rolls back on an error.
  bool migrate(const char* family, std::initializer_list<const char*> steps, QString* error);
  int familyVersion(const char* family);

 private:
  sqlite3* db_ = nullptr;
  QString path_;
};

}  // namespace tixo::service
