/*
 * Opens the signed-in user's own room as one coroutine that suspends at each request and then
 * carries on with values it took before the first wait. The room answered first decides the path:
 * code "0" builds a local room and chat data, and other codes must already have an entry in the
 * personal chat data. Both paths then wait for the message pool update, and the chat is pushed
 * last. The calling screen is held only weakly, so it may be destroyed during the waits.
 */
#include "widgets/profile_card_conversation.h"

#include "domain/room_title.h"
#include "foundation/debug_channels.h"
#include "state/veko_interface_hooks.h"
#include "state/veko_interface_provider.h"

#include <QPointer>

namespace tixo::widgets::profile_card {

QCoro::Task<> onTapConversation(QObject* context) {
  static const QString kWhat = QStringLiteral("onTapConversation");
  tixoDebugPrint(QStringLiteral("onTapConversation() 내 방으로 이동"));
  // Remembered apart from the pointer because a null screen later has two meanings: no context was
  // given, which still opens the room, or the context was destroyed, which does not.
  const bool fromScreen = context != nullptr;
  const QPointer<QObject> screen(context);
  try {
    auto& holder = VEKO_INTERFACE_INSTANCE();
    const UserPtr me = holder.userinfo;
    if (!me || me->userCode == QLatin1String("0")) co_return;
    const QString myCode = me->userCode;
    auto asking = state::holder_hooks::getPrivateRoom(myCode, me->groupCode, myCode);
    const QList<RoomMainPtr> rooms = co_await asking;
    if (rooms.isEmpty() || !rooms.first()) {
      tixoDebugPrint(kWhat + QStringLiteral("(): no room answered"));
      co_return;
    }
    RoomMainPtr room = rooms.first();
    VekoChatDataPtr chatData;
    const bool isNew = room->roomCode == QLatin1String("0");
    if (isNew) {
      room->roomType = QStringLiteral("2");
      room->privateType = QStringLiteral("1");
      room->groupCode = me->groupCode;
      chatData = std::make_shared<VekoChatData>(VekoChatData::Init{
          .groupCode = me->groupCode,
          .messages = {},
          .roomInfo = room,
          .roomType = QStringLiteral("2"),
      });
      chatData->setRoomMember({me});
      domain::get_roomtitle_helper::getAndsetRoomTitle(room);
    } else {
      chatData = holder.chatDataPersonal.find(room->roomCode);
      if (!chatData) {
        tixoDebugPrint(kWhat + QStringLiteral("(): room not in the personal list: ") + room->roomCode);
        co_return;
      }
      // From here on the stored room replaces the answered one, whose code served only for the
      // lookup, so the changes below go through the list's own entry.
      room = chatData->storedRoomInfo();
      room->privateType = QStringLiteral("1");
    }

    auto syncing =
        state::holder_hooks::updateChatMessagePool(myCode, kWhat + QStringLiteral(" 내 방 메시지 동기화"));
    co_await syncing;
    // A room the server does not hold has no read mark to store, and must
    // leave no row of room "0" in the local room table.
    if (!isNew) {
      auto marking = room->getAndSetChatLastRead(room->lastRead);
      co_await marking;
    }
    // Tested after the last wait: nothing suspends between here and the push, so screen.data() is
    // then either the live caller or the null that was passed in.
    if (fromScreen && !screen) {
      tixoDebugPrint(kWhat + QStringLiteral("(): the calling screen closed"));
      co_return;
    }
    state::holder_hooks::pushVekoChatInterface(screen.data(), chatData, VEKOROOMTYPE::personal, isNew, true);
  } catch (const std::exception& e) {
    tixoDebugPrint(kWhat + QStringLiteral("() failed: ") + QString::fromUtf8(e.what()));
  }
}

}  // namespace tixo::widgets::profile_card
