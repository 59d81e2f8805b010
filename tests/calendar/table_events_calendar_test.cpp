// The day picker on the offscreen platform, driven by the pointer: a
// choice reported once and the sheet closed, a second tap during a slow
// callback ignored, the span of days, the markers, range marking by long
// press and the close button. The sheet is saved at 390, 700 and 1000
// pixels wide into "screens/".

#include "calendar/table_events_calendar.h"

#include "foundation/async.h"
#include "foundation/clock.h"
#include "support/fake_clock.h"
#include "support/wait.h"
#include "widgets/veko_nav_bar.h"

#include <QApplication>
#include <QDir>
#include <QPalette>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using calendar::TableEventsCalendar;
using namespace std::chrono_literals;

// 30 December 2024, 10:00 in Seoul: the picker's today for every case.
constexpr qint64 kNowUs = 1735520400LL * 1000 * 1000;

// Fixture that logs what the picker tells its owner: reported gets the day when the callback
// starts, closes gets one entry for each closeRequested. Time moves only when a case advances the
// fake clock. A case may call open more than once, and the two lists carry over from one picker to
// the next unless the case clears them.
class DayPicker : public ::testing::Test {
 protected:
  void open(QDate focused, std::optional<calendar::EventsByDay> events = std::nullopt) {
    picker =
        std::make_unique<TableEventsCalendar>(focused, std::move(events), [this](QDate day) -> QCoro::Task<> {
          // The day is logged before the wait, so a day in reported with closes still empty means
          // the callback is running and has not finished.
          reported << day;
          // callbackTime is read at each call, so a case sets it before tapping. Even 0 ms goes
          // through sleepFor, hence the 1 ms advances before closes is checked.
          auto waiting = tixo::sleepFor(callbackTime);
          co_await waiting;
        });
    QObject::connect(picker.get(), &TableEventsCalendar::closeRequested,
                     [this](bool chosen) { closes << chosen; });
    picker->resize(390, 480);
    picker->show();
    QApplication::processEvents();
  }
  // dayRect answers in the picker's coordinates while the mouse event goes to the grid, so the
  // grid's position is subtracted. An empty rectangle means the day is not on the page shown. A
  // failed assertion here leaves this helper only, and the case runs on.
  void tap(QDate day) {
    const QRect r = picker->dayRect(day);
    ASSERT_FALSE(r.isEmpty()) << day.toString(Qt::ISODate).toStdString();
    QTest::mouseClick(picker->grid(), Qt::LeftButton, Qt::NoModifier, r.center() - picker->grid()->pos());
  }
  void longPress(QDate day) {
    const QRect r = picker->dayRect(day);
    ASSERT_FALSE(r.isEmpty());
    const QPoint at = r.center() - picker->grid()->pos();
    QTest::mousePress(picker->grid(), Qt::LeftButton, Qt::NoModifier, at);
    // Holding the button for 600 ms of fake time is what sets this apart from tap; without the
    // advance, press and release would count as a plain click.
    clock.advance(600ms);
    QTest::mouseRelease(picker->grid(), Qt::LeftButton, Qt::NoModifier, at);
  }

  // Declared before picker, so it is destroyed after it and the picker never outlives its clock.
  tixo::test::FakeClock clock{kNowUs};
  std::chrono::milliseconds callbackTime = 0ms;
  std::unique_ptr<TableEventsCalendar> picker;
  QList<QDate> reported;
  QList<bool> closes;
};

TEST_F(DayPicker, ATapReportsTheDayAndClosesAlsoOnTheSelectedDay) {
  for (const QDate day : {QDate(2024, 12, 5), QDate(2024, 12, 30)}) {
    reported.clear();
    closes.clear();
    open(QDate(2024, 12, 30));
    EXPECT_EQ(picker->title(), QStringLiteral("2024년 12월 30일"));
    tap(day);
    clock.advance(1ms);
    // The second round taps the day the picker was opened on: choosing it again must still report
    // and close.
    EXPECT_EQ(reported, QList<QDate>{day});
    EXPECT_EQ(closes, QList<bool>{true});
  }
}

