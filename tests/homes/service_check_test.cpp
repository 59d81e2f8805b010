// The service status check against a loopback fake server: maintenance,
// new version, normal service and a server that is down, and the "shown
// today" and "stop showing" flags of new-version notices.

#include "homes_fixture.h"

#include "api/network_access.h"
#include "api_test_support.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "shell/main_home.h"
#include "support/fake_http_server.h"
#include "support/screens.h"
#include "widgets/maintenance_notice.h"
#include "widgets/service_check.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace homes_test {
namespace {

namespace prefs = tixo::foundation::lib_veko_data_shared_preference;
using tixo::test::FakeAnswer;
using tixo::test::FakeHttpServer;

// The notices shown: layers inside a window (or windows of their own).
QList<UnderMaintenanceDialog*> openDialogs() {
  // Top-level widgets are tested themselves and then searched, because findChildren returns
  // descendants but not the widget it is called on. Hidden dialogs are left out, so one that was
  // closed but not yet deleted does not count as shown.
  QList<UnderMaintenanceDialog*> found;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* dialog = qobject_cast<UnderMaintenanceDialog*>(w); dialog && dialog->isVisible())
      found << dialog;
    for (UnderMaintenanceDialog* inside : w->findChildren<UnderMaintenanceDialog*>()) {
      if (inside->isVisible()) found << inside;
    }
  }
  return found;
}

QByteArray newVersionBody(const tixo::Json& notice) {
  // The task is what makes the answer a new version; the maintenance answers in these tests have
  // no task and come with status 503 and the message "maintenance".
  tixo::Json data = notice;
  data["task"] = "NEW_VERSION";
  return QByteArray::fromStdString(tixo::jsonText(tixo::Json{{"message", "ok"}, {"data", data}}));
}

// The build is passed as JSON, so that a test can send text, a number or a value of another kind.
// The default platforms include WINDOWS, which matches the platform set by the base fixture. Keep
// the member names as spelled: the cases that expect a notice need its build to be found.
tixo::Json notice(const char* code, const char* showtype, tixo::Json build,
                  tixo::Json platforms = tixo::Json::array({"WINDOWS", "ANDROID"})) {
  return tixo::Json{{"code", code},         {"showtype", showtype},  {"enable_exit", true},
                    {"buildnember", build}, {"platform", platforms}, {"title", "새 버전"}};
}

// Matches a part of a line. SetUp empties the log, so a hit comes from the running test and not
// from an earlier one.
bool loggedLine(const QString& part) {
  for (const QString& line : debugReportsNotifier().lines()) {
    if (line.contains(part)) return true;
  }
  return false;
}

class ServiceCheckTest : public HomesTest {
 protected:
  void SetUp() override {
    // The base comes first: it installs the holder and waits for the preferences, which the flags
    // of the notices are kept in, and sets the navigator that records pushed pages.
    HomesTest::SetUp();
    DEBUGFLAG = true;
    debugReportsNotifier().clear();
    // Must come before a check runs, so that the request goes to the fake server of this test.
    tixo::api::test::pointApiAt(server.port());
    // Registers the screens by name, so that tests can build a pushed UnderMaintenance page from
    // the name and arguments the navigator recorded.
    tixo::shell::installHomeScreens();
    context.resize(390, 700);
    // A child widget counts as visible only when its window is shown. Without this, openDialogs()
    // would miss the layers inside the context.
    context.show();
  }
  void TearDown() override {
    // openDialogs() returns a list of its own, so deleting the dialogs while going through it does
    // not disturb the loop. They go while their parent, the context, still exists.
    for (UnderMaintenanceDialog* dialog : openDialogs()) delete dialog;
    // TLS connections go now, while the event loop still runs, so that
    // nothing of them is left for the process's exit.
    tixo::api::threadNetworkManager().clearConnectionCache();
    server.closeAllConnections();
    tixo::test::spinEventLoop();
    // Turning the event loop by hand does not deliver deleteLater() requests made outside a
    // running loop, so they are sent explicitly before the base fixture takes down the navigator.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    HomesTest::TearDown();
  }

