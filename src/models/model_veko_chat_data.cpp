/*
 * Joins a room record to its messages and works out the unread count from the codes of both.
 * roomInfo() and setRoomInfo() choose the public or personal list of the shared room structure by
 * the record's own roomType, not by the chat data's field of that name. The other methods that
 * need the room read the held record as it is, except removeMessagesBeforeJoin(), which refreshes
 * it first. The constructors' placeholder and the null checks before each assignment keep the held
 * pointer set, and the methods dereference it on that basis.
 */
#include "models/model_veko_chat_data.h"

#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "foundation/text_helpers.h"
#include "models/model_room_structure.h"
#include "store/store_schema.h"
#include "store/veko_database_helper.h"

#include <QSet>

#include <utility>

namespace {

using tixo::models::room_types::personalType;
using tixo::models::room_types::publicType;

// The user's room with himself: nothing in it is ever unread.
const QString& selfRoomPrivateType() {
  static const QString t = QStringLiteral("1");
  return t;
}

bool isWholeNumber(const QString& code) {
  bool ok = false;
  code.toLongLong(&ok, 10);
  return ok;
}

}  // namespace

namespace tixo::models::model_veko_chat_data {

VEKOROOMTYPE parseRoomType(const QString& text) {
  if (text == publicType()) return VEKOROOMTYPE::public_;
  if (text == personalType()) return VEKOROOMTYPE::personal;
  return VEKOROOMTYPE::undefined;
}

RoomMainPtr placeholderRoom() {
  // With no room type this record matches neither list in roomInfo(), so it stays in place until
  // setRoomInfo() brings a real room.
  tixo::Json map = tixo::Json::object();
  map["groupcode"] = "0";
  map["roomcode"] = "0";
  map["roomname"] = "personalchat";
  map["overrideroomname"] = "";
  map["displayroomname"] = "";
  map["private"] = "0";
  map["private_information"] = tixo::Json::object();
  map["roomimage"] = "";
  map["overrideroomimage"] = "";
  map["roomimagethumb"] = "";
  map["lastread"] = "0";
  map["notification"] = "";
  map["notifications"] = tixo::Json::array();
  map["favorite"] = false;
  map["pined"] = false;
  map["mute"] = false;
  map["members"] = tixo::Json::array();
  map["membercodes"] = tixo::Json::array();
  map["usercnt"] = 0;
  map["insertdate"] = "";
  map["joiningdate"] = "";
  map["modifydate"] = "";
  return RoomMain::fromJson(map);
}

}  // namespace tixo::models::model_veko_chat_data

VekoChatData::VekoChatData() : roomInfo_(tixo::models::model_veko_chat_data::placeholderRoom()) {}

// Only a left-out argument takes its default: a text that was given but is empty is kept as it is.
// A null room counts as left out.
VekoChatData::VekoChatData(Init init)
    : roomType(init.roomType.value_or(publicType())),
      messages(std::move(init.messages)),
      groupCode(init.groupCode.value_or(QStringLiteral("0"))),
      roomInfo_(init.roomInfo ? std::move(init.roomInfo)
                              : tixo::models::model_veko_chat_data::placeholderRoom()) {}

RoomMainPtr VekoChatData::roomInfo() {
  const RoomMainStructure& structure = tixo::models::model_hooks::roomStructure();
  RoomListPtr list;
  if (roomInfo_->roomType == publicType()) {
    list = structure.publicRooms;
  } else if (roomInfo_->roomType == personalType()) {
    list = structure.personalRooms;
  }
  // A miss keeps the room as held, so a room that has left the list, or a structure without that
  // list, still gives an answer.
  if (list) {
    if (RoomMainPtr held = list->find(roomInfo_->roomCode)) roomInfo_ = std::move(held);
  }
  return roomInfo_;
}

void VekoChatData::setRoomInfo(const RoomMainPtr& r) {
  if (!r) return;
  const RoomMainStructure& structure = tixo::models::model_hooks::roomStructure();
  RoomListPtr list;
  if (r->roomType == publicType()) {
    list = structure.publicRooms;
  } else if (r->roomType == personalType()) {
    list = structure.personalRooms;
  } else {
    // Leaves before either write, so the structure and this chat data are both unchanged.
    return;
  }
  // The structure has to be updated as well: otherwise the next roomInfo() would find the old
  // instance under this code and put it back over r.
  if (list) list->replaceFirst(r);
  roomInfo_ = r;
}

void VekoChatData::setRoomMember(const QList<UserPtr>& users) { roomInfo_->setMemberByUserList(users); }

qint64 VekoChatData::safeParse(const QString& text) {
  bool ok = false;
  const qint64 n = text.toLongLong(&ok, 10);
  return ok ? n : kUnparsedCode;
}

