#pragma once
// Signing in for tests that skip the sign-in screens but then call the
// service as a signed-in user: the same calls the e-mail sign-in makes
// ("loginuser", then the account's login credential), after which every
// call of the client presents that credential. A member without a password
// (invited, QR or social) signs in with a credential minted straight into
// the service's state (service_credentials.h: actAs).

#include "models/model_user.h"

#include <QList>
#include <QString>

namespace tixo::test {

// "loginuser" with the address and password, then the credential of the
// account, held and presented as the e-mail sign-in holds it. The answer of
// "loginuser" (its first record of result code "0" is the user); an empty
// list, with the failure added to the test, when either step fails.
QList<UserPtr> signInByEmail(const QString& email, const QString& password);

}  // namespace tixo::test
