#pragma once
// Login credentials of localservice's users for tests that call it as those
// users without going through a sign-in: minted straight into the state file
// of a service the test started (its data folder is the test's own), as the
// service itself keeps them (the SHA-256 digest only).

#include <QString>

namespace tixo::test {

// A fresh live credential of the user, or an empty text when the state file
// could not be written (the failure is added to the test).
QString mintCredential(const QString& dataDir, const QString& usercode);
// The same credential marked revoked, as a logout leaves it.
bool revokeMintedCredential(const QString& dataDir, const QString& credential);

// Presents the credential on the client's calls from now on (empty: none).
void presentCredential(const QString& credential);
// Mints the user's credential and presents it: the test acts as that user.
QString actAs(const QString& dataDir, const QString& usercode);

}  // namespace tixo::test
