/*
 * Lets the holder tests work on one shared holder with member "7" logged in, and gives them short
 * builders for the records they feed it. Members and rooms are filled into a JSON map and made by
 * fromJson, while messages and chat data are built straight from their Init structs. The fixture's
 * SetUp installs the holder and then sets its two own-user records. run() blocks on a coroutine,
 * so a plain test body can check its result.
 */
#pragma once
// Shared fixture of the interface holder's tests: the holder installed as
// the application's, the logged-in member "7" of group "G1", and builders of
// members, rooms, chat data and messages.

#include "foundation/debug_channels.h"
#include "foundation/json.h"
#include "foundation/settings.h"
#include "models/model_chat_message.h"
#include "models/model_room_main.h"
#include "models/model_user.h"
#include "models/model_veko_chat_data.h"
#include "state/veko_interface_provider.h"

#include <QString>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <memory>
#include <string>

namespace holder_test {

inline const QString kMe = QStringLiteral("7");
inline const QString kGroup = QStringLiteral("G1");

inline VEKO_INTERFACE_PROVIDER& holder() { return VEKO_INTERFACE_INSTANCE(); }

// QCoro::waitFor runs an event loop until the task ends, so queued events are delivered meanwhile;
// a task that never ends hangs the test.
template <typename T>
T run(QCoro::Task<T> task) {
  return QCoro::waitFor(std::move(task));
}
// Task<void> matches the template as well; the non-template overload wins on an equal match.
inline void run(QCoro::Task<> task) { QCoro::waitFor(std::move(task)); }

// A del_yn of "Y" makes the member a retired one. The default null email turns into an empty
// string in the map.
inline UserPtr member(const QString& group, const QString& code, const QString& name = QStringLiteral("m"),
                      const QString& del_yn = QStringLiteral("N"), const QString& email = QString()) {
  tixo::Json map = tixo::Json::object();
  map["groupcode"] = group.toStdString();
  map["usercode"] = code.toStdString();
  map["username"] = name.toStdString();
  map["email"] = email.toStdString();
  map["del_yn"] = del_yn.toStdString();
  return User::fromJson(map);
}

// Callers fill this by position, as in room({"3", "1", "G2", false, ...}), so the order of the
// fields is part of its use. Only the code has no default.
struct RoomSpec {
  const char* code;
  const char* type = "1";
  const char* group = "G1";
  bool deleted = false;
  const char* modifydate = "2024-01-01T00:00:00Z";
  // Code of the last message read: with "10" and messages 10, 11 and 12, the badge tests count two
  // unread.
  const char* lastread = "0";
};

inline RoomMainPtr room(const RoomSpec& s) {
  tixo::Json map = tixo::Json::object();
  map["roomcode"] = s.code;
  map["roomtype"] = s.type;
  map["groupcode"] = s.group;
  map["lastread"] = s.lastread;
  map["modifydate"] = s.modifydate;
  map["del_yn"] = s.deleted ? "Y" : "N";
  return RoomMain::fromJson(map);
}

// The default sender "20" is not kMe, so the message comes from somebody else.
inline ChatMessagePtr message(const QString& code, const QString& roomcode,
                              const QString& sender = QStringLiteral("20")) {
  return std::make_shared<ChatMessage>(ChatMessage::Init{
      .code = code, .roomcode = roomcode, .usercode = sender, .message = QStringLiteral("m")});
}

// Chat data of the room, in the room's group and of the room's type, with
// messages of the given codes from another member.
inline VekoChatDataPtr chat(const RoomMainPtr& r, std::initializer_list<const char*> codes = {}) {
  ChatMessageList messages;
  for (const char* c : codes) messages << message(QString::fromUtf8(c), r->roomCode);
  return std::make_shared<VekoChatData>(VekoChatData::Init{
      .groupCode = r->groupCode, .messages = messages, .roomInfo = r, .roomType = r->roomType});
}

class HolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    holder().install();
    holder().userinfo =
        member(kGroup, kMe, QStringLiteral("나"), QStringLiteral("N"), QStringLiteral("me@x"));
    // The same person under group "0": PickUserFromPool("0", "7") answers this record, not
    // userinfo.
    holder().accountUser =
        member(QStringLiteral("0"), kMe, QStringLiteral("나"), QStringLiteral("N"), QStringLiteral("me@x"));
  }
};

}  // namespace holder_test
