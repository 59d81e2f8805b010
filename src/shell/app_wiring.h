#pragma once
// The one place where the start-up connects the parts of the application to
// each other: it points the lower layers' hooks at the state holders that
// own them, installs the shared display pieces (snack overlay, PDF viewer
// screens) and the send pipeline's hooks into the UI. Every window runs it
// once, before anything reads a record; a second call changes nothing.

#include <QStringList>

namespace tixo::platform {
class RelayPushMessaging;
class SheetIncomingCalls;
}  // namespace tixo::platform

namespace tixo::shell {

void wireApplicationServices();

// The hooks that are still empty, as "table.hook" (socket_hooks.getGroup),
// over every table whose empty hooks stand in for an operation. After
// wireApplicationServices only the targets that have not been built yet
// remain (docs/ARCHITECTURE.md keeps their list).
QStringList unsetApplicationHooks();
// Logs unsetApplicationHooks() once per process; the start-up calls it
// after the wiring.
void logUnsetApplicationHooks();

// The send pipeline's hooks (alerts, snacks, link previews, sounds, the
// user refresh); part of wireApplicationServices.
void wireChatSendHooks();
// The schedules' month picker as the chat room's date-search calendar.
void installRoomCalendar();
// The same picker as the school-life meal list's day picker.
void installMealCalendar();

// The socket service's hooks into the holders, pools, store and open
// screens (and the member tile's profile opening); part of
// wireApplicationServices.
void wireSocketHooks();

// The call screen, the phone's incoming-call interface and the device
// permissions behind the socket service's and the file sharing's hooks;
// part of wireApplicationServices.
void wireCallHooks();

// In the phone layout: the push and incoming-call layers that stand in for
// the phone's own on this machine (the relay's call pushes ring in the
// incoming-call sheets); nothing in the desktop layout. Part of
// wireApplicationServices.
void installPhoneCallLayers();
// The layers installed, null when none is (the desktop layout).
platform::SheetIncomingCalls* phoneIncomingCalls();
platform::RelayPushMessaging* phonePushMessaging();

}  // namespace tixo::shell
