// The phone side of the QR login: the error mapping and the approval page
// against a loopback fake server.

#include "accounts/qr_approve.h"
#include "accounts/qr_login_page.h"
#include "api/service_credential.h"
#include "foundation/json.h"
#include "foundation/labels_locale.h"
#include "models/model_user.h"
#include "qr_test_support.h"
#include "state/veko_interface_provider.h"
#include "support/fake_clock.h"
#include "support/fake_http_server.h"
#include "support/screens.h"
#include "support/wait.h"
#include "widgets/navigator.h"
#include "widgets/veko_buttons.h"

#include <QCoreApplication>
#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace std::chrono_literals;
using tixo::test::FakeAnswer;
using tixo::test::FakeClock;
using tixo::test::FakeHttpServer;
using tixo::test::RecordedRequest;
using tixo::test::waitUntil;

// Checks how the phone approves a desktop's login: the texts made from server answers, then the
// page itself. The fixture starts a fake server, puts the account's credential in the keychain
// double and lays three names on a recording navigator. A page asks for the status when it is made
// and posts the approval on a tap; the tests hold, refuse or withhold those answers to look at the
// states in between. Time moves only through the fake clock, so the time limit and the closing
// delay need no real waiting.
const QByteArray kStatus = "/api/sauth/status";
const QByteArray kApprove = "/api/sauth/approve";
// Shown for a code without a message of its own and for an approval that got no answer.
const QString kUnknown = QStringLiteral("알 수 없는 오류가 발생했습니다.");

struct ErrorCase {
  const char* body;
  const char* code;
  const char* message;
  // Found by GoogleTest through the argument type, so a failing case prints its body instead of
  // raw bytes.
  friend void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.body; }
};

class QrApproveErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(QrApproveErrors, MapsTheBodyToACodeAndItsMessage) {
  const ErrorCase& c = GetParam();
  const QString code = tixo::accounts::qr_approve::errorCodeOf(QByteArray(c.body));
  EXPECT_EQ(code, QString::fromUtf8(c.code));
  EXPECT_EQ(tixo::accounts::qr_approve::getErrorMessage(code), QString::fromUtf8(c.message));
}

// The rows cover four routes. An object with an error member gives that text unchanged, even an
// unlisted one such as timeout. An object without it gives UNKNOWN_JSON_ERROR. JSON that is no
// object, such as [1, 2], gives the body itself, so the quoted "EXPIRED" keeps its quotes and
// misses the message for EXPIRED. A body that is no JSON, the empty one included, gives
// INVALID_RESPONSE.
INSTANTIATE_TEST_SUITE_P(
    Table, QrApproveErrors,
    ::testing::Values(
        ErrorCase{R"({"error": "INVALID_ID"})", "INVALID_ID", "유효하지 않은 요청입니다."},
        ErrorCase{R"({"error": "ALREADY_APPROVED"})", "ALREADY_APPROVED", "이 요청은 이미 승인되었습니다."},
        ErrorCase{R"({"error": "ALREADY_CANCELLED"})", "ALREADY_CANCELLED", "이 요청은 이미 취소되었습니다."},
        ErrorCase{R"({"error": "ALREADY_PROCESSED"})", "ALREADY_PROCESSED", "이미 처리된 요청입니다."},
        ErrorCase{R"({"error": "EXPIRED"})", "EXPIRED", "요청이 만료되었습니다."},
        ErrorCase{R"({"error": "INVALID_CREDENTIAL"})", "INVALID_CREDENTIAL",
                  "알 수 없는 오류가 발생했습니다."},
        ErrorCase{R"({"message": "no error member"})", "UNKNOWN_JSON_ERROR",
                  "알 수 없는 오류가 발생했습니다."},
        ErrorCase{R"("EXPIRED")", R"("EXPIRED")", "알 수 없는 오류가 발생했습니다."},
        ErrorCase{"[1, 2]", "[1, 2]", "알 수 없는 오류가 발생했습니다."},
        ErrorCase{"Bad Gateway", "INVALID_RESPONSE", "알 수 없는 오류가 발생했습니다."},
        ErrorCase{"", "INVALID_RESPONSE", "알 수 없는 오류가 발생했습니다."},
        ErrorCase{R"({"error": "timeout"})", "timeout", "알 수 없는 오류가 발생했습니다."}));

