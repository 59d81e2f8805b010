#pragma once
// Rows written straight into a test-owned localservice state file, for the
// family tests that start the service without its demonstration data: the
// members and administrators of a group that the rights of their cases rest
// on. SQLite's functions are looked up at run time (the application library
// has loaded it), as the tests' state reader does, so the test needs no link
// of its own.

#include <QDir>
#include <QLibrary>
#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <nlohmann/json.hpp>

namespace tixo::test {

class StateWriter {
 public:
  explicit StateWriter(const QString& dataDir)
      : path_(QDir(dataDir).filePath(QStringLiteral("localservice.db"))),
        library_(QStringLiteral("sqlite3"), 0) {}

  // Runs one statement with text parameters; false (and a failure added to
  // the test) when it did not change a row.
  bool run(const char* sql, const QStringList& values = {}) {
    using Open = int (*)(const char*, sqlite3**, int, const char*);
    using Busy = int (*)(sqlite3*, int);
    using Prepare = int (*)(sqlite3*, const char*, int, sqlite3_stmt**, const char**);
    using BindText = int (*)(sqlite3_stmt*, int, const char*, int, void (*)(void*));
    using Step = int (*)(sqlite3_stmt*);
    using Changes = int (*)(sqlite3*);
    using Finalize = int (*)(sqlite3_stmt*);
    using Close = int (*)(sqlite3*);
    auto open = reinterpret_cast<Open>(library_.resolve("sqlite3_open_v2"));
    auto busy = reinterpret_cast<Busy>(library_.resolve("sqlite3_busy_timeout"));
    auto prepare = reinterpret_cast<Prepare>(library_.resolve("sqlite3_prepare_v2"));
    auto bindText = reinterpret_cast<BindText>(library_.resolve("sqlite3_bind_text"));
    auto step = reinterpret_cast<Step>(library_.resolve("sqlite3_step"));
    auto changes = reinterpret_cast<Changes>(library_.resolve("sqlite3_changes"));
    auto finalize = reinterpret_cast<Finalize>(library_.resolve("sqlite3_finalize"));
    auto close = reinterpret_cast<Close>(library_.resolve("sqlite3_close"));
    if (!open || !busy || !prepare || !bindText || !step || !changes || !finalize || !close) {
      ADD_FAILURE() << "SQLite functions not found: " << library_.errorString().toStdString();
      return false;
    }
    sqlite3* db = nullptr;
    if (open(path_.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      close(db);
      ADD_FAILURE() << "cannot open " << path_.toStdString();
      return false;
    }
    busy(db, 10000);  // the service may be writing
    sqlite3_stmt* stmt = nullptr;
    bool done = prepare(db, sql, -1, &stmt, nullptr) == SQLITE_OK;
    QList<QByteArray> held;
    for (int i = 0; done && i < values.size(); ++i) {
      held.append(values[i].toUtf8());
      bindText(stmt, i + 1, held.last().constData(), int(held.last().size()), SQLITE_TRANSIENT);
    }
    done = done && step(stmt) == SQLITE_DONE && changes(db) > 0;
    finalize(stmt);
    close(db);
    if (!done) ADD_FAILURE() << "cannot write the state: " << sql;
    return done;
  }

  // An active member of the group, of that user type ("1" staff, "2"
  // student, "3" guardian), teaching the subject when one is given.
  bool seatMember(const QString& group, const QString& user, const QString& usertype = QStringLiteral("2"),
                  const QString& subject = QString()) {
    nlohmann::json data{
        {"username", "member " + user.toStdString()}, {"usertype", usertype.toStdString()}, {"del_yn", "N"}};
    if (!subject.isEmpty()) data["subject"] = subject.toStdString();
    return run(
        "INSERT OR REPLACE INTO members (groupcode, usercode, data, del_yn, istemp, modifystamp) "
        "VALUES (?1, ?2, ?3, 'N', 0, 1)",
        {group, user, QString::fromStdString(data.dump())});
  }
  // An administrator of the group (and a staff member of it).
  bool makeAdmin(const QString& group, const QString& user) {
    return seatMember(group, user, QStringLiteral("1")) &&
           run("INSERT OR IGNORE INTO group_admins (groupcode, usercode) VALUES (?1, ?2)", {group, user});
  }

 private:
  QString path_;
  QLibrary library_;
};

}  // namespace tixo::test
