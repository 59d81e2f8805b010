// The attendance scan page: its attempts without an adapter, a scan with
// one, closing mid-scan, its title per group kind, and its pictures.

#include "chatroom/attendance_page.h"
#include "models/group_type.h"
#include "models/model_group.h"
#include "platform/ble_scanner.h"
#include "state/veko_interface_provider.h"
#include "support/fake_clock.h"
#include "support/screens.h"
#include "support/wait.h"
#include "widgets/navigator.h"
#include "widgets/veko_nav_bar.h"

#include <QCoreApplication>
#include <QDir>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace attendance_test {
namespace {

using namespace std::chrono_literals;
using tixo::platform::BleAdapterState;
using tixo::platform::BleScanResult;
using tixo::platform::FakeBleScanner;

// Both texts are compared with stateText(). kIdle appears before an adapter is found as well as
// after a finished scan, so the text alone does not tell whether a scan ever ran.
const QString kIdle = QStringLiteral("검색된 장치가 없습니다.");
const QString kScanning = QStringLiteral("장치 검색 중");

// Each test runs against a fake scanner that starts with no adapter and a clock that moves only
// when told. The page is made by open() and not by SetUp, so a test can first set the adapter
// state or the group type.
class Attendance : public ::testing::Test {
 protected:
  void SetUp() override { tixo::platform::setBleScanner(&scanner); }
  void TearDown() override {
    // The page goes first, so whatever falls due in the 30 seconds runs without it; that span
    // covers both the one-second retries and the five-second scan.
    page.reset();
    // Retries and stops still due run out before the scanner goes.
    clock_.advance(30s);
    tixo::test::spinEventLoop();
    // The scanner was installed by address and dies with the fixture, so it is detached here while
    // it still exists.
    tixo::platform::setBleScanner(nullptr);
  }
  // Opening makes the first scan attempt by itself: after the event loop has run, scanAttempts()
  // is already 1.
  void open() {
    page = std::make_unique<BleScreen>();
    page->resize(390, 844);
    page->show();
    tixo::test::spinEventLoop();
  }
  // The group stays in the shared provider after the test, so a test that depends on the type sets
  // its own, before open().
  void setGroupType(const char* code) {
    auto group = GroupMain::fromJson(tixo::Json{{"groupcode", "3"}, {"grouptype", code}});
    VEKO_INTERFACE_INSTANCE().currentGroupInfo = group;
  }