TEST(QrApproveText, AnEnglishUserReadsTheRequestInEnglish) {
  // The texts are looked up when buildInformation runs, so the locale has to be set before the
  // first call.
  tixo::app_locale::set(tixo::AppLocale{QStringLiteral("en"), QStringLiteral("US")});
  const tixo::accounts::qr_approve::Information loading =
      tixo::accounts::qr_approve::buildInformation(std::nullopt, std::nullopt);
  EXPECT_EQ(loading.headline, QStringLiteral("Approve the login request?"));
  EXPECT_EQ(loading.details,
            QStringLiteral(" Device information:\n • Device: Loading...\n • User name: Loading...\n"));
  const tixo::Json info{{"device", "windows 10"}, {"username", "kim"}};
  EXPECT_EQ(tixo::accounts::qr_approve::buildInformation(info, QStringLiteral("EXPIRED")).headline,
            QStringLiteral("The request has expired."));
  EXPECT_EQ(tixo::accounts::qr_approve::buildInformation(info, QStringLiteral("timeout")).headline,
            QStringLiteral("An unknown error occurred."));
}

TEST(QrApproveText, InformationShowsLoadingUntilTheDesktopIsKnown) {
  const tixo::accounts::qr_approve::Information loading =
      tixo::accounts::qr_approve::buildInformation(std::nullopt, std::nullopt);
  EXPECT_EQ(loading.headline, QStringLiteral("로그인 요청을 승인하시겠습니까?"));
  EXPECT_EQ(loading.details,
            QStringLiteral(" 장치 정보:\n • 디바이스: 로딩 중...\n • 사용자명: 로딩 중...\n"));
  const tixo::Json info{{"device", "windows 10"}, {"username", "kim"}};
  // An error replaces the headline only; the device and user name stay readable under it.
  const tixo::accounts::qr_approve::Information known =
      tixo::accounts::qr_approve::buildInformation(info, QStringLiteral("EXPIRED"));
  EXPECT_EQ(known.headline, QStringLiteral("요청이 만료되었습니다."));
  EXPECT_EQ(known.details, QStringLiteral(" 장치 정보:\n • 디바이스: windows 10\n • 사용자명: kim\n"));
  // A state word stands in for the question, an error code for both.
  EXPECT_EQ(
      tixo::accounts::qr_approve::buildInformation(info, std::nullopt, QStringLiteral("CANCELLED")).headline,
      QStringLiteral("이 요청은 취소되었습니다."));
  // An unlisted state word falls back to the question, unlike an unlisted error code, which gives
  // the unknown-error text.
  EXPECT_EQ(
      tixo::accounts::qr_approve::buildInformation(info, std::nullopt, QStringLiteral("SOMETHING")).headline,
      QStringLiteral("로그인 요청을 승인하시겠습니까?"));
  // With both given, the error code wins over the state word.
  EXPECT_EQ(tixo::accounts::qr_approve::buildInformation(info, QStringLiteral("INVALID_ID"),
                                                         QStringLiteral("WAITING"))
                .headline,
            QStringLiteral("유효하지 않은 요청입니다."));
}

TEST(QrApproveText, TheRequestIdIsTheLastPathSegmentOfTheScan) {
  EXPECT_EQ(tixo::accounts::qr_approve::requestIdFromScan(QStringLiteral("https://h:1/sauth/login/ab12")),
            QStringLiteral("ab12"));
  // A trailing slash must not yield an empty id: the last segment that holds text counts.
  EXPECT_EQ(tixo::accounts::qr_approve::requestIdFromScan(QStringLiteral("https://h/sauth/login/ab12/")),
            QStringLiteral("ab12"));
  // A bare path without scheme or host is read the same way.
  EXPECT_EQ(tixo::accounts::qr_approve::requestIdFromScan(QStringLiteral("login/xy")), QStringLiteral("xy"));
}

