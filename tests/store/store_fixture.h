#pragma once
// Shared helpers of the store tests: running a task to its end, a second
// connection of our own to prepare and inspect kestil.db, and the
// local-database log lines.

#include "foundation/debug_channels.h"
#include "foundation/folders.h"
#include "foundation/json.h"
#include "state/veko_interface_provider.h"
#include "store/store_schema.h"
#include "store/veko_database_helper.h"
#include "support/fake_clock.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>
#include <sqlite3.h>

#include <optional>
#include <string>
#include <vector>

namespace store_test {

template <typename T>
T run(QCoro::Task<T> task) {
  T result = QCoro::waitFor(task);
  tixo::test::spinEventLoop();  // lines logged on the worker reach the report
  return result;
}

inline void run(QCoro::Task<> task) {
  QCoro::waitFor(task);
  tixo::test::spinEventLoop();
}

inline QString dbPath() { return tixo::platform::appSupportDir() + QStringLiteral("/kestil.db"); }

// A connection of the test's own to the same file (WAL lets it read while
// the store holds the file open).
class RawDb {
 public:
  explicit RawDb(const QString& path = dbPath()) {
    const QByteArray p = path.toUtf8();
    EXPECT_EQ(sqlite3_open_v2(p.constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
              SQLITE_OK);
    sqlite3_busy_timeout(db_, 5000);
  }
  ~RawDb() { sqlite3_close(db_); }
  RawDb(const RawDb&) = delete;
  RawDb& operator=(const RawDb&) = delete;

  void exec(const std::string& sql) {
    char* error = nullptr;
    const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << sql << ": " << (error ? error : "");
    sqlite3_free(error);
  }

  // Each cell as text; NULL as nullopt.
  std::vector<std::vector<std::optional<std::string>>> rows(const std::string& sql) {
    std::vector<std::vector<std::optional<std::string>>> out;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
      return out;
    }
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      std::vector<std::optional<std::string>> row;
      for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
        if (sqlite3_column_type(stmt, i) == SQLITE_NULL) {
          row.emplace_back(std::nullopt);
        } else {
          const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
          row.emplace_back(std::string(t, size_t(sqlite3_column_bytes(stmt, i))));
        }
      }
      out.push_back(std::move(row));
    }
    sqlite3_finalize(stmt);
    return out;
  }

  std::string value(const std::string& sql) {
    const auto r = rows(sql);
    if (r.empty() || r.front().empty() || !r.front().front()) return "<null>";
    return *r.front().front();
  }
  long long count(const std::string& table) { return std::stoll(value("SELECT count(*) FROM " + table)); }
  std::vector<std::string> tables() {
    std::vector<std::string> names;
    for (const auto& r : rows("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"))
      names.push_back(*r[0]);
    return names;
  }
  bool hasTable(const std::string& name) {
    return value("SELECT count(*) FROM sqlite_master WHERE type='table' AND name='" + name + "'") == "1";
  }

 private:
  sqlite3* db_ = nullptr;
};

// Every test process starts with the debug switch on so that the report
// keeps the store's lines.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DEBUGFLAG = true;
    debugReportsNotifier().clear();
    provider();  // the holder is made before the store opens, as at start-up: it follows the store's reports
  }
  VekoDatabaseHelper& db() { return VekoDatabaseHelper::instance(); }
  VEKO_INTERFACE_PROVIDER& provider() { return VEKO_INTERFACE_PROVIDER::instance(); }

  QStringList logLines(const QString& containing) const {
    QStringList out;
    for (const QString& line : debugReportsNotifier().lines())
      if (line.contains(containing)) out << line;
    return out;
  }
  bool opened() { return run(db().database()); }
};

inline tixo::Json messageRow(long long code, const std::string& room, const std::string& data) {
  return tixo::Json{{"msgcode", code}, {"roomcode", room}, {"type", "0"}, {"data", data}};
}

}  // namespace store_test
