// The login buttons: which show on which platform, and the social flows
// after the provider's answer, played by a fake provider and a loopback
// service (the phone paths run here with TIXO_PLATFORM=android).

#include "accounts/social_login.h"
#include "api/service_credential.h"
#include "foundation/labels_locale.h"
#include "platform/social_signin.h"
#include "signup_test_support.h"
#include "state/veko_auth_provider.h"

#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using namespace tixo::accounts;
using namespace signup_test;
using namespace std::chrono_literals;
using tixo::platform::FakeSocialSignIn;

// Runs the login flows from a provider's scripted outcome, through the request to the service, to
// the account decision and the completion hook. The hooks are replaced by small recorders that
// keep their data in function-local statics, because plain functions and captureless lambdas
// cannot reach the fixture. SetUp empties those statics and saves the real hooks, and TearDown
// puts the hooks back. Tests then compare the recorded logins, haptics and progress values with
// the requests the server received. The button tests need no service and use no fixture.
QList<UserPtr>& logins() {
  static QList<UserPtr> held;
  return held;
}
// Takes the place of the completion step: a login counts as done once its user is in the list.
// co_return is what makes this a coroutine, as nothing is awaited.
QCoro::Task<> recordLogin(UserPtr user) {
  logins().append(user);
  co_return;
}

// An empty optional plays an identity check that ended without an answer, which differs from an
// answer whose ok is false.
std::optional<Json>& identityAnswer() {
  static std::optional<Json> answer;
  return answer;
}
int& identityChecks() {
  static int n = 0;
  return n;
}
// Counts before it answers, so a check that yields nothing is still seen as asked.
QCoro::Task<std::optional<Json>> scriptedIdentity(UserPtr) {
  ++identityChecks();
  co_return identityAnswer();
}

// Kept in order, since a cancelled login gives two pulses and the second comes later.
QList<HapticKind>& haptics() {
  static QList<HapticKind> held;
  return held;
}

// Plays the phone side on any machine: platform, provider, service and hooks are all replaced for
// one test at a time.
class SocialLoginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qputenv("TIXO_PLATFORM", "android");
    pointApiAt(server_.port());
    // Hands over the address of a member, so TearDown must take it back before the fixture is
    // destroyed.
    tixo::platform::setSocialSignIn(&provider_);
    logins().clear();
    haptics().clear();
    // The statics outlive the fixture, so counts and answers from an earlier test have to be
    // cleared here.
    identityChecks() = 0;
    identityAnswer().reset();
    SocialLoginHooks& hooks = socialLoginHooks();
    // Copied before the lines below change the hooks through the reference. A later copy would
    // save the recorders, and TearDown would then restore those.
    saved_ = hooks;
    hooks.loginProcessing = &recordLogin;
    hooks.identityCheck = &scriptedIdentity;
    hooks.haptic = [](HapticKind kind) { haptics().append(kind); };
    // Collects the values in call order: true then false is a login that ran, a lone false one
    // that stopped before its request.
    options_.progress = [this](bool value) { progress_.append(value); };
    answer(
        R"({"success": true, "userinfo": {"usercode": "5", "del_yn": "N"}, "credential": "social-cred-5"})");
  }
  void TearDown() override {
    socialLoginHooks() = saved_;
    tixo::platform::setSocialSignIn(nullptr);
    // The credential is kept outside the fixture, and a test that expects none would otherwise
    // find the one of an earlier login.
    tixo::api::clearServiceCredential();
    qunsetenv("TIXO_PLATFORM");
  }
  void answer(const char* body) {
    // The three providers differ in path and request body but share the answer format, so one body
    // serves them all.
    for (const char* path : {"/api/oauth/kakaocheck", "/api/oauth/navercheck", "/api/oauth/googlecheck"}) {
      server_.setAnswer(path, FakeAnswer::json(body));
    }
  }
  // Runs one login attempt to its end. If the wait fails, this helper returns and the calling test
  // goes on.
  void run(QCoro::Task<> task) {
    Running attempt(std::move(task));
    ASSERT_TRUE(attempt.waitDone());
  }

  // Haptic delays are measured on this clock, so a test moves time forward itself instead of
  // sleeping.
  tixo::test::FakeClock clock_;
  FakeHttpServer server_;
  RecordedNavigator nav_;
  FakeSocialSignIn provider_;
  SocialLoginHooks saved_;
  SocialLoginOptions options_;
  QList<bool> progress_;
};

