#include "accounts/qr_login_credential.h"

#include "accounts/qr_login_hooks.h"
#include "api/http_api_client.h"
#include "api/http_sauth_helper.h"
#include "foundation/debug_channels.h"

#include <exception>

namespace tixo::accounts::qr_login {

QCoro::Task<bool> obtainLoginCredential(QString email, QString password) {
  try {
    tixo::api::HttpSauthHelper helper;
    auto task = helper.issueCredential(email, password);
    const tixo::api::HttpResult result = co_await task;
    if (!result.ok()) {
      tixoDebugPrint(QStringLiteral("ERROR: issueCredential() [%1]").arg(result.status));
      co_return false;
    }
    const tixo::JsonDocument doc = tixo::api::HttpApiClient::readAnswer(result);
    const QString usercode = doc.root().text("usercode");
    const QString credential = doc.root().text("credential");
    if (usercode.isEmpty() || credential.isEmpty()) co_return false;
    auto storing = qr_login_hooks::storeLoginCredential(usercode, credential);
    const bool stored = co_await storing;
    co_return stored;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("ERROR: issueCredential() ") + QString::fromUtf8(e.what()));
    co_return false;
  }
}

}  // namespace tixo::accounts::qr_login
