#pragma once
// The account screens as other screens open them, with their typed
// arguments (widgets/screen_args.h). Callers include this header, not the
// screens'.
//
//   WelcomeUserScreen           the start screen (or, processing, the cover
//                               shown while a login completes)
//   TixoLoginScreen             the e-mail login
//   SimpleLoginQRPage           the desktop's QR login
//   LoginApprovePage            a phone's approval of a scanned login code
//   VekoMemberRegistrationPage  the sign-up
//   VekoIdentityCertification   the identity check (identity_check_page.h)
//   KycCertificationPage        the verification gateway's page
//   PasswordReset               the password change

#include "widgets/screen_args.h"

#include <QString>

#include <optional>

namespace tixo::routes {

using tixo::shell::arg;
using tixo::shell::requiredArg;

struct WelcomeUserArgs {
  static constexpr char kScreen[] = "WelcomeUserScreen";
  bool processing = false;
  static constexpr auto fields() { return std::tuple{arg("processing", &WelcomeUserArgs::processing)}; }
};

struct EmailLoginArgs {
  static constexpr char kScreen[] = "TixoLoginScreen";
  QString email{};  // filled in when given
  static constexpr auto fields() { return std::tuple{arg("email", &EmailLoginArgs::email)}; }
};

struct QrLoginArgs {
  static constexpr char kScreen[] = "SimpleLoginQRPage";
  static constexpr auto fields() { return std::tuple{}; }
};

struct LoginApproveArgs {
  static constexpr char kScreen[] = "LoginApprovePage";
  QString requestId{};
  static constexpr auto fields() {
    return std::tuple{requiredArg("requestId", &LoginApproveArgs::requestId)};
  }
};

struct SignUpArgs {
  static constexpr char kScreen[] = "VekoMemberRegistrationPage";
  static constexpr auto fields() { return std::tuple{}; }
};

// The pages that hand a result back through a result slot
// (signup_page_result.h).
struct IdentityCheckArgs {
  static constexpr char kScreen[] = "VekoIdentityCertification";
  quint64 resultSlot = 0;
  static constexpr auto fields() {
    return std::tuple{requiredArg("resultSlot", &IdentityCheckArgs::resultSlot)};
  }
};

struct CertificationArgs {
  static constexpr char kScreen[] = "KycCertificationPage";
  quint64 resultSlot = 0;
  QString request{};  // the gateway request as JSON text
  QString merchantCode{};
  static constexpr auto fields() {
    return std::tuple{requiredArg("resultSlot", &CertificationArgs::resultSlot),
                      requiredArg("request", &CertificationArgs::request),
                      arg("merchantCode", &CertificationArgs::merchantCode)};
  }
};

struct PasswordResetArgs {
  static constexpr char kScreen[] = "PasswordReset";
  std::optional<QString> email{};  // none: typed on the page
  static constexpr auto fields() { return std::tuple{arg("email", &PasswordResetArgs::email)}; }
};

}  // namespace tixo::routes
