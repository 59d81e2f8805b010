#pragma once
// Shared fixture of the box pool tests: a loopback API server that answers
// every path with an empty JSON list unless told otherwise, the logged-in
// member "7" of group "3", the box state holder installed over its real
// pools, and readers of the requests, the log and the local box tables.

#include "api/request_styles.h"
#include "box/model/model_box_hooks.h"
#include "box/model/model_box_main.h"
#include "box/model/model_box_user_response.h"
#include "foundation/debug_channels.h"
#include "foundation/json.h"
#include "foundation/json_write.h"
#include "foundation/settings.h"
#include "models/model_user.h"
#include "models/model_user_hooks.h"
#include "state/box_interface_provider.h"
#include "store/veko_database_helper.h"
#include "support/fake_clock.h"
#include "support/fake_http_server.h"
#include "support/wait.h"
#include "support/work_in_flight.h"

#include <QStringList>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace box_pool_test {

using tixo::Json;
using tixo::test::FakeAnswer;
using tixo::test::RecordedRequest;

inline const QString kMe = QStringLiteral("7");
inline const QString kGroup = QStringLiteral("3");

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

// The JSON body of a recorded request (gzip unpacked).
inline Json jsonOf(const RecordedRequest& request) {
  return Json::parse(request.decodedBody().toStdString(), nullptr, false);
}

inline QStringList keysOf(const Json& object) {
  QStringList out;
  for (const auto& [key, value] : object.items()) out << QString::fromStdString(key);
  return out;
}

// A box in its stored form, as the server sends it.
inline Json boxJson(const QString& code, const QString& type, const QString& owner, const QString& moditydate,
                    const QString& delYn = QStringLiteral("N"), const QString& group = kGroup) {
  auto box = BoxMain::reset(group, owner);
  box->boxCode = code;
  box->type = type;
  box->title = QStringLiteral("box ") + code;
  box->insertDate = tixo::DateTime::parse(QStringLiteral("2024-05-01 00:00:00.000Z")).toLocal();
  box->modifyDate = tixo::DateTime::parse(moditydate).toLocal();
  box->delYn = delYn;
  return box->toJson();
}

inline Json answerJson(const QString& resCode, const QString& boxCode, const QString& user,
                       const QString& sender, const QString& moditydate,
                       const QString& delYn = QStringLiteral("N")) {
  auto r = BoxUserResponse::reset(resCode, kGroup, sender, user, boxCode);
  r->status = QStringLiteral("UNREAD");
  r->insertDate = tixo::DateTime::parse(QStringLiteral("2024-05-01 00:00:00.000Z")).toLocal();
  r->modifyDate = tixo::DateTime::parse(moditydate).toLocal();
  r->delYn = delYn;
  return r->toJson();
}

inline QByteArray listOf(std::initializer_list<Json> items) {
  Json list = Json::array();
  for (const Json& item : items) list.push_back(item);
  return QByteArray::fromStdString(tixo::jsonText(list));
}

class BoxPoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DEBUGFLAG = true;
    debugReportsNotifier().clear();
    server_.setDefaultAnswer(FakeAnswer::json("[]"));
    qputenv("TIXO_API_HOST", "127.0.0.1");
    qputenv("TIXO_API_PORT", QByteArray::number(server_.port()));
    qputenv("TIXO_CA_FILE", QByteArray(TIXO_TEST_CERT_DIR) + "/ca.pem");
    tixo::settings().reload();
    me_ = std::make_shared<User>();
    me_->groupCode = kGroup;
    me_->userCode = kMe;
    tixo::models::model_hooks::setLoggedInUser([me = me_] { return me; });
    holder().install();
  }
  void TearDown() override {
    tixo::models::model_hooks::setLoggedInUser({});
    tixo::models::model_hooks::setUserBoxPool({});
    tixo::models::model_hooks::setUserRCVBoxPool({});
    tixo::models::model_hooks::setFetchBoxResponses({});
  }

  static BOX_INTERFACE_PROVIDER& holder() { return BOX_INTERFACE_PROVIDER::instance(); }

  // Runs the task to its end on the real event loop; fails the test when it
  // throws or does not end.
  template <typename T>
  T run(QCoro::Task<T> task) {
    auto out = std::make_shared<Outcome<T>>();
    [[maybe_unused]] auto running = collect(std::move(task), out);
    tixo::test::waitUntil([&] { return out->done; }, tixo::test::kWaitBound);
    EXPECT_TRUE(out->done);
    EXPECT_TRUE(out->error.empty()) << out->error;
    return out->value ? std::move(*out->value) : T{};
  }
  void run(QCoro::Task<> task) {
    auto wrapped = [](QCoro::Task<> t) -> QCoro::Task<bool> {
      co_await std::move(t);
      co_return true;
    }(std::move(task));
    run(std::move(wrapped));
  }
  // What the task threw ("" when it did not).
  template <typename T>
  std::string errorOf(QCoro::Task<T> task) {
    auto out = std::make_shared<Outcome<T>>();
    [[maybe_unused]] auto running = collect(std::move(task), out);
    tixo::test::waitUntil([&] { return out->done; }, tixo::test::kWaitBound);
    return out->error;
  }

  // Lets the fetches a run started without waiting reach their end.
  void settle(int expectedRequests) {
    EXPECT_TRUE(server_.waitForRequests(expectedRequests));
    EXPECT_TRUE(tixo::test::waitForBackgroundWorkToEnd());
  }

  static QStringList logLines(const QString& containing) {
    QStringList out;
    for (const QString& line : debugReportsNotifier().lines())
      if (line.contains(containing)) out << line;
    return out;
  }

  // The rows of a local table, ordered by its key.
  VekoDatabaseHelper::Rows tableRows(const QString& table, const QString& orderBy) {
    return run(VekoDatabaseHelper::instance().queryAllRows(table, orderBy));
  }

  QList<RecordedRequest> requestsTo(const char* path) { return server_.requestsTo(QByteArray("/") + path); }

  tixo::test::FakeHttpServer server_;
  UserPtr me_;

 private:
  template <typename T>
  struct Outcome {
    std::optional<T> value;
    std::string error;
    bool done = false;
  };
  template <typename T>
  static QCoro::Task<> collect(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> out) {
    try {
      T value = co_await task;
      out->value = std::move(value);
    } catch (const std::exception& e) {
      out->error = e.what();
      if (out->error.empty()) out->error = "exception";
    }
    out->done = true;
  }
};

}  // namespace box_pool_test
