#pragma once
// The public rooms from the admin manager and the room tree's menus.
//
// The room editor is a one-line pop-up at the pointer: in create mode Enter
// asks the server for a new room (the editor stays until it answered) and
// reloads; in modify mode it closes at once and the new name shows once the
// server has taken it. The name goes as typed. The picture change uploads a
// picked jpg, jpeg or png (any case) that reads as a picture. An empty room
// is deleted; a room with members never is, and a notice says why. A
// change the server did not take sends no task, says so and reloads.

#include "admin/admin_manager_state.h"
#include "widgets/popup_item.h"

#include <QList>
#include <QPoint>

class QWidget;

namespace tixo::admin {

// "방 이미지 변경": the file dialog, the upload and the room's new addresses.
void setRoomImageoData(_LayoutAdminManagerViewState& state, QWidget* context, const RoomMainPtr& room);
// "방 삭제": true when the deletion was sent (the room had no member).
bool deleteRoom(_LayoutAdminManagerViewState& state, QWidget* context, const RoomMainPtr& room,
                bool fromRightClick);

// The room menu: "방 이미지 변경", "방 이름 변경", "방 삭제" and, for a room with
// members, "초대코드 생성 (<first> 외 <n-1>명)".
QList<TixoPopupMenuItem> roomMenuEntries(_LayoutAdminManagerViewState& state, QWidget* context,
                                         QPoint position, const RoomMainPtr& room, bool longPress);
// The member menu: "방 추가", "방 빼기" (right click only), "초대코드 생성".
QList<TixoPopupMenuItem> memberMenuEntries(_LayoutAdminManagerViewState& state, QWidget* context,
                                           QPoint position, const RoomMainPtr& room, const UserPtr& member,
                                           bool longPress);

}  // namespace tixo::admin
