#pragma once
// Registers the profile, media, share and settings screens with the
// navigator by name and points the lower layers' hooks at them: the member
// tiles' profile opening and the chat-room push of a new personal room. It
// also chooses Qt Multimedia's backend before anything plays. The start-up
// calls it once (shell/app_wiring.cpp).
//
//   "VekoProfileView"               {user, group, room, profileType}
//   "UserProfile"                   the own profile from the group list
//   "openUserProfile"               the own profile from the chat list
//   "MediaViewer"                   {items, start}
//   "VideoPlayerScreen"             {item (JSON text), showTopBar}
//   "VekoBottomSheet"               {page, isExitDragDown}
//   "VekoReceiveSharingIntentView"  {hasMessage, chatMessage, shareRequest}
//   "SettingScreen"                 {caller}
//   "AccountSetup_Page", "UserInformationSetting" {number}

namespace tixo::profile {

void installProfileScreens();

}  // namespace tixo::profile
