// The QR login through the real localservice: its rules for requests,
// approvals and credentials, and a whole login in which a second client
// process approves on the phone page what this process shows as a QR code.

#include "accounts/email_login_page.h"
#include "accounts/qr_approve.h"
#include "accounts/qr_login.h"
#include "api/http_sauth_helper.h"
#include "api/service_credential.h"
#include "foundation/json.h"
#include "qr_test_support.h"
#include "shell/app_wiring.h"
#include "state/veko_auth_provider.h"
#include "state/veko_interface_provider.h"
#include "support/fake_clock.h"
#include "support/local_service_process.h"
#include "support/screens.h"
#include "support/second_process.h"
#include "support/socket_service.h"
#include "support/wait.h"
#include "widgets/navigator.h"
#include "widgets/veko_buttons.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

using namespace std::chrono_literals;
using tixo::Json;
using tixo::api::HttpResult;
using tixo::api::HttpSauthHelper;
using tixo::test::LocalServiceProcess;
using tixo::test::waitUntil;

// The demonstration teacher of the service's demo data.
const QString kEmail = QStringLiteral("teacher@demo.tixo");
const QString kPassword = QStringLiteral("demo1234");

// Only for answers that carry a JSON body. There is no fallback for an empty or plain-text one,
// which is why the status checks on refused requests don't go through here.
Json jsonOf(const HttpResult& result) { return Json::parse(result.body.toStdString()); }
// Gives an empty string when the key is missing or holds something other than a string, so an
// absent field and an empty one look alike. Where absence itself matters, the tests ask contains()
// instead.
QString textOf(const Json& value, const char* key) {
  return value.contains(key) && value[key].is_string() ? QString::fromStdString(value[key].get<std::string>())
                                                       : QString();
}

// The tests start the service themselves through startService() rather than in a SetUp(), so that
// a test can first change the environment the service process will run with.
class QrService : public ::testing::Test {
 protected:
  // Port 0 means the service did not come up, and its error output is then the failure message.
  // The ASSERT leaves only this helper: the calling test goes on.
  void startService() {
    service = std::make_unique<LocalServiceProcess>(data.path(), true);
    ASSERT_NE(service->port(), 0) << service->errors().toStdString();
    qr_test::pointApiAt(service->port());
  }
  // The variable belongs to the whole test process. Left set, it would give the services started
  // by later tests the short request lifetime too.
  void TearDown() override { qunsetenv("TIXO_SAUTH_LIFETIME_MS"); }

  struct Opened {
    QString requestId;
    QString qrUrl;
    QString secret;
  };
  // Plays the desktop asking for a login. The id names the request to both sides, the URL is what
  // the QR code carries, and the secret is what the desktop shows to poll or cancel. A status
  // other than 200 is recorded as a failure, yet the fields are still read.
  Opened open() {
    const HttpResult r =
        qr_test::run(helper.requestLogin(QStringLiteral("linux test"), QStringLiteral("desk")));
    EXPECT_EQ(r.status, 200) << r.body.toStdString();
    const Json body = jsonOf(r);
    return {textOf(body, "request_id"), textOf(body, "qr_url"), textOf(body, "poll_secret")};
  }
  // The teacher's code and a credential for it.
  std::pair<QString, QString> credential() {
    const HttpResult r = qr_test::run(helper.issueCredential(kEmail, kPassword));
    EXPECT_EQ(r.status, 200) << r.body.toStdString();
    const Json body = jsonOf(r);
    return {textOf(body, "usercode"), textOf(body, "credential")};
  }
  // The phone's approval as its page sends it: the credential the phone
  // presents (none when empty), and the one in the body (the same unless
  // given).
  int approve(const QString& id, const QString& usercode, const QString& presented, QString* error = nullptr,
              std::optional<QString> inBody = std::nullopt) {
    // Presents the credential for this one call. With the body left out, value_or sends the same
    // credential in both places; approve(id, code, cred, &error, "forged") presents cred but puts
    // "forged" in the body.
    tixo::api::setServiceCredential(presented);
    const HttpResult r =
        qr_test::run(helper.approveLogin(id, usercode, QStringLiteral("email"), inBody.value_or(presented)));
    // run() has waited for the answer by now, so the request went out with the credential.
    // Clearing it keeps the desktop's calls in this same process, such as fetchResult, from being
    // made as the phone.
    tixo::api::clearServiceCredential();
    // A success empties the string, so an error code from an earlier call cannot be taken for this
    // one's.
    if (error) *error = r.ok() ? QString() : tixo::accounts::qr_approve::errorCodeOf(r.body);
    return r.status;
  }
  // The phone's look at the request, signed in with the credential.
  HttpResult status(const QString& id, const QString& presented) {
    tixo::api::setServiceCredential(presented);
    HttpResult r = qr_test::run(helper.fetchStatus(id));
    tixo::api::clearServiceCredential();
    return r;
  }

