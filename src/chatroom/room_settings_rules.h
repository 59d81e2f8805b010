#pragma once
// The rules of the room settings page that need no screen: who may edit the
// room, the strips' rows and heights, the texts that depend on the group,
// the room-information maps of the two switches and of the picture and
// title change, the leave request, the room's picture address, and the
// video tiles' thumbnail address.

#include "foundation/json.h"
#include "models/group_type.h"
#include "models/model_group.h"
#include "models/model_room_main.h"
#include "models/model_user.h"

#include <QList>
#include <QString>

#include <optional>

namespace tixo::chatroom::settings {

struct EditRight {
  bool isGroupAdmin = false;
  bool isTeacher = false;
  bool isPublicRoom = false;
  bool isPersonalRoom = false;
  qsizetype memberCount = 0;
};
// Group administrators, teachers in public rooms and anyone in a personal
// room of more than two members.
bool canEditRoom(const EditRight& r);

// The invitation row: group administrators, or teachers in rooms whose
// private kind is neither "1" (own room) nor "3" (one-to-one).
bool showsInvitation(bool isGroupAdmin, bool isTeacher, const QString& privateType);
// The two switches: teachers in rooms of private kind "0".
bool showsSwitches(bool isTeacher, const QString& privateType);
// The leave controls are faint and only explain: own rooms and public rooms.
bool leaveOnlyExplains(const QString& privateType, bool isPublicRoom);

// Rows of the picture and video strips: ceil(n / 10) below 34 items, else
// ceil(n / 34), at most 4; each row is 64 high (the strip 1 high without
// rows).
int mediaStripRows(qsizetype count);
qreal mediaStripHeight(qsizetype count);
// The document strip: ceil(n / 4) rows kept between 1 and 2; a card's side
// for a window width; the strip's height.
int documentStripRows(qsizetype count);
qreal documentTileExtent(qreal windowWidth);
qreal documentStripHeight(qsizetype count, qreal windowWidth);

// The explanation under the notice-only switch, by the group's kind (the
// last text for users who are not teachers).
QString noticeOnlyComment(GroupType type, bool isTeacher);

// The room-information maps (in their key order).
tixo::Json announcementRoomInfo(const User& me, const RoomMain& room, bool noticeOnly);
tixo::Json publicRoomTypeInfo(const User& me, const RoomMain& room, bool makePublic);
// The picture and title change: "roomimage" and "roomname" only when given.
tixo::Json roomInformation(const User& me, const RoomMain& room, const std::optional<QString>& roomimage,
                           const std::optional<QString>& roomname);

// The user's room list with the first occurrence of the room's code taken
// out ("," joined).
QString userRoomsWithout(const QString& userroomour, const QString& roomcode);
// The leave request's body: a one-element JSON list.
tixo::Json leaveRequest(const User& me, const QString& userroomourAfter, const QString& roomcode,
                        const QString& groupcode);

// The picture address the page shows: the override, none for personal rooms
// of more than two members, else the room's picture.
QString shownRoomImage(const RoomMain& room, bool isPersonalRoom);
// The code of an uploaded file's name: the name up to its first ".".
QString uploadedImageCode(const QString& uploadedName);

// The video tile's picture address; writes "infomation" (when absent) and
// "thumb_w64" (videos) into the item, as the strip keeps them.
QString videoThumbnailAddress(tixo::Json& item);

}  // namespace tixo::chatroom::settings
