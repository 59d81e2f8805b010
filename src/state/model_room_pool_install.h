#pragma once
// Points the hooks through which the socket service and the interface
// holder reach the pools at the pool functions:
//
//   socket_hooks: getRoomStructure, postProcessRoomStructure, getPrivateRoom,
//                 and updateBoxPool unless the box holder installed its own;
//   holder_hooks: updateChatMessagePool, getPrivateRoom.
//
// The start-up calls it once, after the holders exist. The installed hooks
// never throw toward their callers (the socket's handlers run unawaited): a
// failure is logged and answers as a failed server call would (nothing
// merged, an empty list).

void installPoolHooks();