  // Declared before the service, so it is destroyed after it: the directory still exists while the
  // service process is being ended.
  QTemporaryDir data;
  std::unique_ptr<LocalServiceProcess> service;
  HttpSauthHelper helper;
};

TEST_F(QrService, ReleasesTheApprovedUserOnceAndOnlyToTheSecretsHolder) {
  startService();
  const Opened req = open();
  ASSERT_FALSE(req.requestId.isEmpty());
  EXPECT_TRUE(req.qrUrl.contains(QStringLiteral("login")));
  EXPECT_FALSE(req.qrUrl.contains(QStringLiteral("invitation")));
  EXPECT_EQ(tixo::accounts::qr_approve::requestIdFromScan(req.qrUrl), req.requestId);
  EXPECT_FALSE(req.secret.isEmpty());
  // The QR code can be read by whoever sees the screen. Since the secret is not in it, reading the
  // code is not enough to collect the login.
  EXPECT_FALSE(req.qrUrl.contains(req.secret));

  // The request id alone opens nothing: a wrong secret gets 403 even while there is nothing yet to
  // release.
  HttpResult r = qr_test::run(helper.fetchResult(req.requestId, QStringLiteral("guessed")));
  EXPECT_EQ(r.status, 403);
  r = qr_test::run(helper.fetchResult(req.requestId, req.secret));
  EXPECT_EQ(textOf(jsonOf(r), "status"), QStringLiteral("WAITING"));
  const auto [usercode, cred] = credential();
  ASSERT_FALSE(cred.isEmpty());
  EXPECT_EQ(status(req.requestId, QString()).status, 401);  // only a signed-in phone looks
  r = status(req.requestId, cred);
  EXPECT_EQ(jsonOf(r)["desktop_info"], (Json{{"device", "linux test"}, {"username", "desk"}}));

  QString error;
  // The presented credential and the one in the body are judged separately. A bad presented one
  // ends in 401 "unauthorized"; a good one with a forged body gets as far as 403
  // INVALID_CREDENTIAL.
  EXPECT_EQ(approve(req.requestId, usercode, QStringLiteral("forged"), &error), 401);  // no phone's
  EXPECT_EQ(error, QStringLiteral("unauthorized"));
  EXPECT_EQ(approve(req.requestId, usercode, cred, &error, QStringLiteral("forged")), 403);
  EXPECT_EQ(error, QStringLiteral("INVALID_CREDENTIAL"));
  EXPECT_EQ(approve(req.requestId, QStringLiteral("1"), cred, &error), 403);  // someone else's code
  EXPECT_EQ(approve(req.requestId, usercode, QString(), &error), 401);        // a bare user code
  EXPECT_EQ(error, QStringLiteral("unauthorized"));
  // The refused approvals above must leave no trace, so the request is still open for the real
  // one.
  r = qr_test::run(helper.fetchResult(req.requestId, req.secret));
  EXPECT_EQ(textOf(jsonOf(r), "status"), QStringLiteral("WAITING"));

  EXPECT_EQ(approve(req.requestId, usercode, cred), 200);
  EXPECT_EQ(approve(req.requestId, usercode, cred, &error), 400);
  EXPECT_EQ(error, QStringLiteral("ALREADY_APPROVED"));

  // Asked after the approval and before the rightful poll: a wrong secret must neither receive the
  // user nor use up the single release, which the next call still gets.
  r = qr_test::run(helper.fetchResult(req.requestId, QStringLiteral("guessed")));
  EXPECT_EQ(r.status, 403);
  r = qr_test::run(helper.fetchResult(req.requestId, req.secret));
  Json first = jsonOf(r);
  EXPECT_EQ(textOf(first, "status"), QStringLiteral("APPROVED"));
  EXPECT_EQ(textOf(first, "user_id"), usercode);
  const QString desktopCredential = textOf(first, "credential");
  EXPECT_FALSE(desktopCredential.isEmpty());
  // The state stays readable after the release, but the user and the credential are handed out
  // just once. A desktop that loses the first answer cannot fetch them again.
  r = qr_test::run(helper.fetchResult(req.requestId, req.secret));
  Json second = jsonOf(r);
  EXPECT_EQ(textOf(second, "status"), QStringLiteral("APPROVED"));
  EXPECT_FALSE(second.contains("user_id"));
  EXPECT_FALSE(second.contains("credential"));

  // The released credential approves in its turn.
  const Opened next = open();
  EXPECT_EQ(approve(next.requestId, usercode, desktopCredential), 200);
}

