// ChatListState: refresh rules, presence and the start of the list.
#include "chatlist/chat_list_refresh.h"

#include "api/service_reachability.h"
#include "chatlist/chat_list_rules.h"
#include "chatlist/chat_list_state.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "foundation/labels.h"
#include "foundation/platform_kind.h"
#include "socket/veko_socketservice_provider.h"
#include "state/badge_provider.h"
#include "state/model_room_pool.h"
#include "state/veko_interface_provider.h"
#include "widgets/dialog_layer.h"
#include "widgets/notifications_provider.h"
#include "widgets/service_check.h"

#include <QGuiApplication>
#include <QPointer>
#include <QSet>

#include <exception>

using tixo::platform::ConnectivityKind;

namespace tixo::chatlist::chat_list_hooks {

namespace {
// A function-local static is built on first use, so a setter that runs during static
// initialisation still finds a constructed object. An empty function means that no hook is
// installed and the default path is taken.
SendPresenceFn& presenceHook() {
  static SendPresenceFn fn;
  return fn;
}
NetworkAlertFn& alertHook() {
  static NetworkAlertFn fn;
  return fn;
}
}  // namespace

// Passing an empty function takes the hook out again and restores sending through the socket.
void setSendPresence(SendPresenceFn fn) { presenceHook() = std::move(fn); }

// With a hook, `map` is handed to it. Without one, the socket's own presenceMap is sent and `map`
// is not read, so a caller has to store its map in the socket first, as
// _sendInitialSignalToServer() does with replacePresence().
QCoro::Task<bool> sendPresence(tixo::Json map) {
  if (presenceHook()) {
    auto sending = presenceHook()(std::move(map));
    co_return co_await sending;
  }
  auto& socket = VEKO_SOCKETSERVICE_INSTANCE();
  auto sending = socket.sendSignal(socket.presenceMap);
  co_return co_await sending;
}

void setNetworkAlert(NetworkAlertFn fn) { alertHook() = std::move(fn); }

namespace {

// Both parameters are taken by value because the coroutine frame must own them while the dialog
// waits for its answer. The QPointer reads as null once the widget is destroyed.
QCoro::Task<> networkAlert(QPointer<QWidget> context, std::function<void()> closed) {
  tixo::widgets::MessageRequest request;
  request.title = getLocalizedLabel(QStringLiteral("네트워크 연결 오류!"));
  request.text = getLocalizedLabel(QStringLiteral(
      "연결된 네트워크를 찾을 수 없어 데이터를 불러올 수 없습니다. 인터넷 연결 상태를 확인해주세요."));
  request.buttons = {getLocalizedLabel(QStringLiteral("ok"))};
  request.name = QStringLiteral("networkErrorDialog");
  auto asking = tixo::widgets::askMessage(context.data(), std::move(request));
  co_await asking;
  if (closed) closed();
}

}  // namespace

// An installed hook also takes over the duty of calling `closed`. chectNetworkState() depends on
// that call to clear networkDialogShown_; without it no further alert would be raised.
void showNetworkAlert(QWidget* context, std::function<void()> closed) {
  if (alertHook()) {
    alertHook()(context, std::move(closed));
    return;
  }
  tixo::detach(networkAlert(context, std::move(closed)), QStringLiteral("network alert"));
}

}  // namespace tixo::chatlist::chat_list_hooks

