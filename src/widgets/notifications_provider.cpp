// Notification routing: from a payload to the chat room, through the main
// home and the group home, and back to the chat list when the user leaves.

#include "widgets/notifications_provider.h"

#include "api/http_helper.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "models/model_group.h"
#include "models/model_token.h"
#include "socket/veko_socketservice_provider.h"
#include "state/badge_provider.h"
#include "state/model_chat_message_pool.h"
#include "state/socket_conn_hooks.h"
#include "state/socket_hooks.h"
#include "state/veko_interface_hooks.h"
#include "state/veko_interface_provider.h"
#include "store/veko_database_helper.h"
#include "widgets/navigator.h"
#include "widgets/room_routes.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include <coroutine>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace tixo::widgets::notifications_hooks {

namespace {

// Resumes once the object is gone. QCoro's signal awaiter cannot serve here:
// it delivers through a queued call on the sender, which dies first.
struct Destruction {
  QPointer<QObject> object;
  bool await_ready() const noexcept { return object.isNull(); }
  void await_suspend(std::coroutine_handle<> waiting) {
    QObject* app = QCoreApplication::instance();
    QObject::connect(
        object.data(), &QObject::destroyed, app, [waiting] { waiting.resume(); }, Qt::QueuedConnection);
  }
  void await_resume() const noexcept {}
};

QCoro::Task<> announceOnSocket(tixo::Json presence, QString groupCode) {
  VEKO_SOCKETSERVICE_PROVIDER& socket = VEKO_SOCKETSERVICE_INSTANCE();
  // A new message object: a send still queued with the previous one keeps
  // what it was queued with.
  socket.presenceMap = std::make_shared<tixo::Json>(std::move(presence));
  auto sending = socket.sendInitialSignalToServer(std::move(groupCode));
  co_await sending;
}

}  // namespace

QCoro::Task<> untilDestroyed(QObject* object) {
  Destruction gone{QPointer<QObject>(object)};
  co_await gone;
}

Hooks& hooks() {
  static Hooks installed;
  return installed;
}

void resetHooks() { hooks() = Hooks{}; }

}  // namespace tixo::widgets::notifications_hooks

namespace {

// Pending-navigation row value meaning "nothing pending".
const QString& nothingPending() {
  static const QString t = QStringLiteral("undefined");
  return t;
}

// The text both the presence message and the badge recount name themselves
// with after the user left the room.
const QString& returnDescription() {
  static const QString t = QStringLiteral("noti_provider_tap from chtinterface _navigateMain end");
  return t;
}

QPointer<QObject>& contextSlot() {
  static QPointer<QObject> slot;
  return slot;
}
bool& contextWasSet() {
  static bool set = false;
  return set;
}

QCoro::Task<> waitForRouteClosed(QWidget* screen) {
  const auto& fn = tixo::widgets::notifications_hooks::hooks().waitForRouteClosed;
  if (fn) return fn(screen);
  return tixo::widgets::notifications_hooks::untilDestroyed(screen);
}

QCoro::Task<> announcePresence(tixo::Json presence, QString groupCode) {
  const auto& fn = tixo::widgets::notifications_hooks::hooks().announcePresence;
  if (fn) return fn(std::move(presence), std::move(groupCode));
  return tixo::widgets::notifications_hooks::announceOnSocket(std::move(presence), std::move(groupCode));
}

QCoro::Task<> moveToCIFFromHook(QString payload, QString description) {
  auto routing = NotificationsProvider::instance().moveToCIF(std::move(payload), std::move(description));
  co_await routing;
}

QCoro::Task<> saveFMCTokenFromSocket(QString usercode, QString deviceId) {
  std::optional<QString> id;
  if (!deviceId.isEmpty()) id = std::move(deviceId);
  auto saving = NotificationsProvider::saveFMCToken(std::move(usercode), std::move(id));
  co_await saving;
}

}  // namespace

// The per-call state of one routing.
struct NotificationsProvider::Route {
  QString groupCode;  // the payload's
  QString msgCode;
  bool isPrivateRoom = false;
  tixo::routes::GroupHomeArgs groupHome;  // the prepared group home's arguments
};

NotificationsProvider& NotificationsProvider::instance() {
  static auto* provider = new NotificationsProvider;  // lives as long as the process
  return *provider;
}

void NotificationsProvider::install() {
  tixo::state::holder_hooks::setMoveToCIF(&moveToCIFFromHook);
  tixo::state::socket_hooks::hooks().moveToCIF = &moveToCIFFromHook;
  tixo::state::socket_conn_hooks::hooks().saveFMCToken = &saveFMCTokenFromSocket;
}

// --- the current screen context ---

QObject* NotificationsProvider::getContext() {
  if (!contextWasSet())
    throw std::logic_error("NotificationsProvider.getContext(): no screen has set its context");
  return contextSlot().data();
}

void NotificationsProvider::setContext(QObject* context) {
  contextSlot() = context;
  contextWasSet() = true;
}

bool NotificationsProvider::hasContext() { return contextWasSet(); }

