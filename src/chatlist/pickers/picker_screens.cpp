/*
 * Puts three member pickers on one shared base: one starts a chat, one invites people to a room,
 * one hands chosen users to a caller. The navigator builds each from its route arguments through
 * fromArgs, and each constructor ends with begin(), which sets up the widgets and schedules the
 * loading. The base then calls back into the overrides here for the title, the exclusions and the
 * bar. When the user completes, completion() turns the marks into a result, passes it on, clears
 * the marks and closes the sheet. Code after a wait checks a QPointer first, because the picker
 * may be gone by then.
 */
#include "chatlist/pickers/picker_screens.h"

#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/labels.h"
#include "models/group_type.h"
#include "socket/api_chat_drive.h"
#include "socket/room_create.h"
#include "state/model_room_pool_wrappers.h"
#include "state/veko_interface_hooks.h"
#include "state/veko_interface_provider.h"
#include "widgets/membership_routes.h"
#include "widgets/navigator.h"

#include <QPointer>

#include <memory>

namespace tixo::widgets::chat_pickers {

namespace {

// The result can still be null when there is no current group either; the base constructor then
// puts a placeholder in its place.
GroupMainPtr groupOr(const GroupMainPtr& group) {
  return group ? group : VEKO_INTERFACE_INSTANCE().fnCurrentGroupInfo();
}

}  // namespace

// Ties each argument type to the factory that builds its screen, so pushing such arguments can
// open the picker.
void installPickerScreens() {
  tixo::shell::registerScreen<tixo::routes::NewChatPickerArgs>(&VekoCreateChatView::fromArgs);
  tixo::shell::registerScreen<tixo::routes::InvitePickerArgs>(&VekoChatInviteMembersView::fromArgs);
  tixo::shell::registerScreen<tixo::routes::UserPickerArgs>(&VekoPickUserView::fromArgs);
}

}  // namespace tixo::widgets::chat_pickers

// --- new chat ---

VekoCreateChatView::VekoCreateChatView(GroupMainPtr groupInfo, VEKOROOMTYPE chatRoomType,
                                       tixo::widgets::chat_pickers::ChatCreatedFn onChatCreated,
                                       QWidget* parent)
    : UserPickerView(tixo::chatlist::picker_rules::PickerKind::newChat, std::move(groupInfo), parent),
      chatRoomType_(chatRoomType),
      onChatCreated_(std::move(onChatCreated)) {
  setObjectName(tixo::widgets::chat_pickers::kNewChatScreen);
  // begin() has to be called here and not in the base constructor: it calls title() and
  // decorateBar(), and virtual calls made during base construction would not reach this class.
  begin();
}

QWidget* VekoCreateChatView::fromArgs(const tixo::routes::NewChatPickerArgs& args) {
  // Only the exact text "public" gives a public type; any other text, an empty one included, means
  // personal.
  const VEKOROOMTYPE type =
      args.chatRoomType == QLatin1String("public") ? VEKOROOMTYPE::public_ : VEKOROOMTYPE::personal;
  return new VekoCreateChatView(tixo::widgets::chat_pickers::groupOr(args.group), type, args.onChatCreated);
}

QString VekoCreateChatView::title() const {
  return getLocalizedLabel(QStringLiteral("create_chatroom_normal"));
}

// start() awaits this before it gathers the candidates, so the list is built from the refreshed
// members. Until it ends the picker counts as loading and cannot be completed.
QCoro::Task<> VekoCreateChatView::beforeCandidates() {
  // The group's members as the server has them now; a refused or failed
  // refresh leaves the members already held.
  const GroupMainPtr g = group();
  // The local g shares ownership of the group, so the group outlives the request even if the
  // picker is destroyed meanwhile.
  auto refreshing =
      g->getGroupMemberList(QStringLiteral("_VekoCreateChatViewState.initState.getGroupMemberList()( ") +
                            g->groupCode + QStringLiteral(" )"));
  co_await refreshing;
}

