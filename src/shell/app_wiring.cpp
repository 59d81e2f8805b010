#include "shell/app_wiring.h"

#include "accounts/credential_refusal.h"
#include "accounts/flush_local_data.h"
#include "accounts/qr_login_page.h"
#include "accounts/signup_screens.h"
#include "accounts/social_login.h"
#include "accounts/start_screen.h"
#include "admin/main_frame.h"
#include "announcements/announcements_install.h"
#include "api/file_cache.h"
#include "api/http_helper_accounts.h"
#include "api/service_credential.h"
#include "box/answer/layout_box_response_view.h"
#include "box/check/check_install.h"
#include "box/editor/view/box_editor_screens.h"
#include "box/lists/box_list_screens.h"
#include "chatlist/box_sub_window.h"
#include "chatlist/chat_list_view.h"
#include "chatlist/group_list.h"
#include "chatroom/attendance_page.h"
#include "chatroom/chat_room_install.h"
#include "chatroom/chat_room_view.h"
#include "chatroom/room_pages.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "membership/membership_install.h"
#include "profile/profile_install.h"
#include "records/editor/edr_list_view.h"
#include "records/portfolio/ref_box_view.h"
#include "schedule/schedule_room_link.h"
#include "schedule/schedule_screens.h"
#include "schoollife/schoollife_install.h"
#include "shell/app_start.h"
#include "shell/main_home.h"
#include "sidepages/sidepages_install.h"
#include "socket/veko_socketservice_provider.h"
#include "state/admin_central_provider.h"
#include "state/box_interface_provider.h"
#include "state/edr_providers.h"
#include "state/emotion_interface_provider.h"
#include "state/model_room_pool_install.h"
#include "state/schedule_interface_provider.h"
#include "state/veko_interface_provider.h"
#include "store/veko_database_helper.h"
#include "widgets/file_dialogs.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/notice_dialog.h"
#include "widgets/notifications_provider.h"
#include "widgets/pdf_viewer_page.h"

namespace tixo::shell {

namespace {

// A record change reaches the group's other clients as a record task on the
// socket.
QCoro::Task<> announceEdrChangeOnSocket(QString groupcode, EdrDataScope scope, QString dataCode) {
  auto sending = VEKO_SOCKETSERVICE_INSTANCE().sendUpdateEdrSignalToServer(groupcode, scope, dataCode);
  co_await sending;
}

// A cache the store found damaged comes back as a fresh file holding only
// the login: the normal start-up load reads it and fetches the rest again.
QCoro::Task<> reloadAfterCacheRebuild(bool loginKept) {
  static bool reloading = false;
  if (reloading) co_return;  // the load under way fetches what the fresh file lacks
  reloading = true;
  tixoDebugPrint(QStringLiteral("the local cache was damaged and rebuilt (login ") +
                 (loginKept ? QStringLiteral("kept") : QStringLiteral("lost")) +
                 QStringLiteral("): loading again"));
  auto loading = loadAndRecover(QStringLiteral("cache rebuilt"));
  co_await loading;
  reloading = false;
}

}  // namespace

void wireApplicationServices() {
  static bool wired = false;
  if (wired) return;
  wired = true;

  // The holders first: the record layer's hooks point at them before any
  // record is read.
  VEKO_INTERFACE_INSTANCE().install();
  NotificationsProvider::instance().install();  // after the interface holder's
  BOX_INTERFACE_PROVIDER::instance().install();
  EMOTION_INTERFACE_PROVIDER::instance().install();
  SCHEDULE_INTERFACE_PROVIDER::instance().install();
  ADMIN_CENTRAL_PROVIDER::instance().install();
  state::edr_data::installEdrDataHolders();
  state::edr_data::setAnnounceEdrChange(&announceEdrChangeOnSocket);
  installPoolHooks();
  tixo::api::installAccountsHooks();
  tixo::api::installGeneralCacheClearer();
  // Logout and deletion close the box workspace window before the data go.
  tixo::accounts::setSubWindowCloser(&chatlist::box_sub_window::closeAllSubWindows);
  // A credential the service refuses takes the user back to the start
  // screen (her cache kept); the request frame only reports it.
  tixo::api::setCredentialRefusedHandler([](const QString& reason) {
    tixo::detach(tixo::accounts::credential_refusal::returnToStartScreen(reason),
                 QStringLiteral("credential refused"));
  });

  // Shared display pieces.
  tixo::widgets::installSnackPresenter();
  tixo::widgets::installNoticeDialog();  // the notices of the records and pools layers
  tixo::widgets::installFileDialogs();   // the platform's open and save dialogs
  installPdfViewerScreens();

  // Screens, reached by name through the navigator.
  installHomeScreens();
  tixo::accounts::installAccountScreens();
  installSignupScreens();
  installQrLoginScreens();
  installGroupListScreens();
  installChatListScreens();
  chatroom::installChatRoomScreens();
  chatroom::installAttendanceScreen();  // "BleScreen", opened from the chat list's header
  // The box workspace and the sub window's root.
  records::editor::edr_editor::installRecordEditorScreens();
  tixo::records::portfolio::installPortfolioScreens();  // "RefBoxView", the record editor's reference layer
  box::box_list_screens::installBoxListScreens();
  admin::installAdminScreens();
  // The fill-in screen of a received box (and its signature pad).
  LayoutBoxResponseView::install();
  box::box_check::installBoxCheckScreens();            // the sender's response check screen
  box::box_editor_screens::installBoxEditorScreens();  // the box edit and form write views
  membership::installMembershipScreens();              // invitations, QR scan, group search and editing
  tixo::sidepages::installSidePages();  // debug report, licences, terms and privacy, the shopping pages
  // The school groups' tabs: the news read from the school's web site, and
  // the timetables and meals (whose day picker is the schedules' calendar).
  tixo::announcements::installAnnouncementScreens();
  tixo::schoollife::installSchoolLifeScreens();

  // Schedules: their screens by name, and the open room as they ask for it
  // (the room screen's state implements ScheduleRoomApi).
  schedule::schedule_screens::installScheduleScreens();
  schedule::schedule_room::hooks().openRoom = [] {
    return VEKO_INTERFACE_INSTANCE().chatInterfaceKey.stateAs<ScheduleRoomApi>();
  };

  // Profiles, the media viewer, sharing and the settings (they also choose
  // Qt Multimedia's backend before anything plays).
  tixo::profile::installProfileScreens();
  tixo::accounts::setLoginButtonGroupFactory(
      [](std::function<void(bool)> onProcessing, bool insideAccountSettings, QWidget* parent) -> QWidget* {
        return new tixo::accounts::SocialLoginButtons(
            tixo::accounts::SocialLoginOptions{std::move(onProcessing), insideAccountSettings}, parent);
      });

  wireChatSendHooks();
  wireSocketHooks();
  wireCallHooks();
  installPhoneCallLayers();

  // The open chat room, for the socket service and the holders.
  chatroom::installChatRoomHooks();
  chatroom::installRoomPages();
  installRoomCalendar();
  installMealCalendar();
  QObject::connect(&VekoDatabaseHelper::instance(), &VekoDatabaseHelper::cacheWasRebuilt, [](bool loginKept) {
    tixo::detach(reloadAfterCacheRebuild(loginKept), QStringLiteral("reload after cache rebuild"));
  });
}

}  // namespace tixo::shell