// Desktop platforms offer the QR login alone, phones the three providers in a fixed order.
TEST(SocialLoginButtons, ButtonsFollowThePlatform) {
  struct Case {
    const char* platform;
    QStringList names;
  } cases[] = {
      {"windows", {QStringLiteral("qr_login")}},
      {"linux", {QStringLiteral("qr_login")}},
      {"macos", {QStringLiteral("qr_login")}},
      {"android",
       {QStringLiteral("kakao_login"), QStringLiteral("naver_login"), QStringLiteral("google_login")}},
      {"ios", {QStringLiteral("kakao_login"), QStringLiteral("naver_login"), QStringLiteral("google_login")}},
  };
  for (const Case& c : cases) {
    // Set before the row's buttons are built, because the choice is made while they are
    // constructed.
    qputenv("TIXO_PLATFORM", c.platform);
    SocialLoginButtons buttons;
    EXPECT_EQ(buttons.buttonNames(), c.names) << c.platform;
  }
  qputenv("TIXO_PLATFORM", "windows");
  RecordedNavigator nav;
  SocialLoginButtons desktop;
  EXPECT_EQ(desktop.button(QStringLiteral("qr_login"))->label(), QStringLiteral("모바일 간편 로그인"));
  // The QR button sends nothing itself; it opens the page that does the work.
  desktop.button(QStringLiteral("qr_login"))->tap();
  EXPECT_EQ(nav.nav.stackNames(), QStringList{QStringLiteral("SimpleLoginQRPage")});
  // The environment belongs to the whole process, so the override is removed for the tests that
  // follow.
  qunsetenv("TIXO_PLATFORM");
}

// Builds the buttons anew for each language, so the test does not depend on a live widget changing
// its text.
TEST(SocialLoginButtons, NaverButtonSpeaksKoreanOnlyForKorean) {
  qputenv("TIXO_PLATFORM", "android");
  {
    SocialLoginButtons buttons;
    // No locale has been set at this point: the test relies on the process starting in Korean.
    EXPECT_EQ(buttons.findChild<QPushButton*>(QStringLiteral("naver_round"))->accessibleName(),
              QStringLiteral("네이버 로그인"));
  }
  tixo::app_locale::set(tixo::AppLocale{QStringLiteral("en"), QStringLiteral("US")});
  {
    SocialLoginButtons buttons;
    EXPECT_EQ(buttons.findChild<QPushButton*>(QStringLiteral("naver_round"))->accessibleName(),
              QStringLiteral("Log in with NAVER"));
  }
  // Goes back to Korean, which the first half of this test and the Korean texts in other tests
  // count on.
  tixo::app_locale::set(tixo::AppLocale{QStringLiteral("ko"), QStringLiteral("KR")});
  qunsetenv("TIXO_PLATFORM");
}

// On the desktop a call to the provider fails with an error code, which callers can catch like a
// cancelled login.
TEST(SocialSignIn, DesktopHasNoProvider) {
  tixo::platform::DesktopSocialSignIn desktop;
  EXPECT_FALSE(desktop.isAvailable(tixo::platform::SocialProvider::kakao));
  // Shared with the coroutine, so the string stays alive for whichever of the two ends last.
  auto code = std::make_shared<QString>();
  // The values come in as parameters and not as captures: the lambda is a temporary that ends with
  // this statement, while parameters are copied into the coroutine's own frame.
  Running attempt([](tixo::platform::DesktopSocialSignIn* d, std::shared_ptr<QString> out) -> QCoro::Task<> {
    try {
      auto login = d->loginWithKakaoAccount();
      co_await login;
    } catch (const tixo::platform::SocialSignInError& e) {
      *out = e.code();
    }
  }(&desktop, code));
  ASSERT_TRUE(attempt.waitDone());
  EXPECT_EQ(*code, QStringLiteral("UNAVAILABLE"));
}

