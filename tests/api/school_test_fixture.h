#pragma once
// A fixture for the endpoint tests of the school, schedule, reaction and role
// clients: a loopback fake server the API address points at, a signed-in
// member, the debug report switched on, and readers for what was sent.

#include "api_test_support.h"
#include "foundation/debug_channels.h"
#include "models/model_user.h"
#include "models/model_user_hooks.h"
#include "support/fake_http_server.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace tixo::api::test {

using tixo::test::FakeAnswer;
using tixo::test::FakeHttpServer;
using tixo::test::RecordedRequest;
using Fields = QList<QPair<QString, QString>>;

// The signed-in member of every case.
inline const QString kSignedIn = QStringLiteral("7");

class EndpointTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.isListening());
    pointApiAt(server.port());
    signIn(kSignedIn);
    DEBUGFLAG = true;
    debugReportsNotifier().clear();
  }
  void TearDown() override {
    DEBUGFLAG = false;
    models::model_hooks::setLoggedInUser({});
  }

  static void signIn(const QString& code) {
    models::model_hooks::setLoggedInUser([code] {
      auto user = std::make_shared<User>();
      user->userCode = code;
      return user;
    });
  }

  // The form fields of a request body, in the order sent.
  static Fields formFields(const RecordedRequest& request) {
    Fields out;
    const QByteArray body = request.body;
    if (body.isEmpty()) return out;
    for (const QByteArray& pair : body.split('&')) {
      const qsizetype eq = pair.indexOf('=');
      auto decode = [](QByteArray part) {
        part.replace('+', ' ');
        return QUrl::fromPercentEncoding(part);
      };
      out.append({decode(pair.left(eq)), decode(pair.mid(eq + 1))});
    }
    return out;
  }

  static QStringList names(const Fields& fields) {
    QStringList out;
    for (const auto& [name, value] : fields) out << name;
    return out;
  }

  static QString field(const Fields& fields, const QString& name) {
    for (const auto& [n, value] : fields) {
      if (n == name) return value;
    }
    return QStringLiteral("<absent>");
  }

  // The JSON body of a request (unpacked when gzipped).
  static nlohmann::ordered_json jsonBody(const RecordedRequest& request) {
    return nlohmann::ordered_json::parse(request.decodedBody().toStdString(), nullptr, false);
  }

  static QStringList keys(const nlohmann::ordered_json& object) {
    QStringList out;
    for (auto it = object.begin(); it != object.end(); ++it) out << QString::fromStdString(it.key());
    return out;
  }

  static QStringList reportLines() { return debugReportsNotifier().lines(); }
  static bool reportHas(const QString& part) {
    for (const QString& line : reportLines()) {
      if (line.contains(part)) return true;
    }
    return false;
  }
  static QString report() { return reportLines().join(QLatin1Char('\n')); }

  FakeHttpServer server;
};

}  // namespace tixo::api::test
