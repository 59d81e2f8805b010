// The grid's member commands: a cell edited in the grid, the context menu
// over the checked rows and its commands that are not room membership
// ("초대코드 생성", "부서 직접입력", "과목 직접입력", "사용자 지우기"), and the
// pop-up field editor behind the two editor entries.

#include "admin/admin_member_commands.h"

#include "admin/admin_command_rules.h"
#include "admin/admin_command_support.h"
#include "admin/admin_commands.h"
#include "admin/admin_glyphs.h"
#include "admin/admin_room_membership.h"
#include "foundation/async.h"
#include "foundation/date_time.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "foundation/labels.h"
#include "models/model_invitecode.h"
#include "state/model_user_pool.h"
#include "state/model_wrappers.h"
#include "state/veko_interface_provider.h"
#include "widgets/context_menu.h"
#include "widgets/dialog_layer.h"
#include "widgets/lib_veko_ui.h"

#include <QLineEdit>
#include <QPointer>

#include <algorithm>
#include <memory>

namespace tixo::admin {

namespace {

QByteArray bodyOf(const tixo::Json& list) { return QByteArray::fromStdString(tixo::jsonText(list)); }

// The members again, from adminUserList: those who left the lists while a
// menu was open are skipped.
QList<UserPtr> listedMembers(const _LayoutAdminManagerViewState& state, const QList<UserPtr>& members) {
  // Gives the records the state holds now, not the ones passed in. After a reload the same code
  // belongs to a new object, and a change written to the old one would not show in the lists. Null
  // entries are skipped and the input order is kept.
  QList<UserPtr> out;
  for (const UserPtr& m : members)
    if (UserPtr u = m ? state.userByCode(m->userCode) : nullptr) out << u;
  return out;
}

// Dereferences without a null test, so pass it a list that went through listedMembers.
QStringList codesOfMembers(const QList<UserPtr>& members) {
  QStringList codes;
  for (const UserPtr& m : members) codes << m->userCode;
  return codes;
}

// --- the single cell change ---

QCoro::Task<> saveCell(StatePtr state, ContextPtr context, GridRowPtr row, QString usercode,
                       tixo::Json body) {
  // The change travels as JSON text in a single form field. Parameters are taken by value because
  // this coroutine outlives the grid event that started it.
  models::model_user::FormFields form{
      {QStringLiteral("userinfo"), QString::fromStdString(tixo::jsonText(body))}};
  auto saving = models::model_user::updateUserInformation(std::move(form));
  const std::optional<tixo::Json> answer = co_await saving;
  // The screen may have been closed while the request ran; nothing of it may be touched before
  // this test.
  if (!state) co_return;
  if (!memberChangeTaken(answer)) {
    // In the manager's window: without a context the snack went to the
    // active window, which may be another one, or to none at all.
    changeRefused(*state, context, QStringLiteral("셀 변경"));
    co_return;
  }
  // Looked up again by code, since a reload during the wait may have replaced the record. If the
  // user has left the list, only the row's mark is updated.
  if (const UserPtr record = state->userByCode(usercode)) {
    // The record takes the change only after the server has accepted it. This differs from
    // submitFieldEdit, which writes first and sends afterwards.
    record->setFromMap(body);
    if (row) row->setMember(record);
  }
  if (row) row->state = RowState::updated;
  state->update_BottomStatusBar();
  state->rebuild();
}

// --- the field editor ---

QCoro::Task<> sendFieldChanges(StatePtr state, ContextPtr context, tixo::Json list, QStringList codes) {
  // submitFieldEdit has already put the new text into the lists, so an accepted answer needs no
  // further local change here.
  auto sending = models::model_user::admin_updateUserInfomations(bodyOf(list));
  const std::optional<tixo::Json> answer = co_await sending;
  if (!state) co_return;
  if (!memberChangeTaken(answer)) {
    changeRefused(*state, context, QStringLiteral("직접입력"));
    co_return;
  }
  // Sent only after the change was accepted, with the codes of the users it concerned.
  sendGroupTask(state->adminGroupCode(), codes);
}

// --- invite codes ---

QCoro::Task<> issueInvites(StatePtr state, ContextPtr context, QList<UserPtr> members, QString groupcode,
                           std::optional<QString> inviter, bool withSnack) {
  // This list is shared by the library and held by reference, so it is emptied first; otherwise
  // codes of an earlier batch would go out with this request.
  QList<InviteCodePtr>& gen = models::model_invitecode::inviteCodeListGen();
  gen.clear();
  const GroupMainPtr group = VEKO_INTERFACE_INSTANCE().fnCurrentGroupInfo();
  for (const UserPtr& member : std::as_const(members))
    gen << inviteCodeFor(*member, groupcode, group.get(), inviter);
  // The request text is complete before the wait, so a second batch that refills the shared list
  // meanwhile does not alter this one.
  const QString request = QString::fromUtf8(inviteCodeRequest(gen));
  auto issuing = models::model_invitecode::setInviteCodeList2(request);
  const QList<InviteCodePtr> codes = co_await issuing;
  if (!state) co_return;
  // An empty answer is treated as a refusal: no sheet opens and the result list keeps its earlier
  // content.
  if (codes.isEmpty()) {
    changeRefused(*state, context, QStringLiteral("초대코드 생성"));
    co_return;
  }
  models::model_invitecode::inviteCodeListResult() = codes;
  state->openNewInviteCodesSheet();
  if (withSnack) showCommandSnack(context, invitesIssuedText(namesText(members), members.size()));
}

// --- deletion ---

QCoro::Task<> sendDeletions(StatePtr state, ContextPtr context, tixo::Json list, QStringList codes) {
  // The same call as for a field change; what makes it a deletion is the content of the elements
  // built in deleteMembersNow.
  auto sending = models::model_user::admin_updateUserInfomations(bodyOf(list));
  const std::optional<tixo::Json> answer = co_await sending;
  if (!state) co_return;
  if (!memberChangeTaken(answer)) {
    changeRefused(*state, context, QStringLiteral("사용자 지우기"));
    co_return;
  }
  sendGroupTask(state->adminGroupCode(), codes);
}

// The member list is a copy, because the question can stay open long after the caller's list is
// gone.
QCoro::Task<> askAndDelete(StatePtr state, ContextPtr context, int sheetIndex, QList<UserPtr> members) {
  const QString names = namesText(members);
  const qsizetype count = members.size();
  tixo::widgets::MessageRequest request;
  request.title = getLocalizedLabel(QStringLiteral("notification"));
  request.text = deleteQuestionText(names, count);
  // An answer is the button's position here: 0 cancels and 1 deletes. Default and cancel answers
  // are both 0, so only an explicit choice of the second button deletes; reordering the buttons
  // means changing the test below too.
  request.buttons = {QStringLiteral("취소"), QStringLiteral("지우기")};
  request.defaultButton = 0;
  request.cancelAnswer = 0;
  request.name = QStringLiteral("admin_delete_question");
  auto asking = tixo::widgets::askMessage(context, std::move(request));
  const int answer = co_await asking;
  if (!state || !state->mounted() || answer != 1) co_return;
  // The members are filtered again in there, since the lists may have been reloaded while the
  // question was open.
  deleteMembersNow(*state, context, sheetIndex, members);
}

}  // namespace

// --- the single cell change ---

void onGridCellChanged(_LayoutAdminManagerViewState& state, QWidget* context, int, const GridRowPtr& row,
                       Field field, const QString& oldValue, const QString& newValue) {
  // A row without a member, or one whose member is no longer listed, sends nothing.
  if (!row || !row->member()) return;
  const UserPtr member = state.userByCode(row->member()->userCode);
  if (!member) return;
  // The body is fixed now, from the row's member and the two values. The record in the lists is
  // left unchanged until saveCell has the server's answer.
  const tixo::Json body =
      singleCellChange(state.adminCode(), state.adminGroupCode(), *row->member(), field, oldValue, newValue,
                       cellModifyTime(tixo::DateTime::now()), state.typeLabels);
  tixo::detach(saveCell(&state, context, row, member->userCode, body),
               QStringLiteral("admin manager cell change"));
}

// --- the grid's menu ---

QList<TixoPopupMenuItem> buildPopupMenuForGridView(_LayoutAdminManagerViewState& state, QWidget* context,
                                                   QPoint position, const QList<UserPtr>& selectedUsers,
                                                   const GridRows& checkedRows, int sheetIndex) {
  // An empty result means there is no menu to show: the sheet index is out of range, or none of
  // the selected users is listed any more.
  QList<TixoPopupMenuItem> entries;
  if (sheetIndex < 0 || sheetIndex >= state.sheetTabs.size()) return entries;
  const QList<UserPtr> members = listedMembers(state, selectedUsers);
  if (members.isEmpty()) return entries;
  const SheetKind kind = sheetKindOf(state.sheetTabs[sheetIndex].title);
  // Stays null for the fixed sheets and for a room that is no longer listed; the add command is
  // still given it, null or not.
  const RoomMainPtr sheetRoom = kind == SheetKind::room ? state.sheetRoom(sheetIndex) : nullptr;
  // Each common value serves twice: whether there is one goes into the choice of commands, and the
  // value itself prefills the editor.
  const std::optional<QString> dept = commonValue(members, checkedRows, Field::userdept);
  const std::optional<QString> subject = commonValue(members, checkedRows, Field::subject);
  QList<GridCommand> commands = gridMenuCommands(kind, dept.has_value(), subject.has_value());
  // A room sheet whose room left the list has no room to take members out of.
  if (!sheetRoom) commands.removeAll(GridCommand::removeRoom);

  // The entries run after this function has returned, so they hold guards and copies instead of
  // the references passed in. Each command tests the guard before it uses the state.
  StatePtr guard(&state);
  ContextPtr where(context);
  for (qsizetype i = 0; i < commands.size(); ++i) {
    const GridCommand command = commands[i];
    const bool last = i + 1 == commands.size();
    QString icon;
    int side = 24;
    std::function<void()> run;
    switch (command) {
      case GridCommand::addRoom:
        icon = QStringLiteral("add");
        run = [guard, where, position, members, sheetRoom] {
          if (guard) addMembersToRoomFromGrid(*guard, where, position, members, sheetRoom);
        };
        break;
      case GridCommand::removeRoom:
        icon = QStringLiteral("minus");
        run = [guard, where, sheetIndex, members, sheetRoom] {
          if (guard) takeMembersOutFromGrid(*guard, where, sheetIndex, members, sheetRoom);
        };
        break;
      case GridCommand::inviteCodes:
        icon = QStringLiteral("pin");
        run = [guard, where, members] {
          if (guard) issueInviteCodes(*guard, where, members, guard->adminGroupCode(), std::nullopt, true);
        };
        break;
      case GridCommand::deptEditor:
      case GridCommand::subjectEditor: {
        icon = QStringLiteral("pen");
        side = 20;
        // Both editors share this case and differ only in label, field and starting value. For the
        // department editor the key is Field::userdept and the value is the common department, or
        // empty when there is none.
        const bool isDept = command == GridCommand::deptEditor;
        FieldEditRequest request;
        request.semanticlabel = isDept ? getLocalizedLabel(QStringLiteral("새 부서명 입력"))
                                       : getLocalizedLabel(QStringLiteral("새 과목명 입력"));
        request.users = members;
        request.rows = checkedRows;
        request.key = isDept ? Field::userdept : Field::subject;
        request.value = isDept ? dept.value_or(QString()) : subject.value_or(QString());
        // The editor opens 100 pixels above the menu's position: a menu at (300, 400) puts it at
        // (300, 300).
        run = [guard, where, position, request] {
          if (guard)
            show_UpdateUserIinfo_NewValue_Dialog_for_GridView(*guard, where, position - QPoint(0, 100),
                                                              request);
        };
        break;
      }
      case GridCommand::deleteUsers:
        icon = QStringLiteral("bin");
        run = [guard, where, sheetIndex, members] {
          if (guard) deleteMembers(*guard, where, sheetIndex, members);
        };
        break;
    }
    // run is local to this pass of the loop, so the entry keeps its own copy.
    entries << TixoPopupMenuItem([run] { closeMenuThen(run); }, gridCommandLabel(command),
                                 adminMenuIcon(icon),
                                 adminMenuLook(!last, side, command == GridCommand::deleteUsers));
  }
  return entries;
}

void showPopupMenu_for_GridView(_LayoutAdminManagerViewState& state, QWidget* context, QPoint position,
                                const QList<UserPtr>& selectedUsers, const GridRows& checkedRows,
                                int sheetIndex) {
  // The entries must be built before the selection is cleared below. selectedUsers is a reference
  // and may be state.selectedUsers itself, in which case clearing first would leave the menu
  // without members.
  const QList<TixoPopupMenuItem> entries =
      buildPopupMenuForGridView(state, context, position, selectedUsers, checkedRows, sheetIndex);
  // The menu has taken its members over.
  state.selectedUsers.clear();
  // The selection has been cleared by now even if no menu appears.
  if (entries.isEmpty()) return;
  tixo::detach(
      [](QPointer<QWidget> where, QPoint at, QList<TixoPopupMenuItem> items) -> QCoro::Task<> {
        // The lambda has no captures; its parameters live in the coroutine's frame for as long as
        // the menu is open.
        auto showing = vekoContextMenu().show(where, at, std::move(items));
        co_await showing;
      }(context, position, entries),
      QStringLiteral("admin manager grid menu"));
}

// --- invite codes ---

void issueInviteCodes(_LayoutAdminManagerViewState& state, QWidget* context, const QList<UserPtr>& members,
                      const QString& groupcode, const std::optional<QString>& inviter, bool withSnack) {
  // Users who are no longer listed get no code, and if none is left no request is made.
  const QList<UserPtr> listed = listedMembers(state, members);
  if (listed.isEmpty()) return;
  tixo::detach(issueInvites(&state, context, listed, groupcode, inviter, withSnack),
               QStringLiteral("admin manager invite codes"));
}

// --- the field editor ---

QWidget* show_UpdateUserIinfo_NewValue_Dialog_for_GridView(_LayoutAdminManagerViewState& state,
                                                           QWidget* context, QPoint position,
                                                           const FieldEditRequest& request) {
  const LineEditorLayer editor =
      showLineEditor(context, position, QStringLiteral("admin_field_editor"), 220, QColor(0, 0, 0, 79));
  // Without an editor layer there is no field to set up; the caller gets a null pointer.
  if (!editor.layer) return nullptr;
  editor.layer->setAccessibleName(request.semanticlabel);
  QLineEdit* field = editor.field;
  field->setText(request.value);
  field->setPlaceholderText(
      editorHint(request.value, getLocalizedLabel(QString::fromUtf8(kFieldEditorEmptyWord))));

  StatePtr guard(&state);
  ContextPtr where(context);
  // Copied because the caller's request may be gone by the time Enter is pressed.
  const FieldEditRequest held = request;
  QPointer<QWidget> open = editor.layer;
  // The layer is the connection's context object, so the handler goes away with it. The state has
  // its own guard, as it can be gone while the editor is still open.
  QObject::connect(field, &QLineEdit::returnPressed, editor.layer, [guard, where, held, field, open] {
    // Read before the layer closes, since closing may take the field with it.
    const QString text = field->text();
    if (open) open->close();
    if (guard) submitFieldEdit(*guard, where, held, text);
  });
  return editor.layer;
}

void submitFieldEdit(_LayoutAdminManagerViewState& state, QWidget* context, const FieldEditRequest& request,
                     const QString& text) {
  // Everything other than userdept is handled as the subject, so a third editable field needs its
  // own branch here and in the choices below.
  const bool isDept = request.key == Field::userdept;
  QStringList& options = isDept ? state.deptList : state.subjectList;
  // The choice list stays sorted and free of duplicates: adding B to A, C gives A, B, C. The text
  // goes into the set as well, because applyLoad rebuilds the list from the set and would
  // otherwise lose it.
  if (!options.contains(text)) {
    options << text;
    std::sort(options.begin(), options.end());
  }
  (isDept ? state.deptSet : state.subjectSet).insert(text);
  const QString key = fieldKey(request.key);
  const QString editor = state.adminCode();
  const QString groupcode = state.adminGroupCode();
  tixo::Json list = tixo::Json::array();
  const QList<UserPtr> members = listedMembers(state, request.users);
  for (const UserPtr& member : members) {
    // The element is made while the record still has its old value; the record then takes the new
    // text without waiting for the server.
    list.push_back(memberFieldElement(editor, groupcode, *member, key, text));
    (isDept ? member->userDept : member->userSubject) = text;
  }
  for (const GridRowPtr& row : request.rows)
    if (row && row->text(request.key) != text) row->setText(request.key, text);
  state.rebuild();
  // The new choice and the rebuilt screen remain even when no member is left to change; only the
  // request is skipped.
  if (members.isEmpty()) return;
  tixo::detach(sendFieldChanges(&state, context, list, codesOfMembers(members)),
               QStringLiteral("admin manager field edit"));
}

// --- deletion ---

void deleteMembers(_LayoutAdminManagerViewState& state, QWidget* context, int sheetIndex,
                   const QList<UserPtr>& members) {
  // Filtered before the question is asked, so the names and the count it shows match the users
  // still listed.
  const QList<UserPtr> listed = listedMembers(state, members);
  if (listed.isEmpty()) return;
  tixo::detach(askAndDelete(&state, context, sheetIndex, listed), QStringLiteral("admin manager deletion"));
}

void deleteMembersNow(_LayoutAdminManagerViewState& state, QWidget* context, int sheetIndex,
                      const QList<UserPtr>& members) {
  const QList<UserPtr> listed = listedMembers(state, members);
  if (listed.isEmpty()) return;
  const QString editor = state.adminCode();
  const QString groupcode = state.adminGroupCode();
  tixo::Json list = tixo::Json::array();
  // Filled together with list, so after an accepted deletion the group task names exactly the
  // users that were sent.
  QStringList sentCodes;
  QSet<QString> gone;
  // Works on a copy that replaceSheetRows puts back below. The index can be out of range by now,
  // for example if the sheet was closed while the question was open; the copy is then empty.
  GridRows rows =
      sheetIndex >= 0 && sheetIndex < state.sheetRows.size() ? state.sheetRows[sheetIndex] : GridRows{};
  for (const UserPtr& member : listed) {
    for (const RoomMainPtr& room : std::as_const(state.adminRoomList)) {
      if (!room || !room->memberCodes.contains(member->userCode)) continue;
      // The code has to go before memberSetupCompletion runs, because that rebuilds the room's
      // users from its codes. The look-ups still know the leaving user here, so the remaining
      // codes resolve as before.
      room->memberCodes.removeOne(member->userCode);
      state.memberSetupCompletion(room);
    }
    // Rows are matched by user code, not by pointer, since a row may still hold an older record of
    // the same user.
    rows.removeIf(
        [&](const GridRowPtr& r) { return r && r->member() && r->member()->userCode == member->userCode; });
    gone.insert(member->userCode);
    // A code that isMyCode accepts disappears from the lists but is left out of the request. With
    // three members chosen and one such code among them, the message below counts three and the
    // request holds two.
    if (!models::model_user::isMyCode(member->userCode)) {
      list.push_back(memberDeletionElement(editor, groupcode, *member));
      sentCodes << member->userCode;
    }
  }
  state.adminUserList.removeIf([&](const UserPtr& u) { return u && gone.contains(u->userCode); });
  state.replaceSheetRows(sheetIndex, rows);
  // From here userByCode no longer finds the deleted users, so a command still holding them skips
  // them in listedMembers.
  state.reindex();
  state.rebuild();
  // Shown before the server has answered; a refusal is reported later by sendDeletions. The names
  // can still be read because listed keeps the records alive.
  showCommandSnack(context, membersDeletedText(namesText(listed), listed.size()));
  // Empty when no chosen code had to be sent; there is then nothing to ask of the server.
  if (list.empty()) return;
  tixo::detach(sendDeletions(&state, context, list, sentCodes),
               QStringLiteral("admin manager member deletion"));
}

}  // namespace tixo::admin