class QrApprovePage : public ::testing::Test {
 protected:
  void SetUp() override {
    qputenv("TIXO_PLATFORM", "android");
    // The server is a member and already listening when SetUp runs, so its port is known here.
    qr_test::pointApiAt(server.port());
    qr_test::installDoubles();
    // Filed under the account's user code, 15, which is how the page finds the credential to
    // approve with.
    qr_test::recorded().keychain.insert(QStringLiteral("15"), QStringLiteral("phone-cred"));
    auto account = std::make_shared<User>();
    account->userCode = QStringLiteral("15");
    account->accountProvider = QStringLiteral("email");
    VEKO_INTERFACE_PROVIDER::instance().accountUser = account;
    tixo::shell::setNavigator(&nav);
    nav.push(tixo::test::screenNamed(QStringLiteral("VekoGroupListView")));
    nav.push(tixo::test::screenNamed(QStringLiteral("InviteQrScanView")));
    // This entry only stands for the page on the stack. The page under test is built separately,
    // so closing it shows up as this name going away.
    nav.push(tixo::test::screenNamed(QStringLiteral("LoginApprovePage"),
                                     {{QStringLiteral("requestId"), QStringLiteral("req-7")}}));
    // The default answer; a test that needs another one sets it before it makes the page.
    server.setAnswer(
        kStatus,
        FakeAnswer::json(
            R"({"status": "WAITING", "desktop_info": {"device": "windows 11", "username": "kim"}})"));
  }
  void TearDown() override {
    // The page goes first, so that requests sent or dropped by its closing are covered by the wait
    // below.
    page.reset();
    // Lets the requests a closing screen leaves behind finish before the
    // process ends.
    EXPECT_TRUE(tixo::test::waitForRequestsToEnd());
    qr_test::removeDoubles();
    VEKO_INTERFACE_PROVIDER::instance().accountUser.reset();
    tixo::shell::setNavigator(nullptr);
    // The environment belongs to the whole process, so the platform must not leak into the next
    // test.
    qunsetenv("TIXO_PLATFORM");
  }

  // Returns once the status answer has been read, so a test that changes answers afterwards
  // affects only the approval.
  void open() {
    page = std::make_unique<LoginApprovePage>(QStringLiteral("req-7"));
    page->resize(390, 800);
    ASSERT_TRUE(waitUntil([&] { return page->desktopInfo().has_value(); }));
  }
  void tapApprove() { QTest::mouseClick(page->approveButton(), Qt::LeftButton); }

  // Members are destroyed in reverse order, so the page would go before the navigator, the server
  // and the clock it works with.
  FakeClock clock;
  FakeHttpServer server;
  tixo::shell::RecordingNavigator nav;
  std::unique_ptr<LoginApprovePage> page;
};

TEST_F(QrApprovePage, ShowsTheDesktopWhenTheStatusArrives) {
  // Held back so that the loading texts can be checked while the request is certain to be still
  // out.
  server.setAnswer(
      kStatus, FakeAnswer::held(FakeAnswer::json(
                   R"({"status": "WAITING", "desktop_info": {"device": "windows 11", "username": "kim"}})")));
  page = std::make_unique<LoginApprovePage>(QStringLiteral("req-7"));
  ASSERT_TRUE(server.waitForRequests(1));
  EXPECT_TRUE(page->detailsText().contains(QStringLiteral("디바이스: 로딩 중...")));
  EXPECT_TRUE(page->detailsText().contains(QStringLiteral("사용자명: 로딩 중...")));
  EXPECT_EQ(server.request(0).target, "/api/sauth/status?request_id=req-7");
  server.releaseHeld();
  ASSERT_TRUE(waitUntil([&] { return page->desktopInfo().has_value(); }));
  EXPECT_EQ(page->detailsText(), QStringLiteral(" 장치 정보:\n • 디바이스: windows 11\n • 사용자명: kim\n"));
  EXPECT_EQ(page->headlineText(), QStringLiteral("로그인 요청을 승인하시겠습니까?"));
  EXPECT_EQ(page->buttonText(), QStringLiteral("로그인 승인"));
}

TEST_F(QrApprovePage, AFailedStatusKeepsLoadingButStillApproves) {
  // A refused status only costs the desktop's details. The approval needs just the request id,
  // which the page has from the start.
  server.setAnswer(kStatus, FakeAnswer::json(R"({"error": "INVALID_ID"})", 400));
  server.setAnswer(kApprove, FakeAnswer::json(R"({"ok": true})"));
  page = std::make_unique<LoginApprovePage>(QStringLiteral("req-7"));
  ASSERT_TRUE(server.waitForRequests(1));
  ASSERT_TRUE(tixo::test::waitForRequestsToEnd());  // the refusal has been read
  EXPECT_TRUE(page->detailsText().contains(QStringLiteral("디바이스: 로딩 중...")));
  tapApprove();
  ASSERT_TRUE(waitUntil([&] { return page->isApproved(); }));
}

