#pragma once
// Shared steps of the school-life tests: the signed-in member (in the
// interface holder and for the request frame), a school group, the API
// address pointed at a server, reading a form body, and saving a screen's
// picture for review.

#include "foundation/json.h"
#include "foundation/settings.h"
#include "models/model_group.h"
#include "models/model_user.h"
#include "models/model_user_hooks.h"
#include "state/veko_interface_provider.h"
#include "support/fake_clock.h"
#include "support/fake_http_server.h"
#include "support/wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

namespace schoollife_test {

// A member of group 3: type "1" teacher, "2" student, "3" guardian.
inline UserPtr member(const QString& code, const QString& type, const QString& grade = QString(),
                      const QString& classNumber = QString(), const QStringList& relations = {}) {
  auto user = std::make_shared<User>();
  user->groupCode = QStringLiteral("3");
  user->userCode = code;
  user->userType = type;
  user->userGrade = grade;
  user->userClass = classNumber;
  user->relationUserCodes = relations;
  return user;
}

// The member is the signed-in one, for the screens and the request frame.
inline void signIn(const UserPtr& user) {
  VEKO_INTERFACE_INSTANCE().userinfo = user;
  tixo::models::model_hooks::setLoggedInUser([user] { return user; });
}

inline void signOut() { tixo::models::model_hooks::setLoggedInUser({}); }

inline GroupMainPtr school(bool mealAdminFlag = false, tixo::Json permissions = tixo::Json::object()) {
  return GroupMain::fromJson(tixo::Json{{"groupcode", "3"},
                                        {"grouptype", "SCH_MIDDLE"},
                                        {"groupname", "타익소중학교"},
                                        {"ismealadmin", mealAdminFlag ? 1 : 0},
                                        {"permission_properties", std::move(permissions)}});
}

inline void pointApiAt(quint16 port) {
  qputenv("TIXO_API_HOST", "127.0.0.1");
  qputenv("TIXO_API_PORT", QByteArray::number(port));
  qputenv("TIXO_CA_FILE", QByteArray(TIXO_TEST_CERT_DIR) + "/ca.pem");
  tixo::settings().reload();
}

// The fields of a form body, the last of equal names winning.
inline QHash<QString, QString> formOf(const tixo::test::RecordedRequest& request) {
  QHash<QString, QString> out;
  for (QByteArray pair : request.body.split('&')) {
    if (pair.isEmpty()) continue;
    pair.replace('+', ' ');
    const qsizetype eq = pair.indexOf('=');
    out.insert(QUrl::fromPercentEncoding(pair.left(eq)), QUrl::fromPercentEncoding(pair.mid(eq + 1)));
  }
  return out;
}

inline void saveScreen(QWidget& widget, const QString& name) {
  const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screens");
  QDir().mkpath(dir);
  const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
  EXPECT_TRUE(widget.grab().save(path)) << path.toStdString();
}

}  // namespace schoollife_test
