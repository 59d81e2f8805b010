#pragma once
// The hooks of lower layers that wait for the chat room: the socket
// service asks the open room for its code, a refresh, its inactive presence
// and a reload of its recent messages; the socket service and the interface
// holder open a room screen. The shipped wiring calls installChatRoomHooks()
// once at start-up.

namespace tixo::chatroom {

void installChatRoomHooks();

}  // namespace tixo::chatroom
