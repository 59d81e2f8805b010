/*
 * Drives the floating snacks and the toast on a fake clock and checks what they show, how long
 * they stay and what ends them. A snack call returns a task; the tests move the clock in small
 * steps and compare the task's readiness with the snack currently shown and with the lines in the
 * debug report. A snack may end by its fixed time, by progress, by a completer, by a tap or by
 * being replaced. The current snack, the report, the context provider and the presenter outlive a
 * single test, so set-up and clean-up have to put them back.
 */
#include "api/upload_progress.h"
#include "foundation/debug_channels.h"
#include "foundation/labels.h"
#include "foundation/labels_locale.h"
#include "support/fake_clock.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/snack_overlay.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using tixo::test::FakeClock;

// A shown window to float snacks over, with the debug report switched on so
// that the snack's log lines can be read back.
class SnackTest : public ::testing::Test {
 protected:
  // The report is emptied first because tests compare exact line counts, and lines from an earlier
  // test would add to them.
  void SetUp() override {
    DEBUGFLAG = true;
    debugReportsNotifier().clear();
    window.resize(400, 600);
    window.show();
    tixo::test::spinEventLoop();
  }
  // Some tests may end with a snack still up; it is removed here while its parent `window` is
  // alive.
  void TearDown() override {
    removeVekoSnackOverlay();
    tixo::test::spinEventLoop();
  }

  // Counts matching lines, not matches, so a line holding the needle twice adds one. A shared
  // prefix as needle with an expected count of 0 rules out several messages at once.
  int logCount(const QString& needle) const {
    int n = 0;
    for (const QString& line : debugReportsNotifier().lines())
      if (line.contains(needle)) ++n;
    return n;
  }
  // Null when no snack is up and also when the one shown is of another type, so callers assert on
  // it before use.
  AnimatedIconOverlay* overlay() const {
    return qobject_cast<AnimatedIconOverlay*>(tixo::widgets::lib_veko_ui::currentVekoSnack());
  }
  // Advances in small steps, so that each 100 ms poll runs in turn.
  void advance(tixo::Millis total, tixo::Millis step = 50ms) {
    // A total that is not a multiple of the step is rounded up: 120 ms in 50 ms steps moves the
    // clock 150 ms.
    for (tixo::Millis done{0}; done < total; done += step) {
      clock.advance(step);
      tixo::test::spinEventLoop(2);
    }
  }

  // Declared before `window` so that it is destroyed after it, and the fake time is still in place
  // while the window's children go.
  FakeClock clock;
  QWidget window;
  const QSizeF box{100, 100};
  const QPointF offset{150, 300};
};

TEST_F(SnackTest, CheckSnackStaysSixHundredMillisecondsAndSitsAtItsOffset) {
  auto task = showVekoCommonSnack(&window, box, offset);
  QWidget* snack = tixo::widgets::lib_veko_ui::currentVekoSnack();
  ASSERT_NE(qobject_cast<VekoCheckSnack*>(snack), nullptr);
  EXPECT_TRUE(snack->isVisible());
  EXPECT_EQ(snack->parentWidget(), &window);
  // Left edge at x, bottom edge 300 above the window's bottom.
  EXPECT_EQ(snack->geometry(), QRect(150, 600 - 300 - 100, 100, 100));
  window.resize(400, 800);
  // QRect::bottom() is top + height - 1, hence the + 1. With the window 800 high the snack spans
  // 400 to 499, and 499 + 1 equals 800 - 300. No event loop turn comes in between, so the snack
  // must follow the resize directly.
  EXPECT_EQ(snack->geometry().bottom() + 1, 800 - 300);

  // The checks at 550 ms and 650 ms bracket the 600 ms stay.
  advance(550ms);
  EXPECT_EQ(tixo::widgets::lib_veko_ui::currentVekoSnack(), snack);
  EXPECT_FALSE(task.isReady());
  advance(100ms);
  EXPECT_EQ(tixo::widgets::lib_veko_ui::currentVekoSnack(), nullptr);
  EXPECT_TRUE(task.isReady());
  EXPECT_EQ(logCount(QStringLiteral("[GlobalSnack] 전역 오버레이 제거 완료")), 1);
}

