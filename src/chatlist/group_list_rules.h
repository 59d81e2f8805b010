#pragma once
// The pure rules of the group list: the order of the groups by their newest
// message, the nominal width of a grid card, and the two pseudo groups the
// list works with (the empty group of the group level and the add-group
// card).

#include "models/model_group.h"
#include "models/model_veko_chat_data.h"

#include <QList>
#include <QString>

namespace tixo::chatlist::group_list {

// The code of the pseudo group behind the add-group card.
inline constexpr char kAddGroupCode[] = "add_group";
// What the socket presence names while the user is at the group level.
inline constexpr char kGroupLevelPresence[] = "grouplist";

// The highest whole-number code among the last messages of the group's live
// rooms; 0 when it has none (a room without messages, or whose last code is
// not a whole number, adds 0).
qint64 newestMessageKey(const QString& groupCode, const QList<VekoChatDataPtr>& allRooms);

// The groups sorted by newestMessageKey, highest first; equal keys keep
// their order (stable). Groups of code "0" are dropped.
QList<GroupMainPtr> orderGroups(const QList<GroupMainPtr>& groups, const QList<VekoChatDataPtr>& allRooms);

// The nominal card width of the grid for the screen width W: with
// c = max(2, floor(W / 200)) and m = 42 below three columns, else 5c + 37,
// (W - m) / c, lowered by the shortfall of W - 10(c - 1) - 32 - 175c over c
// when that is negative.
qreal nominalCardWidth(qreal screenWidth);

// The group the user is in at the group level: code "0", empty texts.
GroupMainPtr makeEmptyGroup();
// The add-group card's pseudo group: the localized name and description and
// the default picture of the API server.
GroupMainPtr makeAddGroupCard();

}  // namespace tixo::chatlist::group_list
