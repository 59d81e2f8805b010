/*
 * Moves one login credential in and out of two places: the copy the running program presents to
 * the service, and the user's keychain entry. Memory changes first in each routine, before any
 * wait, so calls made meanwhile already see the new state. The keychain step comes last.
 */
#include "accounts/login_credential.h"

#include "accounts/qr_login_hooks.h"
#include "api/http_api_client.h"
#include "api/http_sauth_helper.h"
#include "api/service_credential.h"
#include "foundation/debug_channels.h"

#include <exception>

namespace tixo::accounts::login_credential {

QCoro::Task<bool> keep(QString usercode, QString credential) {
  // Set before the next line moves the string away. It stays set when the keychain refuses, which
  // only turns the result false.
  tixo::api::setServiceCredential(credential);
  auto storing = qr_login_hooks::storeLoginCredential(usercode, std::move(credential));
  const bool stored = co_await storing;
  if (!stored) tixoDebugPrint(QStringLiteral("login credential held for this run only"));
  co_return stored;
}

QCoro::Task<bool> revokeAndForget(QString usercode) {
  // Copied before the clear because the revoke still has to send it. When it is empty the service
  // is not asked, and only the keychain entry is removed.
  const QString credential = tixo::api::serviceCredential();
  // Dropped before the answer: the revoke presents it as its own
  // authorization, and whatever the service answers (a refusal of a
  // credential it no longer knows included) is about nobody signed in here.
  tixo::api::clearServiceCredential();
  bool revoked = false;
  if (!credential.isEmpty()) {
    try {
      tixo::api::HttpSauthHelper helper;
      auto revoking = helper.revokeCredential(credential);
      const tixo::api::HttpResult result = co_await revoking;
      if (result.ok()) {
        const tixo::JsonDocument doc = tixo::api::HttpApiClient::readAnswer(result);
        revoked = doc.root().boolean("ok");
      } else {
        tixoDebugPrint(QStringLiteral("logout: the credential was not revoked [%1]").arg(result.status));
      }
    } catch (const std::exception& e) {
      tixoDebugPrint(QStringLiteral("logout: the revoke answer could not be read: ") +
                     QString::fromUtf8(e.what()));
    }
  }
  auto removing = qr_login_hooks::removeLoginCredential(usercode);
  co_await removing;
  co_return revoked;
}

QCoro::Task<> forget(QString usercode) {
  tixo::api::clearServiceCredential();
  auto removing = qr_login_hooks::removeLoginCredential(std::move(usercode));
  co_await removing;
}

}  // namespace tixo::accounts::login_credential