TEST_F(QrService, RefusesCancelledUnknownAndWrongPasswordRequests) {
  startService();
  const Opened req = open();
  // Cancelling takes the poll secret, so it is the desktop's act and not something the scanned id
  // allows.
  HttpResult r = qr_test::run(helper.cancelRequest(req.requestId, req.secret));
  EXPECT_EQ(r.status, 200);
  const auto [usercode, cred] = credential();
  QString error;
  EXPECT_EQ(approve(req.requestId, usercode, cred, &error), 400);
  EXPECT_EQ(error, QStringLiteral("ALREADY_CANCELLED"));
  r = qr_test::run(helper.fetchResult(req.requestId, req.secret));
  EXPECT_EQ(textOf(jsonOf(r), "status"), QStringLiteral("CANCELLED"));
  // An unknown request gets the same 400 as a cancelled one; only the error code tells the two
  // apart.
  EXPECT_EQ(approve(QStringLiteral("no-such-request"), usercode, cred, &error), 400);
  EXPECT_EQ(error, QStringLiteral("INVALID_ID"));
  r = qr_test::run(helper.issueCredential(kEmail, QStringLiteral("wrong")));
  EXPECT_EQ(r.status, 403);
  // Searches the raw text for the key, so a credential at any depth of the refusal would be found.
  EXPECT_FALSE(r.body.contains("credential\":"));
}

TEST_F(QrService, ARequestPastItsLifetimeIsExpired) {
  // Has to come before startService(): a process takes its environment when it starts, and a later
  // change here would not reach it.
  qputenv("TIXO_SAUTH_LIFETIME_MS", "300");
  startService();
  const Opened req = open();
  // The point: real time passes beyond the request's 300 ms lifetime (the
  // service, a process of its own, keeps the real clock).
  tixo::test::runEventLoopFor(600ms);
  // Fetched after the wait, so the refusal below is due to the age of the request and not of the
  // credential.
  const auto [usercode, cred] = credential();
  QString error;
  EXPECT_EQ(approve(req.requestId, usercode, cred, &error), 400);
  EXPECT_EQ(error, QStringLiteral("EXPIRED"));
  const HttpResult r = qr_test::run(helper.fetchResult(req.requestId, req.secret));
  EXPECT_EQ(textOf(jsonOf(r), "status"), QStringLiteral("EXPIRED"));
}

// The whole login: this process is the desktop, the peer is the phone.
TEST_F(QrService, ADesktopLogsInOnceWhenThePhoneApproves) {
  startService();
  // In place before the widget exists, so the desktop's polling moves only when the test advances
  // this clock. The service and the phone are other processes and don't see it.
  tixo::test::FakeClock clock;
  // Also empties the records of earlier tests, which the login counts below rely on.
  qr_test::installDoubles();
  tixo::shell::RecordingNavigator nav;
  tixo::shell::setNavigator(&nav);
  // The stack starts with the QR page, so the final check can show that the group list has
  // replaced it.
  nav.push(tixo::test::screenNamed(QStringLiteral("SimpleLoginQRPage")));
  qputenv("USERNAME", "desk-user");

  auto widget = std::make_unique<SimpleLoginQRWidget>();
  ASSERT_TRUE(waitUntil([&] { return widget->qrUrl().has_value(); }));
  // Decodes the card as drawn, so the picture itself is tested and not just the string behind it.
  // With no code found, value(0) gives an empty string and the comparison below fails instead of
  // reading past the list.
  const QString scanned = tixo::platform::decodeQrCodes(widget->qrCard()->grab().toImage()).value(0);
  ASSERT_EQ(scanned, *widget->qrUrl());

  // Runs the QrPhonePeer case below in a second client process. Credential, sign-in state and
  // navigator are process-wide, so one process could not be desktop and phone at once.
  tixo::test::SecondProcess phone(QStringLiteral("QrPhonePeer.ApprovesTheScannedRequest"));
  phone.arg(QStringLiteral("port"), service->port())
      .arg(QStringLiteral("socket"), service->socketPort())
      .arg(QStringLiteral("requestId"), tixo::accounts::qr_approve::requestIdFromScan(scanned).toStdString())
      .arg(QStringLiteral("email"), kEmail.toStdString())
      .arg(QStringLiteral("password"), kPassword.toStdString());
  ASSERT_TRUE(phone.start());
  const auto info = phone.waitForResult(QStringLiteral("info"));
  ASSERT_TRUE(info) << phone.output().toStdString();
  EXPECT_TRUE(
      QString::fromStdString((*info)["details"].get<std::string>()).contains(QStringLiteral("desk-user")));

  // Before the approval the desktop only waits.
  clock.advance(3s);
  // Without this wait the check below could pass merely because the answer had not arrived yet.
  ASSERT_TRUE(tixo::test::waitForRequestsToEnd());  // the poll of that tick is answered
  EXPECT_TRUE(qr_test::recorded().logins.isEmpty());

  // The phone holds its approval until told, which keeps the check for "no login yet" clear of any
  // race with it.
  phone.tell(QStringLiteral("approve"));
  const auto approved = phone.waitForResult(QStringLiteral("approved"));
  ASSERT_TRUE(approved) << phone.output().toStdString();
  const QString usercode = QString::fromStdString((*approved)["usercode"].get<std::string>());

  clock.advance(3s);
  // The tick after the approval fetches the released user. Its answer comes over real I/O, hence a
  // wait and not a direct check.
  ASSERT_TRUE(waitUntil([&] { return !qr_test::recorded().logins.isEmpty(); }))
      << phone.output().toStdString();
  EXPECT_EQ(qr_test::recorded().logins.first()->userCode, usercode);
  EXPECT_FALSE(qr_test::recorded().keychain.value(usercode).isEmpty());
  EXPECT_TRUE(VEKO_LOGIN_INTERFACE().isSignedIn());
  EXPECT_EQ(nav.stackNames(), QStringList{QStringLiteral("VekoGroupListView")});
  clock.advance(9s);
  // Nine seconds are three more polling steps of 3 s. The login must not be completed a second
  // time in them.
  ASSERT_TRUE(tixo::test::waitForRequestsToEnd());
  EXPECT_EQ(qr_test::recorded().logins.size(), 1);
  // The peer's own assertions fail in its process only; its result has to be collected here to
  // count for this test.
  EXPECT_TRUE(phone.waitForFinished());
  EXPECT_TRUE(phone.passed()) << phone.output().toStdString();

  // The widget goes first, while the doubles and the navigator it may still use are in place, and
  // the event loop then runs what was left queued. The navigator is reset because it points at a
  // local of this test.
  widget.reset();
  tixo::test::spinEventLoop();
  qr_test::removeDoubles();
  tixo::shell::setNavigator(nullptr);
  VEKO_LOGIN_INTERFACE().setIsSignedIn(false);
}

