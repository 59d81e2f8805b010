/*
 * Routes login completion and the keychain access for credentials either to an installed function
 * or to the built-in default. Each operation looks at its function slot when called: an empty slot
 * selects the default path, a filled one gets the arguments moved into it, and its awaited result
 * is returned unchanged. The setters write the same slots, so a replacement takes effect from the
 * next call, while a call already under way keeps the path it chose.
 */
#include "accounts/qr_login_hooks.h"

#include "accounts/login_processing.h"
#include "api/service_credential.h"
#include "foundation/debug_channels.h"
#include "platform/secure_store.h"

namespace tixo::accounts::qr_login_hooks {

namespace {

// A function-local static is built on first use, so a setter may run during another file's static
// initialisation and still find a constructed slot.
LoginProcessingFn& loginProcessingFn() {
  static LoginProcessingFn fn;
  return fn;
}
StoreCredentialFn& storeCredentialFn() {
  static StoreCredentialFn fn;
  return fn;
}
ReadCredentialFn& readCredentialFn() {
  static ReadCredentialFn fn;
  return fn;
}
RemoveCredentialFn& removeCredentialFn() {
  static RemoveCredentialFn fn;
  return fn;
}

}  // namespace

void setLoginProcessing(LoginProcessingFn fn) { loginProcessingFn() = std::move(fn); }
void setStoreCredential(StoreCredentialFn fn) { storeCredentialFn() = std::move(fn); }
void setReadCredential(ReadCredentialFn fn) { readCredentialFn() = std::move(fn); }
void setRemoveCredential(RemoveCredentialFn fn) { removeCredentialFn() = std::move(fn); }

QCoro::Task<> loginProcessing(UserPtr user) {
  if (!loginProcessingFn()) {
    // The full qualification matters: the bare name would find this function first and call
    // itself.
    auto task = tixo::accounts::loginProcessing(std::move(user));
    co_await task;
    co_return;
  }
  auto task = loginProcessingFn()(std::move(user));
  co_await task;
}

QCoro::Task<bool> storeLoginCredential(QString usercode, QString credential) {
  if (!storeCredentialFn()) {
    auto writing = tixo::platform::secureStore().write(credentialKey(usercode), credential);
    const tixo::platform::SecureStoreStatus status = co_await writing;
    if (status != tixo::platform::SecureStoreStatus::ok) {
      tixoDebugPrint(QStringLiteral("login credential not kept in the keychain: ") +
                     tixo::platform::secureStoreStatusName(status));
    }
    co_return status == tixo::platform::SecureStoreStatus::ok;
  }
  auto task = storeCredentialFn()(std::move(usercode), std::move(credential));
  const bool stored = co_await task;
  co_return stored;
}

QCoro::Task<QString> readLoginCredential(QString usercode) {
  if (!readCredentialFn()) {
    auto reading = tixo::platform::secureStore().read(credentialKey(usercode));
    const tixo::platform::SecretRead found = co_await reading;
    // A read for which found() is false becomes an empty string, so callers get no reason along
    // with it.
    co_return found.found() ? found.secret : QString();
  }
  auto task = readCredentialFn()(std::move(usercode));
  QString credential = co_await task;
  co_return credential;
}

QCoro::Task<bool> removeLoginCredential(QString usercode) {
  if (!removeCredentialFn()) {
    auto removing = tixo::platform::secureStore().remove(credentialKey(usercode));
    const tixo::platform::SecureStoreStatus status = co_await removing;
    if (status != tixo::platform::SecureStoreStatus::ok &&
        status != tixo::platform::SecureStoreStatus::notFound) {
      tixoDebugPrint(QStringLiteral("login credential not removed from the keychain: ") +
                     tixo::platform::secureStoreStatusName(status));
    }
    // A missing entry counts as success: removing the same credential twice gives ok, then
    // notFound, and both calls return true.
    co_return status == tixo::platform::SecureStoreStatus::ok ||
        status == tixo::platform::SecureStoreStatus::notFound;
  }
  auto task = removeCredentialFn()(std::move(usercode));
  const bool removed = co_await task;
  co_return removed;
}

QString credentialKey(const QString& usercode) { return tixo::api::credentialKey(usercode); }

}  // namespace tixo::accounts::qr_login_hooks