namespace tixo::chatlist::chat_list {

// The first entry alone decides: an empty list and a list starting with none are both offline,
// while {wifi, none} counts as connected.
bool isConnected(const QList<ConnectivityKind>& kinds) {
  return !kinds.isEmpty() && kinds.first() != ConnectivityKind::none;
}

bool fetchesOnChange(const QList<ConnectivityKind>& kinds) {
  // On desktops every connected medium may have missed messages, ethernet
  // and VPN too; phones fetch when Wi-Fi or mobile data comes up.
  if (tixo::platform::isDesktop()) return isConnected(kinds);
  // Only the first entry is looked at here too. On a phone {wifi} and {mobile} fetch, but a list
  // that starts with another medium does not, even if wifi comes second.
  return !kinds.isEmpty() &&
         (kinds.first() == ConnectivityKind::wifi || kinds.first() == ConnectivityKind::mobile);
}

// The switch has no default, so a value outside the four named states falls through to nullopt,
// and the handler in start() then ignores the change.
std::optional<AppLifecycleState> lifecycleOf(Qt::ApplicationState state) {
  switch (state) {
    case Qt::ApplicationActive:
      return AppLifecycleState::resumed;
    case Qt::ApplicationInactive:
      return AppLifecycleState::inactive;
    case Qt::ApplicationHidden:
      return AppLifecycleState::hidden;
    case Qt::ApplicationSuspended:
      return AppLifecycleState::paused;
  }
  return std::nullopt;
}

}  // namespace tixo::chatlist::chat_list

namespace {
// Follows the socket's pointer anew on each call, so a presence replaced in the meantime is seen
// at once. presenceMap must not be null here.
const tixo::Json& presence() { return *VEKO_SOCKETSERVICE_INSTANCE().presenceMap; }
bool onChatList() { return tixo::chatlist::chat_list::isOnChatList(presence()); }
// A missing or non-string "roomcode" gives an empty string; the type test comes first because
// get<std::string>() throws on another JSON type.
QString presenceRoom() {
  const auto it = presence().find("roomcode");
  return it != presence().end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                                   : QString();
}
}  // namespace

void ChatListState::start() {
  auto& holder = VEKO_INTERFACE_INSTANCE();
  holder.chatListKey.attach(this);
  auto& socket = VEKO_SOCKETSERVICE_INSTANCE();
  // A slot cannot await, so the handler detaches the coroutine. With `this` as context object, Qt
  // drops the connection when the list is destroyed.
  subscriptions_ << connect(&socket, &VEKO_SOCKETSERVICE_PROVIDER::changed, this,
                            [this] { tixo::detach(_onDataReceived(), QStringLiteral("chat list socket")); });
  subscriptions_ << connect(&BADGE_INTERFACE_INSTANCE(), &Badgeprovider::changed, this,
                            [this] { refresh(); });
  auto& monitor = tixo::platform::connectivity();
  // The starting state is recorded before connecting, so that a report repeating it is dropped.
  // Starting from {wifi}, a second {wifi} does nothing, {none} is stored and passed on, and the
  // next {wifi} differs again and can trigger a fetch.
  lastKinds_ = monitor.checkConnectivity();
  subscriptions_ << connect(
      &monitor, &tixo::platform::Connectivity::changed, this, [this](const QList<ConnectivityKind>& kinds) {
        if (kinds == lastKinds_) return;
        lastKinds_ = kinds;
        tixo::detach(updateConnectionStatus(kinds), QStringLiteral("chat list connectivity"));
      });
  // The cast is null when the application object is a plain QCoreApplication; the list then runs
  // without lifecycle events.
  if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    subscriptions_ << connect(
        gui, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
          if (const auto mapped = tixo::chatlist::chat_list::lifecycleOf(s))
            tixo::detach(didChangeAppLifecycleState(*mapped), QStringLiteral("chat list lifecycle"));
        });
  }
  const QList<GroupMainPtr> held = holder.getUserGroup(group_->groupCode);
  if (!held.isEmpty()) holder.setCurrentGroupInfo(held.first());
  // The user's record as a member of this group first, then the presence.
  auto loading = [](QPointer<ChatListState> self, GroupMainPtr group, UserPtr user) -> QCoro::Task<> {
    // The lambda captures nothing and gets everything as parameters. Those are copied into the
    // coroutine frame, whereas captures would belong to the local lambda object, which is gone
    // once start() returns.
    auto updating = VEKO_INTERFACE_INSTANCE().updateLoginUserInfo(std::move(group), std::move(user));
    co_await updating;
    if (self && self->announceOnStart_) {
      auto sending = self->_sendInitialSignalToServer(QStringLiteral("chat_list init"));
      co_await sending;
    }
  };
  tixo::detach(loading(this, group_, holder.userinfo), QStringLiteral("chat list user info"));
  // Even a zero delay goes through the event loop, so start() returns before the first load
  // begins.
  tixo::Timer::singleShot(tixo::Millis{0}, this, [this] {
    tixo::detach(afterFirstFrame(), QStringLiteral("chat list first frame"));
  });
}

