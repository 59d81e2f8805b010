/*
 * Asks the server about one mailed code and reduces every outcome to yes or no.
 */
#include "accounts/mail_code_check.h"

#include "api/http_helper.h"
#include "foundation/debug_channels.h"
#include "models/model_registration.h"

#include <exception>

namespace tixo::accounts {

QCoro::Task<bool> mailCodeConfirmed(QString receiver, QString code) {
  QList<Registration> answer;
  try {
    api::HttpHelper helper;
    auto task = helper.checkMailCode(receiver, code);
    answer = co_await task;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("checkMailCode failed: ") + QString::fromUtf8(e.what()));
  }
  // An exception leaves the list empty, so it ends here as false, like an empty answer.
  co_return !answer.isEmpty() && answer.first().result;
}

}  // namespace tixo::accounts