TEST_F(SnackTest, TextSnackShowsTextThenCheckMarkThenGoes) {
  auto task = showVekoCommonTextSnack(&window, QStringLiteral("전송···"), box, offset);
  AnimatedIconOverlay* snack = overlay();
  ASSERT_NE(snack, nullptr);
  EXPECT_TRUE(snack->textFlag());
  EXPECT_FALSE(snack->showsCheckMark());
  // Text at 450 ms, check mark at 550 ms, gone at 650 ms: the switch falls between the first two
  // checks and the end between the last two.
  advance(450ms);
  EXPECT_TRUE(snack->textFlag());
  advance(100ms);  // 550 ms
  EXPECT_FALSE(snack->textFlag());
  EXPECT_TRUE(snack->showsCheckMark());
  EXPECT_FALSE(snack->showsProgressRing());
  EXPECT_FALSE(task.isReady());
  advance(100ms);  // 650 ms
  EXPECT_TRUE(task.isReady());
  EXPECT_EQ(tixo::widgets::lib_veko_ui::currentVekoSnack(), nullptr);
}

TEST_F(SnackTest, ProgressThatStallsEndsAfterThreeSeconds) {
  tixo::api::TransferProgress progress(QStringLiteral("uploading"));
  auto task = showVekoCommonTextSnack(&window, QStringLiteral("uploading"), box, offset, {}, &progress);
  AnimatedIconOverlay* snack = overlay();
  ASSERT_NE(snack, nullptr);
  progress.setValue(0.5);
  EXPECT_TRUE(snack->showsProgressRing());
  EXPECT_EQ(snack->percentText(), QStringLiteral("50%"));
  // The value stays at 0.5 from here on. At 2900 ms the stall limit is not reached; the next 400
  // ms go past 3 s and leave room for the poll that notices it.
  advance(2900ms);
  EXPECT_FALSE(task.isReady());
  EXPECT_EQ(snack->textFlag(), true) << "the text stays while the ring runs";
  advance(400ms);
  EXPECT_TRUE(task.isReady());
  EXPECT_EQ(logCount(QStringLiteral("[Snack] progressNotifier 3초 이상 멈춤 - 강제 종료")), 1);
  EXPECT_EQ(logCount(QStringLiteral("전체 타임아웃")), 0);
  EXPECT_EQ(tixo::widgets::lib_veko_ui::currentVekoSnack(), nullptr);
}

TEST_F(SnackTest, ProgressThatCreepsEndsAfterTenSeconds) {
  tixo::api::TransferProgress progress(QStringLiteral("uploading"));
  auto task = showVekoCommonTextSnack(&window, QStringLiteral("uploading"), box, offset, {}, &progress);
  double v = 0;
  // Each round raises the value by 0.001, so the stall limit never applies, and 99 rounds of 100
  // ms reach 9.9 s with the value near 0.099, far from done. That leaves the overall limit as the
  // one thing that can end the wait.
  for (int i = 0; i < 99 && !task.isReady(); ++i) {
    v += 0.001;
    progress.setValue(v);
    advance(100ms);
  }
  EXPECT_FALSE(task.isReady());  // 9.9 s
  // Up to four more rounds carry the time past 10 s, stopping once the task is ready.
  for (int i = 0; i < 4 && !task.isReady(); ++i) {
    v += 0.001;
    progress.setValue(v);
    advance(100ms);
  }
  EXPECT_TRUE(task.isReady());
  EXPECT_EQ(logCount(QStringLiteral("[Snack] progressNotifier 전체 타임아웃 발생")), 1);
  EXPECT_EQ(logCount(QStringLiteral("3초 이상 멈춤")), 0);
}

