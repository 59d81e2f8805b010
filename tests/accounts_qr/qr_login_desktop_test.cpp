// The desktop side of the QR login against a loopback fake server, with the
// countdown and the polling driven by the fake clock.

#include "accounts/qr_login.h"
#include "accounts/qr_login_page.h"
#include "api/service_credential.h"
#include "foundation/json.h"
#include "qr_test_support.h"
#include "state/model_user_pool.h"
#include "state/veko_auth_provider.h"
#include "support/fake_clock.h"
#include "support/fake_http_server.h"
#include "support/screens.h"
#include "support/wait.h"
#include "widgets/navigator.h"

#include <QDir>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace std::chrono_literals;
using tixo::test::FakeAnswer;
using tixo::test::FakeClock;
using tixo::test::FakeHttpServer;
using tixo::test::RecordedRequest;
using tixo::test::waitUntil;

const QByteArray kRequest = "/api/sauth/request";
const QByteArray kResult = "/api/sauth/result";
const QByteArray kCancel = "/api/sauth/cancel";

QByteArray approvedAnswer(const char* userId) {
  return tixo::Json{{"status", "APPROVED"}, {"user_id", userId}, {"credential", "cred-from-server"}}
      .dump()
      .c_str();
}

tixo::Json bodyOf(const RecordedRequest& r) { return tixo::Json::parse(r.body.toStdString()); }

class QrLoginDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    qputenv("USERNAME", "desk-user");
    qr_test::pointApiAt(server.port());
    qr_test::installDoubles();
    tixo::shell::setNavigator(&nav);
    nav.push(tixo::test::screenNamed(QStringLiteral("WelcomeUserScreen")));
    nav.push(tixo::test::screenNamed(QStringLiteral("SimpleLoginQRPage")));
    // Each request gets the next id and its own poll secret.
    server.setResponder(kRequest, [this](const RecordedRequest&) {
      ++requests;
      const std::string n = std::to_string(requests);
      return FakeAnswer::json(tixo::Json{{"request_id", "req-" + n},
                                         {"qr_url", "https://127.0.0.1/sauth/login/req-" + n},
                                         {"poll_secret", "secret-" + n}}
                                  .dump()
                                  .c_str());
    });
    server.setAnswer(kCancel, FakeAnswer::json(R"({"ok": true})"));
    server.setAnswer(kResult, FakeAnswer::json(R"({"status": "WAITING"})"));
    server.setAnswer("/getuser",
                     FakeAnswer::json(R"([{"usercode": "42", "groupcode": "0", "username": "Kim"}])"));
  }
  void TearDown() override {
    widget.reset();
    // Lets the cancel a closing view sends finish before the process ends.
    EXPECT_TRUE(tixo::test::waitForRequestsToEnd());
    qr_test::removeDoubles();
    tixo::shell::setNavigator(nullptr);
    VEKO_LOGIN_INTERFACE().setIsSignedIn(false);
  }

  // Opens the view and waits for the first request's answer.
  void open() {
    widget = std::make_unique<SimpleLoginQRWidget>();
    widget->resize(480, 800);
    ASSERT_TRUE(waitUntil([&] { return widget->qrUrl().has_value(); }));
  }
  // Every later request gets this answer instead of a fresh id.
  void answerRequests(const FakeAnswer& answer) {
    server.setResponder(kRequest, [answer](const RecordedRequest&) { return answer; });
  }
  // Advances the fake clock and lets the polls that fall due reach the server.
  void advance(tixo::Millis by) {
    clock.advance(by);
    tixo::test::spinEventLoop(20);
  }
  QList<RecordedRequest> polls() const { return server.requestsTo(kResult); }
  // Waits until the server has seen `count` polls in all.
  bool waitForPolls(int count) {
    return waitUntil([&] { return polls().size() >= count; });
  }

  FakeClock clock;
  FakeHttpServer server;
  tixo::shell::RecordingNavigator nav;
  std::unique_ptr<SimpleLoginQRWidget> widget;
  int requests = 0;
};