TEST_F(DayPicker, TwoQuickTapsDuringASlowCallbackReportTheFirstDayOnly) {
  callbackTime = 2s;
  open(QDate(2024, 12, 30));
  tap(QDate(2024, 12, 10));
  tap(QDate(2024, 12, 11));
  EXPECT_TRUE(picker->busy());
  EXPECT_TRUE(closes.isEmpty()) << "closed before the callback finished";
  clock.advance(2s);
  // The fixture keeps the picker alive after closeRequested, so this tap does reach it. The
  // further 2 s would let a wrongly started callback finish and show up as a second entry in
  // closes.
  tap(QDate(2024, 12, 12));  // the picker has done its work
  clock.advance(2s);
  EXPECT_EQ(reported, QList<QDate>{QDate(2024, 12, 10)});
  EXPECT_EQ(closes.size(), 1);
}

TEST_F(DayPicker, DaysOutsideTheSpanAreDisabledAndANewYearOpensTheNextYear) {
  struct Case {
    QDate day;
    bool enabled;
  };
  open(QDate(2024, 12, 30));
  for (const Case c : {Case{QDate(2023, 12, 31), false}, Case{QDate(2024, 1, 1), true},
                       Case{QDate(2024, 12, 31), true}, Case{QDate(2025, 1, 1), false}})
    EXPECT_EQ(picker->isEnabled(c.day), c.enabled) << c.day.toString(Qt::ISODate).toStdString();
  // The open picker keeps its span past midnight of New Year; one opened
  // afterwards offers the new year.
  clock.advance(std::chrono::hours(72));
  // 72 hours after 30 December 10:00 is 2 January 2025 10:00, yet this picker still ends on 31
  // December 2024, the span it took when opened.
  EXPECT_FALSE(picker->isEnabled(QDate(2025, 1, 2)));
  open(QDate(2025, 1, 2));
  EXPECT_EQ(picker->lastDay(), QDate(2025, 12, 31));
  EXPECT_TRUE(picker->isEnabled(QDate(2025, 1, 2)));
  // The day, month and year are packed as decimal digits: 14 * 1000000 + 3 * 10000 + 2025 =
  // 14032025.
  EXPECT_EQ(calendar::getHashCode(QDate(2025, 3, 14)), 14032025);
  // Paging stops at the span's ends; a disabled day does nothing.
  open(QDate(2024, 1, 20));
  picker->page(-1);
  EXPECT_EQ(picker->focusedDay().month(), 1);
  open(QDate(2025, 12, 20));
  QTest::mouseClick(picker->grid(), Qt::LeftButton, Qt::NoModifier,
                    picker->nextRect().center() - picker->grid()->pos());
  // A month on from 20 December 2025 would be 20 January 2026, past the span, so the focus is held
  // at the last day instead.
  EXPECT_EQ(picker->focusedDay(), QDate(2025, 12, 31));
  EXPECT_TRUE(reported.isEmpty());
}

TEST_F(DayPicker, MarkersShowOnePerEntryUpToFour) {
  calendar::EventsByDay events;
  events[QDate(2024, 12, 3)] = {{QStringLiteral("1")}};
  // Five entries on one day, one more than the four markers that are drawn.
  for (int i = 0; i < 5; ++i) events[QDate(2024, 12, 4)].append({QString::number(i)});
  // A day present with an empty list must count like a day that is absent, such as the 7th below.
  events[QDate(2024, 12, 6)] = {};
  open(QDate(2024, 12, 30), events);
  EXPECT_EQ(picker->markersOn(QDate(2024, 12, 3)), 1);
  EXPECT_EQ(picker->markersOn(QDate(2024, 12, 4)), 4);
  EXPECT_EQ(picker->markersOn(QDate(2024, 12, 6)), 0);
  EXPECT_EQ(picker->markersOn(QDate(2024, 12, 7)), 0);
  const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screens/");
  QDir().mkpath(dir);
  for (int width : {390, 700, 1000}) {
    QWidget window;
    window.resize(width, 820);
    window.setAutoFillBackground(true);
    window.setPalette(QPalette(QColor(0xC9, 0xD8, 0xEA)));
    window.show();
    bool closed = false;
    // A coroutine keeps its parameters, not a lambda's captures.
    const auto watch = [](QWidget* over, calendar::EventsByDay entries, bool* done) -> QCoro::Task<> {
      auto showing = calendar::showCalendarSheet(over, QDate(2024, 12, 30), std::move(entries),
                                                 [](QDate) -> QCoro::Task<> { co_return; });
      co_await showing;
      *done = true;
    };
    // The entries are copied into the coroutine, but window and closed are passed by address, so
    // both must live until the sheet is gone; the wait for closed below sees to that.
    tixo::detach(watch(&window, events, &closed), QStringLiteral("test"));
    QApplication::processEvents();
    ASSERT_NE(calendar::shownCalendar(), nullptr);
    window.grab().save(dir + QStringLiteral("calendar_sheet_%1.png").arg(width));
    // A press on the dimmed ground dismisses the sheet.
    QWidget* sheet = window.findChild<QWidget*>(QStringLiteral("calendarSheet"));
    ASSERT_NE(sheet, nullptr);
    QTest::mouseClick(sheet, Qt::LeftButton, Qt::NoModifier, QPoint(width / 2, 10));
    EXPECT_TRUE(tixo::test::waitUntil([&] { return closed; }));
    // Deferred deletions are not run by plain event processing outside an event loop, so they are
    // flushed here before looking for the sheet again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window.findChild<QWidget*>(QStringLiteral("calendarSheet")), nullptr);
  }
  // Without entries nothing is marked and a choice still works.
  open(QDate(2024, 12, 30));
  EXPECT_EQ(picker->markersOn(QDate(2024, 12, 4)), 0);
  tap(QDate(2024, 12, 4));
  clock.advance(1ms);
  EXPECT_EQ(reported, QList<QDate>{QDate(2024, 12, 4)});
}

