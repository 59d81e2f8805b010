/*
 * Ties each route's argument type to a factory for its screen, so code elsewhere can open a screen
 * by pushing arguments, without knowing the widget class. The media backend is chosen before the
 * registrations. The last step hands the member tiles a callback, through which that layer reaches
 * the profile page.
 */
#include "profile/profile_install.h"

#include "foundation/async.h"
#include "models/model_veko_chat_data.h"
#include "profile/bottom_sheet.h"
#include "profile/media_viewer.h"
#include "profile/profile_page.h"
#include "profile/settings_screens.h"
#include "profile/share_screen.h"
#include "profile/video_player.h"
#include "widgets/chat_share.h"
#include "widgets/navigator.h"
#include "widgets/user_item_hooks.h"

namespace tixo::profile {

void installProfileScreens() {
  // Set before the work begins, so a repeated call returns at once and nothing is registered
  // twice.
  static bool installed = false;
  if (installed) return;
  installed = true;
  profile_media::chooseMediaBackend();

  using namespace tixo::routes;
  using tixo::shell::registerScreen;
  registerScreen<ProfileViewArgs>(&VekoProfileView::fromArgs);
  registerScreen<MediaViewerArgs>(&MediaViewer::fromArgs);
  registerScreen<VideoPlayerArgs>(&VideoPlayerScreen::fromArgs);
  registerScreen<BottomSheetArgs>(&VekoBottomSheet::fromArgs);
  registerScreen<socket::api_chatDrive::SharePageArgs>(&VekoReceiveSharingIntentView::fromArgs);
  registerScreen<SettingScreenArgs>(
      [](const SettingScreenArgs& args) -> QWidget* { return new SettingScreen(args.caller); });
  registerScreen<AccountSetupArgs>([](const AccountSetupArgs&) -> QWidget* { return new AccountSetup_Page; });
  registerScreen<UserInformationSettingArgs>([](const UserInformationSettingArgs& args) -> QWidget* {
    return new UserInformationSetting(args.number);
  });

  // Member tiles open the member's profile page.
  widgets::user_item_hooks::setOpenUserProfile(
      [](QObject* context, GroupMainPtr group, RoomMainPtr room, UserPtr user) -> QCoro::Task<> {
        // The task ends right after the push; it does not wait until the page is closed.
        openUserProfile(context, std::move(group), std::move(room), std::move(user));
        co_return;
      });
}

}  // namespace tixo::profile
