/*
 * Lays out and paints a paged calendar grid and turns mouse gestures into callbacks. The focused
 * day and the format decide which days are shown: pageStart and rowCount give the run of cells,
 * shownDays fills it, and dayRect maps a day to pixels for both painting and hit testing. Press,
 * move and release share pressAt_, longPressDone_ and the long-press timer, and a release ends in
 * at most one of swipe, chevron or tap. Paging goes through neighbourPage, which also decides the
 * chevrons' colour. State is changed before a callback runs.
 */
#include "schedule/month_calendar_view.h"

#include "foundation/date_format_pattern.h"
#include "schedule/schedule_edit_rules.h"
#include "widgets/lib_veko_ui.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

using tixo::DateTime;

constexpr int kHeaderHeight = 56;
constexpr int kWeekdayRowHeight = 28;
constexpr int kChevronSize = 40;
constexpr int kMaxRowHeight = 56;
constexpr qreal kMarkerSize = 7.5;

const QColor kTextColor(0x20, 0x20, 0x20);
const QColor kDisabledColor(0xC8, 0xC8, 0xC8);
const QColor kWeekendColor(0xE5, 0x73, 0x73);
const QColor kSelectedColor(0x5C, 0x6B, 0xC0);
const QColor kTodayColor(0x9F, 0xA8, 0xDA);
const QColor kRangeEndColor(0x6E, 0xA9, 0xE6);
const QColor kRangeBetweenColor(0xD6, 0xE6, 0xF7);

// Adds to the day field instead of adding 24-hour steps, so the result stays at local midnight
// across a clock change. It counts on DateTime::local to carry a day such as 0 or 32 into the
// neighbouring month.
DateTime dayPlus(const DateTime& day, qint64 days) {
  const auto f = day.fields();
  return DateTime::local(f.year, f.month, qint64(f.day) + days).value_or(day);
}

// Whole days from a to b (both local midnights), counted on the calendar.
qint64 daysBetween(const DateTime& a, const DateTime& b) {
  // The difference is in microseconds, 3.6e9 to the hour. Rounding absorbs clock changes: a 31-day
  // month that loses an hour has 743 hours, or 30.96 days, and still counts as 31.
  const double hours = double((b - a).count()) / 3.6e9;
  return qint64(std::llround(hours / 24.0));
}

DateTime firstOfMonth(const DateTime& day) {
  const auto f = day.fields();
  return DateTime::local(f.year, f.month, 1).value_or(day);
}

int daysInMonth(int year, int month) {
  // For December this asks for month 13 and relies on it being carried into January of the next
  // year.
  const auto next = DateTime::local(year, month + 1, 1);
  const auto first = DateTime::local(year, month, 1);
  return next && first ? int(daysBetween(*first, *next)) : 30;
}

// Sunday = column 0.
int columnOf(const DateTime& day) { return day.fields().weekday % 7; }

// A Wednesday is in column 3 and goes back three days; a Sunday stays where it is.
DateTime sundayOf(const DateTime& day) { return dayPlus(day, -columnOf(day)); }

bool sameMonth(const DateTime& a, const DateTime& b) {
  const auto fa = a.fields();
  const auto fb = b.fields();
  return fa.year == fb.year && fa.month == fb.month;
}

}  // namespace

MonthCalendarView::MonthCalendarView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("month_calendar"));
  setMinimumSize(280, 300);
  setMouseTracking(false);
  longPressTimer_.setSingleShot(true);
  connect(&longPressTimer_, &tixo::Timer::timeout, this, &MonthCalendarView::longPressFired);
  first_ = tixo::schedule::calendar_utils::kFirstDay();
  last_ = tixo::schedule::calendar_utils::kLastDay();
  today_ = tixo::schedule::calendar_utils::localMidnightOf(DateTime::now());
  focused_ = today_;
}

// Leaves focused_ alone; the span limits it only when a page is turned.
void MonthCalendarView::setSpan(const DateTime& firstDay, const DateTime& lastDay) {
  first_ = tixo::schedule::calendar_utils::localMidnightOf(firstDay);
  last_ = tixo::schedule::calendar_utils::localMidnightOf(lastDay);
  update();
}

