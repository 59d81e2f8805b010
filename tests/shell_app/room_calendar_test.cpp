// The chat room's date search opens the schedules' month picker through the
// shipped wiring: the room's hits by day become the picker's markers, and the
// tapped day comes back to the room as its calendar date.

#include "chatroom/chat_room_screen.h"
#include "foundation/async.h"
#include "schedule/calendar_utils.h"
#include "schedule/month_calendar_view.h"
#include "schedule/table_events_calendar.h"
#include "shell/app_wiring.h"
#include "support/wait.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Follows one showing of the sheet to its end. As a free function it keeps its parameters in the
// coroutine's frame, but picked and closed point at the test's locals, which must outlive it.
QCoro::Task<> showSheet(tixo::chatroom::TableEventsCalendarSheet* sheet, QWidget* context,
                        tixo::chatroom::EventsByDay events, QList<QDate>* picked, bool* closed) {
  auto showing = sheet->show(context, QDate(2025, 3, 14), std::move(events),
                             [picked](QDate day) { picked->append(day); });
  co_await showing;
  *closed = true;
}

TEST(RoomCalendar, TheShippedWiringShowsTheMonthPickerWithTheRoomsDays) {
  // Has to come first: the wiring installs the sheet that the next line looks up.
  tixo::shell::wireApplicationServices();
  tixo::chatroom::TableEventsCalendarSheet* sheet = tixo::chatroom::tableEventsCalendarSheet();
  ASSERT_NE(sheet, nullptr);

  QWidget window;
  window.resize(390, 800);
  window.show();
  tixo::chatroom::EventsByDay events;
  events[QDate(2025, 3, 10)].append(tixo::chatroom::CalendarEvent{QStringLiteral("101")});
  QList<QDate> picked;
  bool closed = false;
  // Detached because the showing ends with the tap further down; waiting for it here would not
  // return.
  tixo::detach(showSheet(sheet, &window, events, &picked, &closed), QStringLiteral("test: room calendar"));
  ASSERT_TRUE(tixo::test::waitUntil([] { return currentTableEventsCalendar() != nullptr; }));

  TableEventsCalendar* picker = currentTableEventsCalendar();
  // The picker opens on the 14 March that showSheet passes, not on today.
  EXPECT_EQ(picker->focusedDay().day(), 14);
  EXPECT_EQ(picker->focusedDay().month(), 3);
  const tixo::DateTime marked = *tixo::DateTime::local(2025, 3, 10);
  ASSERT_NE(picker->calendar(), nullptr);
  // One event on the 10th gives one marker there, and the 11th, without an event, has 0.
  EXPECT_EQ(picker->calendar()->markerCount(marked), 1);
  EXPECT_EQ(picker->calendar()->markerCount(*tixo::DateTime::local(2025, 3, 11)), 0);

  picker->tapDay(marked);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return closed; }));
  EXPECT_EQ(picked, QList<QDate>{QDate(2025, 3, 10)});
}

}  // namespace