TEST_F(SnackTest, ProgressReachingOneShowsTheCheckAndEndsAtTheNextPoll) {
  tixo::api::TransferProgress progress(QStringLiteral("uploading"));
  auto task = showVekoCommonTextSnack(&window, QStringLiteral("uploading"), box, offset, {}, &progress);
  AnimatedIconOverlay* snack = overlay();
  progress.setValue(0.421);
  EXPECT_EQ(snack->percentText(), QStringLiteral("43%"));
  advance(200ms);
  progress.setValue(1.0);
  // The switch to the check mark happens inside setValue, with no clock step, while the task
  // becomes ready only at a later poll.
  EXPECT_FALSE(snack->textFlag());
  EXPECT_FALSE(snack->showsProgressRing());
  EXPECT_TRUE(snack->showsCheckMark());
  advance(100ms);
  EXPECT_TRUE(task.isReady());
  EXPECT_EQ(logCount(QStringLiteral("[Snack] progressNotifier")), 0);
}

TEST_F(SnackTest, ProgressAlreadyAtOneEndsTheWaitAtOnce) {
  tixo::api::TransferProgress progress(QStringLiteral("x"));
  // setValue only stores while someone listens.
  QObject::connect(&progress, &tixo::api::TransferProgress::valueChanged, &window, [] {});
  progress.setValue(1.0);
  // The value reached 1.0 before the snack existed, so no change signal will announce it; the wait
  // has to read the stored value. The clock is not moved at all.
  auto task = showVekoCommonTextSnack(&window, QStringLiteral("x"), box, offset, {}, &progress);
  tixo::test::spinEventLoop();
  EXPECT_TRUE(task.isReady());
  EXPECT_EQ(tixo::widgets::lib_veko_ui::currentVekoSnack(), nullptr);
}

TEST_F(SnackTest, CompleterEndsTheSnackWhenItCompletesOrAfterTenSeconds) {
  tixo::widgets::lib_veko_ui::VekoSnackCompleter done;
  auto quick = showVekoCommonTextSnack(&window, QStringLiteral("a"), box, offset, &done);
  // 2000 ms is well past the 600 ms of a plain text snack, which shows that a completer replaces
  // the fixed time.
  advance(2000ms);
  EXPECT_FALSE(quick.isReady());
  done.complete();
  tixo::test::spinEventLoop();
  EXPECT_TRUE(quick.isReady());
  EXPECT_EQ(tixo::widgets::lib_veko_ui::currentVekoSnack(), nullptr);

  tixo::widgets::lib_veko_ui::VekoSnackCompleter never;
  auto slow = showVekoCommonTextSnack(&window, QStringLiteral("b"), box, offset, &never);
  // 9950 ms and 10050 ms bracket the 10 s limit for a completer that has not completed.
  advance(9950ms);
  EXPECT_FALSE(slow.isReady());
  advance(100ms);
  EXPECT_TRUE(slow.isReady());
  EXPECT_EQ(logCount(QStringLiteral("[Snack] completer 타임아웃 발생")), 1);
  never.complete();  // late: changes nothing
  tixo::test::spinEventLoop();
  EXPECT_EQ(logCount(QStringLiteral("[Snack] completer 타임아웃 발생")), 1);
}

TEST_F(SnackTest, AContextOffScreenShowsNothingAndTakesAwayTheShownSnack) {
  auto first = showVekoCommonSnack(&window, box, offset);
  ASSERT_NE(tixo::widgets::lib_veko_ui::currentVekoSnack(), nullptr);
  // Never shown, so it counts as off screen. The call returns a finished task and still removes
  // the snack that was up; a null context also gives a finished task.
  QWidget hidden;
  auto second = showVekoCommonTextSnack(&hidden, QStringLiteral("x"), box, offset);
  EXPECT_TRUE(second.isReady());
  EXPECT_EQ(tixo::widgets::lib_veko_ui::currentVekoSnack(), nullptr);
  auto third = showVekoCommonSnack(nullptr, box, offset);
  EXPECT_TRUE(third.isReady());
  advance(700ms);
  EXPECT_TRUE(first.isReady());
}