void MonthCalendarView::setToday(const DateTime& today) {
  today_ = tixo::schedule::calendar_utils::localMidnightOf(today);
  update();
}

void MonthCalendarView::setFocusedDay(const DateTime& day) {
  focused_ = tixo::schedule::calendar_utils::localMidnightOf(day);
  update();
}

void MonthCalendarView::setSelectedDay(std::optional<DateTime> day) {
  selected_ = day ? std::optional(tixo::schedule::calendar_utils::localMidnightOf(*day)) : std::nullopt;
  update();
}

void MonthCalendarView::setRange(std::optional<DateTime> start, std::optional<DateTime> end) {
  rangeStart_ = start ? std::optional(tixo::schedule::calendar_utils::localMidnightOf(*start)) : std::nullopt;
  rangeEnd_ = end ? std::optional(tixo::schedule::calendar_utils::localMidnightOf(*end)) : std::nullopt;
  update();
}

void MonthCalendarView::setEvents(const tixo::schedule::calendar_utils::EventMap* events) {
  events_ = events;
  update();
}

void MonthCalendarView::setFormat(Format format) {
  // Leaving early keeps onFormatChanged from firing when nothing changes, as when swiping up while
  // already in the week view.
  if (format_ == format) return;
  format_ = format;
  update();
  if (onFormatChanged) onFormatChanged(format_);
}

bool MonthCalendarView::isEnabledDay(const DateTime& day) const {
  // The time of day is dropped first, so any moment on the last day still counts as enabled. Both
  // ends of the span are included.
  const DateTime d = tixo::schedule::calendar_utils::localMidnightOf(day);
  return !d.isBefore(first_) && !d.isAfter(last_);
}

DateTime MonthCalendarView::pageStart() const {
  // For a focused 14 March 2025 the month starts on a Saturday, so the page starts on Sunday 23
  // February.
  if (format_ == Format::month) return sundayOf(firstOfMonth(focused_));
  return sundayOf(focused_);
}

int MonthCalendarView::rowCount() const {
  if (format_ == Format::week) return 1;
  if (format_ == Format::twoWeeks) return 2;
  const DateTime first = firstOfMonth(focused_);
  const auto f = first.fields();
  // Leading empty cells count too: March 2025 has 6 of them plus 31 days, 37 cells, which round up
  // to 6 rows.
  const int cells = columnOf(first) + daysInMonth(f.year, f.month);
  return (cells + 6) / 7;
}

std::vector<std::optional<DateTime>> MonthCalendarView::shownDays() const {
  std::vector<std::optional<DateTime>> out;
  const DateTime start = pageStart();
  const int cells = rowCount() * 7;
  out.reserve(std::size_t(cells));
  for (int i = 0; i < cells; ++i) {
    const DateTime day = dayPlus(start, i);
    if (format_ == Format::month && !sameMonth(day, focused_)) {
      // An empty cell keeps its place in the list, because dayRect derives row and column from the
      // index.
      out.emplace_back(std::nullopt);
    } else {
      out.emplace_back(day);
    }
  }
  return out;
}

QRect MonthCalendarView::gridRect() const {
  const int top = kHeaderHeight + kWeekdayRowHeight;
  // Rows share the height below the headings, up to kMaxRowHeight: at 380 px high, six rows get
  // 296 / 6 = 49 px each, while five would get 59 and are held to 56. The lower bound of 1 keeps a
  // very low widget from giving zero or negative rows.
  const int rowHeight = std::min(kMaxRowHeight, std::max(1, (height() - top) / std::max(1, rowCount())));
  return QRect(0, top, width(), rowHeight * rowCount());
}