// The phone: a user of the phone layout signs in by e-mail on the login
// screen, as the program shows it (which gives her the login credential),
// opens the approval page for the scanned request and approves when told.
TEST(QrPhonePeer, ApprovesTheScannedRequest) {
  TIXO_PEER_CASE();
  namespace peer = tixo::test::peer;
  // The layout and both addresses are set before wireApplicationServices() runs, so the services
  // start out as a phone's and talk to the test's servers.
  qputenv("TIXO_PLATFORM", "android");
  qputenv("TIXO_SOCKET_HOST", "127.0.0.1");
  qputenv("TIXO_SOCKET_PORT", QByteArray::number(peer::arg(QStringLiteral("socket")).get<int>()));
  qr_test::pointApiAt(quint16(peer::arg(QStringLiteral("port")).get<int>()));
  tixo::shell::wireApplicationServices();
  // The preferences arrive some time after the wiring returns; the login waits for them.
  ASSERT_TRUE(waitUntil([] { return VEKO_INTERFACE_PROVIDER::instance().prefs != nullptr; }));
  tixo::shell::RecordingNavigator nav;
  tixo::shell::setNavigator(&nav);

  {
    tixo::accounts::TixoLoginScreen login(peer::argText(QStringLiteral("email")));
    login.resize(390, 844);
    login.show();
    login.passwordField()->setText(peer::argText(QStringLiteral("password")));
    ASSERT_TRUE(login.loginButton()->isVisible());
    login.loginButton()->click();
    ASSERT_TRUE(waitUntil([] { return VEKO_LOGIN_INTERFACE().isSignedIn(); }));
  }
  // The approval needs this credential: the service answers 401 to a phone that presents none.
  ASSERT_TRUE(tixo::api::hasServiceCredential());
  const UserPtr account = VEKO_INTERFACE_PROVIDER::instance().accountUser;
  ASSERT_TRUE(account);
  const QString usercode = account->userCode;

  LoginApprovePage page(peer::argText(QStringLiteral("requestId")));
  ASSERT_TRUE(waitUntil([&] { return page.desktopInfo().has_value(); }));
  // Tells the desktop test that the page shows the request. From here the two processes alternate:
  // report, wait for "approve", report again.
  peer::report(QStringLiteral("info"), Json{{"details", page.detailsText().toStdString()}});
  ASSERT_TRUE(peer::waitFor(QStringLiteral("approve")));
  QTest::mouseClick(page.approveButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return !page.isApproving(); }));
  // isApproving() is false after a refusal as well, so the end of the wait proves nothing by
  // itself; on failure the headline says why.
  ASSERT_TRUE(page.isApproved()) << page.headlineText().toStdString();
  peer::report(QStringLiteral("approved"), Json{{"usercode", usercode.toStdString()}});
  tixo::shell::setNavigator(nullptr);
  EXPECT_TRUE(tixo::test::disposeSocketService());
}

}  // namespace
