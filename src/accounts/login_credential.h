#pragma once
// The login credential of the signed-in user, as the sign-ins, the logout and
// the account deletion handle it.
//
// Every sign-in ends with one: it is held for the running program (the
// calls to the service present it, api/service_credential.h) and kept in the
// keychain under the user's entry, so that the next start presents it
// without a new sign-in. A machine without a keyring holds it in memory
// only: the next start asks to sign in again.
//
// The credential never goes to a log line, the preferences or the cache.

#include <QString>

#include <qcoro/qcorotask.h>

namespace tixo::accounts::login_credential {

// Holds the user's credential for this run and keeps it in the keychain.
// True when the keychain took it (false: held in memory only).
QCoro::Task<bool> keep(QString usercode, QString credential);

// Logout: asks the service to end the held credential (presenting it), then
// drops it here (memory and keychain) whatever the answer, so an unreachable
// service never leaves it behind. True when the service confirmed.
QCoro::Task<bool> revokeAndForget(QString usercode);

// Drops the credential here without asking the service (an account the
// service deleted, a credential it refused).
QCoro::Task<> forget(QString usercode);

}  // namespace tixo::accounts::login_credential
