#include "accounts/qr_login_hooks.h"

#include "accounts/login_processing.h"
#include "foundation/debug_channels.h"
#include "platform/secure_store.h"

namespace tixo::accounts::qr_login_hooks {

namespace {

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

}  // namespace

void setLoginProcessing(LoginProcessingFn fn) { loginProcessingFn() = std::move(fn); }
void setStoreCredential(StoreCredentialFn fn) { storeCredentialFn() = std::move(fn); }
void setReadCredential(ReadCredentialFn fn) { readCredentialFn() = std::move(fn); }

QCoro::Task<> loginProcessing(UserPtr user) {
  if (!loginProcessingFn()) {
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
      tixoDebugPrint(QStringLiteral("QR login: credential not stored: ") +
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
    co_return found.found() ? found.secret : QString();
  }
  auto task = readCredentialFn()(std::move(usercode));
  QString credential = co_await task;
  co_return credential;
}

QString credentialKey(const QString& usercode) { return QStringLiteral("login_credential_") + usercode; }

}  // namespace tixo::accounts::qr_login_hooks
