#include "accounts/qr_login_hooks.h"

#include "foundation/debug_channels.h"

namespace qr_login_hooks {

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
    tixoDebugPrint(QStringLiteral("QR login: no login completion is installed"));
    co_return;
  }
  auto task = loginProcessingFn()(std::move(user));
  co_await task;
}

QCoro::Task<bool> storeLoginCredential(QString usercode, QString credential) {
  if (!storeCredentialFn()) co_return false;
  auto task = storeCredentialFn()(std::move(usercode), std::move(credential));
  const bool stored = co_await task;
  co_return stored;
}

QCoro::Task<QString> readLoginCredential(QString usercode) {
  if (!readCredentialFn()) co_return QString();
  auto task = readCredentialFn()(std::move(usercode));
  QString credential = co_await task;
  co_return credential;
}

QString credentialKey(const QString& usercode) { return QStringLiteral("login_credential_") + usercode; }

}  // namespace qr_login_hooks
