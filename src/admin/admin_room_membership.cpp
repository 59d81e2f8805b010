// Room membership commands: the grid's "방 추가" and "방 빼기", the room
// cell's single-member picker and chip close buttons, the tree's member
// menu commands, and the administrator's own chat lists after a change.

#include "admin/admin_room_membership.h"

#include "admin/admin_command_rules.h"
#include "admin/admin_command_support.h"
#include "admin/admin_commands.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/in_turn.h"
#include "foundation/json_write.h"
#include "foundation/text_helpers.h"
#include "models/model_user_hooks.h"
#include "models/model_veko_chat_data.h"
#include "state/model_room_pool.h"
#include "state/model_room_pool_wrappers.h"
#include "state/veko_interface_provider.h"

#include <QHash>

#include <exception>
#include <memory>
#include <utility>

namespace tixo::admin {

namespace {

// A missing key and a value that is not a string both read as the empty string, so callers need no
// check of their own.
QString textOf(const tixo::Json& entry, const char* key) {
  const auto it = entry.find(key);
  return it != entry.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

QByteArray bodyOf(const tixo::Json& list) { return QByteArray::fromStdString(tixo::jsonText(list)); }

// The entries of that room in the group room list and the public chat list.
QList<VekoChatDataPtr> chatEntriesOf(const QString& roomcode) {
  // Gives at most two entries, one from each list, and none for a room in neither. Two entries may
  // stand for the same room, so whatever a caller does to each must bear being done twice.
  VEKO_INTERFACE_PROVIDER& app = VEKO_INTERFACE_INSTANCE();
  QList<VekoChatDataPtr> out;
  for (ChatDataList* list : {&app.chatDataPublicForBox, &app.chatDataPublic})
    if (VekoChatDataPtr entry = list->find(roomcode)) out << entry;
  return out;
}

// addMember calls this once for each list, so each list gets an entry of its own.
VekoChatDataPtr chatEntryFor(const RoomMainPtr& room) {
  return std::make_shared<VekoChatData>(
      VekoChatData::Init{.groupCode = room->groupCode, .roomInfo = room, .roomType = room->roomType});
}

// The members of the list again, from adminUserList: members who left the
// lists while a menu was open are skipped.
QList<UserPtr> stillThere(const _LayoutAdminManagerViewState& state, const QList<UserPtr>& members) {
  // Goes by user code and returns the objects the state holds now, which may differ from those
  // captured when the menu opened. Null members are skipped too.
  QList<UserPtr> out;
  for (const UserPtr& m : members)
    if (UserPtr u = m ? state.userByCode(m->userCode) : nullptr) out << u;
  return out;
}

// One room's membership changes go to the server one at a time, in the order
// the administrator made them. An addition still unanswered when she takes
// the member out again would otherwise reach the service, or come back,
// after the removal, and seat the member again.
QCoro::Task<std::optional<QString>> sendInTurn(QString roomcode, QByteArray body) {
  // One queue for each room code, made on first use and kept for the whole run. Changes to
  // different rooms do not wait for each other.
  static QHash<QString, InTurn> changesOfRoom;
  auto taking = changesOfRoom[roomcode].take();
  // The turn is a named local so that it lives until the coroutine ends, past the server's answer.
  // As a temporary it would be gone before the request is even sent.
  const InTurn::Turn turn = co_await taking;
  auto sending = models::model_room::updateUserRoomInformation(std::move(body), nullptr);
  std::optional<QString> answer = co_await sending;
  co_return answer;
}

// The rooms fetched again once a change is answered. A room sync that left
// before the change reached the service may be answered after it, with the
// members as they were; this later one comes in after it (the syncs take
// turns) and has the last word. The lists then show the room's members.
QCoro::Task<> syncRoomsAfter(StatePtr state, RoomMainPtr room) {
  const UserPtr me = models::model_hooks::loggedInUser();
  try {
    auto syncing = models::model_room::getRoomStructure(me->userCode, {.groupCode = room->groupCode});
    // Awaited inside the try block, so that a failure of the request itself is caught here and not
    // only a failure to start it.
    co_await syncing;
  } catch (const std::exception& e) {
    // The lists keep what they show; the next sync brings the room.
    tixoDebugPrint(QString::fromUtf8(e.what()), QStringLiteral("admin manager room sync"));
    co_return;
  }
  if (!state) co_return;
  // Runs after the fetch, so the room's members are set up from what the sync brought, and only
  // then are the views rebuilt.
  state->memberSetupCompletion(room);
  state->rebuild();
}

// The change list of additions goes to the server; once taken the room's
// members hear of it and the administrator's lists follow.
QCoro::Task<> sendAdditions(StatePtr state, ContextPtr context, tixo::Json list, RoomMainPtr room,
                            QString what) {
  auto sending = sendInTurn(room->roomCode, bodyOf(list));
  const std::optional<QString> answer = co_await sending;
  if (!state) co_return;
  // seatMembers has already changed the local lists by this point, so a refusal is left to
  // changeRefused, and neither the task nor the administrator's chat lists are touched.
  if (!answer) {
    changeRefused(*state, context, what);
    co_return;
  }
  state::model_room_pool_hooks::sendTaskSignal_UPDATE_ROOMINFO(room);
  // Takes the same list that was sent, so exactly the additions the server accepted reach the chat
  // lists.
  addMember(list, room);
  auto syncing = syncRoomsAfter(state, room);
  co_await syncing;
}

// Codes of the change list's members.
QStringList codesOf(const tixo::Json& list) {
  QStringList codes;
  for (const tixo::Json& entry : list) codes << textOf(entry, "usercode");
  return codes;
}

// The room loses every occurrence of the codes, and its members follow.
void unseat(_LayoutAdminManagerViewState& state, const RoomMainPtr& room, const QStringList& codes) {
  // The codes go first because the members are set up again from them on the next line. The other
  // order would bring the removed members back.
  for (const QString& code : codes) room->memberCodes.removeAll(code);
  state.memberSetupCompletion(room);
  state.reindex();
}

// The change list of removals: once taken, the room's members (still with
// those taken out) hear of it, the room lets them go, the administrator's
// lists follow and the group task goes to them.
QCoro::Task<> sendRemovals(StatePtr state, ContextPtr context, tixo::Json list, RoomMainPtr room,
                           bool unseatAfter, QString what) {
  auto sending = sendInTurn(room->roomCode, bodyOf(list));
  const std::optional<QString> answer = co_await sending;
  if (!state) co_return;
  if (!answer) {
    changeRefused(*state, context, what);
    co_return;
  }
  state::model_room_pool_hooks::sendTaskSignal_UPDATE_ROOMINFO(room);
  // The grid and the tree pass true: they leave the room's codes alone until the server has
  // agreed. The chip button passes false, having already taken the member out of room->members
  // before sending.
  if (unseatAfter) {
    unseat(*state, room, codesOf(list));
    state->rebuild();
  }
  removeMember(list);
  // The codes come from the change list, since the room may no longer hold them after unseat.
  sendGroupTask(state->adminGroupCode(), codesOf(list));
  auto syncing = syncRoomsAfter(state, room);
  co_await syncing;
}

// Shared by the grid, the room cell and the tree. It waits for a choice, seats the members
// locally, shows that at once and only then sends the change. With fromMenu false it ends there,
// without resetting the row checks and without a message.
QCoro::Task<> pickAndAdd(StatePtr state, ContextPtr context, QPoint at, QList<UserPtr> members,
                         QList<RoomMainPtr> rooms, QString groupcode, bool fromMenu, QString names,
                         qsizetype count) {
  auto picking = pickRoom(context, at, rooms);
  const RoomMainPtr room = co_await picking;
  // Everything may have changed while the picker was open: the manager may be gone or unmounted,
  // no room may have been chosen, or the chosen one may have left the list.
  if (!state || !state->mounted() || !room || !stillListed(*state, room)) co_return;
  // The members are resolved only now, after the wait, so nobody who left meanwhile is seated.
  const tixo::Json list = seatMembers(*state, stillThere(*state, members), room, groupcode);
  state->rebuild();
  tixo::detach(sendAdditions(state, context, list, room, QStringLiteral("방 추가")),
               QStringLiteral("admin manager room additions"));
  if (!fromMenu) co_return;
  state->setGridRowsCheckState();
  // The names and the count were worked out when the command started, not from the list just
  // built.
  showCommandSnack(context, addedToRoomText(names, count, room->roomName));
}

// Lets the callers, which are not coroutines, detach the notice and return.
QCoro::Task<> noRoomLeft(ContextPtr context) {
  auto showing = showNoRoomLeft(context);
  co_await showing;
}

}  // namespace

// --- the administrator's own lists ---

void addMember(const tixo::Json& changeList, const RoomMainPtr& room) {
  if (!room || !changeList.is_array()) return;
  VEKO_INTERFACE_PROVIDER& app = VEKO_INTERFACE_INSTANCE();
  for (const tixo::Json& entry : changeList) {
    const QString code = textOf(entry, "usercode");
    const QString roomcode = textOf(entry, "roomcode");
    // An entry for the administrator changes which rooms the chat lists hold; an entry for anyone
    // else changes the members of a room already in them. The room code must match, as a new chat
    // entry is built from the given room.
    if (models::model_user::isMyCode(code) && roomcode == room->roomCode) {
      // Each list is checked on its own, so a room present in only one of them is added to the
      // other and never twice to the same one.
      if (!app.chatDataPublicForBox.find(roomcode)) app.chatDataPublicForBox.append(chatEntryFor(room));
      if (!app.chatDataPublic.find(roomcode)) app.addChatDataInPublic(chatEntryFor(room), true);
      continue;
    }
    for (const VekoChatDataPtr& chat : chatEntriesOf(roomcode)) {
      const RoomMainPtr& held = chat->storedRoomInfo();
      // Removing before adding keeps the code single even if seatMembers or the other list's entry
      // has already added it: A, B plus B becomes A and then A, B.
      held->memberCodes.removeAll(code);
      held->memberCodes << code;
      held->memberSetupCompletion();
    }
  }
}

void removeMember(const tixo::Json& changeList) {
  if (!changeList.is_array()) return;
  VEKO_INTERFACE_PROVIDER& app = VEKO_INTERFACE_INSTANCE();
  bool listsChanged = false;
  for (const tixo::Json& entry : changeList) {
    const QString code = textOf(entry, "usercode");
    const QString roomcode = textOf(entry, "roomcode");
    if (models::model_user::isMyCode(code)) {
      const auto ofRoom = [&roomcode](const VekoChatDataPtr& chat) {
        return chat && ChatDataList::roomCodeOf(*chat) == roomcode;
      };
      // The removal stands to the left of the || on purpose. With listsChanged first, a hit in one
      // list would short-circuit the next call and leave the room in the other list.
      listsChanged = app.chatDataPublicForBox.removeIf(ofRoom) > 0 || listsChanged;
      listsChanged = app.chatDataPublic.removeIf(ofRoom) > 0 || listsChanged;
      continue;
    }
    for (const VekoChatDataPtr& chat : chatEntriesOf(roomcode)) {
      const RoomMainPtr& held = chat->storedRoomInfo();
      held->memberCodes.removeAll(code);
      held->memberSetupCompletion();
    }
  }
  // Sent once after all entries, and only when one of the administrator's own rooms went. Changes
  // to other members do not send it from here.
  if (listsChanged) Q_EMIT app.changed();
}

// --- seating ---

tixo::Json seatMembers(_LayoutAdminManagerViewState& state, const QList<UserPtr>& members,
                       const RoomMainPtr& room, const QString& groupcode) {
  tixo::Json list = tixo::Json::array();
  if (!room) return list;
  const QString editor = state.adminCode();
  for (const UserPtr& member : members) {
    // A member already seated gives no entry in the change list. As the code is added on the next
    // line, this also stops a member who appears twice in the input.
    if (!member || room->memberCodes.contains(member->userCode)) continue;
    room->memberCodes << member->userCode;
    state.memberSetupCompletion(room);
    bool added = false;
    member->userRoomOur = roomListWith(member->userRoomOur, room->roomCode, &added);
    // The row and the room's sheet are touched only when the member's own room list really grew.
    // The change entry below is made either way, because the room did not have the member yet.
    if (added) {
      if (const GridRowPtr row = state.memberRowByCode(member->userCode)) {
        row->setText(Field::room, member->userRoomOur);
        row->setMember(member);
        const int sheet = state.sheetIndexOfRoom(room->roomCode);
        // A room may have no sheet, so the index is checked before use, and a row already on the
        // sheet is not added again.
        if (sheet >= 0 && sheet < state.sheetRows.size() && !state.sheetRows[sheet].contains(row)) {
          GridRows rows = state.sheetRows[sheet];
          rows << row;
          state.replaceSheetRows(sheet, rows);
        }
      }
    }
    // Built after userRoomOur was updated, as the entry carries the member's new room list. The
    // last argument is false for an addition and true in the removal commands below.
    list.push_back(
        roomMembershipEntry(editor, room->roomCode, member->userRoomOur, groupcode, *member, false));
  }
  state.reindex();
  return list;
}

// --- the grid's menu ---

void addMembersToRoomFromGrid(_LayoutAdminManagerViewState& state, QWidget* context, QPoint at,
                              const QList<UserPtr>& members, const RoomMainPtr& sheetRoom) {
  QList<RoomMainPtr> rooms;
  // The room of the current sheet is left out. Members who already sit in another offered room are
  // skipped later by seatMembers.
  for (const RoomMainPtr& r : std::as_const(state.adminRoomList))
    if (r && r != sheetRoom) rooms << r;
  if (rooms.isEmpty()) {
    tixo::detach(noRoomLeft(context), QStringLiteral("admin manager: no room left"));
    return;
  }
  tixo::detach(pickAndAdd(&state, context, at, members, rooms, state.adminGroupCode(), true,
                          namesText(members), members.size()),
               QStringLiteral("admin manager room picker"));
}

void takeMembersOutFromGrid(_LayoutAdminManagerViewState& state, QWidget* context, int sheetIndex,
                            const QList<UserPtr>& members, const RoomMainPtr& room) {
  if (!room) return;
  // Shown at once, before the server has answered, with the names as they were selected.
  showCommandSnack(context, takenOutOfRoomText(namesText(members), members.size(), room->roomName));
  const QString editor = state.adminCode();
  const QString groupcode = state.adminGroupCode();
  tixo::Json list = tixo::Json::array();
  // Works on a copy that is handed back as a whole after the loop. An index outside the sheets
  // starts from an empty list instead of reading past the end.
  GridRows rows =
      sheetIndex >= 0 && sheetIndex < state.sheetRows.size() ? state.sheetRows[sheetIndex] : GridRows{};
  for (const UserPtr& member : stillThere(state, members)) {
    // Only the member's own list changes here. The room keeps its codes until sendRemovals has its
    // answer, so that those leaving are still among its members when the task goes out.
    member->userRoomOur = roomListWithout(member->userRoomOur, room->roomCode);
    // The shared row shows the change on every sheet; this sheet lets it go.
    if (const GridRowPtr row = state.memberRowByCode(member->userCode)) {
      row->setText(Field::room, member->userRoomOur);
      row->setMember(member);
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
      if (rows[i] && rows[i]->member() && rows[i]->member()->userCode == member->userCode) {
        rows.removeAt(i);
        // Only the first matching row goes. Leaving the loop at once also avoids going on with
        // indexes that the removal has shifted.
        break;
      }
    }
    list.push_back(
        roomMembershipEntry(editor, room->roomCode, member->userRoomOur, groupcode, *member, true));
  }
  state.replaceSheetRows(sheetIndex, rows);
  state.reindex();
  state.rebuild();
  tixo::detach(sendRemovals(&state, context, list, room, true, QStringLiteral("방 빼기")),
               QStringLiteral("admin manager room removals"));
}

// --- the room cell ---

void popUp_function_for_tinyRoomWidget_cmd_addRoom(_LayoutAdminManagerViewState& state, QWidget* context,
                                                   QPoint position, const AddRoomRequest& request) {
  // The request may carry an older object of the member, so the current one is fetched by code.
  const UserPtr member = request.userinfo ? state.userByCode(request.userinfo->userCode) : nullptr;
  if (!member) return;
  const QStringList own = roomCodesOf(member->userRoomOur);
  // The tab index is checked before it is used; an unknown tab counts as an ordinary sheet.
  const bool allMembers = request.tabid >= 0 && request.tabid < state.sheetTabs.size() &&
                          sheetKindOf(state.sheetTabs[request.tabid].title) == SheetKind::allMembers;
  QList<RoomMainPtr> rooms;
  for (const RoomMainPtr& r : std::as_const(state.adminRoomList)) {
    if (!r) continue;
    // On ordinary sheets only rooms the member is not yet in are offered. The all-members sheet
    // offers every room, and seatMembers skips the member if the chosen room already has them.
    if (!allMembers && (r == request.thisroom || own.contains(r->roomCode))) continue;
    rooms << r;
  }
  if (rooms.isEmpty()) {
    tixo::detach(noRoomLeft(context), QStringLiteral("admin manager: no room left"));
    return;
  }
  // The empty names and the count of 1 are never shown: with fromMenu false, pickAndAdd returns
  // before its message.
  tixo::detach(
      pickAndAdd(&state, context, position, {member}, rooms, state.adminGroupCode(), false, QString(), 1),
      QStringLiteral("admin manager room cell picker"));
}

void removeMemberFromRoomChip(_LayoutAdminManagerViewState& state, QWidget* context, int sheetIndex,
                              const GridRowPtr& row, const QString& roomcode) {
  const UserPtr member = row && row->member() ? state.userByCode(row->member()->userCode) : nullptr;
  const RoomMainPtr room = state.lastRoomByCode(roomcode);
  if (!member || !room) return;
  // Taken out of the room's members right away, which is why the removal is sent with unseatAfter
  // false further down.
  for (qsizetype i = 0; i < room->members.size(); ++i) {
    if (room->members[i] && room->members[i]->userCode == member->userCode) {
      room->members.removeAt(i);
      break;
    }
  }
  // Starts from the text the cell shows, not from the member's stored list, and drops every
  // occurrence: A, B, A without A leaves B.
  QStringList codes = roomCodesOf(row->text(Field::room));
  codes.removeAll(roomcode);
  member->userRoomOur = foundation::lib_veko_data_foundation::genStringListToCommaSequence(codes);
  if (const GridRowPtr base = state.memberRowByCode(member->userCode)) {
    base->setText(Field::room, member->userRoomOur);
    base->setMember(member);
  }
  // On the room's own sheet the row leaves that sheet. On another room's sheet the row stays, and
  // the one on the removed room's sheet goes instead. On the all-members sheet no row is dropped.
  if (room == state.sheetRoom(sheetIndex)) {
    state.dropSheetRow(sheetIndex, member->userCode);
  } else if (sheetIndex >= 0 && sheetIndex < state.sheetTabs.size() &&
             sheetKindOf(state.sheetTabs[sheetIndex].title) != SheetKind::allMembers) {
    state.dropSheetRow(state.sheetIndexOfRoom(room->roomCode), member->userCode);
  }
  state.reindex();
  tixo::Json list = tixo::Json::array({roomMembershipEntry(
      state.adminCode(), room->roomCode, member->userRoomOur, state.adminGroupCode(), *member, true)});
  tixo::detach(sendRemovals(&state, context, list, room, false, QStringLiteral("방 빼기 (칩)")),
               QStringLiteral("admin manager chip removal"));
  state.rebuild();
  showCommandSnack(context, chipTakenOutText(member->userName, room->roomName));
}

// --- the tree's member menu ---

void addMemberFromTree(_LayoutAdminManagerViewState& state, QWidget* context, QPoint at,
                       const UserPtr& member, const RoomMainPtr& rowRoom) {
  // Resolved anew by code, as the tree's menu may have been open for a while. A member who has
  // left ends the command silently.
  const UserPtr user = member ? state.userByCode(member->userCode) : nullptr;
  if (!user) return;
  QList<RoomMainPtr> rooms;
  // Only the room of the clicked row is left out; other rooms the member already has are still
  // offered.
  for (const RoomMainPtr& r : std::as_const(state.adminRoomList))
    if (r && r != rowRoom) rooms << r;
  if (rooms.isEmpty()) {
    tixo::detach(noRoomLeft(context), QStringLiteral("admin manager: no room left"));
    return;
  }
  const GroupMainPtr group = VEKO_INTERFACE_INSTANCE().fnCurrentGroupInfo();
  tixo::detach(pickAndAdd(&state, context, at, {user}, rooms,
                          group ? group->groupCode : state.adminGroupCode(), true, user->userName, 1),
               QStringLiteral("admin manager tree room picker"));
}

void takeMemberOutFromTree(_LayoutAdminManagerViewState& state, QWidget* context, const UserPtr& member,
                           const RoomMainPtr& room) {
  const UserPtr user = member ? state.userByCode(member->userCode) : nullptr;
  if (!user || !room || !stillListed(state, room)) return;
  // Must come before the entry is built, which carries the shortened list. Nothing is rebuilt
  // here: the tree keeps showing the member until sendRemovals has its answer and unseats them.
  user->userRoomOur = roomListWithout(user->userRoomOur, room->roomCode);
  tixo::Json list = tixo::Json::array({roomMembershipEntry(
      state.adminCode(), room->roomCode, user->userRoomOur, state.adminGroupCode(), *user, true)});
  tixo::detach(sendRemovals(&state, context, list, room, true, QStringLiteral("방 빼기 (트리)")),
               QStringLiteral("admin manager tree removal"));
}

}  // namespace tixo::admin
