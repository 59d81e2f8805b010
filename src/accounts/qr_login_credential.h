#pragma once
// The login credential that a phone presents when it approves a QR login.
//
// A desktop that logs in by QR code receives one with the approval. An
// account that signs in by e-mail asks for one right after its sign-in, with
// the address and password it just used. Either way the credential lives in
// the keychain only, under the user's code.

#include <QString>

#include <qcoro/qcorotask.h>

namespace tixo::accounts::qr_login {

// Asks the server for the account's login credential and keeps it in the
// keychain. True when one is held afterwards; failures are logged without the
// password or the credential.
QCoro::Task<bool> obtainLoginCredential(QString email, QString password);

}  // namespace tixo::accounts::qr_login