TEST_F(QrLoginDesktop, AsksWithTheDesktopsTextsAndShowsNothingUntilTheAnswer) {
  server.setAnswer(kRequest,
                   FakeAnswer::held(FakeAnswer::json(
                       R"({"request_id": "r", "qr_url": "https://h/sauth/login/r", "poll_secret": "s"})")));
  widget = std::make_unique<SimpleLoginQRWidget>();
  ASSERT_TRUE(server.waitForRequests(1));
  EXPECT_EQ(widget->remainingText(), QStringLiteral("승인 대기 중..."));
  EXPECT_FALSE(widget->qrUrl());
  EXPECT_FALSE(widget->qrCard()->isVisibleTo(widget.get()));

  const RecordedRequest r = server.requestsTo(kRequest).value(0);
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.header("Content-Type"), "application/json");
  const tixo::Json body = bodyOf(r);
  EXPECT_EQ(body["desktop_info"]["username"], "desk-user");
  EXPECT_EQ(body["desktop_info"]["device"], tixo::accounts::qr_login::getDeviceInfo().toStdString());
  EXPECT_TRUE(tixo::accounts::qr_login::getDeviceInfo().startsWith(QStringLiteral("linux ")));

  server.releaseHeld();
  ASSERT_TRUE(waitUntil([&] { return widget->qrUrl().has_value(); }));
  EXPECT_TRUE(widget->qrCard()->isVisibleTo(widget.get()));
  EXPECT_EQ(widget->remainingText(), QStringLiteral("03:00"));
}

TEST_F(QrLoginDesktop, CountsDownPollsWithTheSecretAndLogsInOnce) {
  open();
  EXPECT_EQ(widget->requestId(), QStringLiteral("req-1"));
  EXPECT_EQ(widget->remainingText(), QStringLiteral("03:00"));
  advance(1s);
  EXPECT_EQ(widget->remainingText(), QStringLiteral("02:59"));
  advance(1s);
  EXPECT_EQ(widget->remainingText(), QStringLiteral("02:58"));
  ASSERT_TRUE(tixo::test::waitForRequestsToEnd());  // an early poll would be in
  EXPECT_TRUE(polls().isEmpty());

  advance(1s);  // the first poll, 3 s after the answer
  ASSERT_TRUE(waitForPolls(1));
  const RecordedRequest poll = polls().first();
  EXPECT_EQ(poll.method, "GET");
  EXPECT_EQ(QUrlQuery(QString::fromLatin1(poll.query)).queryItemValue(QStringLiteral("request_id")),
            QStringLiteral("req-1"));
  EXPECT_EQ(poll.header("X-Sauth-Poll-Secret"), "secret-1");
  EXPECT_FALSE(poll.target.contains("secret"));  // never in the address
  advance(3s);
  ASSERT_TRUE(waitForPolls(2));

  // The user id comes with blanks around it.
  server.setAnswer(kResult, FakeAnswer::json(approvedAnswer(" 42 ")));
  advance(3s);
  ASSERT_TRUE(waitUntil([&] { return qr_test::recorded().logins.size() == 1; }));
  EXPECT_EQ(qr_test::recorded().logins.first()->userCode, QStringLiteral("42"));
  const RecordedRequest getuser = server.requestsTo("/getuser").value(0);
  EXPECT_EQ(getuser.body, "usercode=42");
  // The login rests on the credential of the approval: held, kept, and
  // presented from the first call of the signed-in desktop on; the signed-out
  // desktop's own calls carried none.
  EXPECT_EQ(getuser.header("Authorization"), "Bearer cred-from-server");
  for (const RecordedRequest& r : polls()) EXPECT_TRUE(r.header("Authorization").isNull());
  EXPECT_EQ(tixo::api::serviceCredential(), QStringLiteral("cred-from-server"));
  EXPECT_EQ(qr_test::recorded().keychain.value(QStringLiteral("42")), QStringLiteral("cred-from-server"));
  EXPECT_TRUE(VEKO_LOGIN_INTERFACE().isSignedIn());
  EXPECT_EQ(nav.stackNames(), QStringList{QStringLiteral("VekoGroupListView")});
  EXPECT_TRUE(widget->isApproved());
  EXPECT_FALSE(widget->isPollingRunning());

  const int pollsSoFar = int(polls().size());
  advance(9s);
  ASSERT_TRUE(tixo::test::waitForRequestsToEnd());  // a poll of those ticks would be in
  EXPECT_EQ(polls().size(), pollsSoFar);
  EXPECT_EQ(qr_test::recorded().logins.size(), 1);
}

TEST_F(QrLoginDesktop, OverlappingApprovalsRunOneLogin) {
  open();
  server.setAnswer(kResult, FakeAnswer::held(FakeAnswer::json(approvedAnswer("42"))));
  advance(3s);
  ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
  advance(3s);  // the next tick fires while the first poll still waits
  ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 2; }));
  EXPECT_EQ(server.releaseHeld(), 2);
  ASSERT_TRUE(waitUntil([&] { return !qr_test::recorded().logins.isEmpty(); }));
  ASSERT_TRUE(tixo::test::waitForRequestsToEnd());
  EXPECT_EQ(qr_test::recorded().logins.size(), 1);
  EXPECT_EQ(server.requestsTo("/getuser").size(), 1);
}

