// The sign-up page against a loopback service: the order of its steps, the
// code request and confirmation, the registration and the record link.

#include "accounts/signup_page.h"
#include "accounts/kyc_gateway_button.h"
#include "models/model_registration.h"
#include "signup_test_support.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

using namespace tixo::accounts;
using namespace signup_test;

// Drives the sign-up page through its own fields and buttons, then checks the widgets, the
// requests that reached the loopback service and the alerts asked for. SetUp scripts success
// answers for four paths, and a test replaces one with setAnswer when it needs a refusal or a
// failure. verify must come before confirmCode, because the address field is disabled until the
// identity check stands. Coroutines run inside Running and are waited for before their outcome is
// read. Alerts and routes go to recorders, so the follow-up of an alert runs only when a test
// calls pressLast.
class SignupPageTest : public ::testing::Test {
 protected:
  // Puts process-wide state in a known place before a test body builds its page: the API address,
  // the signed-in user and the registration list.
  void SetUp() override {
    pointApiAt(server_.port());
    signInAs(QStringLiteral("0"));
    // The list is reached without an object, so an answer left by one test would still be there in
    // the next.
    tixo::models::model_registration::regList().clear();
    server_.setAnswer("/sendmail",
                      FakeAnswer::json(R"([{"result": true, "mail": "k@x.com", "authkey": "1"}])"));
    server_.setAnswer("/ckmailcode",
                      FakeAnswer::json(R"([{"result": true, "mail": "k@x.com", "authkey": "1"}])"));
    server_.setAnswer("/reguser",
                      FakeAnswer::json(R"([{"resultcode": "0", "email": "k@x.com", "message": ""}])"));
    server_.setAnswer("/kyc/setusercode", FakeAnswer::json(R"({"ok": true})"));
  }

  // The identity check stands (as an accepted self check leaves it).
  void verify(VekoMemberRegistrationPage& page) {
    // The age choice comes first, as in real use: the group decides which check is offered, and
    // choosing a radio clears an earlier verdict.
    page.ageSection()->radio(AgeGroup::over14)->click();
    // Age 20 is above the refused 14, so the answer is accepted. Its pk 5 is the key that
    // SignedInUserLinksTheIdentityRecord later expects as userid.
    page.onResultFunction(Json::parse(R"({"ok": true, "age": 20, "pk": 5})"));
    // Lets events queued by the answer run before the caller reads the widgets.
    tixo::test::spinEventLoop();
  }

  // Through the code confirmation with the typed code.
  void confirmCode(VekoMemberRegistrationPage& page) {
    page.emailField()->setText(QStringLiteral("k@x.com"));
    Running request(page.requestCode());
    // A failed ASSERT returns from this helper, not from the test that called it.
    ASSERT_TRUE(request.waitDone());
    page.codeField()->setText(QStringLiteral("ABCDEFG"));
    // Typing the seventh character starts the confirmation by itself, so there is no task to wait
    // on and the page's state is polled.
    ASSERT_TRUE(tixo::test::waitUntil([&] { return page.isCodeConfirmed(); }));
  }

  // Pages are locals or are deleted in the test bodies, so they are gone before these members. The
  // members then go in reverse order: the recorders first, the server next, the clock last.
  tixo::test::FakeClock clock_;
  FakeHttpServer server_;
  RecordedAlerts alerts_;
  RecordedNavigator nav_;
};

