#pragma once
// The one routine that completes every login (e-mail, social, QR): it wipes
// what an earlier login left (local database, preferences, in-memory
// holders), stores the new user as the only row of veko_user, runs the
// start-up load for that user, announces the user to the socket server and
// marks the process as logged in. It neither navigates nor touches the
// caller's own flags; the caller sets the signed-in flag and opens the
// group list afterwards.
//
// While it runs, VEKO_INTERFACE_PROVIDER::isLoginProcess is true and the
// processing text names the step. A step that fails ends the routine with
// that failure (the exception reaches the caller); isLoginProcess is cleared
// on every failure so that the processing form resets and the caller's
// screen is usable again.

#include "models/model_user.h"

#include <qcoro/qcorotask.h>

namespace tixo::accounts {

// A user whose code is "0" completes at once with nothing but a log line.
QCoro::Task<> loginProcessing(UserPtr user);

}  // namespace tixo::accounts
