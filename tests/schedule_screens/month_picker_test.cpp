// The month calendar picker: what a tap reports, the busy guard, the span of
// selectable days, markers, range marking and closing.

#include "schedule/calendar_utils.h"
#include "schedule/schedule_sheet.h"
#include "schedule/table_events_calendar.h"
#include "screens_fixture.h"
#include "widgets/veko_nav_bar.h"

#include <QTest>
#include <QToolButton>

namespace schedule_screens_test {
namespace {

using tixo::schedule::calendar_utils::EventDay;
using tixo::schedule::calendar_utils::EventMap;

// A callback that records the days and, while `hold` is set, waits for the
// test to let it finish.
struct Recorder {
  QList<tixo::DateTime> days;
  bool hold = false;
  bool released = false;
};

QCoro::Task<> record(std::shared_ptr<Recorder> r, tixo::DateTime day) {
  r->days << day;
  while (r->hold && !r->released) {
    // On the fixture's fake clock: each look waits for the test to advance
    // it, so the callback ends at the first advance after the release.
    auto pause = tixo::sleepFor(tixo::Millis(5));
    co_await pause;
  }
}

class MonthPicker : public ScreensTest {
 protected:
  // Opens the picker in a sheet over the window; the sheet's end lands in
  // `closed`.
  TableEventsCalendar* open(tixo::DateTime focused,
                            tixo::schedule::calendar_utils::EventMapPtr events = nullptr) {
    recorder = std::make_shared<Recorder>();
    closed = tixo::api::test::start(
        wrap(showTableEventsCalendar(window.get(), focused, std::move(events),
                                     [r = recorder](tixo::DateTime day) { return record(r, day); })));
    return currentTableEventsCalendar();
  }
  static QCoro::Task<bool> wrap(QCoro::Task<> t) {
    co_await std::move(t);
    co_return true;
  }
  bool waitClosed() {
    return tixo::test::waitUntil([&] { return closed->done(); });
  }
  // The bar's close button of the picker.
  static QToolButton* closeButton(TableEventsCalendar* picker) {
    auto* bar = picker->findChild<VekoNavigationBar*>();
    return bar ? bar->button(QStringLiteral("nav_close")) : nullptr;
  }

