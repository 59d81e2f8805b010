/*
 * Trades an e-mail and password for a login credential in one server call, checks the answer and
 * hands it to login_credential::keep; a failed call, an empty field or a wrong user logs a line
 * and returns false before the keep step.
 */
#include "accounts/qr_login_credential.h"

#include "accounts/login_credential.h"
#include "accounts/qr_login.h"
#include "api/http_api_client.h"
#include "api/http_sauth_helper.h"
#include "foundation/debug_channels.h"

#include <exception>

namespace tixo::accounts::qr_login {

QCoro::Task<bool> obtainLoginCredential(QString email, QString password, QString expectedUsercode) {
  try {
    tixo::api::HttpSauthHelper helper;
    auto task = helper.issueCredential(email, password, getDeviceInfo());
    // The password is not read again, so this coroutine's own string is emptied before it suspends
    // for the server's answer.
    password.clear();
    const tixo::api::HttpResult result = co_await task;
    if (!result.ok()) {
      tixoDebugPrint(QStringLiteral("ERROR: issueCredential() [%1]").arg(result.status));
      co_return false;
    }
    const tixo::JsonDocument doc = tixo::api::HttpApiClient::readAnswer(result);
    const QString usercode = doc.root().textOr("usercode", QString());
    const QString credential = doc.root().string("credential");
    if (usercode.isEmpty() || credential.isEmpty()) {
      tixoDebugPrint(QStringLiteral("ERROR: issueCredential() answered no credential"));
      co_return false;
    }
    // An empty expectedUsercode skips this check. With "A1" expected, an answer for "B2" ends here
    // and its credential is not passed to keep().
    if (!expectedUsercode.isEmpty() && usercode != expectedUsercode) {
      tixoDebugPrint(QStringLiteral("ERROR: issueCredential() answered another user's credential"));
      co_return false;
    }
    auto keeping = login_credential::keep(usercode, credential);
    co_await keeping;
    co_return true;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("ERROR: issueCredential() ") + QString::fromUtf8(e.what()));
    co_return false;
  }
}

}  // namespace tixo::accounts::qr_login
