/*
 * Connects the socket and interface hooks to whichever chat room is open when a hook fires. The
 * hooks that act on a room look it up on each call, so they hold no pointer that could outlive it.
 * Those that open one meet in pushRoom(), which pushes a route on the navigator.
 */
#include "chatroom/chat_room_install.h"

#include "chatroom/chat_room_screen.h"
#include "foundation/async.h"
#include "models/model_room_main.h"
#include "models/model_veko_chat_data.h"
#include "state/screen_handles.h"
#include "state/socket_conn_hooks.h"
#include "state/socket_hooks.h"
#include "state/veko_interface_hooks.h"
#include "state/veko_interface_provider.h"
#include "widgets/navigator.h"
#include "widgets/room_routes.h"

#include <QVariant>
#include <QWidget>

namespace tixo::chatroom {

namespace {

// Gives null when the key has no room state to offer, and the callers test for that.
VekoChatInterfaceStateApi* openRoom() {
  return VEKO_INTERFACE_INSTANCE().chatInterfaceKey.stateAs<VekoChatInterfaceStateApi>();
}

// The room screen by name, as the chat list and the notifications open it.
void pushRoom(const VekoChatDataPtr& chatData, VEKOROOMTYPE roomType, bool isNew, bool isPrivate) {
  // Without chat data no screen is opened.
  if (!chatData) return;
  tixo::shell::navigator().push(tixo::routes::ChatRoomArgs{
      .chatData = chatData,
      .roomType = roomType == VEKOROOMTYPE::public_ ? QStringLiteral("public") : QStringLiteral("personal"),
      .isNew = isNew,
      .isPrivate = isPrivate});
}

}  // namespace

void installChatRoomHooks() {
  state::socket_hooks::Hooks& socket = state::socket_hooks::hooks();
  socket.openChatRoomCode = []() -> std::optional<QString> {
    VekoChatInterfaceStateApi* room = openRoom();
    // A room that has no chat data yet counts as no open room, since the code is reached through
    // that data.
    if (!room || !room->chatData()) return std::nullopt;
    return room->chatData()->roomInfo()->roomCode;
  };
  socket.refreshOpenChatRoom = [] {
    if (VekoChatInterfaceStateApi* room = openRoom()) room->refresh();
  };
  socket.pushNewChatRoom = [](VekoChatDataPtr chatData) {
    pushRoom(chatData, VEKOROOMTYPE::personal, true, false);
  };

  state::socket_conn_hooks::Hooks& conn = state::socket_conn_hooks::hooks();
  // The result tells the caller whether a room was there to act on.
  conn.setInactiveCif = [] {
    VekoChatInterfaceStateApi* room = openRoom();
    if (!room) return false;
    room->setInactiveCif();
    return true;
  };
  conn.updateRecentChatMessages = [](QString description) {
    VekoChatInterfaceStateApi* room = openRoom();
    if (!room) return false;
    // The reload runs detached, so true means started, not finished.
    tixo::detach(room->update_recent_chatmessages(std::move(description)), QStringLiteral("chat room: wake"));
    return true;
  };

  state::holder_hooks::setPushVekoChatInterface(
      [](QObject* context, VekoChatDataPtr chatData, VEKOROOMTYPE roomType, bool isNew, bool isPrivate) {
        // The shared navigator does the push, so the caller's context isn't needed.
        Q_UNUSED(context);
        pushRoom(chatData, roomType, isNew, isPrivate);
      });
}

}  // namespace tixo::chatroom