// The number of members picks the path: two ask the server for their one-to-one room, three or
// more always start a fresh room. The viewer counts as a member, so a single marked person makes
// two.
QCoro::Task<> VekoCreateChatView::completion() {
  QPointer<VekoCreateChatView> self(this);
  const UserPtr viewer = me();
  // Marks count only on rows that are shown now. If one person is picked and a search then hides
  // that row, the selection count is still 1 and complete() lets the call through, but the list
  // holds the viewer alone.
  const QList<UserPtr> members = tixo::chatlist::picker_rules::conversationMembers(
      viewer, shownEntries(), [this](const QString& code) { return isChecked(code); });
  // The viewer comes first, so fewer than two means nobody else. The sheet stays open and the
  // marks stay set.
  if (members.size() < 2) {
    tixo::socket::api_chatDrive::openAlert(this, getLocalizedLabel(QStringLiteral("caution_wait_label")),
                                           tixo::socket::api_chatDrive::kNoPartnerSelectedText);
    co_return;
  }
  const QString groupCode = group()->groupCode;
  VekoChatDataPtr chat;
  if (members.size() == 2) {
    // Index 0 is the viewer, so index 1 is the one person picked.
    const QString other = members.at(1)->userCode;
    auto asking = tixo::models::model_room::getPrivateRoom(viewer->userCode, groupCode, other);
    const QList<RoomMainPtr> rooms = co_await asking;
    // The picker may have been closed while the server answered. The locals live in the coroutine
    // frame, but the members may be used only after this check.
    if (!self) co_return;
    if (rooms.isEmpty() || !rooms.first()) {
      // No answer: the sheet stays open with its marks, to try again.
      tixoDebugPrint(QStringLiteral("_complete_makeChat(): no one-to-one room answered"));
      co_return;
    }
    const RoomMainPtr room = rooms.first();
    auto& holder = VEKO_INTERFACE_INSTANCE();
    const bool held = holder.getChatDataByRoomCode(room->roomCode) != nullptr;
    // Only jump is handled apart. Both other outcomes go on to newConversation(), because the
    // answered room already carries the right code: "0" for a new one, its own code for one that
    // is reopened.
    if (tixo::chatlist::picker_rules::oneToOneOutcome(*room, viewer->userCode, held) ==
        tixo::chatlist::picker_rules::OneToOne::jump) {
      const QString payload = tixo::chatlist::picker_rules::jumpPayload(groupCode, room->roomCode);
      clearMarks(shownEntries());
      closeSheet();
      // Detached, because the sheet is closing and nothing here needs the end of the jump. The
      // payload was built beforehand from the codes, so the move does not depend on this widget.
      tixo::detach(tixo::state::holder_hooks::moveToCIF(payload, QStringLiteral("_complete_makeChat()")),
                   QStringLiteral("new chat: jump to the room"));
      co_return;
    }
    chat = tixo::chatlist::picker_rules::newConversation(groupCode, QStringLiteral("3"), room, members,
                                                         viewer->userCode);
  } else {
    // Several people get private kind "0", and the null room asks for a fresh one. The server is
    // not asked first, so the same people can be given another room each time.
    chat = tixo::chatlist::picker_rules::newConversation(groupCode, QStringLiteral("0"), nullptr, members,
                                                         viewer->userCode);
  }
  clearMarks(shownEntries());
  if (onChatCreated_) {
    auto handing = onChatCreated_(chat);
    co_await handing;
  }
  // The caller's work is awaited before the sheet closes, and if it throws, this line is not
  // reached and complete() logs the failure.
  if (self) closeSheet();
}

// --- invite members ---

VekoChatInviteMembersView::VekoChatInviteMembersView(GroupMainPtr groupInfo, VekoChatDataPtr chatData,
                                                     QStringList memberCodes,
                                                     tixo::widgets::chat_pickers::InvitedFn onInvited,
                                                     QWidget* parent)
    : UserPickerView(tixo::chatlist::picker_rules::PickerKind::inviteMembers, std::move(groupInfo), parent),
      chatData_(chatData ? std::move(chatData) : std::make_shared<VekoChatData>()),
      memberCodes_(std::move(memberCodes)),
      onInvited_(std::move(onInvited)) {
  // chatData_ is never null from here on, since the initialiser replaces a missing one with an
  // empty VekoChatData.
  setObjectName(tixo::widgets::chat_pickers::kInviteScreen);
  begin();
}

QWidget* VekoChatInviteMembersView::fromArgs(const tixo::routes::InvitePickerArgs& args) {
  return new VekoChatInviteMembersView(tixo::widgets::chat_pickers::groupOr(args.group), args.chatData,
                                       args.memberCodes, args.onInvited);
}

QString VekoChatInviteMembersView::title() const { return getLocalizedLabel(QStringLiteral("invite")); }

// Either condition is enough: an administrator need not be a teacher, nor a teacher an
// administrator.
bool VekoChatInviteMembersView::offersInvitation(const GroupMain& group, const User& viewer) {
  return group.isGroupAdmin || tixo::models::model_user::isTeacher(viewer);
}

// Runs again at every rebuild of the bar, so a change of the viewer's rights shows at the next
// rebuild. For everybody else the handler stays unset.
void VekoChatInviteMembersView::decorateBar(VekoNavigationBarOptions& options) {
  if (!offersInvitation(*group(), *me())) return;
  QPointer<VekoChatInviteMembersView> self(this);
  options.onTapInvitePersonEvent = [self] {
    if (self) self->openInvitationPage();
  };
}

