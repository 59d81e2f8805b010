#pragma once
// The calls family's screen as other parts open it: the call screen's typed
// arguments. The screen itself is a layer over the application's window
// (calls/phone_screen.h), opened through calls/call_screen_overlay.h; the
// profile's call entries and the socket service's accepted incoming calls
// reach it through the hooks the shell installs.

#include "models/model_user.h"
#include "widgets/screen_args.h"

#include <QString>

namespace tixo::routes {

using tixo::shell::arg;

// One one-to-one call, on either side.
struct PhoneScreenArgs {
  static constexpr char kScreen[] = "PhoneScreen";
  QString mode{};      // "request" (the caller) or "accept" (the callee)
  QString callType{};  // "teethtalk" (voice) or "facetalk" (video)
  QString callId{};    // a version-4 UUID the caller made
  // The caller's peer's user code, or the incoming call's session id;
  // "undefined" when none is given.
  QString sessionId = QStringLiteral("undefined");
  UserPtr peer{};  // the called member, or the caller
  static constexpr auto fields() {
    return std::tuple{arg("mode", &PhoneScreenArgs::mode), arg("callType", &PhoneScreenArgs::callType),
                      arg("callId", &PhoneScreenArgs::callId), arg("sessionId", &PhoneScreenArgs::sessionId),
                      arg("peer", &PhoneScreenArgs::peer)};
  }
};

}  // namespace tixo::routes
