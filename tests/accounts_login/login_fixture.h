#pragma once
// The e-mail login against a loopback API server and a loopback socket peer:
// the holders installed as the application's, the preferences store
// attached, a recording navigator, and alerts recorded instead of shown.

#include "accounts/email_login_page.h"
#include "accounts/signup_alerts.h"
#include "accounts/start_screen.h"
#include "api/http_helper_accounts.h"
#include "api/service_credential.h"
#include "foundation/debug_channels.h"
#include "foundation/json.h"
#include "foundation/json_write.h"
#include "foundation/preferences_store.h"
#include "foundation/settings.h"
#include "foundation/socket_framing.h"
#include "platform/connectivity.h"
#include "platform/device_info.h"
#include "platform/secure_store.h"
#include "socket/veko_socketservice_provider.h"
#include "state/box_interface_provider.h"
#include "state/veko_auth_provider.h"
#include "state/veko_interface_provider.h"
#include "store/veko_database_helper.h"
#include "support/fake_http_server.h"
#include "support/fake_tcp_server.h"
#include "support/socket_service.h"
#include "support/test_connectivity.h"
#include "support/wait.h"
#include "support/work_in_flight.h"
#include "widgets/navigator.h"
#include "widgets/notifications_provider.h"

#include <QLineEdit>
#include <QObject>
#include <QPushButton>
#include <QStringList>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace accounts_login_test {

using tixo::Json;
using tixo::test::FakeAnswer;
using tixo::test::RecordedRequest;
using namespace std::chrono_literals;

// A made-up password: it must never show in a log line.
inline constexpr char kPassword[] = "Sesame-7731-zq";
inline constexpr char kEmail[] = "teacher@school.example";
// The login credential the service issues user "7"; it too must never show
// in a log line or a file.
inline constexpr char kCredential[] = "cred-7-Qm3vX9pL2";

inline VEKO_INTERFACE_PROVIDER& holder() { return VEKO_INTERFACE_INSTANCE(); }

inline Json bodyOf(const RecordedRequest& request) {
  return Json::parse(request.decodedBody().toStdString(), nullptr, false);
}

inline QByteArray listOf(const std::vector<Json>& items) {
  Json list = Json::array();
  for (const Json& item : items) list.push_back(item);
  return QByteArray::fromStdString(tixo::jsonText(list));
}

inline Json memberJson(const std::string& group, const std::string& code, const std::string& name) {
  return Json{{"groupcode", group}, {"usercode", code},
              {"username", name},   {"usertype", "1"},
              {"del_yn", "N"},      {"userrelations", Json::array()},
              {"email", kEmail},    {"usermodifytime", "2024-01-01 00:00:00"}};
}

// The answer of "loginuser" with one user of the given result code.
inline FakeAnswer loginAnswer(const std::string& resultcode, const std::string& code = "7") {
  Json user = memberJson("0", resultcode == "0" ? code : "0", resultcode == "0" ? "김하늘" : "");
  user["resultcode"] = resultcode;
  return FakeAnswer::json(listOf({user}));
}

// Every JSON object a socket peer received, in order.
inline QList<Json> objectsIn(const QByteArray& bytes) {
  tixo::socket::SocketFrameSplitter splitter;
  QList<Json> objects;
  for (const auto& frame : splitter.feed(bytes).frames) {
    if (!frame.isControlWord()) objects.append(Json::parse(frame.bytes.toStdString(), nullptr, false));
  }
  return objects;
}

struct RecordedAlert {
  QString text;
  std::function<void()> onClose;
};

class LoginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DEBUGFLAG = true;
    debugReportsNotifier().clear();
    qputenv("TIXO_PLATFORM", "linux");
    api_.setDefaultAnswer(FakeAnswer::json("[]"));
    qputenv("TIXO_API_HOST", "127.0.0.1");
    qputenv("TIXO_API_PORT", QByteArray::number(api_.port()));
    qputenv("TIXO_CA_FILE", QByteArray(TIXO_TEST_CERT_DIR) + "/ca.pem");
    qputenv("TIXO_SOCKET_HOST", "127.0.0.1");
    qputenv("TIXO_SOCKET_PORT", QByteArray::number(socket_.port()));
    tixo::settings().reload();
    tixo::platform::setConnectivity(&connectivity_);
    device_.info.deviceId = QStringLiteral("dev-1");
    tixo::platform::setDeviceInfoPlugin(&device_);
    tixo::platform::setSecureStore(&keychain_);
    holder().deviceInfoPlugin = &device_;
    holder().install();
    BOX_INTERFACE_INSTANCE().install();
    tixo::api::installAccountsHooks();
    NotificationsProvider::instance().install();
    ASSERT_TRUE(tixo::test::waitUntil([] { return holder().prefs != nullptr; }));
    tixo::shell::setNavigator(&nav_);
    tixo::accounts::setAlertPresenter(
        [this](QWidget*, const tixo::accounts::AlertRequest& request, std::function<void()> onClose) {
          alerts_.append({request.text, std::move(onClose)});
        });
    tixo::accounts::installAccountScreens();
    QObject::connect(&holder(), &VEKO_INTERFACE_PROVIDER::changed, &receiver_, [this] {
      if (labels_.isEmpty() || labels_.last() != holder().processingLabel)
        labels_ << holder().processingLabel;
    });
  }
  void TearDown() override {
    tixo::accounts::setAlertPresenter({});
    tixo::shell::setNavigator(nullptr);
    EXPECT_TRUE(tixo::test::disposeSocketService());
    tixo::widgets::notifications_hooks::resetHooks();
    tixo::platform::setDeviceInfoPlugin(nullptr);
    tixo::platform::setSecureStore(nullptr);
    tixo::api::clearServiceCredential();
    tixo::test::restoreTestConnectivity();
  }

  // The start-up load's answers for user "7" in group "3" with one public
  // room and one message.
  void cannedLoad() {
    api_.setAnswer("/loginuser", loginAnswer("0"));
    api_.setAnswer("/api/sauth/credential",
                   FakeAnswer::json(QByteArray(R"({"usercode":"7","credential":")") + kCredential + "\"}"));
    api_.setAnswer("/getuserbygroupcode", FakeAnswer::json(listOf({memberJson("0", "7", "김하늘")})));
    api_.setAnswer("/getgroup2Gzip",
                   FakeAnswer::gzipJson(listOf({Json{
                       {"groupcode", "3"}, {"grouptype", "SCH_MIDDLE"}, {"groupname", "데모중학교"}}})));
    api_.setResponder("/getgroupuserGzip", [](const RecordedRequest&) {
      return FakeAnswer::gzipJson(listOf({memberJson("3", "7", "김하늘"), memberJson("3", "30", "이서준")}));
    });
    api_.setAnswer("/getroom3Gzip", FakeAnswer::gzipJson(listOf({Json{{"roomcode", "100"},
                                                                      {"roomtype", "1"},
                                                                      {"groupcode", "3"},
                                                                      {"roomname", "2학년 3반"},
                                                                      {"private", "0"},
                                                                      {"modifydate", "2024-05-01T00:00:00Z"},
                                                                      {"lastread", "0"},
                                                                      {"del_yn", "N"},
                                                                      {"membercodes", Json::array()}}})));
    api_.setAnswer("/getchat2Gzip",
                   FakeAnswer::gzipJson(listOf({Json{{"code", "1000"},
                                                     {"roomcode", "100"},
                                                     {"usercode", "30"},
                                                     {"username", "이서준"},
                                                     {"message", "안녕하세요"},
                                                     {"utctime", "2024-05-01 00:00:00.000Z"},
                                                     {"type", "0"},
                                                     {"insertdate", "2024-05-01 00:00:00.000Z"}}})));
  }

  // Runs the task to its end on the real event loop; the text of what it
  // threw, or "" when it completed.
  static std::string runTask(QCoro::Task<> task, std::chrono::milliseconds bound = tixo::test::kWaitBound) {
    auto out = std::make_shared<std::optional<std::string>>();
    [[maybe_unused]] auto running = [](QCoro::Task<> t,
                                       std::shared_ptr<std::optional<std::string>> o) -> QCoro::Task<> {
      try {
        co_await t;
        *o = std::string();
      } catch (const std::exception& e) {
        *o = std::string(e.what()).empty() ? std::string("exception") : std::string(e.what());
      }
    }(std::move(task), out);
    tixo::test::waitUntil([&] { return out->has_value(); }, bound);
    return out->has_value() ? **out : std::string("did not end");
  }

  // The rows of veko_user as (usercode, data).
  QList<std::pair<QString, QString>> userRows() {
    QList<std::pair<QString, QString>> rows;
    auto query = holder().databaseHelper->queryAllRows(QStringLiteral("veko_user"), QString());
    auto collect = [](QCoro::Task<VekoDatabaseHelper::Rows> t,
                      QList<std::pair<QString, QString>>* out) -> QCoro::Task<> {
      const VekoDatabaseHelper::Rows stored = co_await t;
      for (const Json& row : stored)
        out->append({tixo::valueText(row, "usercode"), tixo::valueText(row, "data")});
    }(std::move(query), &rows);
    EXPECT_EQ(runTask(std::move(collect)), "");
    return rows;
  }

  // A login screen shown at phone size, fields filled.
  std::unique_ptr<tixo::accounts::TixoLoginScreen> screen(
      const QString& email = QString::fromLatin1(kEmail),
      const QString& password = QString::fromLatin1(kPassword)) {
    auto page = std::make_unique<tixo::accounts::TixoLoginScreen>(email);
    page->resize(390, 844);
    page->show();
    page->passwordField()->setText(password);
    return page;
  }

  // The resting processing text after an attempt.
  static QString endText() { return VEKO_INTERFACE_PROVIDER::processingLabelForTag(QStringLiteral("END")); }

  QStringList alertTexts() const {
    QStringList out;
    for (const RecordedAlert& a : alerts_) out << a.text;
    return out;
  }

  // True when no line of the debug report holds the text.
  static bool reportFreeOf(const QString& text) {
    for (const QString& line : debugReportsNotifier().lines())
      if (line.contains(text)) return false;
    return true;
  }

  tixo::test::FakeHttpServer api_;
  tixo::test::FakeTcpServer socket_;
  tixo::platform::FakeConnectivity connectivity_{{tixo::platform::ConnectivityKind::ethernet}};
  tixo::platform::FakeDeviceInfo device_;
  tixo::platform::MemorySecureStore keychain_;
  tixo::shell::RecordingNavigator nav_;
  QList<RecordedAlert> alerts_;
  QStringList labels_;
  QObject receiver_;
};

}  // namespace accounts_login_test