// Loads in a fixed order: rooms, messages, then the periodic refresh, badges, search result and
// network check. The list can be destroyed during any wait, hence `self` is tested before members
// are used again.
QCoro::Task<> ChatListState::afterFirstFrame() {
  QPointer<ChatListState> self(this);
  if (context) NotificationsProvider::setContext(context.data());
  auto aligning = update_roominfomation_from_yora();
  co_await aligning;
  if (!self) co_return;
  auto fetching = messageUpdate();
  co_await fetching;
  if (!self) co_return;
  updateBadgeCountFunctionHandler();
  startTimer();
  // No test of `self` is needed between this wait and the next, since both calls go to
  // process-wide objects and touch no member.
  auto counting = VEKO_INTERFACE_INSTANCE().setAppBadgeCount(QStringLiteral("chat_list fn init()"));
  co_await counting;
  auto badges = BADGE_INTERFACE_INSTANCE().updateBddgeCount(QStringLiteral("VekoChatListView.initState()"));
  co_await badges;
  if (!self) co_return;
  updateSearched_chatDrivers(QStringLiteral("initState()"));
  if (context) tixoServiceCheck(context.data());
  auto checking = chectNetworkState();
  co_await checking;
}

// Brings pool() in line with the holder's room structure: rooms that left it are removed, new ones
// are added, then the searched list is recomputed. If getRoomStructure() throws, the error is
// logged and the comparison goes on with the structure the holder has.
QCoro::Task<> ChatListState::update_roominfomation_from_yora() {
  QPointer<ChatListState> self(this);
  auto& holder = VEKO_INTERFACE_INSTANCE();
  const QString myCode = holder.userinfo ? holder.userinfo->userCode : QStringLiteral("0");
  try {
    auto fetching = tixo::models::model_room::getRoomStructure(myCode, {.groupCode = group_->groupCode});
    co_await fetching;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("update_roominfomation_from_yora: ") + QString::fromUtf8(e.what()));
  }
  if (!self) co_return;
  const bool isPublic = roomType_ == VEKOROOMTYPE::public_;
  const QString groupCode = group_->groupCode;
  // Both passes below consult this set: a room whose group is not in it is neither removed nor
  // added.
  QSet<QString> myGroups;
  for (const GroupMainPtr& g : holder.userGroups)
    if (g) myGroups.insert(g->groupCode);
  // The pointer is copied once, so the removal and the addition compare against the same list even
  // if the holder gets another one during a wait.
  const RoomListPtr structure =
      isPublic ? holder.roomStructure.publicRooms : holder.roomStructure.personalRooms;
  ChatDataList& list = pool();
  // Removal: rooms of this group that left the structure, while their group
  // is still one of the user's (a group being left is not this list's call).
  QStringList gone;
  // Codes are collected first and removed afterwards, because the removal both waits and changes
  // `list`, which would break a loop running over it.
  for (const VekoChatDataPtr& chat : list) {
    const RoomMainPtr& room = chat ? chat->storedRoomInfo() : RoomMainPtr();
    if (!room || room->groupCode != groupCode) continue;
    // A missing structure counts as one that contains no rooms.
    if ((!structure || !structure->contains(room->roomCode)) && myGroups.contains(room->groupCode))
      gone << room->roomCode;
  }
  for (const QString& code : gone) {
    const qsizetype at = list.indexOf(code);
    if (at < 0) continue;
    // A copy of the shared pointer keeps the entry alive through the wait, even if something else
    // takes it out of the list.
    const VekoChatDataPtr entry = list.at(at);
    // A failure is logged and does not stop the removal: the entry still leaves the list below.
    try {
      auto removing = entry->removeChatData();
      co_await removing;
    } catch (const std::exception& e) {
      tixoDebugPrint(QStringLiteral("removeChatData: ") + QString::fromUtf8(e.what()));
    }
    if (!self) co_return;
    // The index from before the wait may be stale. If the room was at 3 and the entry at 1 was
    // removed meanwhile, it is now at 2; if the room itself is gone, -1 skips the removal.
    const qsizetype now = list.indexOf(code);
    if (now >= 0) list.removeAt(now);
  }
  // Addition: rooms of the user's groups that have no chat data yet.
  if (structure) {
    for (const RoomMainPtr& room : *structure) {
      // Wider than the removal pass: that one is limited to this list's group, while this one
      // accepts rooms of any group the user belongs to.
      if (!room || !myGroups.contains(room->groupCode)) continue;
      bool held = false;
      const qsizetype first = list.indexOf(room->roomCode);
      if (first >= 0) {
        // For a personal room a matching room code is enough. For a public room the code alone
        // does not settle it, so the loop below also requires this list's group code.
        if (!isPublic) {
          held = true;
        } else {
          for (const VekoChatDataPtr& chat : list)
            if (chat && chat->storedRoomInfo()->roomCode == room->roomCode &&
                chat->storedRoomInfo()->groupCode == groupCode) {
              held = true;
              break;
            }
        }
      }
      if (held) continue;
      // Messages already in the shared pool are given to the new chat, so it does not start empty
      // when some arrived before its room was known.
      ChatMessageList messages;
      for (const ChatMessagePtr& m : holder.messagePool)
        if (m && m->roomcode == room->roomCode) messages.append(m);
      auto chat = std::make_shared<VekoChatData>(VekoChatData::Init{.groupCode = room->groupCode,
                                                                    .messages = std::move(messages),
                                                                    .roomInfo = room,
                                                                    .roomType = room->roomType});
      room->memberSetupCompletion();
      // The room type, not this list's own type, picks the pool: "1" is public, "2" personal. A
      // chat of another type is added to neither.
      if (room->roomType == QLatin1String("1"))
        holder.addChatDataInPublic(chat, true);
      else if (room->roomType == QLatin1String("2"))
        holder.addChatDataInPersonal(chat, true);
    }
  }
  if (!self) co_return;
  updateSearched_chatDrivers(QStringLiteral("update_roominfomation_from_yora()"));
}

