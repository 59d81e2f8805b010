#pragma once
// The login credential of an account that signs in by e-mail.
//
// Right after "loginuser" accepts the address and the password, the e-mail
// sign-in asks the service for the account's credential with the same two
// and a label of this device. The credential is held for the running
// program and kept in the keychain under the user's code
// (login_credential::keep); the calls to the service present it, and a phone
// approves a QR login with it.

#include <QString>

#include <qcoro/qcorotask.h>

namespace tixo::accounts::qr_login {

// Asks the server for the account's login credential and keeps it. True
// when one is held afterwards (in memory at least); false when the service
// gave none, or gave one for another user than expectedUsercode (when that
// is given). Failures are logged without the password or the credential.
QCoro::Task<bool> obtainLoginCredential(QString email, QString password, QString expectedUsercode = {});

}  // namespace tixo::accounts::qr_login