// Walks the age area through its states without sending anything, then feeds in a refused guardian
// answer.
TEST_F(SignupPageTest, AddressAreaWaitsForTheIdentityCheck) {
  VekoMemberRegistrationPage page;
  EXPECT_DOUBLE_EQ(page.inputOpacity(), 0.5);
  EXPECT_FALSE(page.emailField()->isEnabled());
  EXPECT_FALSE(page.sendCodeButton()->isEnabled());
  EXPECT_TRUE(page.hintLabel()->text().contains(QStringLiteral("연령 확인 및 인증이 필요합니다.")));
  // isHidden is asked because the page itself is not shown: isVisible would be false for its
  // children whatever the page had decided.
  EXPECT_TRUE(page.codeField()->isHidden());
  EXPECT_TRUE(page.completeButton()->isHidden());
  // A null button pointer means that the check is not offered, so these pointers are compared
  // before they are used.
  EXPECT_EQ(page.ageSection()->selfButton(), nullptr);

  // over14 shows the self check; under14 the consent and, once ticked, the
  // guardian check.
  page.ageSection()->radio(AgeGroup::over14)->click();
  ASSERT_NE(page.ageSection()->selfButton(), nullptr);
  EXPECT_EQ(page.ageSection()->selfButton()->buttonTitle(), QStringLiteral("본인인증 시작"));
  EXPECT_TRUE(page.hintLabel()->text().contains(QStringLiteral("본인 인증이 필요합니다.")));
  page.ageSection()->radio(AgeGroup::under14)->click();
  // The event loop runs after the switch, before the pointers of the replaced section are read.
  tixo::test::spinEventLoop();
  EXPECT_EQ(page.ageSection()->selfButton(), nullptr);
  // Choosing under14 is not enough: the guardian button waits for the consent tick.
  EXPECT_EQ(page.ageSection()->guardianButton(), nullptr);
  EXPECT_TRUE(page.hintLabel()->text().contains(QStringLiteral("보호자 동의 및 인증이 필요합니다.")));
  page.ageSection()->guardianConsentBox()->click();
  ASSERT_NE(page.ageSection()->guardianButton(), nullptr);
  EXPECT_TRUE(page.ageSection()->guardianButton()->flow().isGuardian());

  // A refused answer keeps the choices and the button.
  page.onGVResultFunction(Json::parse(R"({"ok": true, "guardian_age": 18})"));
  // The answer says ok, yet 18 is below 19, the lowest guardian age the rules accept, so the page
  // treats it as a refusal.
  EXPECT_TRUE(page.ageSection()->showsChoices());
  EXPECT_EQ(page.ageSection()->statusLabel()->text(),
            QStringLiteral("14세 미만 이용자는 보호자 동의 및 인증이 필요합니다."));
  EXPECT_NE(page.ageSection()->guardianButton(), nullptr);
}

// Once accepted, the check cannot be started again from the page: the choices and the self button
// are gone and the address area takes over.
TEST_F(SignupPageTest, AcceptedCheckUnlocksTheAddressAndDropsTheChoices) {
  VekoMemberRegistrationPage page;
  verify(page);
  EXPECT_DOUBLE_EQ(page.inputOpacity(), 1.0);
  EXPECT_TRUE(page.emailField()->isEnabled());
  EXPECT_FALSE(page.ageSection()->showsChoices());
  EXPECT_EQ(page.ageSection()->selfButton(), nullptr);
  EXPECT_EQ(page.ageSection()->statusLabel()->text(), QStringLiteral("본인인증이 완료되었습니다."));
  EXPECT_TRUE(page.hintLabel()->text().contains(QStringLiteral("이메일 확인 후 가입을 진행해 주세요.")));
  EXPECT_TRUE(page.codeField()->isHidden());  // no code answer yet
}

// An accepted guardian aged 19 to 30 brings an extra notice. 25 lies in that band, while 31 would
// pass without the alert.
TEST_F(SignupPageTest, GuardianNoticeForYoungGuardians) {
  VekoMemberRegistrationPage page;
  page.ageSection()->radio(AgeGroup::under14)->click();
  page.ageSection()->guardianConsentBox()->click();
  page.onGVResultFunction(Json::parse(R"({"ok": true, "guardian_age": 25})"));
  // ASSERT, because the next lines index the first alert.
  ASSERT_EQ(alerts_.alerts.size(), 1);
  EXPECT_EQ(alerts_.alerts[0].title, QStringLiteral("보호자 확인 안내"));
  EXPECT_TRUE(alerts_.alerts[0].text.startsWith(QStringLiteral("보호자 인증이 완료되었습니다.")));
  EXPECT_EQ(page.ageSection()->statusLabel()->text(),
            QStringLiteral("보호자 동의 확인 및 보호자 인증이 완료되었습니다."));
}