tixo::routes::GroupHomeArgs NotificationsProvider::groupHomeArgs(const QString& groupcode, int initialTab) {
  return {.groupcode = groupcode, .initialTab = initialTab};
}

// --- routing ---

QCoro::Task<> NotificationsProvider::moveToCIF(QString payload, QString desc, bool isPrivateRoom) {
  VEKO_INTERFACE_PROVIDER& holder = VEKO_INTERFACE_INSTANCE();
  tixoDebugPrint(QStringLiteral("moveToCIF() desc: ") + desc);

  auto clearing = holder.databaseHelper->setNaviCode(nothingPending());
  co_await clearing;

  bool ok = false;
  QString parseError;
  const tixo::Json data = tixo::parseJson(payload.toStdString(), &parseError, &ok);
  if (!ok || !data.is_object()) {
    throw std::runtime_error("moveToCIF(): the payload is not a JSON object: " +
                             (ok ? std::string("not an object") : parseError.toStdString()));
  }
  const QString groupCode = tixo::valueText(data, "groupCode");
  const QString roomCode = tixo::valueText(data, "roomCode");
  const QString msgType = tixo::valueText(data, "msgType");
  QString msgCode = tixo::valueText(data, "msgCode");

  // The target room is open already: show the message when it is new to
  // the room; the stack stays as it is.
  if (auto* open = holder.chatInterfaceKey.stateAs<VekoChatInterfaceStateApi>()) {
    const VekoChatDataPtr shown = open->chatData();
    if (shown && shown->getRoomInfo()->roomCode == roomCode) {
      bool loaded = false;
      for (const ChatMessagePtr& m : std::as_const(shown->messages)) {
        if (m && m->code == msgCode) {
          loaded = true;
          break;
        }
      }
      if (!loaded) {
        auto reloading = open->update_recent_chatmessages(QStringLiteral("moveToCIF()"));
        co_await reloading;
      }
      co_return;
    }
  }

  if (msgCode.isEmpty() && data.contains("msgcode")) msgCode = tixo::valueText(data, "msgcode");
  if (msgType != QLatin1String("instant")) co_return;

  holder.setAuto_navigation_flag(true);

  const QList<GroupMainPtr> found = holder.getUserGroup(groupCode);
  if (found.isEmpty()) {
    tixoDebugPrint(QStringLiteral("moveToCIF() 그룹을 찾을 수 없음.. 확인요! ") +
                   QString::fromStdString(tixo::jsonText(data)));
    co_return;
  }
  const GroupMainPtr group = found.first();
  holder.setCurrentGroupInfo(group);
  if (group->getGroupMembers().isEmpty()) {
    tixo::detach(group->getGroupMemberList(QStringLiteral("notifications_provider / moveToCIF()")),
                 QStringLiteral("moveToCIF getGroupMemberList"));
  }

  const VekoChatDataPtr chatData = holder.getChatDataByRoomCode(roomCode);
  if (!chatData) co_return;
  const RoomMainPtr room = chatData->getRoomInfo();

  // A room of another of the user's groups opens in its own group; the
  // user's own room and rooms of no group keep the payload's.
  if (room->groupCode != QLatin1String("0") && room->privateType != QLatin1String("1")) {
    const QList<GroupMainPtr> own = holder.getUserGroup(room->groupCode);
    if (!own.isEmpty()) {
      holder.setCurrentGroupInfo(own.first());
      auto refreshing = holder.updateLoginUserInfo(holder.fnCurrentGroupInfo(), holder.userinfo);
      co_await refreshing;
    }
  }

  // With public rooms the group home's tabs are public, personal; without
  // them the personal tab comes first. Pick the room's own tab.
  const QString myGroup = holder.userinfo ? holder.userinfo->groupCode : QStringLiteral("0");
  bool groupHasPublic = false;
  for (const VekoChatDataPtr& c : holder.chatDataPublic) {
    if (c && c->groupCode == myGroup) {
      groupHasPublic = true;
      break;
    }
  }
  const int initialTab = groupHasPublic && room->roomType != QLatin1String("1") ? 1 : 0;

  Route route;
  route.groupCode = groupCode;
  route.msgCode = msgCode;
  route.isPrivateRoom = isPrivateRoom;
  route.groupHome = groupHomeArgs(holder.fnCurrentGroupInfo()->groupCode, initialTab);
  auto driving = navigate_MainDrive(chatData, std::move(route));
  co_await driving;
}

QCoro::Task<> NotificationsProvider::navigate_MainDrive(VekoChatDataPtr chatData, Route route) {
  VEKO_INTERFACE_PROVIDER& holder = VEKO_INTERFACE_INSTANCE();
  // A desktop sub window has no navigator of the main window's kind.
  const bool hasNavigator = !holder.issubwindow;
  tixoDebugPrint(QStringLiteral("_key_NavigatorState : ") +
                 (hasNavigator ? QStringLiteral("present") : QStringLiteral("null")));
  if (!hasNavigator) co_return;

  tixo::shell::navigator().resetTo(tixo::routes::HomeArgs{});

  auto* groupList = holder.groupListKey.stateAs<VekoGroupListViewStateApi>();
  if (!groupList) {
    navigate_Chat_List_Navigation(route);
    auto opening = navigate_Chat_Interface_Navigation(std::move(chatData), std::move(route));
    co_await opening;
    co_return;
  }
  tixo::detach(groupList->moveToGroup(holder.fnCurrentGroupInfo(), chatData),
               QStringLiteral("moveToCIF moveToGroup"));
  auto opening = navigate_Chat_Interface_Navigation(std::move(chatData), std::move(route));
  co_await opening;
}

