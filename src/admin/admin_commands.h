#pragma once
// The admin manager's commands that the screen starts from its grids, its
// room tree and its function bar: room membership from the room cell, cell
// edits, the grid's and the tree's context menus, the public-room editor,
// the person dialog and the spreadsheet export.
//
// The screen calls them by these names. They live in admin_member_commands
// (cells, the grid's menu), admin_room_membership (rooms of members) and
// admin_room_commands (rooms, the tree's menus), admin_person_dialog (the
// person dialog, leading on to admin_bulk_dialog) and admin_export (the
// spreadsheet export).

#include "admin/admin_sheet_data.h"
#include "models/model_room_main.h"
#include "models/model_user.h"

#include <QList>
#include <QPoint>
#include <QString>

class QWidget;

namespace tixo::admin {

class _LayoutAdminManagerViewState;

// The public-room editor's modes.
enum class ToolCmdMethod { create, modify };

// The single-member room picker of a row's room cell: {"tabid", "userinfo",
// "thisroom"}.
struct AddRoomRequest {
  int tabid = -1;
  UserPtr userinfo;
  RoomMainPtr thisroom;
};
void popUp_function_for_tinyRoomWidget_cmd_addRoom(_LayoutAdminManagerViewState& state, QWidget* context,
                                                   QPoint position, const AddRoomRequest& request);

// The close button of a room chip: takes the row's member out of the room.
void removeMemberFromRoomChip(_LayoutAdminManagerViewState& state, QWidget* context, int sheetIndex,
                              const GridRowPtr& row, const QString& roomcode);

// A cell edited in a grid (the row already holds the new value); a refusal's
// snack shows in the window of `context` (the grid).
void onGridCellChanged(_LayoutAdminManagerViewState& state, QWidget* context, int sheetIndex,
                       const GridRowPtr& row, Field field, const QString& oldValue, const QString& newValue);

// The grid's context menu over the checked rows.
void showPopupMenu_for_GridView(_LayoutAdminManagerViewState& state, QWidget* context, QPoint position,
                                const QList<UserPtr>& selectedUsers, const GridRows& checkedRows,
                                int sheetIndex);

// The room tree's room and member menus (three entries on a right click,
// two after a long press).
void showRoomMenu(_LayoutAdminManagerViewState& state, QWidget* context, QPoint position,
                  const RoomMainPtr& room, bool longPress);
void showMemberMenu(_LayoutAdminManagerViewState& state, QWidget* context, QPoint position,
                    const RoomMainPtr& room, const UserPtr& member, bool longPress);

// The public-room editor, at the position.
void showOurRoomMakeAndEditDialog(_LayoutAdminManagerViewState& state, QWidget* context, ToolCmdMethod method,
                                  QPoint position, const RoomMainPtr& room);

// The function bar's person dialog and the spreadsheet export of the
// current sheet.
void showPersonAddDialog(_LayoutAdminManagerViewState& state, QWidget* context);
void exportCurrentSheetToExcel(_LayoutAdminManagerViewState& state, QWidget* context);

}  // namespace tixo::admin