  std::shared_ptr<Recorder> recorder;
  std::shared_ptr<tixo::api::test::Pending<bool>> closed;
};

TEST(CalendarUtils, DayKeysAndHash) {
  EXPECT_EQ(tixo::schedule::calendar_utils::getHashCode(local(2025, 3, 14)), 14032025);
  EventMap events;
  events[EventDay(local(2025, 3, 14))].append(Event(QStringLiteral("101")));
  // The calendar asks with 00:00 UTC of the day: the same key.
  EXPECT_EQ(tixo::schedule::calendar_utils::eventsOf(&events, *tixo::DateTime::utc(2025, 3, 14)).size(), 1);
  EXPECT_TRUE(tixo::schedule::calendar_utils::eventsOf(&events, local(2025, 3, 15)).isEmpty());
  EXPECT_TRUE(tixo::schedule::calendar_utils::eventsOf(nullptr, local(2025, 3, 14)).isEmpty());
}

TEST_F(MonthPicker, ATapReportsThatDayAtUtcMidnightAndCloses) {
  TableEventsCalendar* picker = open(local(2025, 3, 14));
  ASSERT_TRUE(picker);
  MonthCalendarView* calendar = picker->calendar();
  const QRect cell = calendar->dayRect(local(2025, 3, 20));
  ASSERT_FALSE(cell.isEmpty());
  QTest::mouseClick(calendar, Qt::LeftButton, {}, cell.center());
  ASSERT_TRUE(waitClosed());
  ASSERT_EQ(recorder->days.size(), 1);
  EXPECT_EQ(recorder->days[0], *tixo::DateTime::utc(2025, 3, 20));
  EXPECT_TRUE(recorder->days[0].isUtc());

  // The day already selected reports too.
  picker = open(local(2025, 3, 14));
  picker->tapDay(local(2025, 3, 14));
  ASSERT_TRUE(waitClosed());
  EXPECT_EQ(recorder->days, QList<tixo::DateTime>{*tixo::DateTime::utc(2025, 3, 14)});
}

TEST_F(MonthPicker, TwoTapsDuringASlowCallbackReportOneDay) {
  TableEventsCalendar* picker = open(local(2025, 3, 14));
  recorder->hold = true;
  picker->tapDay(local(2025, 3, 20));
  tixo::test::spinEventLoop();
  EXPECT_TRUE(picker->isBusy());
  picker->tapDay(local(2025, 3, 21));
  picker->tapDay(local(2025, 3, 20));
  recorder->released = true;
  clock_.advance(tixo::Millis(10));
  ASSERT_TRUE(tixo::test::waitUntil([&] {
    clock_.advance(tixo::Millis(5));
    return closed->done();
  }));
  EXPECT_EQ(recorder->days, QList<tixo::DateTime>{*tixo::DateTime::utc(2025, 3, 20)});
}

TEST_F(MonthPicker, TheSpanEndsWithTheYearOfEachOpening) {
  clock_.setNowUs(local(2025, 12, 30, 12).microsecondsSinceEpoch());
  TableEventsCalendar* picker = open(local(2025, 12, 30));
  MonthCalendarView* calendar = picker->calendar();
  EXPECT_FALSE(calendar->isEnabledDay(local(2023, 12, 31)));
  EXPECT_TRUE(calendar->isEnabledDay(local(2024, 1, 1)));
  EXPECT_TRUE(calendar->isEnabledDay(local(2025, 12, 31)));
  EXPECT_FALSE(calendar->isEnabledDay(local(2026, 1, 1)));
  EXPECT_FALSE(calendar->pageForward());  // December is the last page
  picker->tapDay(local(2026, 1, 1));      // disabled: nothing
  tixo::test::spinEventLoop();
  EXPECT_TRUE(recorder->days.isEmpty());
  closeButton(picker)->click();
  ASSERT_TRUE(waitClosed());

  // After New Year the next opening reaches the new year.
  clock_.setNowUs(local(2026, 1, 2, 9).microsecondsSinceEpoch());
  TableEventsCalendar* next = open(local(2026, 1, 2));
  EXPECT_EQ(next->lastDay(), local(2026, 12, 31));
  EXPECT_TRUE(next->calendar()->isEnabledDay(local(2026, 6, 1)));
}

TEST_F(MonthPicker, MarkersCountTheDaysEntriesUpToFour) {
  auto events = std::make_shared<EventMap>();
  for (int i = 0; i < 5; ++i) (*events)[EventDay(local(2025, 3, 10))].append(Event(QString::number(i)));
  (*events)[EventDay(local(2025, 3, 11))].append(Event(QStringLiteral("x")));
  (*events)[EventDay(local(2025, 3, 12))];  // an empty list
  TableEventsCalendar* picker = open(local(2025, 3, 14), events);
  MonthCalendarView* calendar = picker->calendar();
  EXPECT_EQ(calendar->markerCount(local(2025, 3, 10)), 4);
  EXPECT_EQ(calendar->markerCount(local(2025, 3, 11)), 1);
  EXPECT_EQ(calendar->markerCount(local(2025, 3, 12)), 0);
  EXPECT_EQ(calendar->markerCount(local(2025, 3, 13)), 0);
  // The month view shows no days of the neighbouring months.
  for (const auto& day : calendar->shownDays()) {
    if (day) {
      EXPECT_EQ(day->month(), 3);
    }
  }
  EXPECT_EQ(calendar->headerText(), QStringLiteral("2025년 3월 14일"));

  TableEventsCalendar* bare = open(local(2025, 3, 14));
  EXPECT_EQ(bare->calendar()->markerCount(local(2025, 3, 10)), 0);
  bare->tapDay(local(2025, 3, 10));
  ASSERT_TRUE(waitClosed());
  EXPECT_EQ(recorder->days.size(), 1);
}

TEST_F(MonthPicker, LongPressMarksARangeUntilTheNextLongPress) {
  TableEventsCalendar* picker = open(local(2025, 3, 14));
  MonthCalendarView* calendar = picker->calendar();
  // A real long press: held past the long-press time on the fake clock.
  QTest::mousePress(calendar, Qt::LeftButton, {}, calendar->dayRect(local(2025, 3, 20)).center());
  clock_.advance(MonthCalendarView::kLongPress + tixo::Millis(10));
  QTest::mouseRelease(calendar, Qt::LeftButton, {}, calendar->dayRect(local(2025, 3, 20)).center());
  EXPECT_TRUE(picker->isRangeSelectionOn());
  EXPECT_EQ(picker->rangeStart(), local(2025, 3, 20));
  EXPECT_FALSE(picker->selectedDay());
  picker->tapDay(local(2025, 3, 17));
  EXPECT_EQ(picker->rangeStart(), local(2025, 3, 17));
  EXPECT_EQ(picker->rangeEnd(), local(2025, 3, 20));
  tixo::test::spinEventLoop();
  EXPECT_TRUE(recorder->days.isEmpty());
  EXPECT_FALSE(closed->done());
  // The next tap starts a new range; a tap on the pending start does nothing.
  picker->tapDay(local(2025, 3, 25));
  picker->tapDay(local(2025, 3, 25));
  EXPECT_EQ(picker->rangeStart(), local(2025, 3, 25));
  EXPECT_FALSE(picker->rangeEnd());
  picker->longPressDay(local(2025, 3, 22));
  ASSERT_TRUE(waitClosed());
  EXPECT_EQ(recorder->days, QList<tixo::DateTime>{*tixo::DateTime::utc(2025, 3, 22)});
}

TEST_F(MonthPicker, TheCloseButtonClosesWithoutAChoice) {
  TableEventsCalendar* picker = open(local(2025, 3, 14));
  QToolButton* close = closeButton(picker);
  ASSERT_TRUE(close);
  close->click();
  ASSERT_TRUE(waitClosed());
  EXPECT_TRUE(recorder->days.isEmpty());
}

TEST_F(MonthPicker, PagingAndViews) {
  TableEventsCalendar* picker = open(local(2025, 3, 14));
  MonthCalendarView* calendar = picker->calendar();
  EXPECT_TRUE(calendar->pageForward());
  EXPECT_EQ(picker->focusedDay(), local(2025, 4, 14));  // written back without a redraw of the picker
  calendar->setFormat(MonthCalendarView::Format::week);
  EXPECT_EQ(calendar->shownDays().size(), 7u);
  EXPECT_TRUE(calendar->pageBack());
  EXPECT_EQ(picker->focusedDay(), local(2025, 4, 7));
  calendar->setFormat(MonthCalendarView::Format::twoWeeks);
  EXPECT_EQ(calendar->shownDays().size(), 14u);
  // A swipe up from the month view goes to two weeks.
  calendar->setFormat(MonthCalendarView::Format::month);
  const QPoint from = calendar->dayRect(local(2025, 4, 16)).center();
  QTest::mousePress(calendar, Qt::LeftButton, {}, from);
  QTest::mouseRelease(calendar, Qt::LeftButton, {}, from - QPoint(0, 80));
  EXPECT_EQ(calendar->format(), MonthCalendarView::Format::twoWeeks);
}

}  // namespace
}  // namespace schedule_screens_test