// The group and room codes come from the room itself, while the group type is that of the current
// group, or UNDEFINED when there is none.
void VekoChatInviteMembersView::openInvitationPage() {
  const RoomMainPtr room = chatData_->roomInfo();
  const GroupMainPtr current = VEKO_INTERFACE_INSTANCE().fnCurrentGroupInfo();
  // Nothing runs when the page closes: the picker keeps its state.
  tixo::shell::navigator().push(tixo::routes::RoomInvitationArgs{
      .groupcode = room->groupCode,
      .groupType = tixo::models::group_type::nameText(current ? current->type : GroupType::UNDEFINED),
      .roomcode = room->roomCode});
}

// Read while the candidates are gathered. Only the member codes are filled; the empty user lists
// exclude nobody.
tixo::chatlist::picker_rules::Exclusions VekoChatInviteMembersView::exclusions() const {
  tixo::chatlist::picker_rules::Exclusions out;
  out.memberCodes = memberCodes_;
  return out;
}

// Called before the selection changes, so willCheck is the state the tap is about to set.
void VekoChatInviteMembersView::logTap(const QString& code, bool willCheck) {
  tixoDebugPrint(QStringLiteral("touchCard : ") + code + QLatin1Char(' ') +
                 (willCheck ? QStringLiteral("true") : QStringLiteral("false")));
}

void VekoChatInviteMembersView::logSelection() {
  tixoDebugPrint(QStringLiteral("----- [") + selectedCodes().join(QStringLiteral(", ")) + QLatin1Char(']'));
}

QCoro::Task<> VekoChatInviteMembersView::completion() {
  QPointer<VekoChatInviteMembersView> self(this);
  // In the order they were picked, searched-away picks included.
  const QStringList codes = selectedCodes();
  // codes is a copy made before the wait, so later taps do not alter what the caller received.
  // Without a callback the sheet simply closes.
  if (onInvited_) {
    auto inviting = onInvited_(codes);
    co_await inviting;
  }
  if (!self) co_return;
  // Covers all entries and not just the shown ones, because a pick that a search has hidden was
  // handed over too and still has its mark. An exception from the callback skips this, so the
  // marks survive for another try.
  clearMarks(allEntries());
  closeSheet();
}

// --- pick users ---

VekoPickUserView::VekoPickUserView(GroupMainPtr groupInfo,
                                   tixo::widgets::chat_pickers::UsersPickedFn onUsersPicked,
                                   QStringList excludedUserCodes, QStringList excludedUserTypes,
                                   QWidget* parent)
    : UserPickerView(tixo::chatlist::picker_rules::PickerKind::pickUser, std::move(groupInfo), parent),
      onUsersPicked_(std::move(onUsersPicked)),
      excludedUserCodes_(std::move(excludedUserCodes)),
      excludedUserTypes_(std::move(excludedUserTypes)) {
  setObjectName(tixo::widgets::chat_pickers::kPickUserScreen);
  begin();
}

QWidget* VekoPickUserView::fromArgs(const tixo::routes::UserPickerArgs& args) {
  return new VekoPickUserView(tixo::widgets::chat_pickers::groupOr(args.group), args.onUsersPicked,
                              args.excludedUserCodes, args.excludedUserTypes);
}

QString VekoPickUserView::title() const { return getLocalizedLabel(QStringLiteral("사용자 선택")); }

// Has to come after the candidates are gathered, since flushCheckState() clears marks only for the
// codes in allEntries_.
void VekoPickUserView::afterCandidates() {
  // Every row starts unchecked, whatever an earlier list left in the model.
  flushCheckState();
}

tixo::chatlist::picker_rules::Exclusions VekoPickUserView::exclusions() const {
  tixo::chatlist::picker_rules::Exclusions out;
  out.userCodes = excludedUserCodes_;
  out.userTypes = excludedUserTypes_;
  return out;
}

// The users come out in the order of allEntries_, which is sorted by name: picking B and then A
// hands over A, B. They must be collected before flushCheckState(), which empties the selected
// codes.
QCoro::Task<> VekoPickUserView::completion() {
  const QList<UserPtr> picked = tixo::chatlist::picker_rules::pickedUsers(allEntries(), selectedCodes());
  // The caller's work is its own; the sheet closes at once.
  if (onUsersPicked_) onUsersPicked_(picked);
  flushCheckState();
  closeSheet();
  // There is no wait in this body, so this statement is what makes it a coroutine that returns a
  // task.
  co_return;
}