int VekoChatData::getUnReadCount(const QString& desc) {
  // Taken without the refresh that roomInfo() does, so the count follows the lastRead of the
  // instance already held here.
  const RoomMain& room = *roomInfo_;
  if (room.privateType == selfRoomPrivateType()) return 0;
  const QString& lastRead = room.lastRead;
  const qsizetype n = messages.size();
  const ChatMessagePtr last = n > 0 ? messages.back() : nullptr;
  // A null last entry is treated like an empty list. The stored count is reset on this path, so a
  // value from an earlier call does not linger.
  if (!last || tixo::models::model_user::isMyCode(last->usercode) || last->code == lastRead) {
    unreadCount = 0;
    return unreadCount;
  }

  if (tixo::foundation::lib_veko_data_foundation::isTemporaryCode(lastRead)) {
    // The read mark was set on a message still being sent: move it to a
    // server code when a later one is held.
    QString candidate;
    for (qsizetype i = n - 1; i >= 0 && candidate.isNull(); --i) {
      if (messages[i] && tixo::foundation::lib_veko_data_foundation::isTemporaryCode(messages[i]->code))
        candidate = messages[i]->code;
    }
    if (candidate.isNull()) candidate = n >= 2 && messages[n - 2] ? messages[n - 2]->code : lastRead;
    if (!tixo::foundation::lib_veko_data_foundation::isTemporaryCode(candidate) && candidate != lastRead &&
        safeParse(lastRead) < safeParse(candidate)) {
      tixo::detach(roomInfo_->getAndSetChatLastRead(candidate),
                   QStringLiteral("VekoChatData.getUnReadCount"));
    }
  }

  // Counted by code rather than by the position of the read message, so
  // that a read mark this chat data does not hold (a message it never got,
  // or one removed since) still gives the messages after it.
  const qint64 mark = safeParse(lastRead);
  qsizetype index = -1;
  int count = 0;
  // With lastRead "105" and the codes 103, 105, 106 and 108, the mark is 105 and the count is 2.
  // The comparison is strict, so the read message itself is not counted, and the order of the list
  // does not affect the result.
  for (qsizetype i = 0; i < n; ++i) {
    const ChatMessagePtr& m = messages[i];
    if (!m) continue;
    // Only the log line below uses this position. It stays -1 when no message has the read code,
    // and the first match wins when several do.
    if (index < 0 && m->code == lastRead) index = i;
    // A message without a server code is one of ours still being sent.
    if (!isWholeNumber(m->code)) continue;
    if (safeParse(m->code) > mark) ++count;
  }
  if (desc == QLatin1StringView("description"))
    tixoDebugPrint(QStringLiteral("getUnReadCount() index: ") + QString::number(index));
  unreadCount = count;
  return unreadCount;
}

QCoro::Task<bool> VekoChatData::removeChatData() {
  // Everything the call needs is taken now: the chat data may be dropped
  // while the deletion runs.
  const QString roomcode = roomInfo_->roomCode;
  const bool hasMessages = !messages.isEmpty();
  VekoDatabaseHelper& db = VekoDatabaseHelper::instance();
  auto deleting = db.deleteRecord(QString::fromLatin1(tixo::store::table::room), roomcode);
  co_await deleting;
  if (hasMessages) {
    // hasMessages was read before the wait, so this depends on what was held when the task began,
    // not on messages that came or went meanwhile.
    tixo::detach(db.deleteRecord(QString::fromLatin1(tixo::store::table::messagepool), roomcode),
                 QStringLiteral("VekoChatData.removeChatData"));
  }
  co_return true;
}

void VekoChatData::removeMessagesBeforeJoin() {
  // Uses the refreshed room, so the joining date is that of the structure's current instance.
  const tixo::DateTime joined = roomInfo()->joiningDate;
  // Codes are collected first and messages removed by code afterwards. If two entries share the
  // code 50 and only one of them is dated before the joining time, both go.
  QSet<QString> before;
  for (const ChatMessagePtr& m : messages)
    if (m && m->insertDate.isBefore(joined)) before.insert(m->code);
  if (before.isEmpty()) return;
  // Null entries fail the test and stay in the list.
  messages.removeIf([&before](const ChatMessagePtr& m) { return m && before.contains(m->code); });
}

void VekoChatData::show() const {
  QStringList codes;
  codes.reserve(messages.size());
  for (const ChatMessagePtr& m : messages) codes << (m ? m->code : QStringLiteral("null"));
  tixoDebugPrint(QStringLiteral("==================== VekoChatData ===================="));
  tixoDebugPrint(QStringLiteral("groupCode: ") + groupCode);
  tixoDebugPrint(QStringLiteral("roomType: ") + roomType);
  tixoDebugPrint(QStringLiteral("messages: ") + QString::number(messages.size()));
  tixoDebugPrint(QStringLiteral("codes: [") + codes.join(QStringLiteral(", ")) + QLatin1Char(']'));
  tixoDebugPrint(QStringLiteral("roomInfo: ") + QString::fromStdString(tixo::jsonText(roomInfo_->toJson())));
  tixoDebugPrint(QStringLiteral("======================================================"));
}

// Goes by place in the list, not by insert date, so the recent time and text are right only while
// the newest message is kept last. Null covers both an empty list and a null last entry.
ChatMessagePtr VekoChatData::getRecentMesage() const {
  return messages.isEmpty() ? nullptr : messages.back();
}

QString VekoChatData::recentMessageTime() const {
  const ChatMessagePtr m = getRecentMesage();
  return m ? m->utctime() : QString();
}

QString VekoChatData::recentMessageString() const {
  const ChatMessagePtr m = getRecentMesage();
  return m ? m->message : QString();
}

tixo::Json VekoChatData::toJson() const {
  tixo::Json list = tixo::Json::array();
  // Null entries are left out, so the array can be shorter than the message list.
  for (const ChatMessagePtr& m : messages)
    if (m) list.push_back(m->toJson());
  tixo::Json j = tixo::Json::object();
  j["roomInfo"] = roomInfo_->toJson();
  j["roomType"] = roomType.toStdString();
  j["messages"] = std::move(list);
  j["groupCode"] = groupCode.toStdString();
  return j;
}
