#include "accounts/email_login_page.h"
#include "accounts/start_screen.h"
#include "shell/navigator.h"

namespace tixo::accounts {

void installAccountScreens() {
  tixo::shell::registerScreen(QStringLiteral("WelcomeUserScreen"), [](const QVariantMap& args) -> QWidget* {
    return new WelcomeUserScreen(args.value(QStringLiteral("processing"), false).toBool());
  });
  tixo::shell::registerScreen(QStringLiteral("TixoLoginScreen"), [](const QVariantMap& args) -> QWidget* {
    return new TixoLoginScreen(args.value(QStringLiteral("email")).toString());
  });
}

}  // namespace tixo::accounts