  // Members are destroyed in reverse order, so the clock outlives the scanner, and the scanner
  // outlives the page.
  tixo::test::FakeClock clock_;
  FakeBleScanner scanner{BleAdapterState::unavailable};
  std::unique_ptr<BleScreen> page;
};

TEST_F(Attendance, WithoutAnAdapterFourAttemptsThenOnePerRefresh) {
  open();
  EXPECT_EQ(page->scanAttempts(), 1);
  EXPECT_EQ(page->stateText(), kIdle);
  EXPECT_FALSE(page->showsIndicator());
  // Attempts fall at 0, 1, 2 and 3 seconds. Stepping 999 ms and then 1 ms pins each retry to the
  // full second.
  for (int retry = 1; retry <= 3; ++retry) {
    clock_.advance(999ms);
    EXPECT_EQ(page->scanAttempts(), retry);
    clock_.advance(1ms);
    EXPECT_EQ(page->scanAttempts(), retry + 1);
    // After the second attempt the count is 2 and after the third it is 3; the fourth plans no
    // further retry, so it stays at 3.
    EXPECT_EQ(page->scanRetryCount(), std::min(retry + 1, 3));  // counted as each retry is planned
  }
  clock_.advance(10s);
  EXPECT_EQ(page->scanAttempts(), 4);
  EXPECT_EQ(scanner.starts, 0);
  EXPECT_FALSE(page->isScanning());
  EXPECT_EQ(page->stateText(), kIdle);
  // The retries are spent for the page's life: a refresh tries once.
  page->refresh();
  // Five seconds would leave room for three more retries, yet the count only goes from 4 to 5.
  clock_.advance(5s);
  EXPECT_EQ(page->scanAttempts(), 5);
  EXPECT_EQ(page->stateText(), kIdle);
}

TEST_F(Attendance, ThisMachinesOwnBluetoothHasNoAdapterToScanWith) {
  tixo::platform::setBleScanner(nullptr);  // the desktop facility
  // The real adapter decides what can be tested, so its state is read first and a machine that
  // could really scan skips the test.
  const BleAdapterState state = QCoro::waitFor(tixo::platform::bleScanner().adapterState());
  if (state == BleAdapterState::on) GTEST_SKIP() << "this machine has a Bluetooth adapter that is on";
  open();
  clock_.advance(1s);
  clock_.advance(1s);
  clock_.advance(1s);
  // The adapter's answer does not come from the fake here, so the count is waited for instead of
  // expected right after the clock moves.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return page->scanAttempts() == 4 && !page->isScanning(); }));
  clock_.advance(5s);
  EXPECT_EQ(page->scanAttempts(), 4);
  EXPECT_EQ(page->stateText(), kIdle);
  EXPECT_FALSE(tixo::platform::bleScanner().isScanning());
}

TEST_F(Attendance, AScanRunsFiveSecondsAndListsNothing) {
  // The state must be set before open(), because the first attempt is made on opening; otherwise
  // the scan would start only at a retry.
  scanner.setState(BleAdapterState::on);
  open();
  EXPECT_TRUE(page->isScanning());
  EXPECT_EQ(page->stateText(), kScanning);
  EXPECT_TRUE(page->showsIndicator());
  EXPECT_EQ(scanner.starts, 1);
  scanner.report({BleScanResult{QStringLiteral("AA:BB"), QStringLiteral("출석기"), -50}});
  scanner.report({});  // an empty report keeps the last one
  EXPECT_EQ(page->scanResults().size(), 1);
  page->refresh();  // during a scan: nothing
  EXPECT_EQ(scanner.starts, 1);
  EXPECT_EQ(page->scanAttempts(), 1);
  clock_.advance(4999ms);
  EXPECT_TRUE(page->isScanning());
  clock_.advance(1ms);
  // The stop is asynchronous; the event loop lets it finish before the page's state is read.
  tixo::test::spinEventLoop();
  EXPECT_FALSE(page->isScanning());
  EXPECT_EQ(scanner.stops, 1);
  EXPECT_EQ(page->stateText(), kIdle);
  EXPECT_FALSE(page->showsIndicator());
  EXPECT_EQ(page->scanResults().size(), 1);  // kept, never shown
  // Reports after the scan are not listened to.
  scanner.report({BleScanResult{QStringLiteral("CC:DD"), QString(), -70}});
  EXPECT_EQ(page->scanResults().size(), 1);
}

TEST_F(Attendance, APullStartsAScan) {
  scanner.setState(BleAdapterState::on);
  open();
  // The scan begun by opening has to end first, since a refresh during a scan does nothing and the
  // pull would go unnoticed.
  clock_.advance(5s);
  ASSERT_FALSE(page->isScanning());
  auto* list = page->findChild<QScrollArea*>(QStringLiteral("attendance_list"));
  ASSERT_TRUE(list);
  QWidget* viewport = list->viewport();
  const QPoint top(viewport->width() / 2, 20);
  QTest::mousePress(viewport, Qt::LeftButton, {}, top);
  // The event says that no button changed but the left one is held, which makes it a drag. It goes
  // from y 20 to y 120.
  QMouseEvent move(QEvent::MouseMove, QPointF(top + QPoint(0, 100)),
                   viewport->mapToGlobal(QPointF(top + QPoint(0, 100))), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QCoreApplication::sendEvent(viewport, &move);
  auto* indicator = page->findChild<QWidget*>(QStringLiteral("attendance_pull_indicator"));
  ASSERT_TRUE(indicator);
  EXPECT_TRUE(indicator->isVisible());
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, top + QPoint(0, 100));
  EXPECT_FALSE(indicator->isVisible());  // the pull completes at once
  EXPECT_TRUE(page->isScanning());
  // One start came from opening the page, the other from the pull.
  EXPECT_EQ(scanner.starts, 2);
  // A short drag is no pull.
  clock_.advance(5s);
  // The previous scan has ended, so a new start would show in the count. Ten pixels leave it at 2,
  // where a hundred raised it.
  QTest::mousePress(viewport, Qt::LeftButton, {}, top);
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, top + QPoint(0, 10));
  EXPECT_EQ(scanner.starts, 2);
}

