/*
 * Runs the two service calls of a sign-in as one coroutine and blocks the test until it ends. The
 * coroutine reports through a shared Outcome, and signInByEmail() turns a failure in it into a
 * test failure.
 */
#include "support/sign_in.h"

#include "accounts/qr_login_credential.h"
#include "api/http_helper.h"
#include "support/wait.h"

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>

namespace tixo::test {

namespace {

struct Outcome {
  bool done = false;
  QList<UserPtr> users;
  QString failure;
};

// Takes its parameters by value and shares the Outcome because a wait that times out returns while
// this may still be suspended.
QCoro::Task<> signIn(QString email, QString password, std::shared_ptr<Outcome> out) {
  try {
    tixo::api::HttpHelper http;
    auto login = http.loginUser(email, password);
    const QList<UserPtr> users = co_await login;
    const UserPtr user = users.isEmpty() ? nullptr : users.first();
    if (!user || user->resultCode != QLatin1String("0")) {
      out->failure = QStringLiteral("loginuser refused the account");
    } else {
      auto obtaining = tixo::accounts::qr_login::obtainLoginCredential(email, password, user->userCode);
      const bool held = co_await obtaining;
      if (held) {
        // Filled only after both steps succeeded, so a refused credential leaves the list empty.
        out->users = users;
      } else {
        out->failure = QStringLiteral("the service gave no login credential");
      }
    }
  } catch (const std::exception& e) {
    out->failure = QString::fromUtf8(e.what());
  }
  // Set last and also after an exception, so the waiting side sees a complete result.
  out->done = true;
}

}  // namespace

QList<UserPtr> signInByEmail(const QString& email, const QString& password) {
  auto out = std::make_shared<Outcome>();
  [[maybe_unused]] auto running = signIn(email, password, out);
  if (!waitUntil([&] { return out->done; })) {
    ADD_FAILURE() << "the sign-in of " << email.toStdString() << " did not end";
    return {};
  }
  if (!out->failure.isEmpty())
    ADD_FAILURE() << "sign-in of " << email.toStdString() << ": " << out->failure.toStdString();
  return out->users;
}

}  // namespace tixo::test