QRect MonthCalendarView::dayRect(const DateTime& day) const {
  const auto days = shownDays();
  const QRect grid = gridRect();
  const int rowHeight = grid.height() / std::max(1, rowCount());
  for (std::size_t i = 0; i < days.size(); ++i) {
    if (!days[i] || !tixo::schedule::calendar_utils::isSameDay(*days[i], day)) continue;
    const int row = int(i) / 7;
    const int col = int(i) % 7;
    // Both edges are computed from the full width, so neighbouring cells meet exactly and the last
    // one ends at the widget's edge. At 360 px the first cell is 51 px wide and the last 52.
    const int x0 = col * width() / 7;
    const int x1 = (col + 1) * width() / 7;
    return QRect(x0, grid.top() + row * rowHeight, x1 - x0, rowHeight);
  }
  return {};
}

std::optional<DateTime> MonthCalendarView::dayAt(QPoint point) const {
  // Disabled days are found as well, so callers check isEnabledDay before reporting one.
  for (const auto& day : shownDays()) {
    if (day && dayRect(*day).contains(point)) return day;
  }
  return std::nullopt;
}

int MonthCalendarView::markerCount(const DateTime& day) const {
  return std::min<int>(kMaxMarkers, int(tixo::schedule::calendar_utils::eventsOf(events_, day).size()));
}

QRect MonthCalendarView::previousChevronRect() const {
  return QRect(8, (kHeaderHeight - kChevronSize) / 2, kChevronSize, kChevronSize);
}

QRect MonthCalendarView::nextChevronRect() const {
  return QRect(width() - 8 - kChevronSize, (kHeaderHeight - kChevronSize) / 2, kChevronSize, kChevronSize);
}

QString MonthCalendarView::headerText() const {
  return tixo::schedule::schedule_edit_rules::formatDate(focused_);
}

std::optional<DateTime> MonthCalendarView::neighbourPage(int direction) const {
  DateTime next;
  if (format_ == Format::month) {
    const auto f = focused_.fields();
    // May be 0 or 13; the year and month are read back from firstOfNext after the carry.
    const int month = f.month + direction;
    const auto firstOfNext = DateTime::local(f.year, month, 1);
    if (!firstOfNext) return std::nullopt;
    const auto n = firstOfNext->fields();
    // The day of the month is kept where it exists: 31 January 2025 pages forward to 28 February.
    next = DateTime::local(n.year, n.month, std::min(f.day, daysInMonth(n.year, n.month)))
               .value_or(*firstOfNext);
    // A page exists while any of its days is selectable.
    const DateTime lastOfNext = dayPlus(*firstOfNext, daysInMonth(n.year, n.month) - 1);
    if (lastOfNext.isBefore(first_) || firstOfNext->isAfter(last_)) return std::nullopt;
  } else {
    const int step = format_ == Format::week ? 7 : 14;
    next = dayPlus(focused_, qint64(step) * direction);
    // Tests the whole one- or two-week page around the new focus, so a page that only partly
    // overlaps the span can still be reached.
    const DateTime start = sundayOf(next);
    const DateTime end = dayPlus(start, step - 1);
    if (end.isBefore(first_) || start.isAfter(last_)) return std::nullopt;
  }
  // The focused day stays inside the span.
  if (next.isBefore(first_)) next = first_;
  // With a span ending on 10 June, paging on from 20 May in the month view would give 20 June and
  // lands on 10 June, still within the page that passed the overlap test.
  if (next.isAfter(last_)) next = last_;
  return next;
}

bool MonthCalendarView::page(int direction) {
  const std::optional<DateTime> next = neighbourPage(direction);
  // With no page to go to, the focus stays and onPageChanged is not called.
  if (!next) return false;
  focused_ = *next;
  update();
  if (onPageChanged) onPageChanged(focused_);
  return true;
}

bool MonthCalendarView::pageBack() { return page(-1); }
bool MonthCalendarView::pageForward() { return page(1); }

void MonthCalendarView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  pressAt_ = event->position().toPoint();
  longPressDone_ = false;
  // The timer runs only for a press on a day, but pressAt_ is set for any left press, since swipes
  // may start anywhere.
  if (dayAt(*pressAt_)) longPressTimer_.start(kLongPress);
}

