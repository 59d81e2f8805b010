#pragma once
// Opening the full-screen media viewer and the video player from the room's
// pages, by their navigator names ("MediaViewer" {items, start} and
// "VideoPlayerScreen" {item, showTopBar}), as the profile screens register
// them. The viewer reads and writes the caller's shared list.

#include "foundation/json.h"

#include <QList>
#include <QString>

#include <memory>

namespace chatroom {

// The media viewer's items: the list it reads and writes back into.
using MediaItems = std::shared_ptr<QList<tixo::Json>>;

// When the first item has "msgcode", the items sorted in place by their
// "msgcode" read as a whole number (0 for none), equal codes kept in order.
void sortMediaByMessageCode(QList<tixo::Json>& items);
// The viewer's start: index, or, for a msgcode other than "undefined", the
// first item with that "msgcode" (-1 when none has it, which the viewer
// reads as the last).
int mediaStartPosition(const QList<tixo::Json>& items, int index, const QString& msgcode);

// Sorts, finds the start and pushes the viewer; nothing for no items.
void openMediaViewer(const MediaItems& items, int index = 0,
                     const QString& msgcode = QStringLiteral("undefined"));
// Pushes the video player page for one item.
void openVideoPlayer(const tixo::Json& item, bool showTopBar = true);

}  // namespace chatroom