TEST_F(SnackTest, AnOlderSnackEndingLateLeavesTheNewerOneShown) {
  tixo::widgets::lib_veko_ui::VekoSnackCompleter slowDone;
  auto older = showVekoCommonTextSnack(&window, QStringLiteral("old"), box, offset, &slowDone);
  // A QPointer turns null when its widget is deleted, so the old snack can be checked after its
  // removal without a dangling pointer.
  QPointer<QWidget> oldSnack = tixo::widgets::lib_veko_ui::currentVekoSnack();
  advance(100ms);
  auto newer = showVekoCommonSnack(&window, box, offset);
  QWidget* newSnack = tixo::widgets::lib_veko_ui::currentVekoSnack();
  ASSERT_NE(newSnack, nullptr);
  EXPECT_NE(newSnack, oldSnack.data());
  EXPECT_FALSE(oldSnack->isVisible());
  // Replacement hides the old snack at once but deletes it later; this delivers the pending
  // deletion so that the next check can see it.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(oldSnack.isNull()) << "the replaced snack is gone";
  // The older call ends while the newer snack is up: the newer one stays.
  slowDone.complete();
  tixo::test::spinEventLoop();
  EXPECT_TRUE(older.isReady());
  EXPECT_EQ(tixo::widgets::lib_veko_ui::currentVekoSnack(), newSnack);
  advance(600ms);
  EXPECT_TRUE(newer.isReady());
  EXPECT_EQ(tixo::widgets::lib_veko_ui::currentVekoSnack(), nullptr);
}

TEST_F(SnackTest, ATapRemovesTheSnackAtOnce) {
  auto task = showVekoCommonTextSnack(&window, QStringLiteral("tap me"), box, offset);
  QWidget* snack = tixo::widgets::lib_veko_ui::currentVekoSnack();
  ASSERT_NE(snack, nullptr);
  QTest::mouseClick(snack, Qt::LeftButton, {}, QPoint(50, 50));
  // No event loop turn follows the click, so the removal must happen within the click itself.
  EXPECT_EQ(tixo::widgets::lib_veko_ui::currentVekoSnack(), nullptr);
  // Past the normal 600 ms the task is ready as well, and the removal line is still there once:
  // the task's own end does not log a second removal.
  advance(700ms);
  EXPECT_TRUE(task.isReady());
  EXPECT_EQ(logCount(QStringLiteral("[GlobalSnack] 전역 오버레이 제거 완료")), 1);
}

TEST_F(SnackTest, RemovingWithNoSnackShownDoesNothing) {
  removeVekoSnackOverlay();
  // The removal line is written only when there was a snack to remove.
  EXPECT_EQ(logCount(QStringLiteral("[GlobalSnack]")), 0);
}

TEST_F(SnackTest, TransferProgressReachesTheOverlayThroughThePresenter) {
  // The presenter is handed just the progress object, so the window to draw over comes from this
  // provider.
  tixo::widgets::setSnackContextProvider([this] { return &window; });
  tixo::widgets::installSnackPresenter();
  auto progress = tixo::api::makeTransferProgress(QStringLiteral("uploading"));
  tixo::api::transfer_snack::show(progress.get());
  tixo::test::spinEventLoop();
  AnimatedIconOverlay* snack = overlay();
  ASSERT_NE(snack, nullptr);
  // The transfer's label key, shown in the user's language ("Uploading").
  EXPECT_EQ(snack->text(), getLocalizedLabel(progress->label()));
  EXPECT_EQ(snack->boxSize(), QSizeF(100, 100));
  progress->setValue(0.25);
  EXPECT_EQ(snack->percentText(), QStringLiteral("25%"));
  tixo::api::transfer_snack::remove();
  EXPECT_EQ(tixo::widgets::lib_veko_ui::currentVekoSnack(), nullptr);
  progress.reset();
  // Runs the clock on after the progress object is freed, so a wait that is still polling has to
  // cope with its absence.
  advance(400ms);
  // Presenter and provider are both cleared because they outlast the test, and the provider's
  // lambda holds `this`.
  tixo::api::transfer_snack::setPresenter({});
  tixo::widgets::setSnackContextProvider({});
}

