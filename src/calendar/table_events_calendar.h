#pragma once
// TableEventsCalendar: the program's one day picker, a page with a close
// bar over a painted month calendar, shown by its callers in a bottom sheet
// (showCalendarSheet). The user pages through months (chevrons or a
// sideways drag), switches between month, two-week and week views with a
// vertical drag, sees up to four markers on days with entries and taps a
// day: the picker hands it to onDateSelected, waits for it (a second tap
// meanwhile is ignored) and then asks to be closed. A long press starts
// marking a range, which is only drawn; a further long press chooses the
// pressed day. Days outside 1 January 2024 .. kLastDay() (read when the
// picker opens) are disabled.

#include "calendar/calendar_utils.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class VekoNavigationBar;

namespace tixo {
class Timer;
}

namespace calendar {

class CalendarGrid;

class TableEventsCalendar : public QWidget {
  Q_OBJECT
 public:
  // The callback may take its time; the picker waits for it.
  using OnDateSelected = std::function<QCoro::Task<>(QDate day)>;
  enum class View { month, twoWeeks, week };

  TableEventsCalendar(QDate focusedDay, std::optional<EventsByDay> events, OnDateSelected onDateSelected,
                      QWidget* parent = nullptr);
  ~TableEventsCalendar() override;

  QDate focusedDay() const { return focusedDay_; }
  std::optional<QDate> selectedDay() const { return selected_; }
  std::optional<QDate> rangeStart() const { return rangeStart_; }
  std::optional<QDate> rangeEnd() const { return rangeEnd_; }
  bool rangeMarking() const { return rangeMarking_; }
  bool busy() const { return busy_; }
  View view() const { return view_; }
  // The header title: the focused day as a Korean long date.
  QString title() const;
  // Markers drawn on a day: one per entry, at most four.
  int markersOn(QDate day) const;
  // Whether a day can be chosen: 1 January 2024 to the last day of the
  // year the picker was opened in.
  bool isEnabled(QDate day) const;
  QDate lastDay() const { return lastDay_; }

  // Where a day, the chevrons and the grid stand, in this widget's
  // coordinates (empty when the day is not on the page).
  QRect dayRect(QDate day) const;
  QRect previousRect() const;
  QRect nextRect() const;
  QWidget* grid() const;
  VekoNavigationBar* bar() const { return bar_; }

  // The gestures, as the grid reads them from the pointer.
  void tapDay(QDate day);
  void longPressDay(QDate day);
  void page(int direction);        // -1 back, +1 forward
  void switchView(int direction);  // +1 towards week, -1 towards month

 Q_SIGNALS:
  // The sheet should close: after a chosen day was handed on, or by the
  // bar's close button (chosen false).
  void closeRequested(bool chosen);

 private:
  friend class CalendarGrid;
  QCoro::Task<> choose(QDate day);
  // The first day of the page shown (a Sunday; for the month view the
  // Sunday on or before the 1st).
  QDate pageStart() const;
  int pageRows() const;
  bool onPage(QDate day) const;

  QDate focusedDay_;
  QDate lastDay_;
  QDate today_;
  std::optional<EventsByDay> events_;
  OnDateSelected onDateSelected_;
  std::optional<QDate> selected_;
  std::optional<QDate> rangeStart_;
  std::optional<QDate> rangeEnd_;
  bool rangePending_ = false;
  bool rangeMarking_ = false;
  bool busy_ = false;
  View view_ = View::month;
  VekoNavigationBar* bar_ = nullptr;
  CalendarGrid* grid_ = nullptr;
};

// Shows the picker in a bottom sheet 480 high with rounded top corners,
// laid over `over`'s window on a dimmed ground; a tap on the ground
// dismisses it. Completes when the sheet has closed.
QCoro::Task<> showCalendarSheet(QWidget* over, QDate focusedDay, std::optional<EventsByDay> events,
                                TableEventsCalendar::OnDateSelected onDateSelected);

// The sheet shown at the moment, or null (tests).
TableEventsCalendar* shownCalendar();

}  // namespace calendar
