#pragma once
// Shared fixture of the room, chat and round-trip tests against the real
// localservice program: one service on a free port with a fresh data folder,
// the client's request frame pointed at it, and a way to run the client's
// coroutines to their end.

#include "foundation/debug_channels.h"
#include "foundation/json.h"
#include "foundation/settings.h"
#include "models/model_user.h"
#include "models/model_user_hooks.h"
#include "support/fake_http_server.h"
#include "support/local_service_process.h"
#include "support/loopback_client.h"
#include "support/service_credentials.h"
#include "support/wait.h"

#include "support/state_writer.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace rooms_service_test {

using namespace std::chrono_literals;
using tixo::Json;

// One running localservice; killed when it goes out of scope.
using RunningService = tixo::test::LocalServiceProcess;

// Points the client's API address at the service and trusts the test CA.
inline void pointClientAt(quint16 port) {
  qputenv("TIXO_API_HOST", "127.0.0.1");
  qputenv("TIXO_API_PORT", QByteArray::number(port));
  qputenv("TIXO_CA_FILE", QByteArray(TIXO_TEST_CERT_DIR) + "/ca.pem");
  tixo::settings().reload();
}

template <typename T>
struct Outcome {
  std::optional<T> value;
  std::optional<std::string> error;
};

template <typename T>
QCoro::Task<> collect(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> out) {
  try {
    T value = co_await task;
    out->value = std::move(value);
  } catch (const std::exception& e) {
    out->error = e.what();
  }
}

// Runs a client task to its end (real time, loopback); fails the test when it
// throws or does not end.
template <typename T>
T run(QCoro::Task<T> task) {
  auto out = std::make_shared<Outcome<T>>();
  [[maybe_unused]] auto running = collect(std::move(task), out);
  const bool ended = tixo::test::waitUntil([&] { return out->value.has_value() || out->error.has_value(); },
                                           tixo::test::kWaitBound);
  EXPECT_TRUE(ended);
  EXPECT_FALSE(out->error) << *out->error;
  return out->value ? std::move(*out->value) : T{};
}

// A fixture with one fresh service and the logged-in member kMe of group
// kGroup on the client side; kMe and kFriend are members of the group, the
// stranger is not.
class ServiceTest : public ::testing::Test {
 protected:
  static inline const QString kGroup = QStringLiteral("3");
  static inline const QString kMe = QStringLiteral("7");
  static inline const QString kFriend = QStringLiteral("9");
  static inline const QString kStranger = QStringLiteral("11");

  void SetUp() override {
    DEBUGFLAG = true;
    service_ = std::make_unique<RunningService>(data_.path());
    ASSERT_NE(service_->port(), 0) << service_->errors().toStdString();
    pointClientAt(service_->port());
    ASSERT_TRUE(writer().seatMember(kGroup, kMe) && writer().seatMember(kGroup, kFriend));
    signInAs(kMe);
  }
  void TearDown() override {
    tixo::models::model_hooks::setLoggedInUser({});
    tixo::test::presentCredential({});
  }

  // The client's calls go out as this member from now on: signed in on the
  // client side and presenting a credential of his.
  void signInAs(const QString& code) {
    auto me = std::make_shared<User>();
    me->groupCode = kGroup;
    me->userCode = code;
    me->userName = QStringLiteral("member ") + code;
    tixo::models::model_hooks::setLoggedInUser([me] { return me; });
    if (!credentials_.contains(code))
      credentials_.insert(code, tixo::test::mintCredential(data_.path(), code));
    tixo::test::presentCredential(credentials_.value(code));
    signedIn_ = code;
  }
  // Runs the steps as that member, then goes back to the one signed in.
  template <typename Steps>
  auto as(const QString& code, Steps&& steps) {
    const QString was = signedIn_;
    signInAs(code);
    auto out = steps();
    signInAs(was);
    return out;
  }
  tixo::test::StateWriter writer() { return tixo::test::StateWriter(data_.path()); }

  // Stops the service and starts a new one on the same data folder.
  void restartService() {
    service_.reset();
    service_ = std::make_unique<RunningService>(data_.path());
    ASSERT_NE(service_->port(), 0) << service_->errors().toStdString();
    pointClientAt(service_->port());
  }

  // A raw form request, for what the client classes never send, as the
  // member signed in.
  tixo::test::FetchResult postForm(const QString& path, const QByteArray& body) {
    QNetworkRequest request(QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(service_->port()).arg(path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    request.setRawHeader("Authorization", "Bearer " + credentials_.value(signedIn_).toLatin1());
    request.setSslConfiguration(tixo::test::FakeHttpServer::trustingTestCa());
    return tixo::test::fetch(request, "POST", body);
  }

  static Json members(std::initializer_list<QString> codes) {
    Json out = Json::array();
    for (const QString& c : codes) out.push_back(Json{{"usercode", c.toStdString()}});
    return out;
  }

  QTemporaryDir data_;
  std::unique_ptr<RunningService> service_;
  QHash<QString, QString> credentials_;
  QString signedIn_;
};

}  // namespace rooms_service_test
