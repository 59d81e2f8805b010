#pragma once
// Shared steps of the announcements' tests: running a task to its end, a
// school group with the given web addresses, the test CA, and saving a
// screen's picture for review.

#include "foundation/json.h"
#include "foundation/settings.h"
#include "models/model_group.h"
#include "support/fake_clock.h"
#include "support/wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <optional>

namespace announcements_test {

template <typename T>
T run(QCoro::Task<T> task) {
  T result = QCoro::waitFor(std::move(task));
  tixo::test::spinEventLoop();
  return result;
}

// A middle school with these addresses (none: the key is left out).
inline GroupMainPtr school(std::optional<QString> homepage, std::optional<QString> noticeUrl = std::nullopt,
                           std::optional<QString> newsletterUrl = std::nullopt, bool showWriter = true) {
  tixo::Json map{{"groupcode", "3"},
                 {"grouptype", "SCH_MIDDLE"},
                 {"groupname", "타익소중학교"},
                 {"announcement_properties", {{"show_writer", showWriter}}}};
  if (homepage) map["homepage"] = homepage->toStdString();
  if (noticeUrl) map["groupnoticeurl"] = noticeUrl->toStdString();
  if (newsletterUrl) map["groupnewsletterurl"] = newsletterUrl->toStdString();
  return GroupMain::fromJson(map);
}

// The client trusts the build's test CA (the fake servers' and the local
// service's certificates).
inline void trustTestCa() {
  qputenv("TIXO_CA_FILE", QByteArray(TIXO_TEST_CERT_DIR) + "/ca.pem");
  tixo::settings().reload();
}

inline void forgetTestCa() {
  qunsetenv("TIXO_CA_FILE");
  tixo::settings().reload();
}

// Saves the widget's picture for review under <build>/screens/.
inline void saveScreen(QWidget& widget, const QString& name) {
  const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screens");
  QDir().mkpath(dir);
  const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
  EXPECT_TRUE(widget.grab().save(path)) << path.toStdString();
}

}  // namespace announcements_test
