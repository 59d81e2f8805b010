// The calls' hooks: the call screen for the profile's call entries and for
// the socket service's accepted incoming calls, the phone's incoming-call
// interface (its answers reach the group list; a call of an id ends there),
// and the device permissions the socket service and file sharing ask for.

#include "calls/call_screen_overlay.h"
#include "chatlist/group_list_intake.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "platform/permissions.h"
#include "platform/push.h"
#include "profile/profile_actions.h"
#include "shell/app_wiring.h"
#include "socket/api_chat_drive.h"
#include "state/socket_hooks.h"

namespace tixo::shell {

namespace {

QCoro::Task<bool> permissionDenied(QString name) {
  const std::optional<platform::Permission> permission = platform::permissionNamed(name);
  if (!permission) {
    tixoDebugPrint(QStringLiteral("permission status of an unknown permission: ") + name);
    co_return false;
  }
  auto reading = platform::isPermissionDenied(*permission);
  const bool denied = co_await reading;
  co_return denied;
}

QCoro::Task<> requestPermissionNamed(QString name) {
  const std::optional<platform::Permission> permission = platform::permissionNamed(name);
  if (!permission) {
    tixoDebugPrint(QStringLiteral("request of an unknown permission: ") + name);
    co_return;
  }
  auto asking = platform::permissions().request(*permission);
  const platform::PermissionStatus answer = co_await asking;
  tixoDebugPrint(QStringLiteral("permission ") + name + QStringLiteral(": ") +
                 platform::permissionStatusName(answer));
}

QCoro::Task<QString> storageStatus() {
  auto reading = platform::permissions().status(platform::Permission::storage);
  const platform::PermissionStatus status = co_await reading;
  co_return platform::permissionStatusName(status);
}

QCoro::Task<> requestStorage() {
  auto asking = requestPermissionNamed(QStringLiteral("storage"));
  co_await asking;
}

QCoro::Task<> endIncomingCall(QString callId) {
  auto ending = platform::incomingCalls().endCall(std::move(callId));
  co_await ending;
}

chatlist::group_list_intake::CallEventKind intakeKind(platform::IncomingCallEventKind kind) {
  switch (kind) {
    case platform::IncomingCallEventKind::accept:
      return chatlist::group_list_intake::CallEventKind::accept;
    case platform::IncomingCallEventKind::decline:
      return chatlist::group_list_intake::CallEventKind::decline;
    case platform::IncomingCallEventKind::timeout:
      return chatlist::group_list_intake::CallEventKind::timeout;
    case platform::IncomingCallEventKind::other:
      break;
  }
  return chatlist::group_list_intake::CallEventKind::other;
}

}  // namespace

void wireCallHooks() {
  state::socket_hooks::Hooks& s = state::socket_hooks::hooks();
  s.showCallScreen = [](UserPtr caller, tixo::Json payload, std::function<void()> onClose) {
    return tixo::calls::showAcceptedCallScreen(std::move(caller), payload, std::move(onClose));
  };
  s.removeCallScreen = &tixo::calls::removeCallScreen;
  s.endPlatformCall = [](QString callId) {
    tixo::detach(endIncomingCall(std::move(callId)), QStringLiteral("end of the incoming call"));
  };
  s.isPermissionDenied = &permissionDenied;
  s.requestPermissionOf = &requestPermissionNamed;

  socket::api_chatDrive::Hooks& d = socket::api_chatDrive::hooks();
  d.storagePermissionStatus = &storageStatus;
  d.requestStoragePermission = &requestStorage;

  profile::profile_actions::setShowCallScreen(&tixo::calls::showCallScreenOver);

  // What the user does with an incoming call the phone shows reaches the
  // group list's intake (the accepted call opens the call screen there).
  chatlist::group_list_intake::hooks().subscribeCallEvents =
      [](chatlist::group_list_intake::CallEventFn onEvent) {
        return platform::incomingCalls().subscribe([onEvent](platform::IncomingCallEvent event) {
          onEvent(intakeKind(event.kind), std::optional<tixo::Json>(std::move(event.body)));
        });
      };
}

}  // namespace tixo::shell