TEST_F(QrApprovePage, ARefusalShowsItsReasonAndOffersTheButtonAgain) {
  open();
  // Holding the refusal keeps the page in its busy state until releaseHeld(), so the button can be
  // checked without a race.
  server.setAnswer(kApprove, FakeAnswer::held(FakeAnswer::json(R"({"error": "EXPIRED"})", 400)));
  tapApprove();
  ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
  EXPECT_TRUE(page->isApproving());
  EXPECT_EQ(page->buttonText(), QStringLiteral("승인 중..."));
  EXPECT_FALSE(page->isButtonEnabled());
  tapApprove();  // ignored while the first approval runs
  tixo::test::processReadyEvents();
  // Counted on the client too, since a second approval might have been sent without having reached
  // the server yet.
  EXPECT_EQ(tixo::test::requestsInFlight(), 1);
  EXPECT_EQ(server.requestsTo(kApprove).size(), 1);

  // The approval names the account copy and carries the phone's credential.
  const tixo::Json body = tixo::Json::parse(server.requestsTo(kApprove).first().body.toStdString());
  EXPECT_EQ(body["request_id"], "req-7");
  EXPECT_EQ(body["usercode"], "15");
  EXPECT_EQ(body["provider"], "email");
  EXPECT_EQ(body["credential"], "phone-cred");
  EXPECT_EQ(server.requestsTo(kApprove).first().header("Content-Type"), "application/json");
  // The keychain's copy is the run's from now on: the call presents it too.
  EXPECT_EQ(server.requestsTo(kApprove).first().header("Authorization"), "Bearer phone-cred");
  EXPECT_EQ(tixo::api::serviceCredential(), QStringLiteral("phone-cred"));

  server.releaseHeld();
  // The busy state ends when the answer has been handled, so the headline and snack checked below
  // are final.
  ASSERT_TRUE(waitUntil([&] { return !page->isApproving(); }));
  // A second approval would be held beside the first, released with it and
  // done by now.
  ASSERT_TRUE(tixo::test::waitForRequestsToEnd());
  EXPECT_EQ(server.requestsTo(kApprove).size(), 1);
  EXPECT_EQ(page->headlineText(), QStringLiteral("요청이 만료되었습니다."));
  // The snack carries the raw body, while the headline carries the message mapped from its code.
  EXPECT_EQ(page->lastSnackText(), QStringLiteral(R"(승인 실패: {"error": "EXPIRED"})"));
  EXPECT_EQ(page->buttonText(), QStringLiteral("로그인 승인"));
  EXPECT_TRUE(page->isButtonEnabled());
  EXPECT_FALSE(page->showsCompletion());

  // The old line stays until the next answer replaces it.
  server.setAnswer(kApprove, FakeAnswer::held(FakeAnswer::json(R"({"error": "ALREADY_APPROVED"})", 400)));
  tapApprove();
  ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
  EXPECT_EQ(page->headlineText(), QStringLiteral("요청이 만료되었습니다."));
  server.releaseHeld();
  ASSERT_TRUE(waitUntil([&] { return !page->isApproving(); }));
  EXPECT_EQ(page->headlineText(), QStringLiteral("이 요청은 이미 승인되었습니다."));
}

TEST_F(QrApprovePage, AnUnreachableServerClearsTheBusyState) {
  open();
  server.setAnswer(kApprove, FakeAnswer::withheld());
  tapApprove();
  // The clock may move only after the request has arrived; otherwise the time limit might not be
  // running yet.
  ASSERT_TRUE(waitUntil([&] { return server.requestsTo(kApprove).size() == 1; }));
  clock.advance(31s);
  ASSERT_TRUE(waitUntil([&] { return !page->isApproving(); }));
  EXPECT_EQ(page->headlineText(), kUnknown);
  // Only the prefix is fixed here; the rest depends on how the request failed.
  EXPECT_TRUE(page->lastSnackText().startsWith(QStringLiteral("승인 실패: ")));
  EXPECT_TRUE(page->isButtonEnabled());
}