// Rounding up means any started transfer shows at least 1% (0.001 gives 0.1, shown as 1), and 100%
// can appear before the value is 1 (0.999 gives 99.9).
TEST_F(SnackTest, PercentIsTheValueTimesHundredRoundedUp) {
  const struct {
    double value;
    const char* text;
  } cases[] = {{0, "0%"}, {0.421, "43%"}, {0.5, "50%"}, {0.999, "100%"}, {0.001, "1%"}};
  for (const auto& c : cases)
    EXPECT_EQ(AnimatedIconOverlay::percentTextFor(c.value), QString::fromUtf8(c.text)) << c.value;
}

// Writes three pictures beside the test program for a person to look at. The test checks that they
// were saved, not what they contain.
TEST_F(SnackTest, RenderedSnacksForReview) {
  const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screens/");
  QDir().mkpath(dir);
  window.setStyleSheet(QStringLiteral("background: #C9D8EA;"));
  tixo::api::TransferProgress progress(QStringLiteral("uploading"));
  // A 120 box placed 400 above the bottom of the 600 high window has its top at 600 - 400 - 120 =
  // 80.
  auto ring = showVekoCommonTextSnack(&window, QStringLiteral("업로드 중"), QSizeF(120, 120),
                                      QPointF(20, 400), {}, &progress);
  progress.setValue(0.62);
  tixo::test::spinEventLoop();
  EXPECT_TRUE(window.grab().save(dir + QStringLiteral("snack_progress.png")));
  progress.setValue(1.0);
  EXPECT_TRUE(window.grab().save(dir + QStringLiteral("snack_done.png")));
  // Lets the progress snack finish at its next poll before the check snack is opened.
  advance(200ms);
  auto check = showVekoCommonSnack(&window, box, offset);
  tixo::test::spinEventLoop();
  EXPECT_TRUE(window.grab().save(dir + QStringLiteral("snack_check.png")));
  advance(700ms);
  EXPECT_TRUE(check.isReady());
}

}  // namespace

namespace {

TEST(ToastInfo, ShowsOverTheCurrentScreenForTheLongDuration) {
  // The toast shows its text in the user's language; this one reads Korean.
  tixo::app_locale::set(tixo::AppLocale{QStringLiteral("ko"), QStringLiteral("KR")});
  tixo::test::FakeClock clock;
  QWidget window;
  window.resize(400, 600);
  window.show();
  // The lambda refers to a local window, so the provider is cleared before the test returns.
  tixo::widgets::setSnackContextProvider([&window] { return &window; });
  toastInfo(QStringLiteral("저장되었습니다"), tixo::widgets::lib_veko_ui::ToastGravity::center);
  auto* toast = window.findChild<QLabel*>(QStringLiteral("toastInfo"));
  ASSERT_NE(toast, nullptr);
  EXPECT_EQ(toast->text(), QStringLiteral("저장되었습니다"));
  // Half of the window's 600 height; the tolerance of 2 absorbs integer rounding of the centre.
  EXPECT_NEAR(toast->geometry().center().y(), 300, 2);
  clock.advance(3400ms);
  // Delivers pending deletions before both lookups, so a toast already marked for deletion cannot
  // be found by mistake. It is present at 3400 ms and gone at 3600 ms.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_NE(window.findChild<QLabel*>(QStringLiteral("toastInfo")), nullptr);
  clock.advance(200ms);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("toastInfo")), nullptr);
  tixo::widgets::setSnackContextProvider({});
  tixo::app_locale::resetForTests();
}

}  // namespace
