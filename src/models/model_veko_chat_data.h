#pragma once
// VekoChatData: one chat room as the chat lists, the chat room screen and the
// interface holder keep it: the room record, the room's messages, whether the
// room is public ("1") or personal ("2"), its group and its last computed
// unread count.
//
// Chat data is shared (VekoChatDataPtr): the interface holder's public or
// personal chat-data list and the screens hold the same instance. Its room is
// the instance the interface holder's room structure holds: reading
// roomInfo() picks up the structure's current instance, writing it replaces
// the structure's entry.

#include "foundation/json.h"
#include "models/model_chat_message.h"
#include "models/model_room_main.h"
#include "models/model_user.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class VekoChatData;
using VekoChatDataPtr = std::shared_ptr<VekoChatData>;

class VekoChatData {
 public:
  // The named constructor arguments; each may be left out.
  struct Init {
    std::optional<QString> groupCode{};  // "0"
    ChatMessageList messages{};          // empty
    RoomMainPtr roomInfo{};              // the placeholder room when null
    std::optional<QString> roomType{};   // "1"
  };

  VekoChatData();
  explicit VekoChatData(Init init);

  // The room, refreshed first from the room structure: for a room of type
  // "1" (or "2") the first room of its code in publicRooms (personalRooms)
  // becomes this chat data's room. Never null.
  RoomMainPtr roomInfo();
  RoomMainPtr getRoomInfo() { return roomInfo(); }
  // The room as held, without the refresh.
  const RoomMainPtr& storedRoomInfo() const { return roomInfo_; }
  // Replaces the room here and the structure's room of the same code in the
  // list of r's type. A room of another type than "1" or "2" (or null) is
  // ignored: nothing changes.
  void setRoomInfo(const RoomMainPtr& r);

  // Rebuilds the room's member codes and members from the users.
  void setRoomMember(const QList<UserPtr>& users);

  // Computes, stores in unreadCount and answers the room's unread count: the
  // messages whose numeric code is greater than the room's lastRead. 0 when
  // there are no messages, the last one is the logged-in user's or is the
  // read one; 0 without storing it for the user's room with himself
  // (privateType "1"). When lastRead is a temporary code, a later server
  // code may be sent as the new read mark (without waiting). With desc
  // "description" the position of the read message is logged.
  int getUnReadCount(const QString& desc = QString());

  // The whole number a code denotes; kUnparsedCode for the empty text and
  // anything that is not a whole number, so that a read mark that is not a
  // number counts as later than every message.
  static qint64 safeParse(const QString& text);
  static constexpr qint64 kUnparsedCode = 99'999'999'999LL;

  // Deletes the room's rows of veko_room (waited for) and, when the chat data
  // holds messages, starts deleting its rows of veko_messagepool. Answers
  // true whatever the store did; the in-memory lists are unchanged.
  QCoro::Task<bool> removeChatData();

  // Drops the messages stored before the logged-in user joined the room (an
  // insert date at the joining time is kept).
  void removeMessagesBeforeJoin();

  // Prints the chat data on the general debug channel.
  void show() const;

  // The last message, or null.
  ChatMessagePtr getRecentMesage() const;
  // The last message's utctime / text; empty without messages.
  QString recentMessageTime() const;
  QString recentMessageString() const;

  // {"roomInfo", "roomType", "messages", "groupCode"}.
  tixo::Json toJson() const;

  // --- fields ---
  QString roomType = QStringLiteral("1");
  ChatMessageList messages;  // in the order they were added
  QString groupCode = QStringLiteral("0");
  bool isJustCreated = false;
  int unreadCount = 0;

 private:
  RoomMainPtr roomInfo_;
};

namespace tixo::models::model_veko_chat_data {

// "1" public, "2" personal, any other text undefined.
VEKOROOMTYPE parseRoomType(const QString& text);

// The room new chat data holds until it is given one: codes "0", name
// "personalchat", no members, no room type.
RoomMainPtr placeholderRoom();

}  // namespace tixo::models::model_veko_chat_data