void NotificationsProvider::navigate_Chat_List_Navigation(const Route& route, bool replace) {
  tixo::shell::Navigator& nav = tixo::shell::navigator();
  if (replace) {
    nav.replace(route.groupHome);
  } else {
    nav.push(route.groupHome);
  }
}

QCoro::Task<> NotificationsProvider::navigate_Chat_Interface_Navigation(VekoChatDataPtr chatData, Route route,
                                                                        bool replace) {
  VEKO_INTERFACE_PROVIDER& holder = VEKO_INTERFACE_INSTANCE();
  const QString me = holder.userinfo ? holder.userinfo->userCode : QStringLiteral("0");

  // The room opens with what the server has now.
  tixo::models::model_chat_message::UpdateChatMessagePoolOptions syncOptions;
  syncOptions.description = QStringLiteral("navigate_Chat_Interface_Navigation()");
  auto syncing = tixo::models::model_chat_message::updateChatMessagePool(me, syncOptions);
  co_await syncing;
  const RoomMainPtr room = chatData->getRoomInfo();
  auto marking = room->getAndSetChatLastRead(room->lastRead);
  co_await marking;
  room->memberSetupCompletion();

  const bool isPublic = room->roomType == QLatin1String("1");
  const QString roomTypeName = isPublic ? QStringLiteral("public") : QStringLiteral("personal");
  tixoDebugPrint(QStringLiteral("navigate_Chat_Interface_Navigation() ") + tixo::debug::text(replace) +
                 QLatin1Char(' ') + room->roomType + QLatin1Char(' ') + roomTypeName +
                 QStringLiteral(" msgCode:") + route.msgCode);

  // The previous room screen's handle is dropped; the new room attaches
  // itself to this one when it shows.
  holder.chatInterfaceKey = ScreenHandle{};

  const tixo::routes::ChatRoomArgs args{.chatData = chatData,
                                        .roomType = roomTypeName,
                                        .isNew = false,
                                        .isPrivate = route.isPrivateRoom,
                                        .initialMessageCode = route.msgCode};
  tixo::shell::Navigator& nav = tixo::shell::navigator();
  if (replace) {
    nav.replace(args);
  } else {
    nav.push(args);
  }
  auto closing = waitForRouteClosed(nav.currentWidget());
  co_await closing;

  // Back from the room: the socket server learns the user is on the chat
  // list of the room's kind.
  tixo::Json presence = tixo::Json::object();
  presence["connectionCode"] = "msc";
  presence["buildnumber"] = holder.buildnumber;
  presence["description"] = returnDescription().toStdString();
  presence["usercode"] = me.toStdString();
  presence["username"] = (holder.userinfo ? holder.userinfo->userName : QString()).toStdString();
  presence["groupcode"] = room->groupCode.toStdString();
  presence["roomcode"] = chatData->roomType == QLatin1String("1") ? "public_chatlist" : "personal_chatlist";
  presence["msgcode"] = "";
  presence["receivers"] = tixo::Json::array();
  presence["state"] = "online";
  auto announcing = announcePresence(std::move(presence), route.groupCode);
  co_await announcing;

  auto counting = Badgeprovider::instance().updateBddgeCount(returnDescription());
  co_await counting;

  if (auto* chatList = holder.chatListKey.stateAs<VekoChatListViewStateApi>()) chatList->comeback_From_CIF();
  holder.setAuto_navigation_flag(false);
}

// --- device registration ---

QCoro::Task<> NotificationsProvider::saveFMCToken(QString usercode, std::optional<QString> deviceId) {
  QList<Token>& tokens = tixo::models::model_token::tokenList();
  tokens.clear();
  if (!deviceId || deviceId->isEmpty()) {
    VEKO_INTERFACE_PROVIDER& holder = VEKO_INTERFACE_INSTANCE();
    auto reading = holder.initPlatformInfomation();
    co_await reading;
    deviceId = holder.deviceId;
    if (!deviceId || deviceId->isEmpty()) co_return;
  }
  tixo::api::HttpHelper helper;
  auto registering = helper.set_Request_DeviceInformation(std::move(usercode), *deviceId);
  const QList<Token> answer = co_await registering;
  tokens.append(answer);
}

// --- badge hook ---

namespace tixo::widgets::NotificationsService {

QCoro::Task<> setBadgeFromRemoteNotification(tixo::Json /*message*/) {
  VekoDatabaseHelper::instance();
  co_return;
}

}  // namespace tixo::widgets::NotificationsService