// Feeds service answers straight to the decision step. A login needs success as a boolean true, a
// usercode other than "0", del_yn "N" or a passed check for "P", and a credential that is a
// string.
TEST_F(SocialLoginTest, AccountDecisions) {
  struct Case {
    const char* answer;
    std::optional<Json> identity;
    bool loggedIn;
    // A pending account is asked once even when its answer has no credential; other accounts are
    // not asked at all.
    int identityAsked;
  } cases[] = {
      {R"({"success": true, "userinfo": {"usercode": "5", "del_yn": "N"}, "credential": "c5"})", std::nullopt,
       true, 0},
      {R"({"success": true, "userinfo": {"usercode": "5", "del_yn": "P"}, "credential": "c5"})",
       Json{{"ok", true}}, true, 1},
      // A confirmed account without a login credential signs nobody in: the
      // service would refuse every call after it.
      {R"({"success": true, "userinfo": {"usercode": "5", "del_yn": "N"}})", std::nullopt, false, 0},
      {R"({"success": true, "userinfo": {"usercode": "5", "del_yn": "N"}, "credential": 7})", std::nullopt,
       false, 0},
      {R"({"success": true, "userinfo": {"usercode": "5", "del_yn": "P"}})", Json{{"ok", true}}, false, 1},
      {R"({"success": true, "userinfo": {"usercode": "5", "del_yn": "P"}})", std::nullopt, false, 1},
      {R"({"success": true, "userinfo": {"usercode": "5", "del_yn": "P"}})", Json{{"ok", false}}, false, 1},
      {R"({"success": true, "userinfo": {"usercode": "5", "del_yn": "Y"}})", std::nullopt, false, 0},
      {R"({"success": true, "userinfo": {"usercode": "0", "del_yn": "N"}})", std::nullopt, false, 0},
      {R"({"success": "true", "userinfo": {"usercode": "5", "del_yn": "N"}})", std::nullopt, false, 0},
      {R"({"success": true})", std::nullopt, false, 0},
      {R"({"error": "timeout"})", std::nullopt, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    logins().clear();
    identityChecks() = 0;
    identityAnswer() = c.identity;
    VEKO_LOGIN_INTERFACE().setIsSignedIn(true);  // every attempt starts by clearing it
    // Called directly, so neither the provider nor the server takes part in these rows.
    run(social_login::accountDecision(Json::parse(c.answer), QStringLiteral("kakao"), options_));
    EXPECT_EQ(logins().size(), c.loggedIn ? 1 : 0);
    EXPECT_EQ(identityChecks(), c.identityAsked);
    if (c.loggedIn) {
      EXPECT_EQ(logins()[0]->del_yn, QStringLiteral("N"));  // a checked pending account logs in as "N"
      EXPECT_TRUE(VEKO_LOGIN_INTERFACE().isSignedIn());
      EXPECT_EQ(tixo::api::serviceCredential(), QStringLiteral("c5"));  // held before the completion ran
    } else {
      // A refused attempt must not leave a credential behind, whatever the answer contained.
      EXPECT_FALSE(tixo::api::hasServiceCredential());
    }
    // Cleared after each row: the "c5" of the second would otherwise make the third, which expects
    // none, fail.
    tixo::api::clearServiceCredential();
  }
}

// The full Kakao path, first with the app installed and then without it. The debug report is on,
// to prove that neither token nor credential is written to it.
TEST_F(SocialLoginTest, KakaoTalkLoginSendsTheTokenAndLogsIn) {
  ReportCapture report;
  run(social_login::loginWithKakaoForMobile(options_));
  const auto checks = server_.requestsTo("/api/oauth/kakaocheck");
  ASSERT_EQ(checks.size(), 1);
  EXPECT_EQ(checks[0].header("content-type"), "application/json");
  EXPECT_EQ(checks[0].readBody(), R"({"idToken":"kakao-talk-token"})");
  EXPECT_EQ(logins().size(), 1);
  // Raised once for the request and lowered when the login is complete.
  EXPECT_EQ(progress_, (QList<bool>{true, false}));
  EXPECT_TRUE(VEKO_LOGIN_INTERFACE().isSignedIn());
  EXPECT_TRUE(nav_.nav.stackNames().isEmpty());  // on the start screen the shell switches
  for (const QString& line : report.lines()) EXPECT_FALSE(line.contains(QStringLiteral("kakao-talk-token")));
  // The answer's credential is held, and the line that shows the answer
  // leaves it out.
  EXPECT_EQ(tixo::api::serviceCredential(), QStringLiteral("social-cred-5"));
  for (const QString& line : report.lines()) EXPECT_FALSE(line.contains(QStringLiteral("social-cred-5")));

  // Without KakaoTalk the account sign-in is used.
  provider_.kakaoTalkInstalled = false;
  run(social_login::loginWithKakaoForMobile(options_));
  // The second attempt reaches the same service path; the different token in its body shows which
  // sign-in supplied it.
  EXPECT_EQ(provider_.kakaoAccountLogins, 1);
  EXPECT_EQ(server_.requestsTo("/api/oauth/kakaocheck").last().readBody(),
            R"({"idToken":"kakao-account-token"})");
}

// Cancelling and a missing token both end before the service is asked, but only the cancel is
// answered with haptics.
TEST_F(SocialLoginTest, KakaoCancelGivesFailHapticsAndNoRequest) {
  provider_.kakaoTalkResult =
      FakeSocialSignIn::Failure{QStringLiteral("CANCELED"), QStringLiteral("user cancelled")};
  run(social_login::loginWithKakaoForMobile(options_));
  EXPECT_EQ(server_.requestCount(), 0);
  // A single false: progress had not been raised, because the provider is asked before the request
  // starts.
  EXPECT_EQ(progress_, QList<bool>{false});
  EXPECT_EQ(haptics(), QList<HapticKind>{HapticKind::light});
  // The second pulse is due 80 ms after the first. Moving the fake clock by exactly that releases
  // it without a real wait.
  clock_.advance(80ms);
  EXPECT_EQ(haptics(), (QList<HapticKind>{HapticKind::light, HapticKind::medium}));
  EXPECT_FALSE(VEKO_LOGIN_INTERFACE().isSignedIn());

  // No ID token: no request, nothing else.
  haptics().clear();
  progress_.clear();
  // A sign-in that succeeded but brought no token, unlike the Failure used above.
  provider_.kakaoTalkResult = std::optional<QString>();
  run(social_login::loginWithKakaoForMobile(options_));
  EXPECT_EQ(server_.requestCount(), 0);
  EXPECT_TRUE(progress_.isEmpty());
  EXPECT_TRUE(haptics().isEmpty());
}

TEST_F(SocialLoginTest, GoogleCancelHasNoHaptics) {
  // An empty account is how the provider reports that the user closed the Google dialog.
  provider_.googleAccount.reset();
  run(social_login::loginWithGoogleForMobile(options_));
  EXPECT_EQ(server_.requestCount(), 0);
  EXPECT_EQ(progress_, QList<bool>{false});
  // Far beyond the 80 ms of the Kakao pulse, so a delayed one would show up as well.
  clock_.advance(1s);
  EXPECT_TRUE(haptics().isEmpty());

  provider_.googleAccount = tixo::platform::GoogleAccount{QStringLiteral("g")};
  // The account is there but its token is not, which also stops the flow before the request.
  provider_.googleToken.reset();
  run(social_login::loginWithGoogleForMobile(options_));
  EXPECT_EQ(server_.requestCount(), 0);

  provider_.googleToken = QStringLiteral("google-id-token");
  run(social_login::loginWithGoogleForMobile(options_));
  EXPECT_EQ(server_.requestsTo("/api/oauth/googlecheck").last().readBody(),
            R"({"idToken":"google-id-token"})");
  // Three attempts, one login: the two that stopped early recorded nobody.
  EXPECT_EQ(logins().size(), 1);
}

// A failure and an error are separate outcome types, and both end without a request.
TEST_F(SocialLoginTest, NaverOutcomes) {
  provider_.naverOutcome = tixo::platform::NaverFailure{401, QStringLiteral("denied")};
  run(social_login::loginWithNaverForMobile(options_));
  provider_.naverOutcome = tixo::platform::NaverError{QStringLiteral("E1"), QStringLiteral("broken")};
  run(social_login::loginWithNaverForMobile(options_));
  EXPECT_EQ(server_.requestCount(), 0);
  // One light pulse for each of the two attempts. The clock has not moved, so the list holds
  // immediate pulses alone.
  EXPECT_EQ(haptics(), (QList<HapticKind>{HapticKind::light, HapticKind::light}));

  provider_.naverOutcome = tixo::platform::NaverSuccess{};
  // Changes what follows the login: here the flow opens a route itself, while in the Kakao test,
  // without this option, the stack stays empty.
  options_.insideSettings = true;
  run(social_login::loginWithNaverForMobile(options_));
  EXPECT_EQ(server_.requestsTo("/api/oauth/navercheck").last().readBody(),
            R"({"accessToken":"naver-access-token"})");
  EXPECT_EQ(logins().size(), 1);
  // Inside the settings the group itself opens the group list as the only route.
  EXPECT_EQ(nav_.nav.stackNames(), QStringList{QStringLiteral("VekoGroupListView")});
}

// An exception from the completion step must not escape the login or leave the page busy.
TEST_F(SocialLoginTest, FailedCompletionResetsTheProgress) {
  socialLoginHooks().loginProcessing = [](UserPtr) -> QCoro::Task<> {
    throw std::runtime_error("load failed");
    // Not reached, but its presence makes the lambda a coroutine. The exception is then kept in
    // the task and comes out where the flow awaits it, not at the call.
    co_return;
  };
  run(social_login::loginWithGoogleForMobile(options_));
  EXPECT_EQ(progress_, (QList<bool>{true, false}));
  // The account had been accepted before the completion failed, so the signed-in flag has to be
  // down again at the end.
  EXPECT_FALSE(VEKO_LOGIN_INTERFACE().isSignedIn());
}

}  // namespace