TEST_F(QrLoginDesktop, ExpiresAfterItsLifetimeAndATapAsksAgain) {
  open();
  advance(180s);
  EXPECT_EQ(widget->remainingText(), QStringLiteral("00:00"));
  EXPECT_EQ(widget->requestId(), QStringLiteral("req-1"));
  EXPECT_TRUE(server.requestsTo(kCancel).isEmpty());

  advance(1s);
  EXPECT_EQ(widget->remainingText(), QStringLiteral("만료됨"));
  EXPECT_FALSE(widget->requestId());
  EXPECT_DOUBLE_EQ(widget->qrOpacity(), 0.5);
  ASSERT_TRUE(waitUntil([&] { return server.requestsTo(kCancel).size() == 1; }));
  EXPECT_EQ(bodyOf(server.requestsTo(kCancel).first())["request_id"], "req-1");

  // Polling stops at its next tick; the countdown goes on and sends nothing.
  advance(3s);
  EXPECT_FALSE(widget->isPollingRunning());
  const int pollsAtExpiry = int(polls().size());
  advance(10s);
  ASSERT_TRUE(tixo::test::waitForRequestsToEnd());  // a poll of those ticks would be in
  EXPECT_EQ(polls().size(), pollsAtExpiry);
  EXPECT_EQ(widget->remainingText(), QStringLiteral("만료됨"));
  EXPECT_TRUE(widget->isCountdownRunning());
  EXPECT_EQ(server.requestsTo(kCancel).size(), 1);

  // A tap on the faded QR: no id to cancel, a fresh request, the countdown
  // from 03:00 and one polling timer.
  QTest::mouseClick(widget->qrCard(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return widget->requestId() == QStringLiteral("req-2"); }));
  EXPECT_EQ(widget->remainingText(), QStringLiteral("03:00"));
  EXPECT_DOUBLE_EQ(widget->qrOpacity(), 1.0);
  EXPECT_EQ(server.requestsTo(kCancel).size(), 1);
  advance(3s);
  ASSERT_TRUE(waitForPolls(pollsAtExpiry + 1));
  ASSERT_TRUE(tixo::test::waitForRequestsToEnd());
  EXPECT_EQ(polls().size(), pollsAtExpiry + 1);
  EXPECT_EQ(polls().last().header("X-Sauth-Poll-Secret"), "secret-2");
}

TEST_F(QrLoginDesktop, ATapOnALiveCodeCancelsItFirst) {
  open();
  QTest::mouseClick(widget->qrCard(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return widget->requestId() == QStringLiteral("req-2"); }));
  ASSERT_EQ(server.requestsTo(kCancel).size(), 1);
  EXPECT_EQ(bodyOf(server.requestsTo(kCancel).first())["request_id"], "req-1");
  // Proven by the same secret as the polls.
  EXPECT_EQ(server.requestsTo(kCancel).first().header("X-Sauth-Poll-Secret"), "secret-1");
  advance(3s);
  ASSERT_TRUE(waitForPolls(1));
  ASSERT_TRUE(tixo::test::waitForRequestsToEnd());
  EXPECT_EQ(polls().size(), 1);  // the replaced polling does not run beside the new one
}

struct PollCase {
  const char* name;
  FakeAnswer answer;
  bool keepsPolling;
  friend void PrintTo(const PollCase& c, std::ostream* os) { *os << c.name; }
};

class QrLoginPollAnswer : public QrLoginDesktop, public ::testing::WithParamInterface<PollCase> {};