TEST_F(DayPicker, ALongPressMarksARangeAndASecondOneChooses) {
  open(QDate(2024, 12, 30));
  longPress(QDate(2024, 12, 20));
  EXPECT_TRUE(picker->rangeMarking());
  EXPECT_FALSE(picker->selectedDay());
  tap(QDate(2024, 12, 9));
  // The range began at the 20th and the tap fell on an earlier day, so the ends are put in order:
  // 9 to 20.
  EXPECT_EQ(picker->rangeStart(), QDate(2024, 12, 9));
  EXPECT_EQ(picker->rangeEnd(), QDate(2024, 12, 20));
  EXPECT_TRUE(reported.isEmpty());
  EXPECT_TRUE(closes.isEmpty());
  // The next tap begins a new range.
  tap(QDate(2024, 12, 2));
  EXPECT_EQ(picker->rangeStart(), QDate(2024, 12, 2));
  EXPECT_FALSE(picker->rangeEnd());
  // In range marking a second long press leaves the mode and chooses the pressed day, through the
  // same callback and close as a tap.
  longPress(QDate(2024, 12, 24));
  clock.advance(1ms);
  EXPECT_FALSE(picker->rangeMarking());
  EXPECT_EQ(reported, QList<QDate>{QDate(2024, 12, 24)});
  EXPECT_EQ(closes, QList<bool>{true});
}

TEST_F(DayPicker, TheCloseButtonClosesWithoutAChoiceAndDragsPageAndSwitchViews) {
  open(QDate(2024, 6, 15));
  // Sideways drags page by a month, vertical ones switch the view.
  QTest::mousePress(picker->grid(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 200));
  QTest::mouseMove(picker->grid(), QPoint(200, 205));
  QTest::mouseRelease(picker->grid(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 205));
  // The drag went 100 pixels left and only 5 down, so it counts as sideways, and leftwards means
  // the next month: 15 June becomes 15 July.
  EXPECT_EQ(picker->focusedDay(), QDate(2024, 7, 15));
  QTest::mousePress(picker->grid(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 300));
  QTest::mouseMove(picker->grid(), QPoint(202, 200));
  QTest::mouseRelease(picker->grid(), Qt::LeftButton, Qt::NoModifier, QPoint(202, 200));
  EXPECT_EQ(picker->view(), TableEventsCalendar::View::twoWeeks);
  // 1 and 15 July are fourteen days apart, so a view of two weeks cannot hold both; it keeps the
  // focused one.
  EXPECT_TRUE(picker->dayRect(QDate(2024, 7, 1)).isEmpty());
  EXPECT_FALSE(picker->dayRect(QDate(2024, 7, 15)).isEmpty());
  QToolButton* close = picker->bar()->button(QStringLiteral("nav_close"));
  ASSERT_NE(close, nullptr);
  QTest::mouseClick(close, Qt::LeftButton);
  EXPECT_EQ(closes, QList<bool>{false});
  // Neither drag may be taken for a tap on the day under the pointer.
  EXPECT_TRUE(reported.isEmpty());
}

}  // namespace
