#pragma once
// Fixture of the school, schedule, reaction and role family tests against
// the real localservice program: one service on a free port with a fresh
// data folder, the client classes pointed at it, a signed-in member, and raw
// requests for what the client classes never send.

#include "foundation/debug_channels.h"
#include "foundation/settings.h"
#include "models/model_user.h"
#include "models/model_user_hooks.h"
#include "support/fake_http_server.h"
#include "support/local_service_process.h"
#include "support/loopback_client.h"
#include "support/service_credentials.h"
#include "support/wait.h"
#include "support/work_in_flight.h"

#include "support/state_writer.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <nlohmann/json.hpp>

#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace school_service_test {

using namespace std::chrono_literals;
using J = nlohmann::ordered_json;

using RunningService = tixo::test::LocalServiceProcess;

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

// Runs a client task to its end (real time); fails the test when it throws.
template <typename T>
T run(QCoro::Task<T> task) {
  auto out = std::make_shared<Outcome<T>>();
  [[maybe_unused]] auto running = collect(std::move(task), out);
  EXPECT_TRUE(tixo::test::waitUntil([&] { return out->value.has_value() || out->error.has_value(); },
                                    tixo::test::kWaitBound));
  EXPECT_FALSE(out->error) << *out->error;
  return out->value ? std::move(*out->value) : T{};
}

// The signed-in member kMe administers the group kGroup (so that she makes
// its rooms as the admin manager does).
class ServiceTest : public ::testing::Test {
 protected:
  static inline const QString kGroup = QStringLiteral("3");
  static inline const QString kMe = QStringLiteral("7");

  void SetUp() override {
    service_ = std::make_unique<RunningService>(data_.path(), false, QStringList{}, serviceEnvironment());
    ASSERT_NE(service_->port(), 0) << service_->errors().toStdString();
    qputenv("TIXO_API_HOST", "127.0.0.1");
    qputenv("TIXO_API_PORT", QByteArray::number(service_->port()));
    qputenv("TIXO_CA_FILE", QByteArray(TIXO_TEST_CERT_DIR) + "/ca.pem");
    tixo::settings().reload();
    ASSERT_TRUE(writer().makeAdmin(kGroup, kMe));
    signInAs(kMe);
  }
  void TearDown() override {
    tixo::models::model_hooks::setLoggedInUser({});
    tixo::test::presentCredential({});
  }

  // The client's calls and the raw requests go out as this member from now
  // on (signed in on the client side, presenting a credential of his).
  void signInAs(const QString& code) {
    auto me = std::make_shared<User>();
    me->groupCode = kGroup;
    me->userCode = code;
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

  // The service's environment: the test's own, unless a case says otherwise.
  virtual QProcessEnvironment serviceEnvironment() const { return QProcessEnvironment::systemEnvironment(); }

  QUrl url(const QString& path) const {
    return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(service_->port()).arg(path));
  }

  tixo::test::FetchResult post(const QString& path, const QByteArray& contentType, const QByteArray& body) {
    QNetworkRequest request(url(path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    request.setRawHeader("Authorization", "Bearer " + credentials_.value(signedIn_).toLatin1());
    request.setSslConfiguration(tixo::test::FakeHttpServer::trustingTestCa());
    return tixo::test::fetch(request, "POST", body);
  }
  tixo::test::FetchResult postJson(const QString& path, const J& body) {
    return post(path, "application/json", QByteArray::fromStdString(body.dump()));
  }
  tixo::test::FetchResult postForm(const QString& path, const QByteArray& body) {
    return post(path, "application/x-www-form-urlencoded", body);
  }
  static J parsed(const tixo::test::FetchResult& result) {
    return J::parse(result.body.toStdString(), nullptr, false);
  }

  // A public room of the group with these members, as the admin manager
  // makes one; its code (0 when it was not made).
  qint64 makeRoom(const QStringList& members) {
    J list = J::array();
    for (const QString& m : members) list.push_back(J{{"usercode", m.toStdString()}});
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("groupcode"), kGroup);
    form.addQueryItem(QStringLiteral("roomname"), QStringLiteral("방"));
    form.addQueryItem(QStringLiteral("interlocutors"), QString::fromStdString(list.dump()));
    const J answer =
        parsed(postForm(QStringLiteral("/makechatroom2"), form.toString(QUrl::FullyEncoded).toUtf8()));
    return answer.is_array() && !answer.empty() ? answer[0].value("roomcode", qint64(0)) : 0;
  }
  // A message of the member in the room, sent as him; its code (0 when it
  // was not stored).
  qint64 postMessage(qint64 room, const QString& usercode, const QString& text) {
    return as(usercode, [&] { return postMessageAsSignedIn(room, usercode, text); });
  }
  qint64 postMessageAsSignedIn(qint64 room, const QString& usercode, const QString& text) {
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("roomcode"), QString::number(room));
    form.addQueryItem(QStringLiteral("usercode"), usercode);
    form.addQueryItem(QStringLiteral("message"), text);
    const J answer =
        parsed(postForm(QStringLiteral("/setchatonly"), form.toString(QUrl::FullyEncoded).toUtf8()));
    return answer.is_array() && !answer.empty() ? answer[0].value("code", qint64(0)) : 0;
  }

  QTemporaryDir data_;
  std::unique_ptr<RunningService> service_;
  QHash<QString, QString> credentials_;
  QString signedIn_;
};

}  // namespace school_service_test