// Does nothing unless the presence names the chat list, the initial loading is over and the list
// is shown. The timer, badge changes and socket signals can therefore call it freely.
void ChatListState::refresh() {
  if (!onChatList() || VEKO_INTERFACE_INSTANCE().isInitLoading || !shown()) return;
  VEKO_INTERFACE_INSTANCE().getAllChatData();
  updateSearched_chatDrivers(QStringLiteral("refresh()"));
}

void ChatListState::comeback_From_CIF() {
  navigating_ = false;
  // Has to be cleared before the delayed part runs, because _sendInitialSignalToServer() returns
  // without sending while the flag is set.
  VEKO_INTERFACE_INSTANCE().setAuto_navigation_flag(false);
  if (context) NotificationsProvider::setContext(context.data());
  tixo::detach(comebackLater(this), QStringLiteral("comeback_From_CIF"));
}

// Works through `self` throughout, since the list may be closed during the delay or any later
// wait.
QCoro::Task<> ChatListState::comebackLater(QPointer<ChatListState> self) {
  co_await tixo::sleepFor(kComebackDelay);
  if (!self) co_return;
  auto aligning = self->update_roominfomation_from_yora();
  co_await aligning;
  if (!self) co_return;
  // Written directly because _sendInitialSignalToServer() may return early without storing a
  // presence, and refresh() below tests this same map.
  VEKO_SOCKETSERVICE_INSTANCE().presenceToChange()["roomcode"] =
      tixo::chatlist::chat_list::presenceRoomCode(self->roomType_).toStdString();
  auto sending = self->_sendInitialSignalToServer();
  co_await sending;
  if (!self) co_return;
  self->refresh();
  self->updateBadgeCountFunctionHandler();
}

