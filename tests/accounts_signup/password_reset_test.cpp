// The password reset page against a loopback service.

#include "accounts/password_reset.h"
#include "models/model_registration.h"
#include "signup_test_support.h"
#include "support/screens.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using namespace tixo::accounts;
using namespace signup_test;

class PasswordResetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pointApiAt(server_.port());
    server_.setAnswer("/sendmailck",
                      FakeAnswer::json(R"([{"result": true, "mail": "me@x.com", "authkey": "1"}])"));
    server_.setAnswer("/ckmailcode",
                      FakeAnswer::json(R"([{"result": true, "mail": "me@x.com", "authkey": "1"}])"));
    server_.setAnswer("/passreset",
                      FakeAnswer::json(R"([{"resultcode": "0", "email": "me@x.com", "message": ""}])"));
    nav_.nav.push(tixo::test::screenNamed(QStringLiteral("Root")));
    nav_.nav.push(tixo::test::screenNamed(QString::fromLatin1(kPasswordResetPageName)));
  }

  void requestCode(PasswordReset& page) {
    Running run(page.requestCode());
    ASSERT_TRUE(run.waitDone());
  }

  tixo::test::FakeClock clock_;
  FakeHttpServer server_;
  RecordedAlerts alerts_;
  RecordedNavigator nav_;
};

TEST_F(PasswordResetTest, OpensWithOrWithoutAnAddress) {
  tixo::models::model_registration::regList().append(Registration{});
  PasswordReset filled(QStringLiteral("me@x.com"));
  EXPECT_TRUE(tixo::models::model_registration::regList().isEmpty());  // emptied on opening
  EXPECT_EQ(filled.emailField()->text(), QStringLiteral("me@x.com"));
  EXPECT_TRUE(filled.statusLabel()->text().isEmpty());
  EXPECT_FALSE(filled.codeField()->isHidden());
  EXPECT_TRUE(filled.passwordsArea()->isHidden());
  EXPECT_TRUE(filled.confirmButton()->isHidden());
  PasswordReset empty(std::nullopt);
  EXPECT_TRUE(empty.emailField()->text().isEmpty());
  EXPECT_TRUE(empty.codeField()->text().isEmpty());
}

TEST_F(PasswordResetTest, InvalidAddressAlertsWithoutARequest) {
  PasswordReset page(QStringLiteral("me@X.com"));
  requestCode(page);
  EXPECT_EQ(alerts_.texts(), QStringList{QStringLiteral("이메일 입력정보 확인 필요.")});
  EXPECT_EQ(server_.requestCount(), 0);
}

TEST_F(PasswordResetTest, UnregisteredAddressShowsRedLineAndKeepsTheFocus) {
  server_.setAnswer("/sendmailck",
                    FakeAnswer::json(R"([{"result": false, "mail": "no@x.com", "authkey": "0"}])"));
  PasswordReset page(QStringLiteral("no@x.com"));
  requestCode(page);
  EXPECT_EQ(page.statusLabel()->text(),
            QStringLiteral("입력하신 no@x.com 은(는) 등록되지 않은 이메일입니다."));
  EXPECT_EQ(page.focusedField(), page.emailField());
  // The code is never sent for an unregistered address.
  page.codeField()->setText(QStringLiteral("ABCDEFG"));
  ASSERT_TRUE(tixo::test::waitForBackgroundWorkToEnd());
  EXPECT_TRUE(server_.requestsTo("/ckmailcode").isEmpty());
  // Clearing the address forgets the answer and the code.
  page.clearEmail();
  EXPECT_TRUE(page.statusLabel()->text().isEmpty());
  EXPECT_TRUE(page.codeField()->text().isEmpty());
  EXPECT_TRUE(tixo::models::model_registration::regList().isEmpty());
}