  void check() {
    // A failed ASSERT leaves this helper but not the test that called it; the test is marked as
    // failed and goes on.
    ASSERT_TRUE(runToEnd(tixo::widgets::service_check::runServiceCheck(&context)));
    // Lets events that the finished task left in the queue, such as layout and paint requests, run
    // before the test looks at the result.
    tixo::test::spinEventLoop();
  }
  // Counts what is on the stack now, not the pushes made: a page that was popped no longer counts.
  int pushedNotices() const { return int(nav.stackNames().count(QStringLiteral("UnderMaintenance"))); }

  FakeHttpServer server;
  QWidget context;
};

// --- what each state shows ---

TEST_F(ServiceCheckTest, NormalServiceShowsNothing) {
  server.setAnswer("/status", FakeAnswer::json(R"({"message":"ok","data":{"task":"NONE"}})"));
  check();
  // Proves that the answer arrived and was read as normal service. Without this line a failed
  // request would pass as well, since it shows nothing either.
  EXPECT_TRUE(loggedLine(QStringLiteral("TixoServiceStatus.running")));
  EXPECT_TRUE(openDialogs().isEmpty());
  EXPECT_EQ(pushedNotices(), 0);
}

TEST_F(ServiceCheckTest, AServerThatIsDownShowsNothing) {
  // Replaces the server address set in SetUp. check() also asserts that the task ends, so a
  // refused connection must not leave it hanging.
  tixo::api::test::pointApiAt(FakeHttpServer::refusingPort());
  check();
  EXPECT_TRUE(openDialogs().isEmpty());
  EXPECT_EQ(pushedNotices(), 0);
}

TEST_F(ServiceCheckTest, AnUnreadableAnswerShowsNothing) {
  // An error status alone does not mean maintenance: here the body is not JSON, so no notice can
  // be taken from it.
  server.setAnswer("/status", FakeAnswer::text("<html>bad gateway</html>", 502));
  check();
  EXPECT_TRUE(openDialogs().isEmpty());
  EXPECT_EQ(pushedNotices(), 0);
}

TEST_F(ServiceCheckTest, FullScreenMaintenanceComesOnEveryCheckWithoutClose) {
  server.setAnswer(
      "/status", FakeAnswer::json(R"({"message":"maintenance","data":{"code":"M1","showtype":"FULL_SCREEN",)"
                                  R"("title":"점검 안내","enable_exit":true}})",
                                  503));
  check();
  check();
  EXPECT_TRUE(loggedLine(QStringLiteral("TixoServiceStatus.maintenance")));
  // Two checks give two pushes; no "shown today" rule holds back maintenance.
  EXPECT_EQ(pushedNotices(), 2);
  // The answer says enable_exit true, yet the page is opened without exit: during maintenance that
  // member does not decide.
  EXPECT_FALSE(nav.current().args.value(QStringLiteral("enableExit")).toBool());
  // The navigator records the name and arguments and the page is built from them here, which also
  // tests that the arguments are enough to build it.
  std::unique_ptr<QWidget> page(tixo::test::makeScreenNamed(nav.current().name, nav.current().args));
  auto* shown = qobject_cast<UnderMaintenance*>(page.get());
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->title(), QStringLiteral("점검 안내"));
  EXPECT_FALSE(shown->popupMode());
  EXPECT_EQ(shown->closeButton(), nullptr);
  // Maintenance keeps no flags.
  EXPECT_TRUE(holder().prefs->keys().filter(QStringLiteral("tixo_service_noti")).isEmpty());
}

