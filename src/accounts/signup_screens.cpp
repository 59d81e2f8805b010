#include "accounts/signup_screens.h"

#include "accounts/identity_check_page.h"
#include "accounts/kyc_gateway_button.h"
#include "accounts/password_reset.h"
#include "accounts/signup_page.h"
#include "shell/navigator.h"

void installSignupScreens() {
  using namespace tixo::accounts;
  tixo::shell::registerScreen(QStringLiteral("VekoMemberRegistrationPage"),
                              [](const QVariantMap&) -> QWidget* { return new VekoMemberRegistrationPage; });
  tixo::shell::registerScreen(QString::fromLatin1(kIdentityCheckPageName),
                              &VekoIdentityCertification::fromArgs);
  tixo::shell::registerScreen(
      QString::fromLatin1(kCertificationPageName),
      [](const QVariantMap& args) -> QWidget* { return new KycCertificationPage(args); });
  tixo::shell::registerScreen(QString::fromLatin1(kPasswordResetPageName), &PasswordReset::fromArgs);
}
