#pragma once
// What the admin manager's commands share: the failure path of a change the
// server did not take, the group task, the answers that count as taken, the
// room picker and the notices, the look of the menus' entries.
//
// A failed call never leaves the screen guessing: the commands send none of
// their own follow-up tasks, say so in a snack bar and reload the lists
// (REFRESH_ALL), which brings back what the server holds.

#include "admin/admin_manager_state.h"
#include "widgets/popup_item.h"

#include <QColor>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QWidget;

class QLineEdit;

namespace tixo::admin {

using StatePtr = QPointer<_LayoutAdminManagerViewState>;
using ContextPtr = QPointer<QWidget>;

// The failure snack and a reload, while the screen is shown.
void changeRefused(_LayoutAdminManagerViewState& state, QWidget* context, const QString& what);

// The group task "UPDATE_GROUPINFO" (kind edit) for the group, to the codes
// (and the sender); without codes to the sender alone. Started without
// waiting.
void sendGroupTask(const QString& groupcode, std::optional<QStringList> codes);

// An answer of "updateuserinformation(s)" that says the change was taken:
// an answer at all, and no element of it reporting a result other than
// "ok".
bool memberChangeTaken(const std::optional<tixo::Json>& answer);

// Closes the shared context menu and runs the command once the menu's own
// wait has ended (a command that opens the next menu, a picker, must not
// start while the closed menu's waiter is still to resume).
void closeMenuThen(std::function<void()> command);

// A one-line editor at a point (global) of the context's window, as the
// grid's field editor and the room name editor show it: a layer in the
// window over a bare ground (nothing painted) that takes a tap beside the
// editor and closes it without a change, as a menu would; Escape closes it
// too. Not a pop-up window: nothing the window system does to pop-ups
// (closing them as the application's activity changes) ends it behind the
// user's back. The layer is named `name`, its field `name` + "_input"; it
// is shown with the field focused, and deletes itself once closed. None
// without a window.
struct LineEditorLayer {
  QPointer<QWidget> layer;
  QLineEdit* field = nullptr;
};
LineEditorLayer showLineEditor(QWidget* context, QPoint position, const QString& name, int minimumWidth,
                               QColor hintColour);

// The success snack of a command.
void showCommandSnack(QWidget* context, const QString& text);

// The look of the admin menus' entries: label 15, one line, as wide as it
// needs; icon 24 (the pens 20); a line below unless it is the last.
PopupItemLook adminMenuLook(bool divider, int iconSize = 24, bool disabled = false);

// A room picker at the point with the look of the context menu, one entry
// per room (its name, 48 high): the chosen room, or null when it was
// dismissed.
QCoro::Task<RoomMainPtr> pickRoom(QWidget* context, QPoint at, QList<RoomMainPtr> rooms);

// The alert "더이상 추가할 '우리의 방'이 없습니다." with "확인"; Escape closes it
// too, a click beside it does not.
QCoro::Task<> showNoRoomLeft(QWidget* context);

// The room of the list, when the list still holds that very record (a
// reload makes new ones).
bool stillListed(const _LayoutAdminManagerViewState& state, const RoomMainPtr& room);

}  // namespace tixo::admin
