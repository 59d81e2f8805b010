#pragma once
// Shared fixture of the room and chat endpoint tests: a loopback API server
// that answers every path with an empty JSON list unless told otherwise, the
// logged-in member "7", and readers of what the server saw and what was
// logged.

#include "api/request_styles.h"
#include "api_test_support.h"
#include "foundation/debug_channels.h"
#include "foundation/json.h"
#include "models/model_user.h"
#include "models/model_user_hooks.h"
#include "support/fake_http_server.h"

#include <QStringList>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace rooms_test {

using tixo::Json;
using tixo::test::FakeAnswer;
using tixo::test::RecordedRequest;

inline const QString kMe = QStringLiteral("7");

// The form body of the fields, as the client must write it.
inline QByteArray form(const tixo::api::FormFields& fields) { return tixo::api::formEncode(fields); }

// The form fields of a recorded body, in order, decoded.
inline tixo::api::FormFields fieldsOf(const RecordedRequest& request) {
  tixo::api::FormFields out;
  for (const QByteArray& pair : request.body.split('&')) {
    if (pair.isEmpty()) continue;
    const qsizetype eq = pair.indexOf('=');
    QByteArray key = pair.left(eq);
    QByteArray value = eq < 0 ? QByteArray() : pair.mid(eq + 1);
    key.replace('+', ' ');
    value.replace('+', ' ');
    out.append({QString::fromUtf8(QByteArray::fromPercentEncoding(key)),
                QString::fromUtf8(QByteArray::fromPercentEncoding(value))});
  }
  return out;
}

inline QStringList namesOf(const tixo::api::FormFields& fields) {
  QStringList out;
  for (const auto& field : fields) out << field.first;
  return out;
}

inline QString fieldValue(const tixo::api::FormFields& fields, const QString& name) {
  for (const auto& field : fields)
    if (field.first == name) return field.second;
  return QStringLiteral("<absent>");
}

class EndpointTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DEBUGFLAG = true;
    debugReportsNotifier().clear();
    server_.setDefaultAnswer(FakeAnswer::json("[]"));
    tixo::api::test::pointApiAt(server_.port());
    me_ = std::make_shared<User>();
    me_->groupCode = QStringLiteral("3");
    me_->userCode = kMe;
    me_->userName = QStringLiteral("나");
    tixo::models::model_hooks::setLoggedInUser([me = me_] { return me; });
  }
  void TearDown() override { tixo::models::model_hooks::setLoggedInUser({}); }

  // Runs the task to its end on the real event loop; fails the test when it
  // throws or does not end.
  template <typename T>
  T run(QCoro::Task<T> task) {
    auto pending = tixo::api::test::run(std::move(task));
    EXPECT_FALSE(pending->error) << *pending->error;
    EXPECT_TRUE(pending->done());
    return pending->value ? std::move(*pending->value) : T{};
  }
  void run(QCoro::Task<> task) {
    auto wrapped = [](QCoro::Task<> t) -> QCoro::Task<bool> {
      co_await std::move(t);
      co_return true;
    }(std::move(task));
    run(std::move(wrapped));
  }
  // Runs the task and answers what it threw (empty when it did not throw).
  template <typename T>
  std::string errorOf(QCoro::Task<T> task) {
    auto pending = tixo::api::test::run(std::move(task));
    EXPECT_TRUE(pending->done());
    return pending->error.value_or(std::string());
  }

  static QStringList logLines(const QString& containing) {
    QStringList out;
    for (const QString& line : debugReportsNotifier().lines())
      if (line.contains(containing)) out << line;
    return out;
  }

  // The one request that reached the server, or a failure.
  RecordedRequest onlyRequest() {
    EXPECT_EQ(server_.requestCount(), 1);
    return server_.lastRequest();
  }

  tixo::test::FakeHttpServer server_;
  UserPtr me_;
};

}  // namespace rooms_test