// The order matters: update_roominfomation_from_yora() filters by the holder's user groups, so
// these are renewed first, and the messages are fetched after the rooms are aligned.
QCoro::Task<> ChatListState::_refreshList() {
  QPointer<ChatListState> self(this);
  auto& holder = VEKO_INTERFACE_INSTANCE();
  const QString myGroup = holder.userinfo ? holder.userinfo->groupCode : group_->groupCode;
  auto groups = holder.set_UserGroups_And_Update_UserPool(holder.getUserGroup(myGroup), true);
  co_await groups;
  if (!self) co_return;
  auto aligning = update_roominfomation_from_yora();
  co_await aligning;
  if (!self) co_return;
  auto fetching = messageUpdate();
  co_await fetching;
  if (!self) co_return;
  updateSearched_chatDrivers(QStringLiteral("buildSearchElemets._refreshList()"));
  holder.getAllChatData();
  refresh();
  updateBadgeCountFunctionHandler();
  auto sending = _sendInitialSignalToServer();
  co_await sending;
  if (!self) co_return;
  auto checking = chectNetworkState();
  co_await checking;
}

QCoro::Task<> ChatListState::_sendInitialSignalToServer(QString description) {
  QPointer<ChatListState> self(this);
  auto& holder = VEKO_INTERFACE_INSTANCE();
  if (holder.auto_navigation_flag()) co_return;
  // When the user's record belongs to another group, the current group and that record are
  // switched first, so the presence is built from the updated user. An unknown group, or one with
  // code "0", causes no switch.
  if (holder.userinfo && holder.userinfo->groupCode != group_->groupCode) {
    const QList<GroupMainPtr> held = holder.getUserGroup(group_->groupCode);
    if (!held.isEmpty() && held.first()->groupCode != QLatin1String("0")) {
      holder.setCurrentGroupInfo(held.first());
      auto updating = holder.updateLoginUserInfo(held.first(), holder.userinfo);
      co_await updating;
      if (!self) co_return;
    }
  }
  // Read after the possible switch above. It refers to the holder's own pointer, which is fine
  // here because nothing waits while it is in use.
  const UserPtr& me = holder.userinfo;
  tixo::Json map = tixo::Json::object();
  map["connectionCode"] = "msc";
  map["buildnumber"] = holder.buildnumber;
  map["appinfo"] = holder.appinfo.toStdString();
  map["usercode"] = me ? me->userCode.toStdString() : std::string("0");
  map["username"] = me ? me->userName.toStdString() : std::string();
  map["groupcode"] = group_->groupCode.toStdString();
  map["roomcode"] = tixo::chatlist::chat_list::presenceRoomCode(roomType_).toStdString();
  map["msgcode"] = "";
  map["receivers"] = tixo::Json::array();
  map["description"] = description.toStdString();
  map["state"] = "online";
  // Stored before sending, for two reasons: the default path of sendPresence() sends the stored
  // map, and the next line moves `map` away.
  VEKO_SOCKETSERVICE_INSTANCE().replacePresence(map);
  auto sending = tixo::chatlist::chat_list_hooks::sendPresence(std::move(map));
  co_await sending;
}

void ChatListState::updateBadgeCountFunctionHandler() {
  tixo::detach(BADGE_INTERFACE_INSTANCE().updateBddgeCount(QStringLiteral("updateBadgeCountFunctionHandler")),
               QStringLiteral("updateBadgeCountFunctionHandler"));
}

// An empty list can mean that the fetch was declined as well as that it brought nothing; callers
// cannot tell the two apart.
QCoro::Task<ChatMessageList> ChatListState::messageUpdate() {
  auto& holder = VEKO_INTERFACE_INSTANCE();
  if (!onChatList()) co_return ChatMessageList{};
  // A list that is not shown still fetches for a logged-in user. It declines when there is no user
  // or the user code is "0".
  if (!shown() && (!holder.userinfo || holder.userinfo->userCode == QLatin1String("0")))
    co_return ChatMessageList{};
  auto fetching = holder.messageUpdate(presenceRoom() + QStringLiteral(".messageUpdate()"));
  co_return co_await fetching;
}

