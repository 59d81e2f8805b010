#pragma once
// Room membership from the admin manager: members go into public rooms and
// come out of them from the grid's menu ("방 추가", "방 빼기"), from a row's
// room cell (the add icons with the single-member picker, the chips' close
// buttons) and from the room tree's member menu. Each command changes the
// screen's lists at once and sends one room membership change list
// ("updateuserroominformation"). Once the server has taken it, the room's
// task "UPDATE_ROOMINFO" goes to the room's members, the administrator's
// own chat lists follow (addMember, removeMember) and, for a removal, the
// group task goes to the members taken out. A list the server did not take
// sends none of these: the screen says so and reloads.

#include "admin/admin_manager_state.h"
#include "foundation/json.h"

#include <QList>
#include <QPoint>
#include <QString>

class QWidget;

namespace tixo::admin {

// After a change list of additions to the room was taken: the
// administrator's own entry puts the room into the app state's group room
// list and public chat list (once each); any other member's code joins the
// room of those lists' entries.
void addMember(const tixo::Json& changeList, const RoomMainPtr& room);
// After a change list of removals was taken: the administrator's own entry
// takes the room out of both lists; any other member's code leaves the
// room of their entries.
void removeMember(const tixo::Json& changeList);

// Seats the members in the room of the screen's lists: each one not yet in
// it joins its member codes and members, its room list and row take the
// room, and an open sheet of the room shows its row. The change list of
// those seated (members already in the room make no entry); `groupcode`
// is the entries' group.
tixo::Json seatMembers(_LayoutAdminManagerViewState& state, const QList<UserPtr>& members,
                       const RoomMainPtr& room, const QString& groupcode);

// "방 추가" of the grid's menu: the picker of the rooms (on a room sheet
// without the sheet room) at the point, or the alert when there is none;
// the chosen room takes the members, the rows are unchecked and the snack
// bar counts every member named.
void addMembersToRoomFromGrid(_LayoutAdminManagerViewState& state, QWidget* context, QPoint at,
                              const QList<UserPtr>& members, const RoomMainPtr& sheetRoom);
// "방 빼기" of the grid's menu: the members leave the sheet room and the
// sheet's rows at once.
void takeMembersOutFromGrid(_LayoutAdminManagerViewState& state, QWidget* context, int sheetIndex,
                            const QList<UserPtr>& members, const RoomMainPtr& room);

// The tree's member menu: "방 추가" (the picker of every other room, or the
// alert) and "방 빼기" (the member leaves the row's room; the grid keeps
// showing it there until the next reload).
void addMemberFromTree(_LayoutAdminManagerViewState& state, QWidget* context, QPoint at,
                       const UserPtr& member, const RoomMainPtr& rowRoom);
void takeMemberOutFromTree(_LayoutAdminManagerViewState& state, QWidget* context, const UserPtr& member,
                           const RoomMainPtr& room);

}  // namespace tixo::admin