// One page goes through a bad address, a failing service and a success. The recorded alerts add up
// across the three, so later counts include the earlier ones.
TEST_F(SignupPageTest, CodeRequestAddressRulesAndFailures) {
  VekoMemberRegistrationPage page;
  verify(page);
  page.emailField()->setText(QStringLiteral("not-an-address"));
  Running invalid(page.requestCode());
  ASSERT_TRUE(invalid.waitDone());
  EXPECT_EQ(alerts_.texts(), QStringList{QStringLiteral("이메일 형식에 맞지 않습니다.")});
  EXPECT_FALSE(page.isBusy());
  // The address is judged before anything is sent. The zero covers the whole server, so it also
  // shows that verify made no request.
  EXPECT_EQ(server_.requestCount(), 0);

  // A failed request shows nothing and brings no code field.
  server_.setAnswer("/sendmail", FakeAnswer::json(R"({"error": "x"})", 500));
  page.emailField()->setText(QStringLiteral("k@x.com"));
  Running failed(page.requestCode());
  ASSERT_TRUE(failed.waitDone());
  // Still one: the alert of the invalid address. The failed request added none.
  EXPECT_EQ(alerts_.alerts.size(), 1);
  EXPECT_FALSE(page.isBusy());
  EXPECT_TRUE(page.codeField()->isHidden());

  server_.setAnswer("/sendmail",
                    FakeAnswer::json(R"([{"result": true, "mail": "k@x.com", "authkey": "1"}])"));
  Running sent(page.requestCode());
  ASSERT_TRUE(sent.waitDone());
  // The address inside this text is the mail of the service's answer, not the typed one; here both
  // are the same.
  EXPECT_EQ(alerts_.texts().last(),
            QStringLiteral("인증코드가 발송되었습니다. 이메일 'k@x.com' 을 확인해주세요."));
  EXPECT_FALSE(page.codeField()->isHidden());
  EXPECT_EQ(formOf(server_.requestsTo("/sendmail").last()).value(QStringLiteral("receiver")),
            QStringLiteral("k@x.com"));
}

// Covers the length gate, a refusal by the service, the step to the passwords and the way back
// when the code changes.
TEST_F(SignupPageTest, OnlyASevenCharacterCodeIsSentForConfirmation) {
  VekoMemberRegistrationPage page;
  verify(page);
  page.emailField()->setText(QStringLiteral("k@x.com"));
  Running request(page.requestCode());
  ASSERT_TRUE(request.waitDone());
  // Six and eight characters lie on either side of the one length that is sent.
  for (const char* code : {"ABCDEF", "ABCDEFGH"}) {
    page.codeField()->setText(QString::fromLatin1(code));
    // Without this wait the empty request list below would prove little, since a request could
    // still be on its way.
    ASSERT_TRUE(tixo::test::waitForBackgroundWorkToEnd());
  }
  EXPECT_TRUE(server_.requestsTo("/ckmailcode").isEmpty());
  EXPECT_FALSE(page.isCodeConfirmed());
  // isVisibleTo also takes hidden containers between the field and the page into account, which
  // isHidden on the field alone would miss.
  EXPECT_FALSE(page.passwordField(0)->isVisibleTo(&page));

  server_.setAnswer("/ckmailcode",
                    FakeAnswer::json(R"([{"result": false, "mail": "k@x.com", "authkey": "0"}])"));
  // Seven characters, so the code passes the length gate and the refusal comes from the service.
  page.codeField()->setText(QStringLiteral("WRONG77"));
  // Two waits are needed: the first shows that the request arrived, the second that the page has
  // finished with its answer.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return server_.requestsTo("/ckmailcode").size() == 1; }));
  ASSERT_TRUE(tixo::test::waitForBackgroundWorkToEnd());
  EXPECT_FALSE(page.isCodeConfirmed());
  const auto form = formOf(server_.requestsTo("/ckmailcode")[0]);
  EXPECT_EQ(form.value(QStringLiteral("receiver")), QStringLiteral("k@x.com"));
  EXPECT_EQ(form.value(QStringLiteral("mailcode")), QStringLiteral("WRONG77"));

  server_.setAnswer("/ckmailcode",
                    FakeAnswer::json(R"([{"result": true, "mail": "k@x.com", "authkey": "1"}])"));
  // A refusal does not block the field: the next seven-character text is sent again.
  page.codeField()->setText(QStringLiteral("ABCDEFG"));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return page.isCodeConfirmed(); }));
  // Passwords: any two equal entries pass; the rule is only shown.
  EXPECT_TRUE(page.passwordField(0)->isVisibleTo(&page));
  page.passwordField(0)->setText(QStringLiteral("a"));
  // "a" against a still empty second field already counts as a mismatch.
  EXPECT_FALSE(page.mismatchLabel()->isHidden());
  EXPECT_TRUE(page.completeButton()->isHidden());
  page.passwordField(1)->setText(QStringLiteral("a"));
  EXPECT_TRUE(page.mismatchLabel()->isHidden());
  EXPECT_FALSE(page.completeButton()->isHidden());
  EXPECT_TRUE(page.completeButton()->isEnabled());
  // Changing the code takes the page back a step.
  page.codeField()->setText(QStringLiteral("ABCDEF"));
  // Read without a wait: six characters drop the confirmation as soon as the text changes, and the
  // complete button goes with it.
  EXPECT_FALSE(page.isCodeConfirmed());
  EXPECT_TRUE(page.completeButton()->isHidden());
}

