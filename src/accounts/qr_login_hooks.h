#pragma once
// What the QR login needs of other parts, behind replaceable functions: the
// common login completion (tixo::accounts::loginProcessing by default) and
// the keychain that holds login credentials (the platform's secure store by
// default, entry credentialKey(usercode)). Tests install doubles.
//
// Installed functions are called on the UI thread. A function that returns a
// task may be a coroutine, but then a lambda that captures nothing (pass what
// it needs through the arguments).

#include "models/model_user.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

namespace tixo::accounts::qr_login_hooks {

// loginProcessing(user): wipes the previous login, stores the user, loads the
// start-up data and announces the user. Completes when the login is done.
using LoginProcessingFn = std::function<QCoro::Task<>(UserPtr user)>;
// Keeps a user's login credential in the keychain; true when it was stored.
using StoreCredentialFn = std::function<QCoro::Task<bool>(QString usercode, QString credential)>;
// The user's login credential from the keychain; empty when none is held.
using ReadCredentialFn = std::function<QCoro::Task<QString>(QString usercode)>;
// Removes the user's login credential from the keychain; true when no entry
// is left (also when there was none).
using RemoveCredentialFn = std::function<QCoro::Task<bool>(QString usercode)>;

// An empty function restores the default.
void setLoginProcessing(LoginProcessingFn fn);
void setStoreCredential(StoreCredentialFn fn);
void setReadCredential(ReadCredentialFn fn);
void setRemoveCredential(RemoveCredentialFn fn);

QCoro::Task<> loginProcessing(UserPtr user);
QCoro::Task<bool> storeLoginCredential(QString usercode, QString credential);
QCoro::Task<QString> readLoginCredential(QString usercode);
QCoro::Task<bool> removeLoginCredential(QString usercode);

// The keychain entry that holds a user's login credential.
QString credentialKey(const QString& usercode);

}  // namespace tixo::accounts::qr_login_hooks
