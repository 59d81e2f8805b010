#pragma once
// Shared fixture of the reaction, schedule, admin and school-record holder
// tests: a loopback API server that answers every path with an empty JSON
// list unless told otherwise, the logged-in member "7" of group "3", the
// holders installed, and readers of the requests and the local tables.

#include "api_test_support.h"
#include "foundation/debug_channels.h"
#include "foundation/json.h"
#include "foundation/json_write.h"
#include "models/model_user.h"
#include "models/model_user_hooks.h"
#include "state/emotion_interface_provider.h"
#include "state/schedule_interface_provider.h"
#include "state/veko_interface_provider.h"
#include "store/veko_database_helper.h"
#include "support/fake_clock.h"
#include "support/fake_http_server.h"
#include "support/wait.h"
#include "support/work_in_flight.h"

#include <QStringList>
#include <QUrl>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace holders_test {

using tixo::Json;
using tixo::test::FakeAnswer;
using tixo::test::RecordedRequest;

inline const QString kMe = QStringLiteral("7");
inline const QString kGroup = QStringLiteral("3");

// The form fields of a recorded body, in order, decoded.
inline QList<QPair<QString, QString>> fieldsOf(const RecordedRequest& request) {
  QList<QPair<QString, QString>> out;
  for (const QByteArray& pair : request.body.split('&')) {
    if (pair.isEmpty()) continue;
    const qsizetype eq = pair.indexOf('=');
    QByteArray key = pair.left(eq);
    QByteArray value = eq < 0 ? QByteArray() : pair.mid(eq + 1);
    key.replace('+', ' ');
    value.replace('+', ' ');
    out.append({QUrl::fromPercentEncoding(key), QUrl::fromPercentEncoding(value)});
  }
  return out;
}

inline QString fieldValue(const RecordedRequest& request, const QString& name) {
  for (const auto& field : fieldsOf(request))
    if (field.first == name) return field.second;
  return QStringLiteral("<absent>");
}

// The JSON body of a recorded request (gzip unpacked).
inline Json jsonOf(const RecordedRequest& request) {
  return Json::parse(request.decodedBody().toStdString(), nullptr, false);
}

inline QByteArray textOf(const Json& value) { return QByteArray::fromStdString(tixo::jsonText(value)); }

class HoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DEBUGFLAG = true;
    debugReportsNotifier().clear();
    server_.setDefaultAnswer(FakeAnswer::json("[]"));
    tixo::api::test::pointApiAt(server_.port());
    signIn(kMe);
    EMOTION_INTERFACE_INSTANCE().install();
    SCHEDULE_INTERFACE_INSTANCE().install();
  }
  void TearDown() override {
    tixo::models::model_hooks::setLoggedInUser({});
    DEBUGFLAG = false;
  }

  // The logged-in member for the request layer and the interface holder.
  void signIn(const QString& code) {
    me_ = std::make_shared<User>();
    me_->groupCode = kGroup;
    me_->userCode = code;
    tixo::models::model_hooks::setLoggedInUser([me = me_] { return me; });
    VEKO_INTERFACE_INSTANCE().userinfo = me_;
  }

  // Runs the task to its end on the real event loop; fails the test when it
  // throws or does not end.
  template <typename T>
  T run(QCoro::Task<T> task) {
    auto out = tixo::api::test::run(std::move(task));
    EXPECT_TRUE(out->done());
    EXPECT_FALSE(out->error) << out->error.value_or("");
    return out->value ? std::move(*out->value) : T{};
  }
  void run(QCoro::Task<> task) {
    run([](QCoro::Task<> t) -> QCoro::Task<bool> {
      co_await std::move(t);
      co_return true;
    }(std::move(task)));
  }

  // What the task threw ("" when it ended normally).
  std::string errorOf(QCoro::Task<> task) {
    auto out = tixo::api::test::run([](QCoro::Task<> t) -> QCoro::Task<bool> {
      co_await std::move(t);
      co_return true;
    }(std::move(task)));
    return out->error.value_or(std::string());
  }

  // Lets the writes a call started without waiting reach the table: every
  // statement runs on one worker in order, so a read queued now answers
  // after them.
  VekoDatabaseHelper::Rows tableRows(const char* table, const char* orderBy = "code ASC") {
    return run(VekoDatabaseHelper::instance().queryAllRows(QString::fromLatin1(table),
                                                           QString::fromLatin1(orderBy)));
  }

  // Polls the table until it holds `count` rows (writes are started without
  // waiting); answers the rows.
  VekoDatabaseHelper::Rows waitForRows(const char* table, std::size_t count) {
    VekoDatabaseHelper::Rows rows;
    tixo::test::waitUntil([&] {
      rows = tableRows(table);
      return rows.size() == count;
    });
    return rows;
  }

  static QStringList logLines(const QString& containing) {
    QStringList out;
    for (const QString& line : debugReportsNotifier().lines())
      if (line.contains(containing)) out << line;
    return out;
  }

  tixo::test::FakeHttpServer server_;
  UserPtr me_;
};

}  // namespace holders_test