// Registers three times from one page, with the answers taken, done and failed, to show that no
// outcome leaves the page stuck.
TEST_F(SignupPageTest, VisitorRegistersWithoutALinkRequest) {
  VekoMemberRegistrationPage page;
  EXPECT_TRUE(page.isNewAccount());
  verify(page);
  confirmCode(page);
  // Plus, space and ampersand have a meaning in a form body. They come back intact below only if
  // they were encoded: formOf would read a bare "+" as a space and split at a bare "&".
  page.passwordField(0)->setText(QStringLiteral("pw+1 &x"));
  page.passwordField(1)->setText(QStringLiteral("pw+1 &x"));

  server_.setAnswer("/reguser",
                    FakeAnswer::json(R"([{"resultcode": "1", "email": "k@x.com", "message": ""}])"));
  Running taken(page.registerAccount());
  ASSERT_TRUE(taken.waitDone());
  EXPECT_EQ(alerts_.texts().last(), QStringLiteral("이미 등록된 계정 이메일입니다."));
  alerts_.pressLast();
  // Closing the "already registered" alert opens no route, so the visitor stays on the page and
  // can try again.
  EXPECT_TRUE(nav_.nav.stackNames().isEmpty());

  server_.setAnswer("/reguser",
                    FakeAnswer::json(R"([{"resultcode": "0", "email": "k@x.com", "message": ""}])"));
  Running done(page.registerAccount());
  ASSERT_TRUE(done.waitDone());
  EXPECT_EQ(alerts_.texts().last(),
            QStringLiteral("계정 등록이 완료되었습니다.\n등록된 계정으로 로그인을 진행해 주세요."));
  const auto form = formOf(server_.requestsTo("/reguser").last());
  EXPECT_EQ(form.value(QStringLiteral("email")), QStringLiteral("k@x.com"));
  EXPECT_EQ(form.value(QStringLiteral("pass")), QStringLiteral("pw+1 &x"));
  // A visitor is sent as usercode "0", the value SetUp signs in with.
  EXPECT_EQ(form.value(QStringLiteral("usercode")), QStringLiteral("0"));
  EXPECT_EQ(form.value(QStringLiteral("mailcode")), QStringLiteral("ABCDEFG"));
  alerts_.pressLast();
  // The route opens from the alert's follow-up, so it is read after pressLast. The address goes
  // along as an argument for the login screen.
  EXPECT_EQ(nav_.nav.current().name, QStringLiteral("TixoLoginScreen"));
  EXPECT_EQ(nav_.nav.current().args.value(QStringLiteral("email")).toString(), QStringLiteral("k@x.com"));
  ASSERT_TRUE(tixo::test::waitForBackgroundWorkToEnd());
  // Checked after background work has ended, as a late link request would otherwise go unnoticed.
  EXPECT_TRUE(server_.requestsTo("/kyc/setusercode").isEmpty());

  // A failed registration shows nothing; the button works again.
  const int before = int(alerts_.alerts.size());
  server_.setAnswer("/reguser", FakeAnswer::json(R"({"error": "x"})", 500));
  Running failed(page.registerAccount());
  ASSERT_TRUE(failed.waitDone());
  EXPECT_EQ(alerts_.alerts.size(), before);
  EXPECT_FALSE(page.completeButton()->isHidden());
}