TEST_F(ServiceCheckTest, PopupMaintenanceCannotBeDismissed) {
  server.setAnswer(
      "/status",
      FakeAnswer::json(R"({"message":"maintenance","data":{"code":"M2","showtype":"POPUP"}})", 503));
  check();
  ASSERT_EQ(openDialogs().size(), 1);
  UnderMaintenanceDialog* dialog = openDialogs().first();
  EXPECT_EQ(dialog->parentWidget(), &context);
  // Drawn inside the window over all of it, not as a window of its own
  // (which, translucent, is a black box without a compositor).
  EXPECT_FALSE(dialog->isWindow());
  // A child's geometry is relative to its parent, so covering the whole window means being equal
  // to the window's own rectangle.
  EXPECT_EQ(dialog->geometry(), context.rect());
  const QImage shot = context.grab().toImage();
  const QWidget* card = dialog->findChild<QWidget*>(QStringLiteral("notice_card"));
  ASSERT_NE(card, nullptr);
  // Two points on the card's vertical middle line, 4 pixels below and 4 pixels above its top edge,
  // are mapped to window coordinates. For a card that starts at y = 200 they lie at 204 and 196,
  // one on the card and one on the backdrop.
  const QPoint inCard = card->mapTo(&context, QPoint(card->width() / 2, 4));
  EXPECT_GT(qGray(shot.pixel(inCard)), 200) << "the card is drawn white";
  const QPoint beside = card->mapTo(&context, QPoint(card->width() / 2, -4));
  EXPECT_GT(qGray(shot.pixel(beside)), 60) << "around the card the window shows dimmed, not black";
  EXPECT_TRUE(dialog->notice()->popupMode());
  EXPECT_EQ(dialog->notice()->closeButton(), nullptr);
  // Escape is the key that dismisses an ordinary Qt dialog. The event loop then gets a turn, so
  // that a close put off until later would show up in the count.
  QTest::keyClick(dialog, Qt::Key_Escape);
  tixo::test::spinEventLoop();
  EXPECT_EQ(openDialogs().size(), 1);
  check();
  // The first dialog is still open, so the second check lays a new one beside it instead of
  // reusing it.
  EXPECT_EQ(openDialogs().size(), 2);  // shown on every check
  EXPECT_EQ(pushedNotices(), 0);
}

// Only the show type differs in kind from the two tests above; one that is neither FULL_SCREEN nor
// POPUP leads to no page and no dialog.
TEST_F(ServiceCheckTest, MaintenanceOfAnotherShowTypeShowsNothing) {
  server.setAnswer(
      "/status",
      FakeAnswer::json(R"({"message":"maintenance","data":{"code":"M3","showtype":"BANNER"}})", 503));
  check();
  EXPECT_TRUE(openDialogs().isEmpty());
  EXPECT_EQ(pushedNotices(), 0);
}

// --- new versions ---

struct VersionCase {
  const char* name;
  // JSON and not a number, because text, integers and values of other kinds are all tried.
  tixo::Json build;
  tixo::Json platforms;
  // Text, as in the package information, where it can also be "Unknown".
  const char* localBuild;
  bool shown;
};
void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.name; }

class NewVersionCases : public ServiceCheckTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(NewVersionCases, ShowsOnlyToOlderBuildsOfTheNamedPlatforms) {
  const VersionCase& c = GetParam();
  // Overrides the 402 set by the base fixture; it has to be in place before the check compares the
  // builds.
  holder().packageInfo.buildNumber = QString::fromLatin1(c.localBuild);
  server.setAnswer("/status",
                   FakeAnswer::json(newVersionBody(notice("N1", "FULL_SCREEN", c.build, c.platforms))));
  check();
  // The notice is a full-screen one, so being shown means exactly one pushed page, and the
  // once-a-day flags of pop-ups play no part.
  EXPECT_EQ(pushedNotices(), c.shown ? 1 : 0);
  EXPECT_TRUE(openDialogs().isEmpty());
}

