#include "profile/profile_install.h"

#include "foundation/async.h"
#include "models/model_veko_chat_data.h"
#include "profile/bottom_sheet.h"
#include "profile/media_viewer.h"
#include "profile/profile_page.h"
#include "profile/settings_screens.h"
#include "profile/share_screen.h"
#include "profile/video_player.h"
#include "shell/navigator.h"
#include "socket/chat_share.h"
#include "widgets/user_item_hooks.h"

namespace tixo::profile {

void installProfileScreens() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  profile_media::chooseMediaBackend();

  using tixo::shell::registerScreen;
  registerScreen(QStringLiteral("VekoProfileView"), [](const QVariantMap& args) {
    return VekoProfileView::fromArgs(args, ProfileItemWidgetType::group_userprofile);
  });
  registerScreen(QStringLiteral("UserProfile"), [](const QVariantMap& args) {
    return VekoProfileView::fromArgs(args, ProfileItemWidgetType::home_userprofile);
  });
  registerScreen(QStringLiteral("openUserProfile"), [](const QVariantMap& args) {
    return VekoProfileView::fromArgs(args, ProfileItemWidgetType::group_userprofile);
  });
  registerScreen(QStringLiteral("MediaViewer"), &MediaViewer::fromArgs);
  registerScreen(QStringLiteral("VideoPlayerScreen"), &VideoPlayerScreen::fromArgs);
  registerScreen(QStringLiteral("VekoBottomSheet"), &VekoBottomSheet::fromArgs);
  registerScreen(api_chatDrive::kSharePageName, &VekoReceiveSharingIntentView::fromArgs);
  registerScreen(QStringLiteral("SettingScreen"), [](const QVariantMap& args) -> QWidget* {
    return new SettingScreen(args.value(QStringLiteral("caller")).toString());
  });
  registerScreen(QStringLiteral("AccountSetup_Page"),
                 [](const QVariantMap&) -> QWidget* { return new AccountSetup_Page; });
  registerScreen(QStringLiteral("UserInformationSetting"), [](const QVariantMap& args) -> QWidget* {
    return new UserInformationSetting(args.value(QStringLiteral("number"), 3).toInt());
  });

  // Member tiles open the member's profile page.
  user_item_hooks::setOpenUserProfile(
      [](QObject* context, GroupMainPtr group, RoomMainPtr room, UserPtr user) -> QCoro::Task<> {
        openUserProfile(context, std::move(group), std::move(room), std::move(user));
        co_return;
      });
}

}  // namespace tixo::profile
