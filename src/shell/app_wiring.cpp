#include "shell/app_wiring.h"

#include "accounts/qr_login_page.h"
#include "accounts/signup_screens.h"
#include "accounts/social_login.h"
#include "accounts/start_screen.h"
#include "api/file_cache.h"
#include "api/http_helper_accounts.h"
#include "box/model/box_interface_provider.h"
#include "chatlist/chat_list_view.h"
#include "chatlist/group_list.h"
#include "chatroom/chat_room_install.h"
#include "chatroom/chat_room_view.h"
#include "models/model_room_pool_install.h"
#include "records/data/edr_providers.h"
#include "shell/main_home.h"
#include "state/admin_central_provider.h"
#include "state/emotion_interface_provider.h"
#include "state/notifications_provider.h"
#include "state/schedule_interface_provider.h"
#include "state/veko_interface_provider.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/pdf_viewer_page.h"

namespace tixo::shell {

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
  edr_data::installEdrDataHolders();
  installPoolHooks();
  tixo::api::installAccountsHooks();
  tixo::api::installGeneralCacheClearer();

  // Shared display pieces.
  tixo::widgets::installSnackPresenter();
  installPdfViewerScreens();

  // Screens, reached by name through the navigator.
  installHomeScreens();
  tixo::accounts::installAccountScreens();
  installSignupScreens();
  installQrLoginScreens();
  installGroupListScreens();
  installChatListScreens();
  chatroom::installChatRoomScreens();
  tixo::accounts::setLoginButtonGroupFactory(
      [](std::function<void(bool)> onProcessing, bool insideAccountSettings, QWidget* parent) -> QWidget* {
        return new tixo::accounts::SocialLoginButtons(
            tixo::accounts::SocialLoginOptions{std::move(onProcessing), insideAccountSettings}, parent);
      });

  wireChatSendHooks();

  // The open chat room, for the socket service and the holders.
  chatroom::installChatRoomHooks();
}

}  // namespace tixo::shell
