#pragma once
// Small helpers shared by the accounts and groups endpoint tests: reading a
// recorded form or gzip body back, signing a member in through the user hook,
// and catching the lines the general channel offers to the debug report.

#include "foundation/debug_channels.h"
#include "models/model_user.h"
#include "models/model_user_hooks.h"
#include "support/fake_http_server.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <nlohmann/json.hpp>

namespace tixo::api::test {

using Fields = QList<QPair<QString, QString>>;

// The name=value pairs of a form body, in order, decoded ("+" is a blank).
inline Fields formFieldsOf(const QByteArray& body) {
  Fields out;
  if (body.isEmpty()) return out;
  for (const QByteArray& pair : body.split('&')) {
    const qsizetype eq = pair.indexOf('=');
    auto decode = [](QByteArray part) {
      part.replace('+', ' ');
      return QUrl::fromPercentEncoding(part);
    };
    out.append({decode(pair.left(eq)), eq < 0 ? QString() : decode(pair.mid(eq + 1))});
  }
  return out;
}

// The JSON of a recorded body (unpacked when gzipped), members in order.
inline nlohmann::ordered_json jsonOf(const tixo::test::RecordedRequest& request) {
  return nlohmann::ordered_json::parse(request.decodedBody().toStdString(), nullptr, false);
}

// Makes the hook answer a signed-in member with this code ("0": nobody).
inline void signInAs(const QString& usercode, const QString& groupcode = QStringLiteral("0")) {
  User::Init init;
  init.userCode = usercode;
  init.groupCode = groupcode;
  auto user = std::make_shared<User>(init);
  models::model_hooks::setLoggedInUser([user] { return user; });
}

// Turns the report on for the scope and reads what it stored.
class ReportCapture {
 public:
  ReportCapture() {
    DEBUGFLAG = true;
    debugReportsNotifier().clear();
  }
  ~ReportCapture() {
    DEBUGFLAG = false;
    debugReportsNotifier().clear();
  }
  ReportCapture(const ReportCapture&) = delete;
  ReportCapture& operator=(const ReportCapture&) = delete;

  QStringList lines() const { return debugReportsNotifier().lines(); }
  QString all() const { return lines().join(QLatin1Char('\n')); }
};

}  // namespace tixo::api::test