TEST_F(Attendance, ClosingMidScanForgetsAndStopsButTheDueStopStillRuns) {
  scanner.setState(BleAdapterState::on);
  open();
  scanner.report({BleScanResult{QStringLiteral("AA:BB"), QString(), -40}});
  // Destroying the page mid-scan asks for a stop that nobody awaits; the timed stop falls due at
  // five seconds and raises the count to 2.
  page.reset();
  tixo::test::spinEventLoop();
  EXPECT_EQ(scanner.stops, 1);  // asked at once, not awaited
  clock_.advance(5s);
  tixo::test::spinEventLoop();
  EXPECT_EQ(scanner.stops, 2);  // the scan's own stop, without the page
}

TEST_F(Attendance, TheTitleNamesAttendanceForSchoolsAndWorkElsewhere) {
  const std::pair<const char*, const char*> cases[] = {
      {"SCH_HIGH", "출석 인증"}, {"SCH_ELEMENTARY", "출석 인증"}, {"EDU_ACADEMY", "출석 인증"},
      {"CORP", "근퇴기록 인증"}, {"FAMILY", "근퇴기록 인증"},     {"CHURCH", "근퇴기록 인증"},
  };
  for (const auto& [code, title] : cases) {
    // Names the group code in a failure message, as all six cases share one expectation.
    SCOPED_TRACE(code);
    setGroupType(code);
    EXPECT_EQ(tixo::chatroom::attendanceTitleFor(
                  tixo::models::group_type::nameText(VEKO_INTERFACE_INSTANCE().fnCurrentGroupInfo()->type)),
              QString::fromUtf8(title));
  }
  setGroupType("SCH_HIGH");
  open();
  EXPECT_EQ(page->titleText(), QStringLiteral("출석 인증"));
  auto* bar = page->findChild<VekoNavigationBar*>();
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->title(), QStringLiteral("출석 인증"));
  EXPECT_EQ(bar->type(), VekoAppBarType::setting);
}

TEST_F(Attendance, TheNavigatorOpensItByName) {
  // Registers the screen under its name; the lookups below depend on it.
  tixo::chatroom::installAttendanceScreen();
  EXPECT_TRUE(tixo::shell::hasScreen(tixo::chatroom::kAttendanceScreen));
  // The maker hands over a raw pointer, which is owned from here on; the cast below gives null for
  // any other widget type.
  std::unique_ptr<QWidget> made(tixo::test::makeScreenNamed(tixo::chatroom::kAttendanceScreen));
  EXPECT_TRUE(qobject_cast<BleScreen*>(made.get()));
}

TEST_F(Attendance, Pictures) {
  setGroupType("CORP");
  const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screens");
  QDir().mkpath(dir);
  // Two states at three widths give six pictures, each under its own name, so a later run
  // overwrites them.
  for (const bool scanning : {false, true}) {
    scanner.setState(scanning ? BleAdapterState::on : BleAdapterState::off);
    for (const int width : {390, 700, 1000}) {
      page = std::make_unique<BleScreen>();
      page->resize(width, 844);
      page->show();
      tixo::test::spinEventLoop();
      // Checked before the grab, so that a picture cannot silently show the wrong state.
      EXPECT_EQ(page->stateText(), scanning ? kScanning : kIdle);
      const QString name =
          QStringLiteral("attendance_%1_%2.png").arg(scanning ? "scanning" : "idle").arg(width);
      EXPECT_TRUE(page->grab().save(dir + QLatin1Char('/') + name));
      page.reset();
      // Runs out the closed page's scan or retries, so that none of them reaches into the next
      // picture.
      clock_.advance(10s);
    }
  }
}

}  // namespace
}  // namespace attendance_test
