#pragma once
// The room's own pages and how the room screen opens them.
//
// installRoomPages() registers them with the navigator (the shipped wiring
// calls it once): "ChatInterfaceSettingPage" (the settings page),
// "VekoArticleListView" (the notice list) and "ArticleDetailView" (the
// article sheet). The room screen opens the settings page from its
// header's settings button with openRoomSettings(); the pinned banner opens
// the notice list through the room's onNoticeOpenList().

#include <qcoro/qcorotask.h>

class VekoChatInterfaceState;

namespace tixo::chatroom {

void installRoomPages();

// Opens the settings page over the open room and completes when it has
// closed; the room then reloads its recent messages and announces itself
// again.
QCoro::Task<> openRoomSettings(VekoChatInterfaceState& room);

}  // namespace tixo::chatroom
