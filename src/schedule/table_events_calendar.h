#pragma once
// TableEventsCalendar: the application's one day picker, a page with a month
// calendar from 1 January 2024 to 31 December of the current year, shown by
// its callers in a modal bottom sheet (showTableEventsCalendar). The chat
// room's search by date, the date item of the box answering screen and the
// meal list open it.
//
// A tap on a day reports it to onDateSelected (as 00:00 UTC of that calendar
// day), waits for the callback to finish and closes the sheet. While a
// callback runs the picker is busy: further choices are ignored, so a day
// tapped twice during a slow callback is reported once. A long press starts
// marking a range (taps then set its ends; nothing is reported); a second long
// press ends the marking and chooses the pressed day as a tap does. The bar's
// close button closes the sheet without a choice.
//
// The span ends with 31 December of the year the picker is opened in: taken
// again at every opening, so a process running over New Year reaches the new
// year.

#include "foundation/date_time.h"
#include "schedule/calendar_utils.h"
#include "schedule/month_calendar_view.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class TableEventsCalendar : public QWidget {
  Q_OBJECT
 public:
  using OnDateSelected = std::function<QCoro::Task<>(tixo::DateTime day)>;

  // The picker shares the caller's entries (none: no markers). onClose closes
  // the sheet or page the picker is shown in (default: its window).
  TableEventsCalendar(tixo::DateTime focusedDay, tixo::schedule::calendar_utils::EventMapPtr events,
                      OnDateSelected onDateSelected, QWidget* parent = nullptr);
  ~TableEventsCalendar() override;

  void setOnClose(std::function<void()> onClose) { onClose_ = std::move(onClose); }
  // Another span of selectable days (the schedule editor's 2000 to 2100).
  void setSpan(const tixo::DateTime& firstDay, const tixo::DateTime& lastDay);

  // The focused day as the user left it by paging (the caller may read it).
  tixo::DateTime focusedDay() const { return focusedDay_; }
  std::optional<tixo::DateTime> selectedDay() const { return selectedDay_; }
  std::optional<tixo::DateTime> rangeStart() const { return rangeStart_; }
  std::optional<tixo::DateTime> rangeEnd() const { return rangeEnd_; }
  bool isRangeSelectionOn() const { return rangeMode_; }
  bool isBusy() const { return busy_; }
  tixo::DateTime firstDay() const { return firstDay_; }
  tixo::DateTime lastDay() const { return lastDay_; }
  MonthCalendarView* calendar() const { return calendar_; }

  // The gestures, as the calendar reports them (tests call them directly).
  void tapDay(const tixo::DateTime& day);
  void longPressDay(const tixo::DateTime& day);

  // The sheet's height on the callers' screens.
  static constexpr int kSheetHeight = 480;

 private:
  QCoro::Task<> choose(tixo::DateTime day);
  void closeSheet();
  void showState();

  tixo::DateTime focusedDay_;
  tixo::schedule::calendar_utils::EventMapPtr events_;
  OnDateSelected onDateSelected_;
  std::function<void()> onClose_;
  tixo::DateTime firstDay_;
  tixo::DateTime lastDay_;
  std::optional<tixo::DateTime> selectedDay_;
  std::optional<tixo::DateTime> rangeStart_;
  std::optional<tixo::DateTime> rangeEnd_;
  bool rangeMode_ = false;
  bool busy_ = false;
  QPointer<MonthCalendarView> calendar_;
};

// Shows the picker in a sheet over the context's window (rounded top
// corners, kSheetHeight high, at the window's bottom) and completes when the
// sheet has closed, after the callback of a choice has finished.
QCoro::Task<> showTableEventsCalendar(QWidget* context, tixo::DateTime focusedDay,
                                      tixo::schedule::calendar_utils::EventMapPtr events,
                                      TableEventsCalendar::OnDateSelected onDateSelected);

// The picker shown now by showTableEventsCalendar, or null (tests).
TableEventsCalendar* currentTableEventsCalendar();
