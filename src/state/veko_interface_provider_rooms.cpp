// The holder's screen requests: refreshing the open chat room and opening a
// one-to-one conversation.

#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "state/veko_interface_hooks.h"
#include "state/veko_interface_provider.h"

#include <QPointer>

#include <exception>
#include <utility>

namespace {

const QString& noRoom() {
  static const QString t = QStringLiteral("0");
  return t;
}

// The room's one-to-one participant slot ("1" or "2") that is the user; "1"
// when the user is in neither.
QString participantSlot(const RoomMain& room, const QString& usercode) {
  if (tixo::valueText(room.privateInformation, "usercode2") == usercode &&
      tixo::valueText(room.privateInformation, "usercode1") != usercode) {
    return QStringLiteral("2");
  }
  return QStringLiteral("1");
}

// The user left the one-to-one room: the left flag of the user's own slot.
bool hasLeft(const RoomMain& room, const QString& usercode) {
  const std::string key = "urdelyn" + participantSlot(room, usercode).toStdString();
  return tixo::valueText(room.privateInformation, key) == QLatin1String("Y");
}

}  // namespace

void VEKO_INTERFACE_PROVIDER::refreshCurrentCIF(std::optional<QString> roomCode) {
  auto* room = chatInterfaceKey.stateAs<VekoChatInterfaceStateApi>();
  if (!room) return;
  if (!roomCode) {
    room->refresh();
    return;
  }
  const VekoChatDataPtr shown = room->chatData();
  if (!shown || shown->getRoomInfo()->roomCode != *roomCode) return;
  tixo::detach(room->update_recent_chatmessages(), QStringLiteral("refreshCurrentCIF"));
}

QCoro::Task<> VEKO_INTERFACE_PROVIDER::goto_PrivateConversation_ChatInterface(QObject* context,
                                                                              UserPtr user) {
  static const QString kWhat = QStringLiteral("goto_PrivateConversation_ChatInterface");
  if (!user) co_return;
  const bool fromScreen = context != nullptr;
  const QPointer<QObject> screen(context);
  try {
    const QString me = myCode();
    const QString otherGroup = user->groupCode;
    const QString other = user->userCode;
    auto asking = tixo::state::holder_hooks::getPrivateRoom(me, otherGroup, other);
    const QList<RoomMainPtr> rooms = co_await asking;
    if (rooms.isEmpty() || !rooms.first()) {
      tixoDebugPrint(kWhat + QStringLiteral("(): no room answered"));
      co_return;
    }
    RoomMainPtr room = rooms.first();
    const bool notOnServer = room->roomCode == noRoom();
    if (!notOnServer && !hasLeft(*room, me)) {
      tixo::Json payload = tixo::Json::object();
      payload["groupCode"] = otherGroup.toStdString();
      payload["roomCode"] = room->roomCode.toStdString();
      payload["msgType"] = "instant";
      payload["click_action"] = "";
      payload["msgCode"] = "";
      payload["pageRoute"] = "";
      payload["analytics_label"] = "";
      auto moving = tixo::state::holder_hooks::moveToCIF(
          QString::fromStdString(tixo::jsonText(payload)),
          kWhat + QStringLiteral(": ourPrivateRoom.roomCode: ") + room->roomCode);
      co_await moving;
      co_return;
    }

    // Opened locally, as a room the server does not hold for the user. A
    // left room the structure still holds is updated in place from the
    // answer, so the screens and chat data pointing to it see the new values.
    if (!notOnServer) {
      if (const RoomMainPtr held = roomStructure.findRoom(room->roomCode); held && held != room) {
        held->setFromMap(room->toJson());
        held->memberSetupCompletion();
        room = held;
      }
    }
    if (notOnServer) {
      room->groupCode = otherGroup;
      room->roomType = QStringLiteral("2");
      room->privateType = QStringLiteral("3");
      tixo::Json info = tixo::Json::object();
      info["usercode1"] = me.toStdString();
      info["usercode2"] = other.toStdString();
      room->privateInformation = std::move(info);
    }
    const bool typed = room->roomType == QLatin1String("1") || room->roomType == QLatin1String("2");
    auto chatData = std::make_shared<VekoChatData>(VekoChatData::Init{
        .groupCode = otherGroup,
        .messages = {},
        .roomInfo = room,
        .roomType = typed ? room->roomType : QStringLiteral("2"),  // a one-to-one room is personal
    });
    if (notOnServer) {
      QList<UserPtr> members{user};
      if (userinfo) members.append(userinfo);
      chatData->setRoomMember(members);
    }

    auto syncing = tixo::state::holder_hooks::updateChatMessagePool(me, kWhat);
    co_await syncing;
    // A room the server does not hold yet has no read mark to store (and
    // must not leave a row of room "0" in the local room table).
    if (!notOnServer) {
      auto marking = room->getAndSetChatLastRead(room->lastRead);
      co_await marking;
    }
    if (fromScreen && !screen) {
      tixoDebugPrint(kWhat + QStringLiteral("(): the calling screen closed"));
      co_return;
    }
    tixo::state::holder_hooks::pushVekoChatInterface(screen.data(), chatData, VEKOROOMTYPE::personal, true,
                                                     false);
  } catch (const std::exception& e) {
    tixoDebugPrint(kWhat + QStringLiteral("() failed: ") + QString::fromUtf8(e.what()));
  }
}
