/*
 * Ties four route argument types to page factories, so the navigator can build the matching page
 * from the arguments it is given. The sign-up factory ignores its arguments; the others pass
 * theirs to the page or its fromArgs function.
 */
#include "accounts/signup_screens.h"

#include "accounts/identity_check_page.h"
#include "accounts/kyc_gateway_button.h"
#include "accounts/password_reset.h"
#include "accounts/signup_page.h"
#include "widgets/navigator.h"

void installSignupScreens() {
  using namespace tixo::accounts;
  using namespace tixo::routes;
  tixo::shell::registerScreen<SignUpArgs>(
      [](const SignUpArgs&) -> QWidget* { return new VekoMemberRegistrationPage; });
  tixo::shell::registerScreen<IdentityCheckArgs>(&VekoIdentityCertification::fromArgs);
  tixo::shell::registerScreen<CertificationArgs>(
      [](const CertificationArgs& args) -> QWidget* { return new KycCertificationPage(args); });
  tixo::shell::registerScreen<PasswordResetArgs>(&PasswordReset::fromArgs);
}
