#pragma once
// Opening the full-screen media viewer and the video player from the room's
// pages, through the profile screens' openers and typed arguments
// (profile/profile_routes.h). The viewer reads and writes the caller's
// shared list.

#include "foundation/json.h"
#include "widgets/room_routes.h"

#include <QList>
#include <QString>

#include <memory>

namespace tixo::chatroom {

// The media viewer's items: the list it reads and writes back into.
using MediaItems = tixo::routes::RoomMediaItems;

// Sorts the items by message code, finds the start (msgcode, when not
// "undefined", else index) and opens the viewer; nothing for no items.
void openMediaViewer(const MediaItems& items, int index = 0,
                     const QString& msgcode = QStringLiteral("undefined"));
// Pushes the video player page for one item.
void openVideoPlayer(const tixo::Json& item, bool showTopBar = true);

}  // namespace tixo::chatroom
