#pragma once
// MonthCalendarView: the painted calendar control of the day pickers. It
// shows a month (or two weeks, or one week) from Sunday to Saturday under a
// header with the focused day and paging chevrons, marks today, the selected
// day, a marked range and up to four entry dots per day, and draws days
// outside the selectable span as disabled.
//
// Gestures: a tap or a long press on an enabled day, horizontal swipes and
// the chevrons page by one page of the view, vertical swipes switch the view
// (up: month -> two weeks -> week, down: back). In the month view the days of
// the neighbouring months are neither shown nor tappable. The control only
// reports: what a tap means is the picker's business.
//
// Days are held as local midnights.

#include "foundation/clock.h"
#include "foundation/date_time.h"
#include "schedule/calendar_utils.h"

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class MonthCalendarView : public QWidget {
  Q_OBJECT
 public:
  enum class Format { month, twoWeeks, week };

  explicit MonthCalendarView(QWidget* parent = nullptr);

  // The selectable span (local midnights of the first and the last day).
  void setSpan(const tixo::DateTime& firstDay, const tixo::DateTime& lastDay);
  void setToday(const tixo::DateTime& today);
  void setFocusedDay(const tixo::DateTime& day);
  tixo::DateTime focusedDay() const { return focused_; }
  void setSelectedDay(std::optional<tixo::DateTime> day);
  std::optional<tixo::DateTime> selectedDay() const { return selected_; }
  void setRange(std::optional<tixo::DateTime> start, std::optional<tixo::DateTime> end);
  // The caller keeps the map alive while it is shown (null: no markers).
  void setEvents(const tixo::schedule::calendar_utils::EventMap* events);
  void setFormat(Format format);
  Format format() const { return format_; }

  bool isEnabledDay(const tixo::DateTime& day) const;
  // The days shown, in order (rows of seven; null entries are empty cells).
  std::vector<std::optional<tixo::DateTime>> shownDays() const;
  // Where a shown day is drawn (an empty rect when it is not shown).
  QRect dayRect(const tixo::DateTime& day) const;
  // The markers drawn on a day (at most four).
  int markerCount(const tixo::DateTime& day) const;
  QRect previousChevronRect() const;
  QRect nextChevronRect() const;
  // The header's text: the focused day as "yyyy년 M월 d일".
  QString headerText() const;

  // One page back or forward within the span; false when there is none.
  bool pageBack();
  bool pageForward();

  // Hold a press this long for a long press.
  static constexpr tixo::Millis kLongPress{500};
  // A drag this far is a swipe, not a tap.
  static constexpr int kSwipeDistance = 48;
  static constexpr QRgb kMarkerColor = 0xFF6EA9E6u;
  static constexpr int kMaxMarkers = 4;

  std::function<void(const tixo::DateTime&)> onDayTapped;
  std::function<void(const tixo::DateTime&)> onDayLongPressed;
  // The focused day after paging.
  std::function<void(const tixo::DateTime&)> onPageChanged;
  std::function<void(Format)> onFormatChanged;

  QSize sizeHint() const override { return {360, 380}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  // The first day of the page shown (a Sunday) and its number of rows.
  tixo::DateTime pageStart() const;
  int rowCount() const;
  QRect gridRect() const;
  std::optional<tixo::DateTime> dayAt(QPoint point) const;
  // The focused day of the neighbouring page, or none beyond the span.
  std::optional<tixo::DateTime> neighbourPage(int direction) const;
  bool page(int direction);
  void longPressFired();

  tixo::DateTime first_;
  tixo::DateTime last_;
  tixo::DateTime today_;
  tixo::DateTime focused_;
  std::optional<tixo::DateTime> selected_;
  std::optional<tixo::DateTime> rangeStart_;
  std::optional<tixo::DateTime> rangeEnd_;
  const tixo::schedule::calendar_utils::EventMap* events_ = nullptr;
  Format format_ = Format::month;

  // The gesture in progress.
  std::optional<QPoint> pressAt_;
  bool longPressDone_ = false;
  tixo::Timer longPressTimer_;
};