TEST_F(SignupPageTest, SignedInUserLinksTheIdentityRecord) {
  signInAs(QStringLiteral("57"));  // signed in without an e-mail address: registration wording
  VekoMemberRegistrationPage page;
  // Being signed in is not enough for change mode: user 57 has no address here, while the same
  // user with one is in change mode in ChangeModeRefusesTheCurrentAddress.
  EXPECT_FALSE(page.isChangeMode());
  verify(page);
  confirmCode(page);
  page.passwordField(0)->setText(QStringLiteral("p"));
  page.passwordField(1)->setText(QStringLiteral("p"));
  Running done(page.registerAccount());
  ASSERT_TRUE(done.waitDone());
  EXPECT_EQ(formOf(server_.requestsTo("/reguser").last()).value(QStringLiteral("usercode")),
            QStringLiteral("57"));
  // The link request is polled for, since the end of registerAccount does not say that it has
  // already arrived.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return server_.requestsTo("/kyc/setusercode").size() == 1; }));
  // Compared as raw text, so member order and types count: userid is the number 5 from verify's
  // pk, usercode the string "57".
  EXPECT_EQ(server_.requestsTo("/kyc/setusercode")[0].readBody(), R"({"userid":5,"usercode":"57"})");
}

// Entering the address already in use is caught on the page, before the service is asked.
TEST_F(SignupPageTest, ChangeModeRefusesTheCurrentAddress) {
  signInAs(QStringLiteral("57"), QStringLiteral("me@x.com"));
  VekoMemberRegistrationPage page;
  EXPECT_TRUE(page.isChangeMode());
  EXPECT_FALSE(page.isNewAccount());
  verify(page);
  page.emailField()->setText(QStringLiteral("me@x.com"));
  Running same(page.requestCode());
  ASSERT_TRUE(same.waitDone());
  EXPECT_EQ(alerts_.texts(),
            QStringList{QStringLiteral(
                "입력된 이메일이 현재 사용 중인 주소와 같습니다.\n변경할 새 이메일 주소를 입력해주세요.")});
  EXPECT_EQ(server_.requestCount(), 0);
}

// Deletes the page between the request and its answer: the coroutine must still end and must not
// raise an alert for a page that is gone.
TEST_F(SignupPageTest, ClosingThePageWhileTheCodeRequestRuns) {
  server_.setAnswer("/sendmail",
                    FakeAnswer::held(FakeAnswer::json(R"([{"result": true, "mail": "k", "authkey": "1"}])")));
  // On the heap, so that the test can end the page's life while the request is still open.
  auto* page = new VekoMemberRegistrationPage;
  verify(*page);
  page->emailField()->setText(QStringLiteral("k@x.com"));
  Running request(page->requestCode());
  // Waiting for the arrival makes sure that the deletion falls in the middle of the request and
  // not before it.
  ASSERT_TRUE(server_.waitForRequests(1));
  EXPECT_TRUE(page->showsBusyIndicator());
  delete page;
  // Released after the deletion, so the answer finds no page.
  server_.releaseHeld();
  ASSERT_TRUE(request.waitDone());
  EXPECT_TRUE(alerts_.alerts.isEmpty());
}

}  // namespace
