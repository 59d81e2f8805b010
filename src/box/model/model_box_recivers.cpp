/*
 * Reads, writes and resolves the receivers of a box. The code lists are the data that is stored;
 * users and chat rooms are looked up from them, in code order, and a code that resolves to nothing
 * is left out of the result. A resolved list can therefore be shorter than its code list, so the
 * two must not be matched by position. Reading resolves both kinds once, while the target getters
 * resolve again at the call.
 */
#include "box/model/model_box_recivers.h"

#include "box/model/box_json_read.h"
#include "box/model/model_box_hooks.h"
#include "box/model/model_box_user_response.h"
#include "foundation/json_write.h"
#include "models/model_room_main.h"
#include "models/model_user_hooks.h"
#include "models/model_veko_chat_data.h"
#include "models/model_veko_chat_data_hooks.h"

#include <QSet>

#include <string_view>
#include <utility>

namespace {

constexpr std::string_view kRecord = "BoxReciversObject";

// The codes of a stored code list: the texts of a JSON array without
// repeats (first occurrence kept); anything but an array gives none.
QStringList distinctCodes(tixo::JsonView object, std::string_view key) {
  QStringList out;
  const tixo::JsonView list = object[key];
  if (!list.isList()) return out;
  QSet<QString> seen;
  for (tixo::JsonView item : list.items()) {
    // One element that is not a text fails the whole read, although a value that is no array at
    // all passed above as an empty list.
    if (!item.isString()) tixo::box::model::box_json::fail(kRecord, key, "a list of texts", item);
    QString code = item.string();
    if (seen.contains(code)) continue;
    seen.insert(code);
    out << std::move(code);
  }
  return out;
}

// The code lists are public fields that may be filled after reading, so the getters cannot count
// on distinctCodes having run: A, B, A gives A, B.
QStringList withoutRepeats(const QStringList& codes) {
  QStringList out;
  QSet<QString> seen;
  for (const QString& code : codes) {
    if (seen.contains(code)) continue;
    seen.insert(code);
    out << code;
  }
  return out;
}

// The pool answers a member it does not hold (one who joined since its last
// refresh, or a retired one) with a placeholder that keeps the asked code: a
// receiver still, so a send reaches that member. Only the code "0" is none.
UserPtr receiverUser(const QString& groupCode, const QString& userCode) {
  UserPtr user = tixo::models::model_hooks::pickUserFromPool(groupCode, userCode);
  if (!user || user->userCode == QLatin1StringView("0")) return nullptr;
  return user;
}

QList<UserPtr> resolveUsers(const QString& groupCode, const QStringList& codes) {
  QList<UserPtr> out;
  out.reserve(codes.size());
  for (const QString& code : codes) {
    if (UserPtr user = receiverUser(groupCode, code)) out << std::move(user);
  }
  return out;
}

}  // namespace

BoxReciversObject::BoxReciversObject(QString groupCode_, QString boxCode_)
    : groupCode(std::move(groupCode_)), boxCode(std::move(boxCode_)) {}

BoxReciversObject BoxReciversObject::fromJson(const QString& boxCode, tixo::JsonView object) {
  BoxReciversObject r;
  const tixo::JsonView group = object["groupcode"];
  r.groupCode = group.isAbsent() ? QStringLiteral("0") : group.text();
  r.boxCode = boxCode;

  r.userCodeList = distinctCodes(object, "userlist");
  // Needs groupCode from above, because a user code is looked up within its group.
  r.userList = resolveUsers(r.groupCode, r.userCodeList);

  r.roomCodeList = distinctCodes(object, "roomlist");
  r.roomList.reserve(r.roomCodeList.size());
  for (const QString& code : std::as_const(r.roomCodeList)) {
    // The room takes two look-ups, chat then room info. If either finds nothing, only roomList
    // goes without it; roomCodeList keeps the code.
    if (const VekoChatDataPtr chat = tixo::models::model_hooks::getChatDataByRoomCode(code)) {
      if (RoomMainPtr room = chat->getRoomInfo()) r.roomList << std::move(room);
    }
  }
  return r;
}

BoxReciversObject BoxReciversObject::fromJson(const QString& boxCode, const tixo::Json& object) {
  const tixo::JsonDocument doc = tixo::JsonDocument::parse(tixo::jsonText(object));
  return fromJson(boxCode, doc.root());
}

// Writes the codes and not the resolved lists, so a receiver that could not be resolved survives a
// read followed by a write.
tixo::Json BoxReciversObject::toJson() const {
  using tixo::box::model::box_json::json;
  tixo::Json j = tixo::Json::object();
  j["groupcode"] = json(groupCode);
  j["boxcode"] = json(boxCode);
  j["userlist"] = json(userCodeList);
  j["roomlist"] = json(roomCodeList);
  return j;
}

QList<VekoChatDataPtr> BoxReciversObject::getTargetChatDataList() const {
  QList<VekoChatDataPtr> out;
  for (const QString& code : withoutRepeats(roomCodeList)) {
    if (VekoChatDataPtr chat = tixo::models::model_hooks::getChatDataByRoomCode(code)) out << std::move(chat);
  }
  return out;
}

QList<UserPtr> BoxReciversObject::getTargetUserList() {
  if (!userCodeList.isEmpty()) {
    userList = resolveUsers(groupCode, withoutRepeats(userCodeList));
    return userList;
  }
  QStringList fromAnswers;
  for (const BoxUserResponsePtr& answer : tixo::models::model_hooks::userRCVBoxPool()) {
    if (answer && answer->boxCode == boxCode && answer->delYn == QLatin1StringView("N")) {
      fromAnswers << answer->userCode;
    }
  }
  // Cleared before the test for answers, so that users resolved earlier do not remain when there
  // are none.
  userList.clear();
  if (fromAnswers.isEmpty()) return userList;
  // Once stored, these codes send later calls into the first branch, and toJson writes them as the
  // box's receivers.
  userCodeList = fromAnswers;
  userList = resolveUsers(groupCode, userCodeList);
  return userList;
}
