#pragma once
// Shared by the sign-up, identity-check and password reset tests: the API
// pointed at a loopback fake server, the alerts recorded instead of shown,
// the navigator recorded, the debug report captured, and helpers to run a
// coroutine to its end.

#include "accounts/signup_alerts.h"
#include "foundation/debug_channels.h"
#include "foundation/json.h"
#include "foundation/settings.h"
#include "models/model_user.h"
#include "state/veko_interface_provider.h"
#include "support/fake_clock.h"
#include "support/fake_http_server.h"
#include "support/wait.h"
#include "support/work_in_flight.h"
#include "widgets/navigator.h"

#include <QList>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace signup_test {

using tixo::Json;
using tixo::test::FakeAnswer;
using tixo::test::FakeHttpServer;

// Points the API client at 127.0.0.1:port and trusts the test CA.
inline void pointApiAt(quint16 port) {
  qputenv("TIXO_API_HOST", "127.0.0.1");
  qputenv("TIXO_API_PORT", QByteArray::number(port));
  qputenv("TIXO_CA_FILE", QByteArray(TIXO_TEST_CERT_DIR) + "/ca.pem");
  tixo::settings().reload();
}

// The JSON of a recorded body, members in order.
inline Json jsonOf(const tixo::test::RecordedRequest& request) {
  return Json::parse(request.readBody().toStdString(), nullptr, false);
}

// The name=value pairs of a form body.
inline QMap<QString, QString> formOf(const tixo::test::RecordedRequest& request) {
  QMap<QString, QString> out;
  for (const QByteArray& pair : request.readBody().split('&')) {
    const qsizetype eq = pair.indexOf('=');
    const auto decode = [](QByteArray part) {
      part.replace('+', ' ');
      return QUrl::fromPercentEncoding(part);
    };
    out.insert(decode(pair.left(eq)), eq < 0 ? QString() : decode(pair.mid(eq + 1)));
  }
  return out;
}

// Alerts as the pages ask for them; press() runs the button's follow-up.
class RecordedAlerts {
 public:
  struct Alert {
    QString title;
    QString text;
    std::function<void()> onClose;
  };
  RecordedAlerts() {
    tixo::accounts::setAlertPresenter(
        [this](QWidget*, const tixo::accounts::AlertRequest& r, std::function<void()> onClose) {
          alerts.append({r.title, r.text, std::move(onClose)});
        });
  }
  ~RecordedAlerts() { tixo::accounts::setAlertPresenter({}); }
  QStringList texts() const {
    QStringList out;
    for (const Alert& a : alerts) out << a.text;
    return out;
  }
  void pressLast() {
    ASSERT_FALSE(alerts.isEmpty());
    if (alerts.last().onClose) alerts.last().onClose();
  }
  QList<Alert> alerts;
};

// The navigator recorded for the scope.
class RecordedNavigator {
 public:
  RecordedNavigator() { tixo::shell::setNavigator(&nav); }
  ~RecordedNavigator() { tixo::shell::setNavigator(nullptr); }
  tixo::shell::RecordingNavigator nav;
};

// The report on for the scope.
class ReportCapture {
 public:
  ReportCapture() {
    DEBUGFLAG = true;
    debugReportsNotifier().clear();
  }
  ~ReportCapture() { DEBUGFLAG = false; }
  QStringList lines() const { return debugReportsNotifier().lines(); }
  bool contains(const QString& part) const {
    for (const QString& line : lines()) {
      if (line.contains(part)) return true;
    }
    return false;
  }
};

// Signs a user in on the interface holder ("0": nobody).
inline void signInAs(const QString& usercode, const QString& email = QString()) {
  User::Init init;
  init.userCode = usercode;
  init.userEmail = email;
  VEKO_INTERFACE_PROVIDER::instance().userinfo = std::make_shared<User>(init);
}

// Starts a coroutine and keeps it until it ends; done() tells.
class Running {
 public:
  explicit Running(QCoro::Task<> task) : state_(std::make_shared<bool>(false)) {
    [](QCoro::Task<> t, std::shared_ptr<bool> done) -> QCoro::Task<> {
      co_await t;
      *done = true;
    }(std::move(task), state_);
  }
  bool done() const { return *state_; }
  bool waitDone() {
    return tixo::test::waitUntil([this] { return done(); });
  }

 private:
  std::shared_ptr<bool> state_;
};

}  // namespace signup_test
