#pragma once
// Shared fixture of the home and service-check tests: the interface holder
// installed with a logged-in member, its preferences store attached, a
// recording navigator, and helpers for groups, rooms and saved pictures.

#include "foundation/json.h"
#include "foundation/preferences.h"
#include "foundation/settings.h"
#include "models/model_group.h"
#include "models/model_room_main.h"
#include "models/model_user.h"
#include "models/model_veko_chat_data.h"
#include "state/veko_interface_provider.h"
#include "support/fake_clock.h"
#include "support/wait.h"
#include "widgets/navigator.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QWidget>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <memory>

namespace homes_test {

inline const QString kMe = QStringLiteral("7");
inline const QString kGroup = QStringLiteral("G1");

inline VEKO_INTERFACE_PROVIDER& holder() { return VEKO_INTERFACE_INSTANCE(); }

inline UserPtr member(const QString& group, const QString& code) {
  return User::fromJson(tixo::Json{{"groupcode", group.toStdString()},
                                   {"usercode", code.toStdString()},
                                   {"username", "나"},
                                   {"del_yn", "N"}});
}

inline GroupMainPtr group(const char* code, const char* type, const char* name = "group") {
  return GroupMain::fromJson(tixo::Json{{"groupcode", code}, {"grouptype", type}, {"groupname", name}});
}

inline RoomMainPtr room(const char* code, const char* group, const char* type = "1", bool deleted = false) {
  return RoomMain::fromJson(tixo::Json{{"roomcode", code},
                                       {"roomtype", type},
                                       {"groupcode", group},
                                       {"lastread", "0"},
                                       {"modifydate", "2024-01-01T00:00:00Z"},
                                       {"del_yn", deleted ? "Y" : "N"}});
}

inline VekoChatDataPtr chat(const RoomMainPtr& r) {
  return std::make_shared<VekoChatData>(
      VekoChatData::Init{.groupCode = r->groupCode, .roomInfo = r, .roomType = r->roomType});
}

// Runs the event loop (real time) until the task has ended; false when it
// did not end in time.
inline bool runToEnd(QCoro::Task<> task, std::chrono::milliseconds bound = tixo::test::kWaitBound) {
  return tixo::test::waitUntil([&] { return task.isReady(); }, bound);
}

// Makes the logged-in member staff (or not) through the staff list setting.
inline void setStaff(bool staff) {
  if (staff) {
    qputenv("TIXO_STAFF_CODES", kMe.toUtf8());
  } else {
    qunsetenv("TIXO_STAFF_CODES");
  }
  tixo::settings().reload();
}

// Saves the widget's picture for review under <build>/tests/screens/.
inline void saveScreen(QWidget& widget, const QString& name) {
  const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screens");
  QDir().mkpath(dir);
  const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
  EXPECT_TRUE(widget.grab().save(path)) << path.toStdString();
}

class HomesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qputenv("TIXO_PLATFORM", "windows");
    holder().install();
    holder().userinfo = member(kGroup, kMe);
    holder().accountUser = member(QStringLiteral("0"), kMe);
    holder().packageInfo.buildNumber = QStringLiteral("402");
    ASSERT_TRUE(tixo::test::waitUntil([] { return holder().prefs != nullptr; }));
    tixo::shell::setNavigator(&nav);
  }
  void TearDown() override {
    tixo::shell::setNavigator(nullptr);
    setStaff(false);
    qunsetenv("TIXO_PLATFORM");
  }

  tixo::shell::RecordingNavigator nav;
};

}  // namespace homes_test
