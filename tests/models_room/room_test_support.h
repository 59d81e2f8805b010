#pragma once
// Shared fixture of the room tests: a frozen clock, the logged-in member
// "7", a small user pool double, server doubles for the read mark and the
// notices, and readers of JSON literals.

#include "foundation/api_base.h"
#include "foundation/debug_channels.h"
#include "foundation/json.h"
#include "foundation/json_view.h"
#include "foundation/json_write.h"
#include "models/model_room_hooks.h"
#include "models/model_room_main.h"
#include "models/model_user.h"
#include "models/model_user_hooks.h"
#include "support/fake_clock.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <memory>
#include <string>
#include <vector>

namespace room_test {

inline const QString kMe = QStringLiteral("7");

inline tixo::Json json(const char* text) { return tixo::Json::parse(text); }

inline RoomMainPtr readRoom(const char* text) {
  const tixo::JsonDocument doc = tixo::JsonDocument::parse(text);
  EXPECT_TRUE(doc.ok()) << doc.error().toStdString();
  return RoomMain::fromJson(doc.root());
}

inline QString getimage() { return tixo::api::apiUrl(QStringLiteral("getimage")).toString(); }
inline QString roomAddress(const QString& code) {
  return getimage() + QStringLiteral("?type=room&code=") + code;
}
inline QString thumbAddress(const QString& code) {
  return getimage() + QStringLiteral("?type=roomthumb&code=") + code;
}

template <typename T>
T run(QCoro::Task<T> task) {
  return QCoro::waitFor(task);
}
inline void run(QCoro::Task<> task) { QCoro::waitFor(task); }

// What the server doubles saw and answer. Plain statics: the doubles are
// free coroutines, which may not capture.
struct ServerDouble {
  static inline std::vector<std::pair<QString, QString>> lastReadCalls;
  static inline QList<tixo::Json> lastReadAnswer;
  static inline std::vector<std::pair<QString, QString>> articleCalls;
  static inline tixo::Json allArticles = tixo::Json::array();
  static inline tixo::Json changedArticles = tixo::Json::array();

  static void reset() {
    lastReadCalls.clear();
    lastReadAnswer.clear();
    articleCalls.clear();
    allArticles = tixo::Json::array();
    changedArticles = tixo::Json::array();
  }
};

inline QCoro::Task<QList<tixo::Json>> fakeSetChatLastRead(QString roomcode, QString msgcode) {
  ServerDouble::lastReadCalls.emplace_back(roomcode, msgcode);
  QList<tixo::Json> answer = ServerDouble::lastReadAnswer;  // co_return would move a static
  co_return answer;
}

inline QCoro::Task<tixo::Json> fakeGetArticles(QString roomcode, QString modifydate) {
  ServerDouble::articleCalls.emplace_back(roomcode, modifydate);
  tixo::Json answer = modifydate.isEmpty() ? ServerDouble::allArticles : ServerDouble::changedArticles;
  co_return answer;
}

class RoomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DEBUGFLAG = true;
    debugReportsNotifier().clear();
    ServerDouble::reset();
    me_ = member(kMe, QStringLiteral("나"));
    tixo::models::model_hooks::setLoggedInUser([me = me_] { return me; });
    tixo::models::model_hooks::setPickUserFromPool(
        [this](const QString& group, const QString& code, bool) -> UserPtr {
          if (UserPtr held = pool_.value(group + QLatin1Char('/') + code)) return held;
          return tixo::models::model_hooks::placeholderUser(group, code);  // as the interface holder answers
        });
    tixo::models::model_hooks::setSetChatLastRead(&fakeSetChatLastRead);
    tixo::models::model_hooks::setGetArticles(&fakeGetArticles);
  }
  void TearDown() override {
    tixo::models::model_hooks::setLoggedInUser({});
    tixo::models::model_hooks::setPickUserFromPool({});
    tixo::models::model_hooks::setSetChatLastRead({});
    tixo::models::model_hooks::setGetArticles({});
  }

  // A member of group "3", also put into the pool.
  UserPtr member(const QString& code, const QString& name, const QString& type = QStringLiteral("1")) {
    auto u = std::make_shared<User>();
    u->groupCode = QStringLiteral("3");
    u->userCode = code;
    u->userName = name;
    u->userType = type;
    pool_.insert(u->groupCode + QLatin1Char('/') + code, u);
    return u;
  }

  static QStringList logLines(const QString& containing) {
    QStringList out;
    for (const QString& line : debugReportsNotifier().lines())
      if (line.contains(containing)) out << line;
    return out;
  }

  // 2024-05-01T00:00:00Z, 09:00 in Seoul.
  tixo::test::FakeClock clock_;
  QHash<QString, UserPtr> pool_;
  UserPtr me_;
};

}  // namespace room_test
