#pragma once
// The profile family's screens as other screens open them: the typed
// arguments of each (widgets/screen_args.h) and the openers that stand in
// front of them. Callers include this header, not the screens'.
//
//   VekoProfileView         a member's profile page
//   MediaViewer             pictures and videos over the whole window
//   VideoPlayerScreen       one video attachment, as a page of its own
//   VekoBottomSheet         any page as a full-window sheet
//   SettingScreen           the settings hub, with its caller's name
//   AccountSetup_Page       the account page
//   UserInformationSetting  the member's own record in the current group

#include "foundation/json.h"
#include "models/model_group.h"
#include "models/model_room_main.h"
#include "models/model_user.h"
#include "profile/media_viewer_rules.h"
#include "profile/profile_rules.h"
#include "widgets/screen_args.h"

#include <QObject>
#include <QString>

class QWidget;

namespace tixo::routes {

using tixo::shell::arg;
using tixo::shell::requiredArg;

struct ProfileViewArgs {
  static constexpr char kScreen[] = "VekoProfileView";
  UserPtr user{};
  GroupMainPtr group{};  // none: the current group
  RoomMainPtr room{};
  ProfileItemWidgetType profileType = ProfileItemWidgetType::group_userprofile;
  static constexpr auto fields() {
    return std::tuple{requiredArg("user", &ProfileViewArgs::user), arg("group", &ProfileViewArgs::group),
                      arg("room", &ProfileViewArgs::room), arg("profileType", &ProfileViewArgs::profileType)};
  }
};

struct MediaViewerArgs {
  static constexpr char kScreen[] = "MediaViewer";
  profile::media_viewer_rules::MediaItems items{};  // the caller's list, read and written back
  int start = 0;                                    // negative: the last item
  static constexpr auto fields() {
    return std::tuple{requiredArg("items", &MediaViewerArgs::items), arg("start", &MediaViewerArgs::start)};
  }
};

struct VideoPlayerArgs {
  static constexpr char kScreen[] = "VideoPlayerScreen";
  tixo::Json item{};  // a media item: file, infomation.filename, usercode, userinfomation, utctime
  bool showTopBar = true;
  static constexpr auto fields() {
    return std::tuple{requiredArg("item", &VideoPlayerArgs::item),
                      arg("showTopBar", &VideoPlayerArgs::showTopBar)};
  }
};

struct BottomSheetArgs {
  static constexpr char kScreen[] = "VekoBottomSheet";
  QWidget* page = nullptr;  // the sheet takes it over
  bool isExitDragDown = true;
  static constexpr auto fields() {
    return std::tuple{requiredArg("page", &BottomSheetArgs::page),
                      arg("isExitDragDown", &BottomSheetArgs::isExitDragDown)};
  }
};

struct SettingScreenArgs {
  static constexpr char kScreen[] = "SettingScreen";
  QString caller{};  // "group_list", "chat_list", "shopping", ... (the entries shown)
  static constexpr auto fields() { return std::tuple{arg("caller", &SettingScreenArgs::caller)}; }
};

struct AccountSetupArgs {
  static constexpr char kScreen[] = "AccountSetup_Page";
  static constexpr auto fields() { return std::tuple{}; }
};

struct UserInformationSettingArgs {
  static constexpr char kScreen[] = "UserInformationSetting";
  int number = 3;  // linked users and pending codes shown together
  static constexpr auto fields() { return std::tuple{arg("number", &UserInformationSettingArgs::number)}; }
};

}  // namespace tixo::routes

// Opens the member's profile page over the calling screen (after the
// selection haptic and its debug line) and returns at once.
void openUserProfile(QObject* context, GroupMainPtr group, RoomMainPtr room, UserPtr user,
                     ProfileItemWidgetType profileType = ProfileItemWidgetType::group_userprofile);

// Sorts chat items (those with "msgcode") by message code, finds the start
// item (msgcode, when not "undefined", else index) and opens the media
// viewer over the very list; nothing for no items.
void openMediaViewer(QObject* context, tixo::profile::media_viewer_rules::MediaItems items, int index = 0,
                     QString msgcode = QStringLiteral("undefined"));
