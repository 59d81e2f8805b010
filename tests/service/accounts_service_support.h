#pragma once
// Shared by the accounts and groups tests against the real localservice: a
// fixture with one fresh service (demo data on request), the client's
// request frame pointed at it and presenting the credential of the user the
// test acts as, and a reader of the service's state file for what a person
// would read from their mailbox.

#include "rooms_service_support.h"
#include "support/service_credentials.h"

#include <QDir>
#include <QLibrary>

#include <sqlite3.h>

namespace accounts_service_test {

using namespace rooms_service_test;

// Reads one text value from the service's SQLite state. The SQLite library
// is already loaded by the application library; its functions are looked up
// at run time so that the test needs no link of its own.
class StateReader {
 public:
  explicit StateReader(const QString& dataDir)
      : path_(QDir(dataDir).filePath(QStringLiteral("localservice.db"))),
        library_(QStringLiteral("sqlite3"), 0) {}

  // The first column of the first row, or nothing. Values are bound.
  std::optional<QString> text(const char* sql, const QStringList& values = {}) {
    using Open = int (*)(const char*, sqlite3**, int, const char*);
    using Prepare = int (*)(sqlite3*, const char*, int, sqlite3_stmt**, const char**);
    using BindText = int (*)(sqlite3_stmt*, int, const char*, int, void (*)(void*));
    using Step = int (*)(sqlite3_stmt*);
    using ColumnText = const unsigned char* (*)(sqlite3_stmt*, int);
    using Finalize = int (*)(sqlite3_stmt*);
    using Close = int (*)(sqlite3*);
    auto open = reinterpret_cast<Open>(library_.resolve("sqlite3_open_v2"));
    auto prepare = reinterpret_cast<Prepare>(library_.resolve("sqlite3_prepare_v2"));
    auto bindText = reinterpret_cast<BindText>(library_.resolve("sqlite3_bind_text"));
    auto step = reinterpret_cast<Step>(library_.resolve("sqlite3_step"));
    auto columnText = reinterpret_cast<ColumnText>(library_.resolve("sqlite3_column_text"));
    auto finalize = reinterpret_cast<Finalize>(library_.resolve("sqlite3_finalize"));
    auto close = reinterpret_cast<Close>(library_.resolve("sqlite3_close"));
    if (!open || !prepare || !bindText || !step || !columnText || !finalize || !close) {
      ADD_FAILURE() << "SQLite functions not found: " << library_.errorString().toStdString();
      return std::nullopt;
    }
    sqlite3* db = nullptr;
    if (open(path_.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
      close(db);
      return std::nullopt;
    }
    std::optional<QString> out;
    sqlite3_stmt* stmt = nullptr;
    if (prepare(db, sql, -1, &stmt, nullptr) == SQLITE_OK) {
      QList<QByteArray> held;
      for (int i = 0; i < values.size(); ++i) {
        held.append(values[i].toUtf8());
        bindText(stmt, i + 1, held.last().constData(), int(held.last().size()), SQLITE_TRANSIENT);
      }
      if (step(stmt) == SQLITE_ROW) {
        const unsigned char* value = columnText(stmt, 0);
        out = value ? QString::fromUtf8(reinterpret_cast<const char*>(value)) : QString();
      }
    }
    finalize(stmt);
    close(db);
    return out;
  }

  // The code the service "mailed" to the address for a purpose.
  std::optional<QString> mailCode(const QString& receiver, const QString& purpose) {
    return text("SELECT code FROM mail_codes WHERE receiver = ?1 AND purpose = ?2", {receiver, purpose});
  }

 private:
  QString path_;
  QLibrary library_;
};

class AccountsServiceTest : public ::testing::Test {
 protected:
  void startService(bool demo) {
    DEBUGFLAG = true;  // failure lines on the console help when a case fails
    service_ = std::make_unique<RunningService>(data_.path(), demo);
    ASSERT_NE(service_->port(), 0) << service_->errors().toStdString();
    pointClientAt(service_->port());
  }
  void TearDown() override {
    tixo::models::model_hooks::setLoggedInUser({});
    tixo::test::presentCredential({});
  }

  // The client holds this user as signed in and its calls present her login
  // credential (minted for her once per test).
  void signIn(const UserPtr& user) {
    tixo::models::model_hooks::setLoggedInUser([user] { return user; });
    presentAs(user ? user->userCode : QString());
  }
  void signOut() {
    tixo::models::model_hooks::setLoggedInUser({});
    presentAs(QString());
  }
  // The client's calls present the user's credential from now on (an empty
  // code or "0": none); answers the user they presented before.
  QString presentAs(const QString& usercode) {
    const QString before = presenting_;
    presenting_ = usercode == QLatin1String("0") ? QString() : usercode;
    tixo::test::presentCredential(presenting_.isEmpty() ? QString() : credentialOf(presenting_));
    return before;
  }
  // The user's credential, minted the first time it is asked for.
  QString credentialOf(const QString& usercode) {
    if (!credentials_.contains(usercode))
      credentials_.insert(usercode, tixo::test::mintCredential(data_.path(), usercode));
    return credentials_.value(usercode);
  }
  StateReader state() { return StateReader(data_.path()); }

  QTemporaryDir data_;
  std::unique_ptr<RunningService> service_;

 private:
  QHash<QString, QString> credentials_;
  QString presenting_;
};

}  // namespace accounts_service_test