TEST_P(QrLoginPollAnswer, DecidesWhetherPollingGoesOn) {
  server.setAnswer(kResult, GetParam().answer);
  open();
  advance(3s);
  ASSERT_TRUE(waitForPolls(1));
  ASSERT_TRUE(tixo::test::waitForRequestsToEnd());
  EXPECT_EQ(widget->isPollingRunning(), GetParam().keepsPolling);
  advance(3s);
  ASSERT_TRUE(tixo::test::waitForRequestsToEnd());
  EXPECT_EQ(polls().size(), GetParam().keepsPolling ? 2 : 1);
  // Whatever the answer, the view is unchanged and no login ran.
  EXPECT_EQ(widget->requestId(), QStringLiteral("req-1"));
  EXPECT_DOUBLE_EQ(widget->qrOpacity(), 1.0);
  EXPECT_EQ(widget->remainingText(), QStringLiteral("02:54"));
  EXPECT_TRUE(qr_test::recorded().logins.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Answers, QrLoginPollAnswer,
    ::testing::Values(
        PollCase{"waiting", FakeAnswer::json(R"({"status": "WAITING"})"), true},
        PollCase{"server_error", FakeAnswer::json(R"({"error": "x"})", 500), true},
        PollCase{"not_json", FakeAnswer::text("<html>", 200), true},
        PollCase{"refused_secret", FakeAnswer::json(R"({"error": "INVALID_SECRET"})", 403), true},
        PollCase{"cancelled", FakeAnswer::json(R"({"status": "CANCELLED"})"), false},
        PollCase{"expired", FakeAnswer::json(R"({"status": "EXPIRED"})"), false},
        PollCase{"approved_without_user", FakeAnswer::json(R"({"status": "APPROVED"})"), false}),
    [](const ::testing::TestParamInfo<PollCase>& p) { return std::string(p.param.name); });

TEST_F(QrLoginDesktop, AnApprovedUserTheServerDoesNotKnowLogsNobodyIn) {
  server.setAnswer("/getuser", FakeAnswer::json("[]"));
  open();
  server.setAnswer(kResult, FakeAnswer::json(approvedAnswer("77")));
  advance(3s);
  ASSERT_TRUE(waitUntil([&] { return server.requestsTo("/getuser").size() == 1; }));
  ASSERT_TRUE(tixo::test::waitForRequestsToEnd());
  EXPECT_TRUE(qr_test::recorded().logins.isEmpty());
  EXPECT_FALSE(VEKO_LOGIN_INTERFACE().isSignedIn());
  EXPECT_FALSE(widget->isPollingRunning());
  EXPECT_EQ(nav.stackNames().size(), 2);
}

TEST_F(QrLoginDesktop, AnApprovalWithoutACredentialLogsNobodyIn) {
  open();
  server.setAnswer(kResult, FakeAnswer::json(R"({"status": "APPROVED", "user_id": "42"})"));
  advance(3s);
  ASSERT_TRUE(waitForPolls(1));
  ASSERT_TRUE(tixo::test::waitForRequestsToEnd());
  // A bare user id proves nothing: no user is fetched, nobody signed in.
  EXPECT_TRUE(server.requestsTo("/getuser").isEmpty());
  EXPECT_TRUE(qr_test::recorded().logins.isEmpty());
  EXPECT_FALSE(VEKO_LOGIN_INTERFACE().isSignedIn());
  EXPECT_FALSE(tixo::api::hasServiceCredential());
  EXPECT_FALSE(widget->isPollingRunning());
}

TEST_F(QrLoginDesktop, AFailedFirstRequestLeavesTheViewEmpty) {
  answerRequests(FakeAnswer::json(R"({"error": "down"})", 500));
  widget = std::make_unique<SimpleLoginQRWidget>();
  ASSERT_TRUE(server.waitForRequests(1));
  ASSERT_TRUE(tixo::test::waitForRequestsToEnd());
  EXPECT_FALSE(widget->qrUrl());
  EXPECT_FALSE(widget->qrCard()->isVisibleTo(widget.get()));
  advance(6s);
  ASSERT_TRUE(tixo::test::waitForRequestsToEnd());  // a poll of those ticks would be in
  EXPECT_TRUE(polls().isEmpty());
  EXPECT_EQ(widget->remainingText(), QStringLiteral("승인 대기 중..."));
}

TEST_F(QrLoginDesktop, AnUnansweredRequestEndsAfterThirtySeconds) {
  answerRequests(FakeAnswer::withheld());
  widget = std::make_unique<SimpleLoginQRWidget>();
  ASSERT_TRUE(server.waitForRequests(1));
  advance(31s);
  ASSERT_TRUE(tixo::test::waitForRequestsToEnd());
  EXPECT_FALSE(widget->qrUrl());
  // A later tap (on the page reopened) works again: the view is not stuck.
  answerRequests(FakeAnswer::json(R"({"request_id": "r9", "qr_url": "u", "poll_secret": "s"})"));
  auto retry = widget->requestLogin();
  ASSERT_TRUE(waitUntil([&] { return widget->requestId() == QStringLiteral("r9"); }));
}

TEST_F(QrLoginDesktop, ClosingWhileWaitingCancelsAndPollsNoMore) {
  open();
  advance(3s);
  ASSERT_TRUE(waitForPolls(1));
  widget.reset();
  ASSERT_TRUE(waitUntil([&] { return server.requestsTo(kCancel).size() == 1; }));
  EXPECT_EQ(bodyOf(server.requestsTo(kCancel).first())["request_id"], "req-1");
  EXPECT_EQ(server.requestsTo(kCancel).first().header("X-Sauth-Poll-Secret"), "secret-1");
  advance(9s);
  ASSERT_TRUE(tixo::test::waitForRequestsToEnd());
  EXPECT_EQ(polls().size(), 1);
}

TEST_F(QrLoginDesktop, ClosingWhileAPollIsOutIsSafe) {
  open();
  server.setAnswer(kResult, FakeAnswer::held(FakeAnswer::json(approvedAnswer("42"))));
  advance(3s);
  ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
  widget.reset();
  server.releaseHeld();
  ASSERT_TRUE(tixo::test::waitForRequestsToEnd());
  EXPECT_TRUE(qr_test::recorded().logins.isEmpty());
}

TEST_F(QrLoginDesktop, TheShownCodeReadsBackAsTheAnsweredAddress) {
  open();
  QWidget* card = widget->qrCard();
  const QImage shot = card->grab().toImage();
  QDir().mkpath(QCoreApplication::applicationDirPath() + QStringLiteral("/screens"));
  widget->grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/screens/qr_login_view.png"));
  EXPECT_EQ(tixo::platform::decodeQrCodes(shot), QStringList{*widget->qrUrl()});
}

TEST_F(QrLoginDesktop, ThePageHoldsTheViewUnderItsBar) {
  installQrLoginScreens();
  std::unique_ptr<QWidget> page(tixo::test::makeScreenNamed(QStringLiteral("SimpleLoginQRPage")));
  auto* qrPage = dynamic_cast<SimpleLoginQRPage*>(page.get());
  ASSERT_NE(qrPage, nullptr);
  page->resize(480, 900);
  ASSERT_TRUE(waitUntil([&] { return qrPage->qrWidget()->qrUrl().has_value(); }));
  EXPECT_FALSE(qrPage->showsProcessing());
  page->grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/screens/qr_login_page.png"));
  page.reset();
  ASSERT_TRUE(waitUntil([&] { return server.requestsTo(kCancel).size() == 1; }));
}

TEST(QrLoginText, RemainingTimeShowsTheWholeSecondsLeftWithTwoDigits) {
  // A second shows only while all of it is still left: a tick that comes a
  // moment late reads the second it is already in, and the count ends on
  // 00:00 once less than a second is left.
  struct Case {
    qint64 remainingUs;
    const char* text;
  };
  const Case cases[] = {{180'000'000, "03:00"}, {179'999'999, "02:59"}, {179'000'000, "02:59"},
                        {178'999'000, "02:58"}, {61'000'000, "01:01"},  {59'999'999, "00:59"},
                        {9'000'000, "00:09"},   {999'999, "00:00"},     {0, "00:00"},
                        {-1, "00:00"}};
  for (const Case& c : cases) {
    EXPECT_EQ(tixo::accounts::qr_login::remainingTimeText(c.remainingUs), QString::fromLatin1(c.text))
        << c.remainingUs;
  }
}

}  // namespace