// A notice is shown when its build is greater than the local one: 405 against 402 is shown, 405
// against 405 is not. The text "soon" counts as 0, and 0 is not greater than 402. The platform
// cases use 999, so that the build would pass and the platform list alone decides.
INSTANTIATE_TEST_SUITE_P(
    Cases, NewVersionCases,
    ::testing::Values(VersionCase{"TextBuildNewer", "405", tixo::Json::array({"WINDOWS"}), "402", true},
                      VersionCase{"TextBuildSame", "405", tixo::Json::array({"WINDOWS"}), "405", false},
                      VersionCase{"IntegerBuildNewer", 405, tixo::Json::array({"WINDOWS"}), "402", true},
                      VersionCase{"IntegerBuildOlder", 300, tixo::Json::array({"WINDOWS"}), "402", false},
                      VersionCase{"TextThatIsNoNumberIsZero", "soon", tixo::Json::array({"WINDOWS"}), "402",
                                  false},
                      VersionCase{"PhonesOnly", 999, tixo::Json::array({"ANDROID", "IOS"}), "402", false},
                      VersionCase{"NoPlatforms", 999, tixo::Json::array(), "402", false},
                      // Until the package information arrives the build is not known.
                      VersionCase{"LocalBuildUnknown", 999, tixo::Json::array({"WINDOWS"}), "Unknown", false},
                      VersionCase{"PlatformNotAList", 999, "WINDOWS", "402", false},
                      VersionCase{"BuildOfAnotherKind", tixo::Json::array({405}),
                                  tixo::Json::array({"WINDOWS"}), "402", false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(ServiceCheckTest, HandlingErrorsAreLogged) {
  holder().packageInfo.buildNumber = QStringLiteral("Unknown");
  // Build 999 and the default platforms would lead to a pop-up, so the unknown local build is the
  // one thing that stops it. The check still ends normally and leaves its reason in the log.
  server.setAnswer("/status", FakeAnswer::json(newVersionBody(notice("N1", "POPUP", 999))));
  check();
  EXPECT_TRUE(loggedLine(QStringLiteral("tixoServiceCheck: the package build number is not known yet")));
  EXPECT_TRUE(openDialogs().isEmpty());
}

TEST_F(ServiceCheckTest, APopupIsShownOncePerDayAndNotice) {
  server.setAnswer("/status", FakeAnswer::json(newVersionBody(notice("N1", "POPUP", "405"))));
  check();
  ASSERT_EQ(openDialogs().size(), 1);
  UnderMaintenanceDialog* dialog = openDialogs().first();
  // The key joins the day and the notice code with a colon, in the form "20000101:N1". It is
  // stored as the last notice shown and is also the end of the read flag's name, so both change
  // with the day.
  const QString key = tixo::widgets::service_check::dayKey(QStringLiteral("N1"));
  EXPECT_EQ(key, VEKO_INTERFACE_PROVIDER::_todayCode() + QStringLiteral(":N1"));
  EXPECT_EQ(prefs::getVekoPreferString(QStringLiteral("tixo_service_noti_last"), QString(), QString()), key);
  EXPECT_TRUE(holder().prefs->getBool(QStringLiteral("tixo_service_noti_read_POPUP_") + key).value_or(false));
  // A new version may be put off: the dialog has its close button.
  ASSERT_NE(dialog->notice()->closeButton(), nullptr);
  dialog->notice()->closeButton()->click();
  tixo::test::spinEventLoop();
  EXPECT_TRUE(openDialogs().isEmpty());

  // Same day and same notice: the flags written by the first check keep the pop-up away, although
  // the answer has not changed.
  check();
  EXPECT_TRUE(openDialogs().isEmpty());
}

TEST_F(ServiceCheckTest, APopupComesBackOnTheNextDay) {
  // What an earlier day left behind.
  prefs::setVekoPreferString(QStringLiteral("tixo_service_noti_last"), QString(), QString(),
                             QStringLiteral("20000101:N1"));
  // The read flag belongs to the old day's key. Today's key differs from it, so the pop-up is
  // shown again, and the check removes the old flag instead of letting such flags pile up.
  holder().prefs->setBool(QStringLiteral("tixo_service_noti_read_POPUP_20000101:N1"), true);
  server.setAnswer("/status", FakeAnswer::json(newVersionBody(notice("N1", "POPUP", "405"))));
  check();
  EXPECT_EQ(openDialogs().size(), 1);
  EXPECT_FALSE(holder().prefs->contains(QStringLiteral("tixo_service_noti_read_POPUP_20000101:N1")));
}

TEST_F(ServiceCheckTest, StopShowingSilencesTheNoticeOnLaterDays) {
  server.setAnswer("/status", FakeAnswer::json(newVersionBody(notice("N1", "POPUP", "405"))));
  check();
  ASSERT_EQ(openDialogs().size(), 1);
  UnderMaintenanceDialog* dialog = openDialogs().first();
  ASSERT_NE(dialog->notice()->noMoreShowBox(), nullptr);
  dialog->notice()->noMoreShowBox()->click();
  // The stop flag is named by show type and notice code without the day, which is why it still
  // holds on later days.
  EXPECT_TRUE(prefs::getVekoPreferBool(QStringLiteral("tixo_service_noti_nomoreshow"),
                                       QStringLiteral("POPUP"), QStringLiteral("N1")));
  dialog->notice()->closeButton()->click();
  tixo::test::spinEventLoop();

  // Another day: the "shown today" flag is gone, the stop flag stays.
  prefs::setVekoPreferString(QStringLiteral("tixo_service_noti_last"), QString(), QString(),
                             QStringLiteral("20000101:N1"));
  // The answer is unchanged, with build 405 against 402 and a fitting platform, so nothing in it
  // would keep the pop-up away.
  check();
  EXPECT_TRUE(openDialogs().isEmpty());
}

TEST_F(ServiceCheckTest, AFullScreenNoticeReturnsOnEveryCheck) {
  server.setAnswer("/status", FakeAnswer::json(newVersionBody(notice("N4", "FULL_SCREEN", 405))));
  check();
  check();
  EXPECT_EQ(pushedNotices(), 2);
  // For a new version the notice's enable_exit is passed on, unlike for maintenance, where the
  // page stays without exit.
  EXPECT_TRUE(nav.current().args.value(QStringLiteral("enableExit")).toBool());
  EXPECT_TRUE(holder().prefs->keys().filter(QStringLiteral("tixo_service_noti_read")).isEmpty());
  // The page may be closed: its bar has the close button, which pops it.
  std::unique_ptr<QWidget> page(tixo::test::makeScreenNamed(nav.current().name, nav.current().args));
  auto* shown = qobject_cast<UnderMaintenance*>(page.get());
  ASSERT_NE(shown, nullptr);
  ASSERT_NE(shown->closeButton(), nullptr);
  shown->closeButton()->click();
  // Two pages were pushed and the button popped one, even though this page was built by the test
  // and not by the navigator.
  EXPECT_EQ(pushedNotices(), 1);
}

TEST_F(ServiceCheckTest, TheTestAnnouncementShowsNothing) {
  // The result is handed over directly, without a request, and carries just the state.
  tixo::api::ServiceStatusResult result;
  result.state = tixo::api::TixoServiceStatus::newversion_test;
  ASSERT_TRUE(runToEnd(tixo::widgets::service_check::handleServiceStatus(result, &context)));
  tixo::test::spinEventLoop();
  EXPECT_TRUE(openDialogs().isEmpty());
  EXPECT_EQ(pushedNotices(), 0);
}

TEST_F(ServiceCheckTest, TheCheckWithoutWaitingShowsTheNotice) {
  server.setAnswer(
      "/status",
      FakeAnswer::json(R"({"message":"maintenance","data":{"code":"M5","showtype":"POPUP"}})", 503));
  // Returns no task to wait for, so the test runs the event loop until the dialog appears;
  // TearDown deletes it.
  tixoServiceCheck(&context);
  EXPECT_TRUE(tixo::test::waitUntil([] { return !openDialogs().isEmpty(); }));
}

}  // namespace
}  // namespace homes_test