QCoro::Task<> ChatListState::_onDataReceived() {
  QPointer<ChatListState> self(this);
  if (!onChatList()) co_return;  // the words stay for the screen the presence names
  auto& socket = VEKO_SOCKETSERVICE_INSTANCE();
  auto& holder = VEKO_INTERFACE_INSTANCE();
  // Copied because the socket's field is cleared further down and may change during the waits,
  // while the word is still needed for the comparisons and the log.
  const QString word = socket.lastChatSignal;
  if (!word.isEmpty()) {
    if (word == QLatin1String("INCOMMING")) {
      co_await afterIncoming(self);
      if (!self) co_return;
    } else {
      // Cleared before the first wait, so that another `changed` signal arriving during the fetch
      // does not handle the same word twice.
      socket.lastChatSignal.clear();
      if (word == QLatin1String("NEW_CHAT_ROOM") || word == QLatin1String("NEW_MESSAGE") ||
          word == QLatin1String("NEW_MY_MESSAGE") || word == QLatin1String("NEW_MESSAGE_ALREDYREAD")) {
        auto fetching = messageUpdate();
        co_await fetching;
        if (!self) co_return;
        if (word == QLatin1String("NEW_CHAT_ROOM"))
          updateSearched_chatDrivers(QStringLiteral("NEW_CHAT_ROOM"));
        if (word == QLatin1String("NEW_MESSAGE")) {
          auto counting = holder.setAppBadgeCount(
              QStringLiteral("chatlist / _onDataReceived() NEW_MESSAGE: IN CHATLIST"));
          co_await counting;
          if (!self) co_return;
        }
        updateBadgeCountFunctionHandler();
        refresh();
      }
    }
    tixoDebugPrint(word + QStringLiteral(": IN CHATLIST"));
  }
  static const QStringList kRefreshTasks = {
      QStringLiteral("TASK_UPDATE_GROUPINFO"), QStringLiteral("TASK_CREATE_GROUPINFO"),
      QStringLiteral("TASK_REMOVE_GROUPINFO"), QStringLiteral("TASK_NOTICE_REGSTRATION"),
      QStringLiteral("TASK_NOTICE_DISABLE"),   QStringLiteral("TASK_NOTICE_DELETED"),
      QStringLiteral("TASK_UPDATE_USERINFO"),  QStringLiteral("TASK_UPDATE_ROOMINFO")};
  // Read after the waits above, so a task that arrived during them is handled in this run. It is
  // cleared whether or not it is in the refresh list.
  const QString task = socket.lastTaskSignal;
  if (!task.isEmpty()) {
    if (kRefreshTasks.contains(task)) refresh();
    tixoDebugPrint(task + QStringLiteral(": IN CHATLIST"));
    socket.lastTaskSignal.clear();
  }
}

QCoro::Task<> ChatListState::afterIncoming(QPointer<ChatListState> self) {
  auto& socket = VEKO_SOCKETSERVICE_INSTANCE();
  auto& holder = VEKO_INTERFACE_INSTANCE();
  try {
    co_await tixo::sleepFor(kIncomingPause);
    const auto it = socket.lastReceivedSignal.find("roomcode");
    if (self && it != socket.lastReceivedSignal.end() && !it->is_null()) {
      // Copied out before the next wait, since a new signal may replace lastReceivedSignal and
      // leave `it` dangling.
      const QString room = tixo::valueText(*it);
      const QString me = holder.userinfo ? holder.userinfo->userCode : QStringLiteral("0");
      auto marking = holder.update_ChatData_LastRead_ByRoomCode(room, false, false, me);
      co_await marking;
      auto counting = holder.setAppBadgeCount(QStringLiteral("chatList _onDataReceived()"));
      co_await counting;
      // Marking as read and counting the app badge run to the end even if the list closes
      // meanwhile; the fetch and redraw need the list and are skipped then.
      if (self) {
        auto fetching = self->messageUpdate();
        co_await fetching;
      }
      if (self) {
        self->updateBadgeCountFunctionHandler();
        self->refresh();
      }
    }
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("VekoChatListViewState._onDataReceived().INCOMMING ") +
                   QString::fromUtf8(e.what()));
  }
  // Stands after the try block, so the word is cleared after a failure or a closed list too and is
  // not handled again on the next signal.
  socket.lastChatSignal.clear();
}

