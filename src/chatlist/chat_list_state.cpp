/*
 * Keeps one chat list's rooms current and opens screens from it. A pool of rooms is narrowed to
 * the group, searched and ordered in updateSearched_chatDrivers, which then asks the screen to
 * rebuild; search, pin and mute all take that path. Openings go through push, which raises
 * navigating_ and stops the timer, and pushedScreenClosed undoes both once the screen is gone.
 */
#include "chatlist/chat_list_state.h"

#include "chatlist/chat_list_rules.h"
#include "chatlist/group_list_rules.h"
#include "chatlist/room_slide.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/labels.h"
#include "profile/profile_routes.h"
#include "socket/veko_socketservice_provider.h"
#include "state/veko_interface_provider.h"
#include "widgets/chatlist_routes.h"
#include "widgets/navigator.h"
#include "widgets/room_routes.h"

#include <QElapsedTimer>
#include <QVariantMap>

ChatListState::ChatListState(GroupMainPtr group, VEKOROOMTYPE roomType, bool announceOnStart, QObject* parent)
    : QObject(parent), group_(std::move(group)), roomType_(roomType), announceOnStart_(announceOnStart) {
  // A null group becomes one with the code "0", so the other methods use group_ without a check.
  if (!group_)
    group_ = std::make_shared<GroupMain>(QStringLiteral("0"), QString(), QString(), QString(), false, false);
}

ChatListState::~ChatListState() {
  tixoDebugPrint((roomType_ == VEKOROOMTYPE::public_ ? QStringLiteral("우리의 방 리스트 dispose")
                                                     : QStringLiteral("나만의 방 리스트 dispose")) +
                 QStringLiteral(" About(dipose)"));
  for (const QMetaObject::Connection& c : subscriptions_) QObject::disconnect(c);
  stopTimer();
  VEKO_INTERFACE_INSTANCE().chatListKey.detach(this);
}

// Returns the holder's own list and not a copy, so what others change in it is seen at the next
// selection.
ChatDataList& ChatListState::pool() const {
  auto& holder = VEKO_INTERFACE_INSTANCE();
  return roomType_ == VEKOROOMTYPE::public_ ? holder.chatDataPublic : holder.chatDataPersonal;
}

void ChatListState::setSearchText(const QString& text) {
  if (text == searchText_) return;
  searchText_ = text;
  // Away from a chat list the text is only kept; the next selection that runs applies it.
  if (tixo::chatlist::chat_list::isOnChatList(*VEKO_SOCKETSERVICE_INSTANCE().presenceMap))
    updateSearched_chatDrivers(QStringLiteral("_handleTextChanged()"));
}

void ChatListState::updateSearched_chatDrivers(const QString& caller) {
  auto& holder = VEKO_INTERFACE_INSTANCE();
  if (!tixo::chatlist::chat_list::isOnChatList(*VEKO_SOCKETSERVICE_INSTANCE().presenceMap) &&
      !holder.auto_navigation_flag())
    return;
  const QList<VekoChatDataPtr> base =
      tixo::chatlist::chat_list::baseSelection(pool(), group_->groupCode, roomType_);
  shownRooms_ = tixo::chatlist::chat_list::searchRooms(base, searchText_);
  // Signed out, the method ends with shownRooms_ renewed while orderedRooms_ and the painted rows
  // keep their former content.
  if (!holder.isLoginState()) return;
  QElapsedTimer took;
  took.start();
  ++setupCount_;
  tixoDebugPrint(QStringLiteral("VekoChatListViewState.chatList_widgetSetup n: ") +
                 QString::number(setupCount_) + QStringLiteral(" ") + caller);
  for (const VekoChatDataPtr& chat : shownRooms_)
    if (chat && chat->storedRoomInfo() && !chat->storedRoomInfo()->isDeleted)
      chat->storedRoomInfo()->memberSetupCompletion();
  orderedRooms_ = tixo::chatlist::chat_list::orderRooms(shownRooms_);
  rebuild();
  const QString line = QStringLiteral("chatList_widgetSetup() duration: ") + QString::number(took.elapsed()) +
                       QStringLiteral("ms");
  tixoDebugPrint(caller.isEmpty() ? line : caller + QStringLiteral(" / ") + line);
}

