/*
 * Holds the decisions of the sign-up and identity-check pages apart from their widgets. The
 * signup_rules functions are stateless: they choose texts, check an address and turn server
 * answers into a next step or a dialog. IdentityCheckState keeps the outcome of the age choice and
 * of the two checks; a page feeds it answers through the apply methods, then reads statusLine()
 * and signupHintLine() to draw the result. Texts go through getLocalizedLabel when they are asked
 * for.
 */
#include "accounts/signup_rules.h"

#include "foundation/checked_number.h"
#include "foundation/labels.h"

#include <QRegularExpression>

namespace tixo::accounts {

namespace {

// The integer of a member given as a JSON number or as the text of one.
std::optional<qint64> integerMember(const Json& answer, const char* key) {
  if (!answer.is_object()) return std::nullopt;
  const auto it = answer.find(key);
  if (it == answer.end()) return std::nullopt;
  if (it->is_number_integer()) return it->get<qint64>();
  if (it->is_number_float()) return tixo::checkedInt64(it->get<double>());
  if (it->is_string()) {
    bool ok = false;
    // Text must be a whole number once trimmed: " 19 " gives 19, while "19a" or an empty string
    // falls through to nullopt. Callers then keep the value they already had.
    const qint64 value = QString::fromStdString(it->get<std::string>()).trimmed().toLongLong(&ok);
    if (ok) return value;
  }
  return std::nullopt;
}

bool hasMember(const Json& answer, const char* key) { return answer.is_object() && answer.contains(key); }

// Only the boolean true counts as success.
bool okOf(const Json& answer) {
  // Both callers have already made sure with hasMember() that the answer is an object with this
  // member. The text "true" or the number 1 is not success.
  const auto it = answer.find("ok");
  return it != answer.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

namespace signup_rules {

QString textUnder14NeedsGuardian() {
  return getLocalizedLabel(QStringLiteral("14세 미만 이용자는 보호자 동의 및 인증이 필요합니다."));
}
QString textSelfDone() { return getLocalizedLabel(QStringLiteral("본인인증이 완료되었습니다.")); }
QString textSelfFailed() { return getLocalizedLabel(QStringLiteral("본인인증을 실패하였습니다.")); }
QString textGuardianDone() {
  return getLocalizedLabel(QStringLiteral("보호자 동의 확인 및 보호자 인증이 완료되었습니다."));
}
QString textGuardianFailed() {
  return getLocalizedLabel(QStringLiteral("보호자 동의 확인 및 보호자 인증을 실패하였습니다."));
}
QString guardianNoticeTitle() { return getLocalizedLabel(QStringLiteral("보호자 확인 안내")); }
QString guardianNoticeText() {
  return getLocalizedLabel(QStringLiteral(
      "보호자 인증이 완료되었습니다.\n\n다만, 해당 보호자 인증된 성인이 실제 법정대리인(부모/후견인)인지 "
      "추가 "
      "확인이 요구될 수 있습니다.\n또는 추가 서류 안내를 통해 관계 확인을 진행할 수 있습니다."));
}

bool isValidEmail(const QString& address) {
  // Addresses longer than this are refused by mail systems (RFC 5321).
  constexpr qsizetype kMaxAddress = 254;
  constexpr qsizetype kMaxLocalPart = 64;
  if (address.size() > kMaxAddress) return false;
  const qsizetype at = address.indexOf(QLatin1Char('@'));
  // The index of the @ equals the length of the part before it, so 64 characters pass and 65 are
  // refused. Without an @ the index is -1 and the pattern below decides.
  if (at >= 0 && at > kMaxLocalPart) return false;
  static const QRegularExpression pattern(QStringLiteral(
      R"([a-z0-9!#$%&'*+/=?^_`{|}~-]+(?:\.[a-z0-9!#$%&'*+/=?^_`{|}~-]+)*@(?:[a-z0-9](?:[a-z0-9-]*[a-z0-9])?\.)+[a-z0-9](?:[a-z0-9-]*[a-z0-9])?)"));
  return pattern.match(address).hasMatch();
}

QString pageTitle(bool changeMode) {
  return getLocalizedLabel(changeMode ? QStringLiteral("account_register_view_title_edit")
                                      : QStringLiteral("account_register_view_title"));
}

QString emailLabel(bool changeMode) {
  return getLocalizedLabel(changeMode ? QStringLiteral("new_email_input") : QStringLiteral("email_input"));
}

CodeRequestStep codeRequestStep(bool changeMode, const QString& entered, const QString& currentEmail,
                                bool busy) {
  // The order matters. The unchanged address is reported even while a request is running; an empty
  // field or a running request is then dropped without a dialog, so the format complaint is
  // reached only by text that was really entered.
  if (changeMode && entered == currentEmail) return CodeRequestStep::sameAddressDialog;
  if (busy || entered.isEmpty()) return CodeRequestStep::ignored;
  if (!isValidEmail(entered)) return CodeRequestStep::invalidAddressDialog;
  return CodeRequestStep::send;
}

QString sameAddressDialogText() {
  return getLocalizedLabel(QStringLiteral(
      "입력된 이메일이 현재 사용 중인 주소와 같습니다.\n변경할 새 이메일 주소를 입력해주세요."));
}

QString invalidAddressDialogText() {
  return getLocalizedLabel(QStringLiteral("이메일 형식에 맞지 않습니다."));
}

std::optional<QString> codeRequestDialogText(const QList<Registration>& answer, bool* sent) {
  // Cleared up front so that each early return leaves a defined value; callers that do not need it
  // may pass null.
  if (sent) *sent = false;
  if (answer.isEmpty()) return std::nullopt;
  const Registration& first = answer.first();
  if (first.result) {
    if (sent) *sent = true;
    // The placeholder is filled after the label lookup, so each translation can put {mail} where
    // its grammar needs it.
    return getLocalizedLabel(QStringLiteral("code_sent_to_mail"))
        .replace(QStringLiteral("{mail}"), first.mail);
  }
  return getLocalizedLabel(
      QStringLiteral("인증코드 발송을 실패했습니다.\n입력된 이메일을 다시 확인해주세요."));
}

std::optional<QString> registrationDialogText(const QList<Result>& answer, bool newAccount, bool* succeeded) {
  if (succeeded) *succeeded = false;
  // registerAccount() also arrives here with an empty list after a failed request, and then has no
  // text to show.
  if (answer.isEmpty()) return std::nullopt;
  if (answer.first().resultcode == QStringLiteral("1"))
    return getLocalizedLabel(QStringLiteral("이미 등록된 계정 이메일입니다."));
  if (succeeded) *succeeded = true;
  return newAccount ? getLocalizedLabel(QStringLiteral(
                          "계정 등록이 완료되었습니다.\n등록된 계정으로 로그인을 진행해 주세요."))
                    : getLocalizedLabel(QStringLiteral(
                          "계정 변경을 완료하였습니다.\n변경된 계정으로 다시 로그인을 진행해 주세요."));
}

}  // namespace signup_rules

// A new choice withdraws an earlier verification and its message, since that check was made for
// the other choice. Consent is cleared only for over14; the record key and the last reported age
// stay.
void IdentityCheckState::chooseAge(AgeGroup group) {
  ageGroup = group;
  identityVerified = false;
  statusMessage.clear();
  if (group == AgeGroup::over14) guardianConsent = false;
}

bool IdentityCheckState::applySelfAnswer(const Json& answer) {
  // Key and age are stored before "ok" is looked for. An answer without "ok" therefore still
  // updates them, but leaves the verification and the message as they were.
  if (const auto pk = integerMember(answer, "pk")) identityRecordKey = *pk;
  if (const auto age = integerMember(answer, "age")) lastReportedAge = *age;
  if (!hasMember(answer, "ok")) return false;
  // Age is tested before the outcome, so an answer with "ok" true and an age at or below the limit
  // is still refused and points to the guardian check.
  if (lastReportedAge <= signup_rules::kSelfCheckMaxRefusedAge) {
    identityVerified = false;
    statusMessage = signup_rules::textUnder14NeedsGuardian();
    return false;
  }
  identityVerified = okOf(answer);
  statusMessage = identityVerified ? signup_rules::textSelfDone() : signup_rules::textSelfFailed();
  return identityVerified;
}

bool IdentityCheckState::applyGuardianAnswer(const Json& answer) {
  // Cleared first, so the early returns below cannot leave a notice due from an earlier answer.
  guardianNoticeDue = false;
  if (const auto age = integerMember(answer, "guardian_age")) lastReportedAge = *age;
  if (!hasMember(answer, "ok")) return false;
  // The limit itself is accepted here, unlike in the self check, where the limit is the highest
  // refused age.
  if (lastReportedAge < signup_rules::kGuardianMinAge) {
    identityVerified = false;
    statusMessage = signup_rules::textUnder14NeedsGuardian();
    return false;
  }
  identityVerified = okOf(answer);
  statusMessage = identityVerified ? signup_rules::textGuardianDone() : signup_rules::textGuardianFailed();
  // The notice follows a successful check only, for ages from kGuardianMinAge up to and including
  // kGuardianNoticeMaxAge.
  guardianNoticeDue = identityVerified && lastReportedAge <= signup_rules::kGuardianNoticeMaxAge;
  return identityVerified;
}

StatusLine IdentityCheckState::statusLine() const {
  // No message yet, or one cleared by chooseAge(), gives a default line with empty text.
  if (statusMessage.isEmpty()) return {};
  if (identityVerified) return {statusMessage, signup_rules::kVerifiedBlue, StatusLine::Icon::verified};
  return {statusMessage, signup_rules::kInfoGrey, StatusLine::Icon::info};
}

StatusLine IdentityCheckState::signupHintLine() const {
  if (identityVerified) {
    return {getLocalizedLabel(QStringLiteral("이메일 확인 후 가입을 진행해 주세요.")),
            signup_rules::kVerifiedBlue, StatusLine::Icon::none};
  }
  // This general wording remains when neither age group has been chosen; either choice replaces
  // it. The hint ignores statusMessage, so a failed check changes statusLine() but not this line.
  QString text = getLocalizedLabel(QStringLiteral("연령 확인 및 인증이 필요합니다."));
  if (ageGroup == AgeGroup::under14)
    text = getLocalizedLabel(QStringLiteral("보호자 동의 및 인증이 필요합니다."));
  if (ageGroup == AgeGroup::over14) text = getLocalizedLabel(QStringLiteral("본인 인증이 필요합니다."));
  return {text, signup_rules::kWarningRed, StatusLine::Icon::warning};
}

}  // namespace tixo::accounts
