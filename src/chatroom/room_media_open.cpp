/*
 * Passes the room's media on: the viewer through the global function of the same name, the player
 * as typed arguments pushed on the navigator.
 */
#include "chatroom/room_media_open.h"

#include "profile/profile_routes.h"
#include "widgets/navigator.h"

namespace tixo::chatroom {

void openMediaViewer(const MediaItems& items, int index, const QString& msgcode) {
  ::openMediaViewer(nullptr, items, index, msgcode);
}

void openVideoPlayer(const tixo::Json& item, bool showTopBar) {
  tixo::shell::navigator().push(tixo::routes::VideoPlayerArgs{.item = item, .showTopBar = showTopBar});
}

}  // namespace tixo::chatroom