void ChatListState::rebuild() {
  // A hidden screen gets no call; orderedRooms_ is already new and waits for the next rebuild.
  if (onRebuild && shown()) onRebuild();
}

// --- rows ---

void ChatListState::push(const tixo::shell::ScreenRequest& screen) {
  // Raised before the push, so a second tap arriving meanwhile finds the guard set.
  navigating_ = true;
  stopTimer();
  auto& nav = tixo::shell::navigator();
  nav.push(screen);
  pushedScreen_ = nav.currentWidget();
  if (pushedScreen_) {
    // With this as the context object, the connection ends with the list if the list goes first.
    connect(pushedScreen_.data(), &QObject::destroyed, this, [this] { pushedScreenClosed(); });
  }
}

void ChatListState::openRoom(const VekoChatDataPtr& chat) {
  if (navigating_ || !chat) return;
  chat->roomInfo()->memberSetupCompletion();
  push(tixo::shell::screen(tixo::routes::ChatRoomArgs{
      .chatData = chat,
      .roomType = roomType_ == VEKOROOMTYPE::public_ ? QStringLiteral("public") : QStringLiteral("personal"),
      .initialSearchKeyword = searchText_}));
}

void ChatListState::openMemberList(const VekoChatDataPtr& chat) {
  if (navigating_ || !chat) return;
  chat->roomInfo()->memberSetupCompletion();
  push(tixo::shell::screen(tixo::routes::MemberListArgs{
      .title = getLocalizedLabel(QStringLiteral("chat_partner")), .chatData = chat, .isNew = false}));
}

void ChatListState::closeGroup() {
  if (leavingGroup_) return;
  leavingGroup_ = true;
  tixoDebugPrint(QStringLiteral("VekoChatListViewState.VekoNavigationBar.onCloseEvent()"));
  auto& holder = VEKO_INTERFACE_INSTANCE();
  // The empty group is set before the update below, which passes on the holder's current group.
  holder.setCurrentGroupInfo(tixo::chatlist::group_list::makeEmptyGroup());
  tixo::detach(holder.updateLoginUserInfo(holder.fnCurrentGroupInfo(), holder.userinfo),
               QStringLiteral("chat list close updateLoginUserInfo"));
  leavingGroup_ = false;
  // This list is the group home's tab: closing the top screen closes the home.
  tixo::shell::navigator().pop();
}

void ChatListState::openSettings() {
  if (navigating_) return;
  push(tixo::shell::screen(tixo::routes::SettingScreenArgs{.caller = QStringLiteral("chat_list")}));
}

void ChatListState::pushedScreenClosed() {
  // Both the screen's destruction and the list's showEvent can lead here; the first call lowers
  // navigating_ and a second one does nothing.
  if (!navigating_) return;
  pushedScreen_.clear();
  startTimer();
  comeback_From_CIF();
  navigating_ = false;
}

void ChatListState::pinRoom(const VekoChatDataPtr& chat) {
  tixo::chatlist::room_slide::pinAction(chat);
  // Selecting anew renews the order as well, since pinned rooms come first.
  updateSearched_chatDrivers(QStringLiteral("pin"));
}

void ChatListState::muteRoom(const VekoChatDataPtr& chat) {
  tixo::chatlist::room_slide::muteAction(chat);
  updateSearched_chatDrivers(QStringLiteral("mute"));
}

// The chat is taken by value because the coroutine may outlive the caller's reference.
QCoro::Task<> ChatListState::leaveRoom(VekoChatDataPtr chat) {
  QPointer<ChatListState> self(this);
  auto leaving = tixo::chatlist::room_slide::leaveAction(std::move(chat), context, {});
  co_await leaving;
  // The list may have been destroyed during the wait, so self is tested before any member is used.
  if (self && self->shown()) self->refresh();
}
