/*
 * Tells the navigator how to make the start screen and the email login page from their route
 * arguments; pushing those routes relies on this having run.
 */
#include "accounts/email_login_page.h"
#include "accounts/start_screen.h"
#include "widgets/account_routes.h"
#include "widgets/navigator.h"

namespace tixo::accounts {

void installAccountScreens() {
  tixo::shell::registerScreen<routes::WelcomeUserArgs>(
      [](const routes::WelcomeUserArgs& args) -> QWidget* { return new WelcomeUserScreen(args.processing); });
  tixo::shell::registerScreen<routes::EmailLoginArgs>(
      [](const routes::EmailLoginArgs& args) -> QWidget* { return new TixoLoginScreen(args.email); });
}

}  // namespace tixo::accounts
