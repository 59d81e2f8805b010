#pragma once
// The grid's member commands. A cell edited in a grid is saved at once
// ("updateuserinformation"); the context menu over the checked rows offers
// the room commands (admin_room_membership.h), invite codes, the field
// editor for a department or subject all the members share, and the
// deletion after a confirmation.
//
// Each command changes the screen's lists at once and sends one request.
// Once the server has taken it the group task follows; a change it did not
// take sends no task, says so and reloads the lists. The invite codes wait
// for the server: the new "신규 초대코드" sheet shows what it issued.

#include "admin/admin_manager_state.h"
#include "widgets/popup_item.h"

#include <QList>
#include <QPoint>
#include <QString>

#include <optional>

class QWidget;

namespace tixo::admin {

// The grid menu's entries for the checked rows of the sheet; none without
// a member that is still listed, or on an invite-code sheet.
QList<TixoPopupMenuItem> buildPopupMenuForGridView(_LayoutAdminManagerViewState& state, QWidget* context,
                                                   QPoint position, const QList<UserPtr>& selectedUsers,
                                                   const GridRows& checkedRows, int sheetIndex);

// Invite codes for the members: the request waits for the codes, which a
// new "신규 초대코드" sheet shows, made current. `inviter` is the request's
// invitercode (null without one); the grid's command shows a snack bar,
// the tree's do not.
void issueInviteCodes(_LayoutAdminManagerViewState& state, QWidget* context, const QList<UserPtr>& members,
                      const QString& groupcode, const std::optional<QString>& inviter, bool withSnack);

// The pop-up field editor's request: the members, their checked rows, the
// field (userdept or subject) and the shared starting value.
struct FieldEditRequest {
  QString semanticlabel;
  QList<UserPtr> users;
  GridRows rows;
  Field key = Field::userdept;
  QString value;
};
// Opens the editor at the point (global), a layer in the context's window,
// and returns at once (the layer, until it closes; none without a window).
// Enter submits the text as typed; a click beside it, or Escape, closes it
// without a change.
QWidget* show_UpdateUserIinfo_NewValue_Dialog_for_GridView(_LayoutAdminManagerViewState& state,
                                                           QWidget* context, QPoint position,
                                                           const FieldEditRequest& request);
// What Enter in the editor does: the option list takes the text (sorted),
// the members and their rows take it, and one member change list goes out.
void submitFieldEdit(_LayoutAdminManagerViewState& state, QWidget* context, const FieldEditRequest& request,
                     const QString& text);

// "사용자 지우기": asks first; deleteMembersNow is what the answer "지우기"
// runs. The signed-in administrator leaves this screen's lists but no
// element is sent for him; the snack bar counts him.
void deleteMembers(_LayoutAdminManagerViewState& state, QWidget* context, int sheetIndex,
                   const QList<UserPtr>& members);
void deleteMembersNow(_LayoutAdminManagerViewState& state, QWidget* context, int sheetIndex,
                      const QList<UserPtr>& members);

}  // namespace tixo::admin