TEST_F(PasswordResetTest, FailedCodeRequestChangesNothing) {
  server_.setAnswer("/sendmailck", FakeAnswer::json(R"({"error": "x"})", 500));
  PasswordReset page(QStringLiteral("me@x.com"));
  requestCode(page);
  EXPECT_FALSE(page.isBusy());
  EXPECT_TRUE(page.statusLabel()->text().isEmpty());
  EXPECT_EQ(page.focusedField(), nullptr);
  EXPECT_TRUE(alerts_.alerts.isEmpty());
}

TEST_F(PasswordResetTest, ConfirmedCodeUnlocksPasswordsAndResetCloses) {
  PasswordReset page(QStringLiteral("me@x.com"));
  requestCode(page);
  EXPECT_EQ(page.statusLabel()->text(), QStringLiteral("입력하신 메일로 재설정 코드가 발송되었습니다"));
  EXPECT_EQ(page.focusedField(), page.codeField());
  EXPECT_EQ(formOf(server_.requestsTo("/sendmailck")[0]).value(QStringLiteral("receiver")),
            QStringLiteral("me@x.com"));
  for (const char* code : {"ABCDEF", "ABCDEFGH"}) page.codeField()->setText(QString::fromLatin1(code));
  ASSERT_TRUE(tixo::test::waitForBackgroundWorkToEnd());
  EXPECT_TRUE(server_.requestsTo("/ckmailcode").isEmpty());
  page.codeField()->setText(QStringLiteral("ABCDEFG"));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return page.isCodeCheck(); }));
  EXPECT_EQ(page.statusLabel()->text(), QStringLiteral("재설정 코드 확인을 완료하였습니다."));
  EXPECT_FALSE(page.passwordsArea()->isHidden());
  page.passwordField(0)->setText(QStringLiteral("new1"));
  page.passwordField(1)->setText(QStringLiteral("new2"));
  EXPECT_FALSE(page.mismatchLabel()->isHidden());
  EXPECT_TRUE(page.confirmButton()->isHidden());
  page.passwordField(1)->setText(QStringLiteral("new1"));
  EXPECT_TRUE(page.mismatchLabel()->isHidden());
  EXPECT_FALSE(page.confirmButton()->isHidden());

  // An empty (failed) answer: the failure alert, the page stays.
  server_.setAnswer("/passreset", FakeAnswer::json(R"({"error": "x"})", 500));
  Running failed(page.resetPassword());
  ASSERT_TRUE(failed.waitDone());
  EXPECT_EQ(alerts_.texts().last(),
            QStringLiteral("비밀번호 재설정에 실패하였습니다.\n재시도 하시기 바랍니다."));
  alerts_.pressLast();
  EXPECT_EQ(nav_.nav.current().name, QString::fromLatin1(kPasswordResetPageName));
  EXPECT_EQ(page.passwordField(0)->text(), QStringLiteral("new1"));

  server_.setAnswer("/passreset",
                    FakeAnswer::json(R"([{"resultcode": "0", "email": "me@x.com", "message": ""}])"));
  Running done(page.resetPassword());
  ASSERT_TRUE(done.waitDone());
  EXPECT_EQ(alerts_.texts().last(), QStringLiteral("비밀번호 재설정이 완료 되었습니다."));
  const auto form = formOf(server_.requestsTo("/passreset").last());
  EXPECT_EQ(form.value(QStringLiteral("email")), QStringLiteral("me@x.com"));
  EXPECT_EQ(form.value(QStringLiteral("pass")), QStringLiteral("new1"));
  EXPECT_EQ(form.value(QStringLiteral("mailcode")), QStringLiteral("ABCDEFG"));
  alerts_.pressLast();
  EXPECT_EQ(nav_.nav.stackNames(), QStringList{QStringLiteral("Root")});
}

TEST_F(PasswordResetTest, EmptyingTheAddressStepsBack) {
  PasswordReset page(QStringLiteral("me@x.com"));
  requestCode(page);
  EXPECT_FALSE(tixo::models::model_registration::regList().isEmpty());
  page.emailField()->clear();
  EXPECT_TRUE(tixo::models::model_registration::regList().isEmpty());
  EXPECT_TRUE(page.statusLabel()->text().isEmpty());
}

}  // namespace
