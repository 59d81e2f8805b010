#pragma once
// Shared fixture of the box record tests: a logged-in member, a small user
// pool and room list behind the interface holder's hooks, the box pools
// behind the box state holder's hooks, a frozen clock, and readers of JSON
// literals.

#include "box/model/model_box_hooks.h"
#include "box/model/model_box_main.h"
#include "box/model/model_box_user_response.h"
#include "foundation/json.h"
#include "foundation/json_view.h"
#include "foundation/json_write.h"
#include "models/model_room_main.h"
#include "models/model_user.h"
#include "models/model_user_hooks.h"
#include "models/model_veko_chat_data.h"
#include "models/model_veko_chat_data_hooks.h"
#include "support/fake_clock.h"

#include <QHash>
#include <QList>
#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace box_test {

inline const QString kMe = QStringLiteral("7");
inline const QString kGroup = QStringLiteral("3");

inline tixo::Json json(const char* text) { return tixo::Json::parse(text); }
inline std::string text(const tixo::Json& j) { return tixo::jsonText(j); }

// Keeps the parsed document alive with its root view.
struct Doc {
  explicit Doc(const char* t) : doc(tixo::JsonDocument::parse(t)) { EXPECT_TRUE(doc.ok()) << t; }
  explicit Doc(const std::string& t) : doc(tixo::JsonDocument::parse(std::string_view(t))) {
    EXPECT_TRUE(doc.ok()) << t;
  }
  tixo::JsonView root() const { return doc.root(); }
  tixo::JsonDocument doc;
};

inline std::vector<std::string> keysOf(const tixo::Json& object) {
  std::vector<std::string> out;
  for (const auto& [key, value] : object.items()) out.push_back(key);
  return out;
}

class BoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    me_ = addUser(kGroup, kMe, QStringLiteral("나"));
    tixo::models::model_hooks::setLoggedInUser([me = me_] { return me; });
    // The pool answers its live members, and a placeholder that keeps the
    // asked codes for anyone else, as the interface holder does.
    tixo::models::model_hooks::setPickUserFromPool(
        [this](const QString& group, const QString& user, bool) -> UserPtr {
          if (UserPtr held = users_.value(group + "/" + user)) return held;
          return tixo::models::model_hooks::placeholderUser(group, user);
        });
    tixo::models::model_hooks::setGetChatDataByRoomCode(
        [this](const QString& room) { return rooms_.value(room); });
    tixo::models::model_hooks::setUserBoxPool([this] { return boxPool_; });
    tixo::models::model_hooks::setUserRCVBoxPool([this] { return answerPool_; });
  }
  void TearDown() override {
    tixo::models::model_hooks::setLoggedInUser({});
    tixo::models::model_hooks::setPickUserFromPool({});
    tixo::models::model_hooks::setGetChatDataByRoomCode({});
    tixo::models::model_hooks::setUserBoxPool({});
    tixo::models::model_hooks::setUserRCVBoxPool({});
    tixo::models::model_hooks::setFetchBoxResponses({});
  }

  UserPtr addUser(const QString& group, const QString& code, const QString& name) {
    auto u = std::make_shared<User>();
    u->groupCode = group;
    u->userCode = code;
    u->userName = name;
    users_.insert(group + "/" + code, u);
    return u;
  }

  VekoChatDataPtr addRoom(const QString& code) {
    auto room = std::make_shared<RoomMain>();
    room->roomCode = code;
    auto chat = std::make_shared<VekoChatData>(VekoChatData::Init{.roomInfo = room});
    rooms_.insert(code, chat);
    return chat;
  }

  // An answer with the given codes, status and modification minute.
  static BoxUserResponsePtr answer(const QString& resCode, const QString& boxCode, const QString& userCode,
                                   const QString& status, int minute = 0) {
    auto r = std::make_shared<BoxUserResponse>();
    r->resCode = resCode;
    r->boxCode = boxCode;
    r->userCode = userCode;
    r->groupCode = kGroup;
    r->status = status;
    r->delYn = QStringLiteral("N");
    r->insertDate = *tixo::DateTime::local(2024, 5, 1, 9, 0);
    r->modifyDate = *tixo::DateTime::local(2024, 5, 1, 9, minute);
    return r;
  }

  tixo::test::FakeClock clock_;  // 2024-05-01T00:00:00Z, 09:00 in Seoul
  UserPtr me_;
  QHash<QString, UserPtr> users_;
  QHash<QString, VekoChatDataPtr> rooms_;
  QList<BoxMainPtr> boxPool_;
  QList<BoxUserResponsePtr> answerPool_;
};

}  // namespace box_test