TEST_F(QrApprovePage, TheCredentialThisRunSignedInWithIsTheOneItApprovesWith) {
  // An e-mail sign-in of this run holds its credential (a keychain of
  // another machine, or none, may hold an older one).
  tixo::api::setServiceCredential(QStringLiteral("run-cred"));
  open();
  EXPECT_EQ(server.requestsTo(kStatus).first().header("Authorization"), "Bearer run-cred");
  server.setAnswer(kApprove, FakeAnswer::json(R"({"ok": true})"));
  tapApprove();
  ASSERT_TRUE(waitUntil([&] { return page->isApproved(); }));
  const RecordedRequest approval = server.requestsTo(kApprove).first();
  EXPECT_EQ(tixo::Json::parse(approval.body.toStdString())["credential"], "run-cred");
  EXPECT_EQ(approval.header("Authorization"), "Bearer run-cred");
  // Held outside the fixture, so it is cleared here rather than left for the tests that follow.
  tixo::api::clearServiceCredential();
}

TEST_F(QrApprovePage, AnAcceptedApprovalShowsTheCompletionAndClosesAfterThreeSeconds) {
  open();
  server.setAnswer(kApprove, FakeAnswer::json(R"({"ok": true})"));
  tapApprove();
  ASSERT_TRUE(waitUntil([&] { return page->isApproved(); }));
  EXPECT_TRUE(page->showsCompletion());
  EXPECT_FALSE(page->isApproving());
  QDir().mkpath(QCoreApplication::applicationDirPath() + QStringLiteral("/screens"));
  // Half of the three seconds: the completion is still on screen and all three names are on the
  // stack. The second half brings the total to 3000 ms and takes the top name off.
  clock.advance(1500ms);
  page->grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/screens/qr_approve_done.png"));
  EXPECT_EQ(nav.stackNames().size(), 3);
  clock.advance(1500ms);
  EXPECT_EQ(nav.stackNames(),
            (QStringList{QStringLiteral("VekoGroupListView"), QStringLiteral("InviteQrScanView")}));
}

TEST_F(QrApprovePage, APageLeftEarlyDoesNotCloseAnother) {
  open();
  server.setAnswer(kApprove, FakeAnswer::json(R"({"ok": true})"));
  tapApprove();
  ASSERT_TRUE(waitUntil([&] { return page->isApproved(); }));
  // Takes the stack from three names to two. A closing timer that outlived the page would pop
  // again within the 5 s below and leave one.
  nav.pop();  // the person leaves at once
  page.reset();
  clock.advance(5s);
  EXPECT_EQ(nav.stackNames(),
            (QStringList{QStringLiteral("VekoGroupListView"), QStringLiteral("InviteQrScanView")}));
}

TEST_F(QrApprovePage, ClosingWhileTheApprovalIsOutIsSafe) {
  open();
  server.setAnswer(kApprove, FakeAnswer::held(FakeAnswer::json(R"({"ok": true})")));
  tapApprove();
  ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
  page.reset();
  server.releaseHeld();
  ASSERT_TRUE(tixo::test::waitForRequestsToEnd());  // the answer has come to nobody
  clock.advance(5s);
  // Nothing popped the stack here, so three names show that the late answer started no closing
  // timer.
  EXPECT_EQ(nav.stackNames().size(), 3);
}

TEST_F(QrApprovePage, TheScreenNameOpensThePageWithItsRequestId) {
  // Registers the screen names; without it the name below could not be resolved to a page.
  installQrLoginScreens();
  std::unique_ptr<QWidget> screen(tixo::test::makeScreenNamed(
      QStringLiteral("LoginApprovePage"), {{QStringLiteral("requestId"), QStringLiteral("r5")}}));
  auto* approve = dynamic_cast<LoginApprovePage*>(screen.get());
  ASSERT_NE(approve, nullptr);
  EXPECT_EQ(approve->requestId(), QStringLiteral("r5"));
  // The status request goes out on construction, before the screen is sized or shown.
  ASSERT_TRUE(server.waitForRequests(1));
  screen->resize(390, 800);
  ASSERT_TRUE(waitUntil([&] { return approve->desktopInfo().has_value(); }));
  screen->grab().save(QCoreApplication::applicationDirPath() +
                      QStringLiteral("/screens/qr_approve_page.png"));
}

}  // namespace
