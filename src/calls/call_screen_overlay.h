#pragma once
// Opening and removing the call screen's layer over the application's
// window. There is at most one call screen: while one is open (or the
// socket service reports a call under way) nothing else opens.
//
// The profile's call entries open the caller's side and wait until it has
// closed; the socket service opens the callee's side from an accepted
// incoming call and removes it when the screen calls its onClose.

#include "foundation/json.h"
#include "models/model_user.h"
#include "widgets/calls_routes.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <functional>

namespace tixo::calls {

// Shows the screen over the window of `context` (the root window when that
// is no widget) and completes when it has closed; at once when a call is
// already on.
QCoro::Task<> showCallScreenOver(QObject* context, tixo::routes::PhoneScreenArgs args);

// The callee's screen of an accepted incoming call: mode "accept", the call
// type, call id and session id from the payload's "msgType", "id" and
// "sessionId" (absent: "undefined"), the caller as peer. onClose runs when
// the screen ends; false when it could not be shown.
bool showAcceptedCallScreen(UserPtr caller, const tixo::Json& payload, std::function<void()> onClose);

// The callee's arguments as showAcceptedCallScreen builds them.
tixo::routes::PhoneScreenArgs acceptedCallArgs(UserPtr caller, const tixo::Json& payload);

// Takes the open call screen away (its layer ends the call as it goes);
// nothing when none is open.
void removeCallScreen();

}  // namespace tixo::calls
