/*
 * Answers the admin manager's commands with one debug line each, naming the command and the item
 * it was asked for. The bodies pass through notYet and leave the view state, the widgets and the
 * models unchanged; the export reads the current sheet index for its line. Pointers to members,
 * rows and rooms are tested before they are read, so a null one still gives a line.
 */
#include "admin/admin_commands.h"

#include "admin/admin_manager_state.h"
#include "foundation/debug_channels.h"

namespace tixo::admin {

namespace {

// With the detail "R1", showRoomMenu prints "showRoomMenu: not available yet (R1)"; an empty
// detail leaves out the brackets as well.
void notYet(const char* name, const QString& detail = QString()) {
  tixoDebugPrint(QString::fromLatin1(name) + QStringLiteral(": not available yet") +
                 (detail.isEmpty() ? QString() : QStringLiteral(" (") + detail + u')'));
}

}  // namespace

void popUp_function_for_tinyRoomWidget_cmd_addRoom(_LayoutAdminManagerViewState&, QWidget*, QPoint,
                                                   const AddRoomRequest& request) {
  notYet("popUp_function_for_tinyRoomWidget_cmd_addRoom",
         request.userinfo ? request.userinfo->userCode : QStringLiteral("no member"));
}

void removeMemberFromRoomChip(_LayoutAdminManagerViewState&, QWidget*, int, const GridRowPtr& row,
                              const QString& roomcode) {
  // A row of member U7 and room R1 gives "U7/R1"; without a row the detail is "/R1", so the room
  // still shows.
  notYet("removeMemberFromRoomChip", (row ? row->text(Field::usercode) : QString()) + u'/' + roomcode);
}

void onGridCellChanged(_LayoutAdminManagerViewState&, int, const GridRowPtr&, Field field, const QString&,
                       const QString&) {
  notYet("onGridCellChanged", fieldKey(field));
}

void showPopupMenu_for_GridView(_LayoutAdminManagerViewState&, QWidget*, QPoint, const QList<UserPtr>& users,
                                const GridRows&, int) {
  notYet("showPopupMenu_for_GridView", QString::number(users.size()));
}

void showRoomMenu(_LayoutAdminManagerViewState&, QWidget*, QPoint, const RoomMainPtr& room, bool) {
  notYet("showRoomMenu", room ? room->roomCode : QString());
}

void showMemberMenu(_LayoutAdminManagerViewState&, QWidget*, QPoint, const RoomMainPtr&,
                    const UserPtr& member, bool) {
  notYet("showMemberMenu", member ? member->userCode : QString());
}

void showOurRoomMakeAndEditDialog(_LayoutAdminManagerViewState&, QWidget*, ToolCmdMethod method, QPoint,
                                  const RoomMainPtr&) {
  notYet("showOurRoomMakeAndEditDialog",
         method == ToolCmdMethod::create ? QStringLiteral("create") : QStringLiteral("modify"));
}

void showPersonAddDialog(_LayoutAdminManagerViewState&, QWidget*) { notYet("showPersonAddDialog"); }

void exportCurrentSheetToExcel(_LayoutAdminManagerViewState& state, QWidget*) {
  notYet("exportCurrentSheetToExcel", QString::number(state.currentSheetIndex));
}

}  // namespace tixo::admin
