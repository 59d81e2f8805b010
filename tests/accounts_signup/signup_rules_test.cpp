// The sign-up and reset rules as tables: the address check, the verdicts of
// the self and guardian checks with their statuses and notices, the hint and
// status lines, the dialog texts and the reset page's status line.

#include "accounts/signup_rules.h"
#include "accounts/password_reset.h"
#include "signup_test_support.h"

#include <gtest/gtest.h>

namespace {

using namespace tixo::accounts;
using signup_test::Json;

// Feeds plain values to the rule functions and to IdentityCheckState and compares the results,
// with no page, server or event loop. Most tests hold a table of cases and run each row on its
// own, with rows placed on both sides of a limit. The state object is fed parsed answers or has
// its fields set directly, then its flags, status text and lines are read. Functions that report
// through a bool pointer are called with the opposite value in place where an untouched flag could
// pass for a result. This helper builds the answer entries for the dialog and reset rules.
Registration reg(bool result, const QString& authkey, const QString& mail = QStringLiteral("a@b.co")) {
  Registration r;
  r.result = result;
  r.authkey = authkey;
  r.mail = mail;
  return r;
}

// Each limit has a neighbour: 64 characters before the "@" pass and 65 fail. The last address has
// 2 + 249 + 4 = 255 characters, one over the total allowed.
TEST(SignupRules, EmailCheck) {
  const QString local64(64, QLatin1Char('a'));
  struct Case {
    QString address;
    bool valid;
  } cases[] = {
      {QStringLiteral("abc@x.com"), true},
      {QStringLiteral("Abc@x.com"), true},   // unanchored: "bc@x.com" matches
      {QStringLiteral("abc@X.com"), false},  // the domain must be lower case
      {QStringLiteral("abc@x"), false},
      {QStringLiteral("a.b-c+d@mail.school.kr"), true},
      {QStringLiteral("abc"), false},
      {QString(), false},
      {local64 + QStringLiteral("@x.com"), true},
      {local64 + QStringLiteral("a@x.com"), false},  // local part over 64
      {QStringLiteral("a@") + QString(249, QLatin1Char('b')) + QStringLiteral(".com"), false},  // over 254
  };
  for (const Case& c : cases) {
    EXPECT_EQ(signup_rules::isValidEmail(c.address), c.valid) << c.address.toStdString();
  }
}

// Age 15 is the lowest accepted and 14 is refused, even with ok true. A refused age gets the
// guardian text, a false ok the failure text.
TEST(SignupRules, SelfCheckVerdicts) {
  struct Case {
    const char* answer;
    // Seeds lastReportedAge, so that answers without an age can be tried after an earlier report:
    // with 20 in place a bare ok is accepted, with -1 it is refused.
    qint64 startAge;
    // Expected both as the return value and as the identityVerified flag, which must agree.
    bool verified;
    QString status;
    qint64 age;
    // -1 is what the record key holds while no answer has brought a pk.
    qint64 pk;
  } cases[] = {
      {R"({"ok": true, "age": 14, "pk": 3})", -1, false, signup_rules::textUnder14NeedsGuardian(), 14, 3},
      {R"({"ok": true, "age": 15, "pk": 4})", -1, true, signup_rules::textSelfDone(), 15, 4},
      {R"({"ok": false, "age": 30})", -1, false, signup_rules::textSelfFailed(), 30, -1},
      // Without an age the last reported one decides (-1 at first: refused).
      {R"({"ok": true})", -1, false, signup_rules::textUnder14NeedsGuardian(), -1, -1},
      {R"({"ok": true})", 20, true, signup_rules::textSelfDone(), 20, -1},
      // Without ok only the key and the age change.
      {R"({"age": 40, "pk": 9})", -1, false, QString(), 40, 9},
      // A string ok is not the boolean true.
      {R"({"ok": "true", "age": 40})", -1, false, signup_rules::textSelfFailed(), 40, -1},
  };
  for (const Case& c : cases) {
    // A fresh state for each row, as age and key stay in the object from one answer to the next.
    IdentityCheckState s;
    s.lastReportedAge = c.startAge;
    const bool accepted = s.applySelfAnswer(Json::parse(c.answer));
    // Names the row in the failures that follow, since the same checks run for all rows.
    SCOPED_TRACE(c.answer);
    EXPECT_EQ(accepted, c.verified);
    EXPECT_EQ(s.identityVerified, c.verified);
    EXPECT_EQ(s.statusMessage, c.status);
    EXPECT_EQ(s.lastReportedAge, c.age);
    EXPECT_EQ(s.identityRecordKey, c.pk);
  }
}

// Two limits are at work: 19 is the first accepted age, and 30 the last that still brings the
// notice. 31 is accepted without it.
TEST(SignupRules, GuardianCheckVerdictsAndNotice) {
  struct Case {
    const char* answer;
    bool verified;
    bool notice;
    QString status;
  } cases[] = {
      {R"({"ok": true, "guardian_age": 18})", false, false, signup_rules::textUnder14NeedsGuardian()},
      {R"({"ok": true, "guardian_age": 19})", true, true, signup_rules::textGuardianDone()},
      {R"({"ok": true, "guardian_age": 30})", true, true, signup_rules::textGuardianDone()},
      {R"({"ok": true, "guardian_age": 31})", true, false, signup_rules::textGuardianDone()},
      {R"({"ok": false, "guardian_age": 25})", false, false, signup_rules::textGuardianFailed()},
      {R"({"guardian_age": 25})", false, false, QString()},
  };
  for (const Case& c : cases) {
    IdentityCheckState s;
    SCOPED_TRACE(c.answer);
    EXPECT_EQ(s.applyGuardianAnswer(Json::parse(c.answer)), c.verified);
    // The state only marks the notice as due; showing it is left to the page.
    EXPECT_EQ(s.guardianNoticeDue, c.notice);
    EXPECT_EQ(s.statusMessage, c.status);
  }
  // The guardian answer's pk is not read.
  IdentityCheckState s;
  // Age 40 makes this an accepted answer, so the key stays at -1 because pk is ignored and not
  // because of a refusal.
  s.applyGuardianAnswer(Json::parse(R"({"ok": true, "guardian_age": 40, "pk": 7})"));
  EXPECT_EQ(s.identityRecordKey, -1);
}

// Which parts of the state survive a new age choice: the verdict and its text go each time, the
// consent depends on the group.
TEST(SignupRules, RadioChoiceClearsVerdictAndConsent) {
  IdentityCheckState s;
  s.chooseAge(AgeGroup::under14);
  s.setGuardianConsent(true);
  // Set by hand to stand for an earlier accepted check.
  s.identityVerified = true;
  s.statusMessage = QStringLiteral("x");
  // The group is already under14, but choosing it again still clears the verdict, so a repeated
  // click asks for a new check.
  s.chooseAge(AgeGroup::under14);
  EXPECT_FALSE(s.identityVerified);
  EXPECT_TRUE(s.statusMessage.isEmpty());
  EXPECT_TRUE(s.guardianConsent);  // only over14 clears the consent
  s.chooseAge(AgeGroup::over14);
  EXPECT_FALSE(s.guardianConsent);
  // The argument is optional; an empty one leaves the consent false.
  s.setGuardianConsent(std::nullopt);
  EXPECT_FALSE(s.guardianConsent);
}

TEST(SignupRules, HintAndStatusLines) {
  struct Case {
    // Empty while no radio has been chosen, which has a hint of its own.
    std::optional<AgeGroup> group;
    bool verified;
    QString hint;
    QRgb colour;
  } cases[] = {
      {std::nullopt, false, QStringLiteral("연령 확인 및 인증이 필요합니다."), signup_rules::kWarningRed},
      {AgeGroup::under14, false, QStringLiteral("보호자 동의 및 인증이 필요합니다."),
       signup_rules::kWarningRed},
      {AgeGroup::over14, false, QStringLiteral("본인 인증이 필요합니다."), signup_rules::kWarningRed},
      {AgeGroup::over14, true, QStringLiteral("이메일 확인 후 가입을 진행해 주세요."),
       signup_rules::kVerifiedBlue},
  };
  for (const Case& c : cases) {
    IdentityCheckState s;
    // The fields are set directly because chooseAge would clear the verdict that the last row
    // needs.
    s.ageGroup = c.group;
    s.identityVerified = c.verified;
    EXPECT_EQ(s.signupHintLine().text, c.hint);
    EXPECT_EQ(s.signupHintLine().color, c.colour);
  }
  // Text and look of the status line come from different fields: the text from statusMessage, the
  // colour and icon from identityVerified.
  IdentityCheckState s;
  EXPECT_TRUE(s.statusLine().text.isEmpty());
  s.statusMessage = QStringLiteral("m");
  // The extra parentheses keep the commas inside the braces from being read as further macro
  // arguments.
  EXPECT_EQ(s.statusLine(),
            (StatusLine{QStringLiteral("m"), signup_rules::kInfoGrey, StatusLine::Icon::info}));
  s.identityVerified = true;
  EXPECT_EQ(s.statusLine(),
            (StatusLine{QStringLiteral("m"), signup_rules::kVerifiedBlue, StatusLine::Icon::verified}));
}

// The rows fix the order of the checks. The current address in change mode wins, even while busy;
// then an empty entry or a running request is ignored; then the form of the address is judged;
// what is left is sent.
TEST(SignupRules, CodeRequestSteps) {
  using S = signup_rules::CodeRequestStep;
  struct Case {
    bool changeMode;
    QString entered;
    bool busy;
    S step;
  } cases[] = {
      {true, QStringLiteral("me@x.com"), false, S::sameAddressDialog},
      {true, QStringLiteral("me@x.com"), true, S::sameAddressDialog},
      {false, QStringLiteral("me@x.com"), false, S::send},
      {false, QString(), false, S::ignored},
      {false, QStringLiteral("new@x.com"), true, S::ignored},
      {false, QStringLiteral("not an address"), false, S::invalidAddressDialog},
      {true, QStringLiteral("new@x.com"), false, S::send},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(signup_rules::codeRequestStep(c.changeMode, c.entered, QStringLiteral("me@x.com"), c.busy),
              c.step)
        << c.entered.toStdString();
  }
}

// Both functions return an optional text and write the success flag through a pointer. Without an
// answer there is no text, and the flag is false.
TEST(SignupRules, DialogTexts) {
  // Starts as true, so that the check below shows the call wrote false and did not just leave the
  // flag alone.
  bool sent = true;
  EXPECT_FALSE(signup_rules::codeRequestDialogText({}, &sent));
  EXPECT_FALSE(sent);
  EXPECT_EQ(*signup_rules::codeRequestDialogText({reg(true, QStringLiteral("1"), QStringLiteral("k@x.com"))},
                                                 &sent),
            QStringLiteral("인증코드가 발송되었습니다. 이메일 'k@x.com' 을 확인해주세요."));
  EXPECT_TRUE(sent);
  // The address passed in is not used in the failure text, which asks the user to check the entry
  // instead.
  EXPECT_EQ(*signup_rules::codeRequestDialogText({reg(false, QStringLiteral("0"))}, &sent),
            QStringLiteral("인증코드 발송을 실패했습니다.\n입력된 이메일을 다시 확인해주세요."));
  EXPECT_FALSE(sent);

  Result already;
  already.resultcode = QStringLiteral("1");
  Result done;
  done.resultcode = QStringLiteral("0");
  Result other;
  other.resultcode = QStringLiteral("7");
  // Set to true again for the same reason as the flag above.
  bool ok = true;
  EXPECT_FALSE(signup_rules::registrationDialogText({}, true, &ok));
  EXPECT_FALSE(ok);
  EXPECT_EQ(*signup_rules::registrationDialogText({already}, true, &ok),
            QStringLiteral("이미 등록된 계정 이메일입니다."));
  EXPECT_FALSE(ok);
  EXPECT_EQ(*signup_rules::registrationDialogText({done}, true, &ok),
            QStringLiteral("계정 등록이 완료되었습니다.\n등록된 계정으로 로그인을 진행해 주세요."));
  EXPECT_TRUE(ok);
  // Code "7" is treated like "0": of the codes tried here, "1" alone is a refusal. The false
  // argument selects the wording for a changed account.
  EXPECT_EQ(*signup_rules::registrationDialogText({other}, false, &ok),
            QStringLiteral("계정 변경을 완료하였습니다.\n변경된 계정으로 다시 로그인을 진행해 주세요."));
  EXPECT_TRUE(ok);
}

// A confirmed code decides first, whatever the answer holds. After that an address of the wrong
// form or a missing answer gives an empty line, and only then does the answer choose between "not
// registered" and "sent".
TEST(PasswordResetRules, StatusLinePrecedence) {
  using password_reset_rules::statusLine;
  const QString valid = QStringLiteral("me@x.com");
  struct Case {
    bool confirmed;
    QString email;
    // The service's last answer as a list; empty means that none has come yet.
    QList<Registration> answer;
    QString text;
    // Red marks the unregistered address alone; the empty lines are grey too.
    QRgb colour;
  } cases[] = {
      {true,
       valid,
       {reg(true, QStringLiteral("0"))},
       QStringLiteral("재설정 코드 확인을 완료하였습니다."),
       password_reset_rules::kStatusGrey},
      {false,
       valid,
       {reg(false, QStringLiteral("0"))},
       QStringLiteral("입력하신 me@x.com 은(는) 등록되지 않은 이메일입니다."),
       password_reset_rules::kStatusRed},
      {false,
       valid,
       {reg(true, QStringLiteral("1"))},
       QStringLiteral("입력하신 메일로 재설정 코드가 발송되었습니다"),
       password_reset_rules::kStatusGrey},
      {false,
       QStringLiteral("bad address"),
       {reg(true, QStringLiteral("1"))},
       QString(),
       password_reset_rules::kStatusGrey},
      {false, valid, {}, QString(), password_reset_rules::kStatusGrey},
  };
  for (const Case& c : cases) {
    const StatusLine line = statusLine(c.confirmed, c.email, c.answer);
    EXPECT_EQ(line.text, c.text);
    EXPECT_EQ(line.color, c.colour);
  }
}

// Checking a code needs two things together: an answer that knows the address, and exactly seven
// characters.
TEST(PasswordResetRules, CodeCheckAndValidation) {
  const QList<Registration> registered{reg(true, QStringLiteral("1"))};
  const QList<Registration> unknown{reg(false, QStringLiteral("0"))};
  EXPECT_TRUE(password_reset_rules::mayCheckCode(registered, QStringLiteral("ABCDEFG")));
  EXPECT_FALSE(password_reset_rules::mayCheckCode(registered, QStringLiteral("ABCDEF")));
  EXPECT_FALSE(password_reset_rules::mayCheckCode(registered, QStringLiteral("ABCDEFGH")));
  EXPECT_FALSE(password_reset_rules::mayCheckCode(unknown, QStringLiteral("ABCDEFG")));
  // Before any answer even a full-length code is not checked.
  EXPECT_FALSE(password_reset_rules::mayCheckCode({}, QStringLiteral("ABCDEFG")));

  const QString e = QStringLiteral("me@x.com"), c = QStringLiteral("ABCDEFG"), p = QStringLiteral("pw");
  // The one complete set of inputs. Each line below changes a single condition, so a failure
  // points at that condition.
  EXPECT_TRUE(password_reset_rules::isValidation(e, c, p, p, true));
  EXPECT_FALSE(password_reset_rules::isValidation(e, c, p, p, false));
  EXPECT_FALSE(password_reset_rules::isValidation(e, c, p, QStringLiteral("px"), true));
  // Two empty passwords are equal, so this row shows that emptiness is tested apart from equality.
  EXPECT_FALSE(password_reset_rules::isValidation(e, c, QString(), QString(), true));
  EXPECT_FALSE(password_reset_rules::isValidation(QString(), c, p, p, true));
}

}  // namespace