// Takes the kinds by value, because the signal's reference may not outlive the first wait.
QCoro::Task<> ChatListState::updateConnectionStatus(QList<ConnectivityKind> kinds) {
  QPointer<ChatListState> self(this);
  if (!onChatList() || !tixo::chatlist::chat_list::fetchesOnChange(kinds)) co_return;
  auto fetching = messageUpdate();
  co_await fetching;
  if (!self) co_return;
  updateBadgeCountFunctionHandler();
  auto counting =
      VEKO_INTERFACE_INSTANCE().setAppBadgeCount(QStringLiteral("chat_list fn updateConnectionStatus()"));
  co_await counting;
  auto badges = BADGE_INTERFACE_INSTANCE().updateBddgeCount(
      QStringLiteral("VekoChatListView.updateConnectionStatus()"));
  co_await badges;
}

QCoro::Task<> ChatListState::chectNetworkState() {
  if (!shown() || networkDialogShown_) co_return;
  const QList<ConnectivityKind> kinds = tixo::platform::connectivity().checkConnectivity();
  // A service that does not answer leaves the list on its cache just as a
  // missing network does: the user is told the same way.
  if (tixo::chatlist::chat_list::isConnected(kinds) && !tixo::api::serviceUnreachable()) co_return;
  // Set before the alert is raised: a hook may call `closed` at once, and setting the flag
  // afterwards would leave it true with no dialog open.
  networkDialogShown_ = true;
  QPointer<ChatListState> self(this);
  QWidget* over = context ? context.data() : qobject_cast<QWidget*>(NotificationsProvider::getContext());
  // Holds a QPointer rather than `this`, as the dialog can outlast the list.
  tixo::chatlist::chat_list_hooks::showNetworkAlert(over, [self] {
    if (self) self->networkDialogShown_ = false;
  });
}

QCoro::Task<> ChatListState::didChangeAppLifecycleState(AppLifecycleState state) {
  QPointer<ChatListState> self(this);
  if (state != AppLifecycleState::resumed) co_return;
  if (!tixo::chatlist::chat_list::isConnected(tixo::platform::connectivity().checkConnectivity())) co_return;
  // Redraws from the data at hand before fetching, so a returning user does not wait for the
  // network to see the list.
  rebuild();
  auto fetching = messageUpdate();
  const ChatMessageList fetched = co_await fetching;
  // An empty result ends the work here, leaving badges and the searched list as they were.
  if (!self || fetched.isEmpty()) co_return;
  auto badges =
      BADGE_INTERFACE_INSTANCE().updateBddgeCount(QStringLiteral("updateBadgeCountFunctionHandler"));
  co_await badges;
  auto counting = VEKO_INTERFACE_INSTANCE().setAppBadgeCount(
      QStringLiteral("chat_list fn didChangeAppLifecycleState() AppLifecycleState.resumed"));
  co_await counting;
  if (self) self->updateSearched_chatDrivers(QStringLiteral("didChangeAppLifecycleState()"));
}

// Can be called repeatedly: a running timer is left alone and does not start its period over, and
// the timeout is connected once per timer object.
void ChatListState::startTimer() {
  if (refreshTimer_ && refreshTimer_->isActive()) return;
  if (!refreshTimer_) {
    refreshTimer_ = new tixo::Timer(this);
    connect(refreshTimer_, &tixo::Timer::timeout, this, [this] { refresh(); });
  }
  refreshTimer_->start(kRefreshPeriod);
}

void ChatListState::stopTimer() {
  if (!refreshTimer_) return;
  refreshTimer_->stop();
  // Deferred deletion keeps the object valid if this is called from its own timeout. Clearing the
  // pointer makes a later startTimer() build a new timer.
  refreshTimer_->deleteLater();
  refreshTimer_ = nullptr;
}

bool ChatListState::isTimerActive() const { return refreshTimer_ && refreshTimer_->isActive(); }