void MonthCalendarView::mouseMoveEvent(QMouseEvent* event) {
  if (!pressAt_) return;
  const QPoint d = event->position().toPoint() - *pressAt_;
  // Moving more than 12 px rules out a long press for good, even if the pointer returns. The
  // release can still be a swipe or, within the same cell, a tap.
  if (d.manhattanLength() > 12) longPressTimer_.stop();
}

void MonthCalendarView::longPressFired() {
  if (!pressAt_) return;
  const std::optional<DateTime> day = dayAt(*pressAt_);
  // Set even when the day is disabled, so the release after a long hold never counts as a tap or a
  // swipe.
  longPressDone_ = true;
  if (day && isEnabledDay(*day) && onDayLongPressed) onDayLongPressed(*day);
}

void MonthCalendarView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !pressAt_) return;
  longPressTimer_.stop();
  const QPoint start = *pressAt_;
  const QPoint end = event->position().toPoint();
  // Cleared before any callback runs, so the gesture is already over by then; start keeps the
  // point for the tests below.
  pressAt_.reset();
  if (longPressDone_) return;
  const QPoint d = end - start;
  // Horizontal must win clearly: a drag of (-50, 10) pages forward, while an even diagonal of (60,
  // 60) falls through to the vertical case.
  if (std::abs(d.x()) >= kSwipeDistance && std::abs(d.x()) > std::abs(d.y())) {
    page(d.x() < 0 ? 1 : -1);
    return;
  }
  if (std::abs(d.y()) >= kSwipeDistance) {
    // Up: the next smaller view; down: back towards the month.
    if (d.y() < 0) {
      setFormat(format_ == Format::month ? Format::twoWeeks : Format::week);
    } else {
      setFormat(format_ == Format::week ? Format::twoWeeks : Format::month);
    }
    return;
  }
  // Press and release must both be on the chevron, so a short drag onto or off it does nothing.
  if (previousChevronRect().contains(end) && previousChevronRect().contains(start)) {
    pageBack();
    return;
  }
  if (nextChevronRect().contains(end) && nextChevronRect().contains(start)) {
    pageForward();
    return;
  }
  const std::optional<DateTime> day = dayAt(end);
  // The press must have begun in the same cell, so sliding from one day to the next is not a tap.
  if (day && dayAt(start) == day && isEnabledDay(*day) && onDayTapped) onDayTapped(*day);
}

