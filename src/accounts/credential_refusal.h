#pragma once
// What the window does when the service refuses the signed-in user's login
// credential on a call (401 "missing", "unknown", "revoked" or "deleted":
// a logout elsewhere revoked it, the account was deleted, the service no
// longer knows it): the user goes back to the start screen and signs in
// again. Her cache stays; a sign-in as the same user keeps it
// (loginProcessing). Any other failure of a call never gets here.
//
// The request frame only reports the refusal; the shell points its report
// at returnToStartScreen.

#include <QString>

#include <qcoro/qcorotask.h>

namespace tixo::accounts::credential_refusal {

// Nothing while nobody is signed in, while a login is being completed (it
// ends on its own) or in a sub window (its opener answers the same refusal).
// Several refusals in a row sign out once.
QCoro::Task<> returnToStartScreen(QString reason);

}  // namespace tixo::accounts::credential_refusal
