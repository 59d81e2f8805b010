#pragma once
// The rules of the sign-up and identity-check pages apart from their widgets:
// the e-mail address check, the age choice with the verdicts of the self and
// guardian checks, the status and hint lines, and the texts of the sign-up
// dialogs. The pages draw what these say; the tests read them as tables.

#include "foundation/json.h"
#include "models/model_registration.h"
#include "models/model_result.h"

#include <QList>
#include <QRgb>
#include <QString>

#include <optional>

namespace tixo::accounts {

// The age choice of the account pages: under14 takes the guardian check,
// over14 the self check.
enum class AgeGroup { under14, over14 };

// One line of text with its colour and leading icon.
struct StatusLine {
  enum class Icon { none, warning, verified, info };
  QString text;
  QRgb color = 0xFF000000u;
  Icon icon = Icon::none;
  bool operator==(const StatusLine&) const = default;
};

namespace signup_rules {

// The server mails codes of exactly this length; shorter or longer texts are
// never sent for confirmation.
inline constexpr int kMailCodeLength = 7;

// Colours of the account pages.
inline constexpr QRgb kVerifiedBlue = 0xFF1E88E5u;
inline constexpr QRgb kInfoGrey = 0xFF707070u;
inline constexpr QRgb kWarningRed = 0xFFE53935u;
inline constexpr QRgb kMatchGreen = 0xFF59A565u;
inline constexpr QRgb kMismatchRed = 0xFFB00020u;
inline constexpr QRgb kPageBackground = 0xFFFCFCFEu;

// A self check reporting this age or lower is refused.
inline constexpr int kSelfCheckMaxRefusedAge = 14;
// A guardian younger than this is refused.
inline constexpr int kGuardianMinAge = 19;
// Guardians up to this age get the notice that the relation may be checked.
inline constexpr int kGuardianNoticeMaxAge = 30;

// The statuses the checks set.
QString textUnder14NeedsGuardian();  // "14세 미만 이용자는 보호자 동의 및 인증이 필요합니다."
QString textSelfDone();              // "본인인증이 완료되었습니다."
QString textSelfFailed();            // "본인인증을 실패하였습니다."
QString textGuardianDone();     // "보호자 동의 확인 및 보호자 인증이 완료되었습니다."
QString textGuardianFailed();   // "보호자 동의 확인 및 보호자 인증을 실패하였습니다."
QString guardianNoticeTitle();  // "보호자 확인 안내"
QString guardianNoticeText();

// The e-mail address check of the login and sign-up pages: at most 254
// UTF-16 units, a local part (before the first "@") of at most 64, and
// somewhere a match of the case-sensitive address pattern (unanchored).
bool isValidEmail(const QString& address);

}  // namespace signup_rules

// The age choice and the identity check that open the sign-up, shared by the sign-up page
// and the identity-check page of pending accounts. Start values as when a page
// opens.
class IdentityCheckState {
 public:
  std::optional<AgeGroup> ageGroup;
  bool guardianConsent = false;
  bool identityVerified = false;
  // The `age` of the latest self-check answer or the `guardian_age` of the
  // latest guardian-check answer (one item for both).
  qint64 lastReportedAge = -1;
  QString statusMessage;
  // The `pk` of the latest self-check answer.
  qint64 identityRecordKey = -1;
  bool guardianNoticeDue = false;

  // A radio choice: clears the verdict and the status; over14 also clears the
  // guardian consent.
  void chooseAge(AgeGroup group);
  // The consent checkbox (an undefined value counts as unticked).
  void setGuardianConsent(std::optional<bool> ticked) { guardianConsent = ticked.value_or(false); }

  // Applies a self-check answer; true when it was accepted with `ok` true.
  bool applySelfAnswer(const Json& answer);
  // Applies a guardian-check answer; true when it was accepted with `ok`
  // true. Sets guardianNoticeDue when the notice is to be shown.
  bool applyGuardianAnswer(const Json& answer);

  // The line under the age section; empty text when there is no status.
  StatusLine statusLine() const;
  // The sign-up page's hint under the e-mail field while the code is not
  // confirmed.
  StatusLine signupHintLine() const;
};

namespace signup_rules {

// The mode texts: change mode when the signed-in user has an e-mail address.
QString pageTitle(bool changeMode);
QString emailLabel(bool changeMode);

// What the code request shows. `sameAddress`: change mode and the entered
// address equals the signed-in user's.
enum class CodeRequestStep { sameAddressDialog, ignored, invalidAddressDialog, send };
CodeRequestStep codeRequestStep(bool changeMode, const QString& entered, const QString& currentEmail,
                                bool busy);
// The dialog after a code request's answer; nothing when the list is empty
// (the request failed). sent is set when the code went out.
std::optional<QString> codeRequestDialogText(const QList<Registration>& answer, bool* sent = nullptr);
QString sameAddressDialogText();
QString invalidAddressDialogText();

// The dialog after a registration answer; nothing when the list is empty.
// succeeded is set for every result code but "1".
std::optional<QString> registrationDialogText(const QList<Result>& answer, bool newAccount,
                                              bool* succeeded = nullptr);

}  // namespace signup_rules

}  // namespace tixo::accounts