void MonthCalendarView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(rect(), Qt::white);

  // Header: chevrons and the focused day.
  const auto chevron = [&](const QRect& r, bool left, bool enabled) {
    QPen pen(enabled ? kTextColor : kDisabledColor, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    const QPointF c = QRectF(r).center();
    const qreal s = r.width() * 0.18;
    QPainterPath path;
    // Mirrors the one path: 1 puts the tip on the left, -1 on the right.
    const qreal dir = left ? 1 : -1;
    path.moveTo(c.x() + dir * s * 0.6, c.y() - s);
    path.lineTo(c.x() - dir * s * 0.6, c.y());
    path.lineTo(c.x() + dir * s * 0.6, c.y() + s);
    p.drawPath(path);
  };
  // Asks the same question as page(), so a chevron is grey exactly when paging that way would
  // return false.
  chevron(previousChevronRect(), true, neighbourPage(-1).has_value());
  chevron(nextChevronRect(), false, neighbourPage(1).has_value());
  p.setPen(kTextColor);
  p.setFont(tixo::widgets::lib_veko_ui::vekoFont(17, QFont::DemiBold));
  p.drawText(QRect(kChevronSize + 16, 0, width() - 2 * (kChevronSize + 16), kHeaderHeight), Qt::AlignCenter,
             headerText());

  // Weekday row, Sunday first.
  p.setFont(tixo::widgets::lib_veko_ui::vekoFont(13));
  for (int col = 0; col < 7; ++col) {
    const QRect r(col * width() / 7, kHeaderHeight, width() / 7, kWeekdayRowHeight);
    p.setPen(col == 0 || col == 6 ? kWeekendColor : QColor(0x70, 0x70, 0x70));
    p.drawText(r, Qt::AlignCenter,
               tixo::date_pattern::symbolsFor(tixo::schedule::schedule_edit_rules::shownDateLanguage())
                   .shortWeekdays[col]);
  }

  // Days.
  const QFont dayFont = tixo::widgets::lib_veko_ui::vekoFont(15);
  const QFont boldFont = tixo::widgets::lib_veko_ui::vekoFont(15, QFont::Bold);
  for (const auto& shown : shownDays()) {
    if (!shown) continue;
    const DateTime day = *shown;
    const QRect cell = dayRect(day);
    // The 20 px taken from the height leave 4 above the circle and the rest below it for the
    // markers. A cell of 51 by 49 px gets a circle of 29.
    const qreal diameter = std::max(12.0, std::min(cell.width() - 8.0, cell.height() - 20.0));
    const QRectF circle(QRectF(cell).center().x() - diameter / 2, cell.top() + 4, diameter, diameter);
    const bool enabled = isEnabledDay(day);
    const bool isStart = rangeStart_ && tixo::schedule::calendar_utils::isSameDay(*rangeStart_, day);
    const bool isEnd = rangeEnd_ && tixo::schedule::calendar_utils::isSameDay(*rangeEnd_, day);
    // Excludes both ends, which get half a band of their own below.
    const bool between = rangeStart_ && rangeEnd_ && day.isAfter(*rangeStart_) && day.isBefore(*rangeEnd_);
    const bool selected = selected_ && tixo::schedule::calendar_utils::isSameDay(*selected_, day);
    const bool today = tixo::schedule::calendar_utils::isSameDay(today_, day);

    // A start without an end gets its circle but no band.
    if (between || (rangeEnd_ && (isStart || isEnd))) {
      QRectF band(cell.left(), circle.top(), cell.width(), circle.height());
      // The band begins or stops at the circle's centre. When start and end are the same day both
      // edges meet there and nothing is filled.
      if (isStart) band.setLeft(circle.center().x());
      if (isEnd) band.setRight(circle.center().x());
      p.fillRect(band, kRangeBetweenColor);
    }
    QColor text =
        enabled ? (columnOf(day) == 0 || columnOf(day) == 6 ? kWeekendColor : kTextColor) : kDisabledColor;
    // One circle at most: a range end goes before the selected day, and that before today.
    if (isStart || isEnd) {
      p.setPen(Qt::NoPen);
      p.setBrush(kRangeEndColor);
      p.drawEllipse(circle);
      text = Qt::white;
    } else if (selected) {
      p.setPen(Qt::NoPen);
      p.setBrush(kSelectedColor);
      p.drawEllipse(circle);
      text = Qt::white;
    } else if (today) {
      p.setPen(Qt::NoPen);
      p.setBrush(kTodayColor);
      p.drawEllipse(circle);
      text = Qt::white;
    }
    p.setPen(text);
    // Weight is chosen apart from the circle, so today stays bold even when it is drawn as a range
    // end.
    p.setFont(selected || today ? boldFont : dayFont);
    p.drawText(circle, Qt::AlignCenter, QString::number(day.fields().day));

    // Markers do not depend on enabled, so days outside the span show theirs too.
    const int markers = markerCount(day);
    if (markers > 0) {
      p.setPen(Qt::NoPen);
      p.setBrush(QColor::fromRgba(kMarkerColor));
      const qreal gap = 1.5;
      // Gaps lie only between dots: four take 4 x 7.5 + 3 x 1.5 = 34.5 px, centred in the cell.
      const qreal total = markers * kMarkerSize + (markers - 1) * gap;
      qreal x = QRectF(cell).center().x() - total / 2;
      const qreal y = cell.bottom() - kMarkerSize - 2;
      for (int i = 0; i < markers; ++i, x += kMarkerSize + gap)
        p.drawEllipse(QRectF(x, y, kMarkerSize, kMarkerSize));
    }
  }
}
