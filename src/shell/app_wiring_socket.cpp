// The socket service's hooks into the holders, the pools, the store and the
// open screens that no holder installs itself.

#include "domain/room_title.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/platform_kind.h"
#include "foundation/preferences.h"
#include "models/model_veko_chat_data.h"
#include "shell/app_wiring.h"
#include "state/after_first_screen.h"
#include "state/badge_provider.h"
#include "state/model_user_pool.h"
#include "state/screen_handles.h"
#include "state/socket_conn_hooks.h"
#include "state/socket_hooks.h"
#include "state/veko_interface_provider.h"
#include "store/veko_database_helper.h"
#include "widgets/navigator.h"

#include <exception>
#include <utility>

namespace tixo::shell {

namespace {

VEKO_INTERFACE_PROVIDER& holder() { return VEKO_INTERFACE_INSTANCE(); }

void logFailure(const char* what, const std::exception& e) {
  tixoDebugSOCKET(QString::fromLatin1(what) + QStringLiteral("() failed: ") + QString::fromUtf8(e.what()));
}

// The fetches the handlers wait for answer empty when the server or the
// answer failed; the handler goes on as after an empty answer.
QCoro::Task<QList<GroupMainPtr>> groupsForSocket(QString usercode) {
  try {
    auto fetching = models::model_user::getGroup(std::move(usercode));
    QList<GroupMainPtr> groups = co_await fetching;
    co_return groups;
  } catch (const std::exception& e) {
    logFailure("getGroup", e);
  }
  co_return QList<GroupMainPtr>{};
}

QCoro::Task<QList<UserPtr>> membersForSocket(QString groupcode, QString usercode, bool force) {
  try {
    auto fetching =
        models::model_user::getUserListByGroupCode(std::move(groupcode), std::move(usercode), force);
    QList<UserPtr> users = co_await fetching;
    co_return users;
  } catch (const std::exception& e) {
    logFailure("getUserListByGroupCode", e);
  }
  co_return QList<UserPtr>{};
}

QCoro::Task<> platformInfoForSocket() {
  try {
    auto reading = holder().initPlatformInfomation();
    co_await reading;
  } catch (const std::exception& e) {
    logFailure("initPlatformInfomation", e);
  }
}

QCoro::Task<> naviCodeForSocket(QString text) {
  auto storing = VekoDatabaseHelper::instance().setNaviCode(std::move(text));
  co_await storing;
}

// After a reconnect or a wake: the messages sent meanwhile (the pool's
// fetch after the newest code it holds, filed into their rooms), the first
// open screen shown again when some came, then the badges.
QCoro::Task<> catchUp(QString reason) {
  const QString description = QStringLiteral("catch-up after ") + reason;
  // During the start, after its first screen: the load fetches what the
  // screen shows, and the catch-up's requests would only wait beside it.
  auto shown = startup::afterFirstScreen().whenShown();
  co_await shown;
  VEKO_INTERFACE_PROVIDER& h = holder();
  if (!h.userinfo || h.userinfo->userCode == QLatin1String("0")) co_return;
  auto fetching = h.messageUpdate(description);
  const ChatMessageList fresh = co_await fetching;
  tixoDebugSOCKET(description + QStringLiteral(": %1 new messages").arg(fresh.size()));
  if (!fresh.isEmpty()) {
    if (!state::socket_conn_hooks::updateRecentChatMessages(description) &&
        !state::socket_conn_hooks::refreshChatList()) {
      state::socket_conn_hooks::refreshGroupList();
    }
  }
  auto counting = Badgeprovider::instance().updateBddgeCount(description);
  co_await counting;
}

VekoGroupListViewStateApi* openGroupList() {
  return holder().groupListKey.stateAs<VekoGroupListViewStateApi>();
}

bool refreshGroupList() {
  VekoGroupListViewStateApi* list = openGroupList();
  if (!list) return false;
  tixo::detach(list->refreshList(), QStringLiteral("group list refresh"));
  return true;
}

bool refreshChatList() {
  auto* list = holder().chatListKey.stateAs<VekoChatListViewStateApi>();
  if (!list) return false;
  list->refresh();
  return true;
}

}  // namespace

void wireSocketHooks() {
  state::socket_hooks::Hooks& s = state::socket_hooks::hooks();
  s.buildNumber = [] { return holder().buildnumber; };
  s.appInfo = [] { return holder().appinfo; };
  s.initPlatformInfomation = &platformInfoForSocket;
  s.isDesktopPlatform = &platform::isDesktop;
  s.getGroup = &groupsForSocket;
  s.getUserListByGroupCode = &membersForSocket;
  s.getAndsetRoomTitle = [](VekoChatDataPtr chatData) {
    if (RoomMainPtr room = chatData ? chatData->getRoomInfo() : nullptr) {
      domain::get_roomtitle_helper::getAndsetRoomTitle(*room);
    }
  };
  s.isNotificationMuted = [](QString groupcode, QString roomcode) {
    return foundation::lib_veko_data_shared_preference::getVekoPreferBool(QStringLiteral("notification_mute"),
                                                                          groupcode, roomcode);
  };
  s.refreshGroupListIfOpen = [] { refreshGroupList(); };
  s.setNaviCode = &naviCodeForSocket;

  state::socket_conn_hooks::Hooks& c = state::socket_conn_hooks::hooks();
  c.refreshChatList = &refreshChatList;
  c.refreshGroupList = &refreshGroupList;
  c.catchUp = &catchUp;
}

}  // namespace tixo::shell
