/*
 * Shows a painted calendar in a sheet and finishes once the user has chosen a day or closed it.
 * The grid turns presses, drags and long presses into calls on the picker; the picker changes
 * focusedDay_, view_ and the selection, then asks the grid to repaint, and the grid reads the page
 * back from it. The page is worked out from the focused day and the view rather than stored. A
 * choice runs the caller's callback first and then emits closeRequested, which hides and deletes
 * the sheet and resumes showCalendarSheet().
 */
#include "calendar/table_events_calendar.h"

#include "foundation/async.h"
#include "foundation/clock.h"
#include "widgets/veko_nav_bar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

#include <algorithm>
#include <cmath>

namespace calendar {

namespace {

constexpr QRgb kAccent = 0xFF6EA9E6;
constexpr QRgb kWeekend = 0xFFD9534F;
constexpr int kHeaderHeight = 56;
constexpr int kWeekdayHeight = 28;
constexpr int kMaxRowHeight = 52;
constexpr int kChevronSide = 40;
constexpr int kMaxMarkers = 4;
constexpr qreal kMarkerSide = 7.5;
constexpr int kDragDistance = 40;
constexpr std::chrono::milliseconds kLongPress{500};
constexpr int kSheetHeight = 480;
constexpr int kSheetMaxWidth = 640;

// The weekday row starts with Sunday.
const QString kWeekdayLabels[7] = {QStringLiteral("일"), QStringLiteral("월"), QStringLiteral("화"),
                                   QStringLiteral("수"), QStringLiteral("목"), QStringLiteral("금"),
                                   QStringLiteral("토")};

// dayOfWeek() runs from Monday 1 to Sunday 7, so the remainder is the number of days since Sunday:
// Friday 14 March 2025 goes back 5 days to the 9th.
QDate sundayOnOrBefore(QDate day) { return day.addDays(-(day.dayOfWeek() % 7)); }

// A QPointer, so it reads as null once the picker is deleted and nobody has to clear it.
QPointer<TableEventsCalendar>& shown() {
  static QPointer<TableEventsCalendar> calendar;
  return calendar;
}

QFont fontOf(int pixelSize, bool bold = false) {
  QFont f(QStringLiteral("Noto Sans CJK KR"));
  f.setPixelSize(pixelSize);
  f.setBold(bold);
  return f;
}

}  // namespace

// The painted calendar: header with chevrons, weekday row, day cells. It
// reads the pointer and hands the gestures to the picker.
class CalendarGrid : public QWidget {
 public:
  explicit CalendarGrid(TableEventsCalendar* picker) : QWidget(picker), picker_(picker) {
    setObjectName(QStringLiteral("calendar_grid"));
    // Six rows are the most a month can take; at 36 each the grid needs at least 56 + 28 + 216 =
    // 300.
    setMinimumHeight(kHeaderHeight + kWeekdayHeight + 6 * 36);
    longPress_ = new tixo::Timer(this);
    longPress_->setSingleShot(true);
    longPress_->setInterval(kLongPress);
    connect(longPress_, &tixo::Timer::timeout, this, [this] {
      if (!pressedDay_) return;
      // Marks the press as used up, so the release that follows does not also tap the day.
      gestureDone_ = true;
      picker_->longPressDay(*pressedDay_);
    });
  }

  QRect previousRect() const {
    return QRect(8, (kHeaderHeight - kChevronSide) / 2, kChevronSide, kChevronSide);
  }
  QRect nextRect() const {
    return QRect(width() - 8 - kChevronSide, (kHeaderHeight - kChevronSide) / 2, kChevronSide, kChevronSide);
  }
  // A page's rows share the height under the weekday labels, up to 52 each: with 296 free, six
  // rows get 49 and five get 52 rather than 59.
  int rowHeight() const {
    const int rows = std::max(1, picker_->pageRows());
    return std::min(kMaxRowHeight, (height() - kHeaderHeight - kWeekdayHeight) / rows);
  }
  QRectF cellRect(int index) const {
    const qreal w = width() / 7.0;
    return QRectF((index % 7) * w, kHeaderHeight + kWeekdayHeight + (index / 7) * rowHeight(), w,
                  rowHeight());
  }
  QRect dayRect(QDate day) const {
    if (!picker_->onPage(day)) return {};
    return cellRect(int(picker_->pageStart().daysTo(day))).toAlignedRect();
  }
  std::optional<QDate> dayAt(QPoint pos) const {
    const int cells = picker_->pageRows() * 7;
    for (int i = 0; i < cells; ++i) {
      if (cellRect(i).contains(pos)) {
        const QDate day = picker_->pageStart().addDays(i);
        // The blank cells of a month page belong to neighbouring months, so a hit there counts as
        // no day.
        if (picker_->onPage(day)) return day;
        return std::nullopt;
      }
    }
    return std::nullopt;
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Qt::white);
    // Header.
    p.setFont(fontOf(17, true));
    p.setPen(Qt::black);
    p.drawText(QRect(0, 0, width(), kHeaderHeight), Qt::AlignCenter, picker_->title());
    p.setPen(QPen(QColor(60, 60, 60), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (const auto& [r, dir] : {std::pair{previousRect(), -1}, std::pair{nextRect(), 1}}) {
      const QPointF c = QRectF(r).center();
      const qreal s = 7;
      p.drawPolyline(QPolygonF{c + QPointF(-dir * s / 2, -s), c + QPointF(dir * s / 2, 0),
                               c + QPointF(-dir * s / 2, s)});
    }
    // Weekday row.
    p.setFont(fontOf(12));
    const qreal w = width() / 7.0;
    for (int i = 0; i < 7; ++i) {
      p.setPen(i == 0 || i == 6 ? QColor::fromRgba(kWeekend) : QColor(110, 110, 110));
      p.drawText(QRectF(i * w, kHeaderHeight, w, kWeekdayHeight), Qt::AlignCenter, kWeekdayLabels[i]);
    }
    // Days.
    const QDate start = picker_->pageStart();
    const std::optional<QDate> from = picker_->rangeStart();
    const std::optional<QDate> to = picker_->rangeEnd();
    const int cells = picker_->pageRows() * 7;
    const QDate today = picker_->today_;
    p.setFont(fontOf(14));
    for (int i = 0; i < cells; ++i) {
      const QDate day = start.addDays(i);
      if (!picker_->onPage(day)) continue;  // neighbouring months are not shown
      const QRectF cell = cellRect(i);
      const qreal side = std::min<qreal>(34, std::min(cell.width(), cell.height()) - 6);
      const QRectF circle(cell.center().x() - side / 2, cell.top() + 3, side, side);
      const bool enabled = picker_->isEnabled(day);
      const bool end = (from && day == *from) || (to && day == *to);
      const bool between = from && to && day > *from && day < *to;
      const bool selected = picker_->selectedDay() && *picker_->selectedDay() == day;
      p.setPen(Qt::NoPen);
      // The band fills the cell's whole width so that neighbouring days join into one strip; the
      // two ends get circles instead.
      if (between) {
        p.setBrush(QColor::fromRgba(0x336EA9E6));
        p.drawRect(QRectF(cell.left(), circle.top(), cell.width(), side));
      }
      if (selected || end) {
        p.setBrush(QColor::fromRgba(kAccent));
        p.drawEllipse(circle);
      } else if (day == today) {
        p.setBrush(QColor::fromRgba(0x556EA9E6));
        p.drawEllipse(circle);
      }
      // Later lines win: white on a filled circle beats the grey of a day out of range, which
      // beats the weekend red.
      QColor ink = day.dayOfWeek() >= 6 ? QColor::fromRgba(kWeekend) : QColor(30, 30, 30);
      if (!enabled) ink = QColor(200, 200, 200);
      if (selected || end) ink = Qt::white;
      p.setPen(ink);
      p.drawText(circle, Qt::AlignCenter, QString::number(day.day()));
      const int markers = picker_->markersOn(day);
      if (markers > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(kAccent));
        const qreal gap = 2;
        const qreal total = markers * kMarkerSide + (markers - 1) * gap;
        // Just under the circle where there is room: 39 from the top in a 52 high cell with a 34
        // circle. A 36 high cell would put them at 35, so they move up to 27.5 to stay inside.
        const qreal y = std::min(cell.bottom() - kMarkerSide - 1, circle.bottom() + 2);
        for (int m = 0; m < markers; ++m)
          p.drawEllipse(
              QRectF(cell.center().x() - total / 2 + m * (kMarkerSide + gap), y, kMarkerSide, kMarkerSide));
      }
    }
  }

  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    pressPos_ = event->position().toPoint();
    gestureDone_ = false;
    pressedDay_ = dayAt(pressPos_);
    if (pressedDay_) longPress_->start();
    event->accept();
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (gestureDone_ || !(event->buttons() & Qt::LeftButton)) return;
    const QPoint moved = event->position().toPoint() - pressPos_;
    // Sideways needs more than 40 and more than the vertical part: (60, 50) turns the page, (50,
    // 60) changes the view. The vertical test needs no such comparison, since a sideways drag has
    // already been taken out here.
    if (std::abs(moved.x()) > kDragDistance && std::abs(moved.x()) > std::abs(moved.y())) {
      finishGesture();
      picker_->page(moved.x() < 0 ? 1 : -1);
    } else if (std::abs(moved.y()) > kDragDistance) {
      finishGesture();
      picker_->switchView(moved.y() < 0 ? 1 : -1);
    }
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    longPress_->stop();
    if (gestureDone_) return;
    gestureDone_ = true;
    const QPoint pos = event->position().toPoint();
    // Press and release must land on the same target, so sliding off a chevron or a day cancels
    // it.
    if (previousRect().contains(pos) && previousRect().contains(pressPos_)) {
      picker_->page(-1);
    } else if (nextRect().contains(pos) && nextRect().contains(pressPos_)) {
      picker_->page(1);
    } else if (pressedDay_ && dayAt(pos) == pressedDay_) {
      picker_->tapDay(*pressedDay_);
    }
  }

 private:
  // Called before the picker acts, so one long drag turns one page and neither the timer nor the
  // release adds a second action.
  void finishGesture() {
    gestureDone_ = true;
    longPress_->stop();
  }

  TableEventsCalendar* picker_;
  tixo::Timer* longPress_ = nullptr;
  QPoint pressPos_;
  std::optional<QDate> pressedDay_;
  // True while no press is open, so moves and releases that did not start here are ignored.
  bool gestureDone_ = true;
};

// The last day and today are read once and hold for as long as the picker is open. The focused day
// also starts as the selected one.
TableEventsCalendar::TableEventsCalendar(QDate focusedDay, std::optional<EventsByDay> events,
                                         OnDateSelected onDateSelected, QWidget* parent)
    : QWidget(parent),
      focusedDay_(focusedDay),
      lastDay_(kLastDay()),
      today_(kToday()),
      events_(std::move(events)),
      onDateSelected_(std::move(onDateSelected)),
      selected_(focusedDay) {
  setObjectName(QStringLiteral("TableEventsCalendar"));
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("#TableEventsCalendar { background: white; }"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  VekoNavigationBarOptions options;
  options.isUseTopBlank = false;
  options.appbarBgcolor = QColor(Qt::white);
  options.onCloseEvent = [this] { Q_EMIT closeRequested(false); };
  bar_ = new VekoNavigationBar(VekoAppBarType::exit, QString(), options, this);
  column->addWidget(bar_);
  grid_ = new CalendarGrid(this);
  column->addWidget(grid_, 1);
}

TableEventsCalendar::~TableEventsCalendar() = default;

QWidget* TableEventsCalendar::grid() const { return grid_; }

QString TableEventsCalendar::title() const {
  return QStringLiteral("%1년 %2월 %3일")
      .arg(focusedDay_.year())
      .arg(focusedDay_.month())
      .arg(focusedDay_.day());
}

int TableEventsCalendar::markersOn(QDate day) const {
  if (!events_) return 0;
  const auto it = events_->constFind(day);
  return it == events_->constEnd() ? 0 : int(std::min<qsizetype>(kMaxMarkers, it->size()));
}

bool TableEventsCalendar::isEnabled(QDate day) const { return day >= firstDay() && day <= lastDay_; }

QDate TableEventsCalendar::pageStart() const {
  // The first row may begin in the month before: for March 2025 the page starts on 23 February.
  if (view_ == View::month) return sundayOnOrBefore(QDate(focusedDay_.year(), focusedDay_.month(), 1));
  return sundayOnOrBefore(focusedDay_);
}

int TableEventsCalendar::pageRows() const {
  switch (view_) {
    case View::month: {
      const QDate first(focusedDay_.year(), focusedDay_.month(), 1);
      // Blank cells before the 1st plus the month's days, rounded up to whole weeks: March 2025
      // has 6 + 31 = 37 cells, so 43 / 7 gives 6 rows.
      const int cells = int(first.dayOfWeek() % 7) + first.daysInMonth();
      return (cells + 6) / 7;
    }
    case View::twoWeeks:
      return 2;
    case View::week:
      return 1;
  }
  return 1;
}

// In month view just the month's own days count, while the week views take all their cells, across
// a month's end too.
bool TableEventsCalendar::onPage(QDate day) const {
  if (!day.isValid()) return false;
  if (view_ == View::month) return day.year() == focusedDay_.year() && day.month() == focusedDay_.month();
  const QDate start = pageStart();
  return day >= start && day < start.addDays(pageRows() * 7);
}

QRect TableEventsCalendar::dayRect(QDate day) const {
  const QRect r = grid_->dayRect(day);
  return r.isEmpty() ? r : r.translated(grid_->pos());
}
QRect TableEventsCalendar::previousRect() const { return grid_->previousRect().translated(grid_->pos()); }
QRect TableEventsCalendar::nextRect() const { return grid_->nextRect().translated(grid_->pos()); }

void TableEventsCalendar::tapDay(QDate day) {
  // Taps are ignored while a choice is being reported, as the picker is about to close.
  if (!isEnabled(day) || !onPage(day) || busy_) return;
  if (!rangeMarking_) {
    tixo::detach(choose(day), QStringLiteral("calendar choice"));
    return;
  }
  // rangePending_ means the start is set and the end is awaited. With the 10th as start, a tap on
  // the 7th gives 7 to 10; the tap after that begins a new range.
  if (!rangePending_) {
    rangeStart_ = day;
    rangeEnd_.reset();
    rangePending_ = true;
  } else if (day == *rangeStart_) {
    return;
  } else {
    if (day > *rangeStart_) {
      rangeEnd_ = day;
    } else {
      rangeEnd_ = rangeStart_;
      rangeStart_ = day;
    }
    rangePending_ = false;
  }
  selected_.reset();
  // The page follows the focused day, so in the two-week view a tap in the second row brings that
  // week to the top.
  focusedDay_ = day;
  grid_->update();
}

void TableEventsCalendar::longPressDay(QDate day) {
  if (!isEnabled(day) || !onPage(day) || busy_) return;
  // A second long press leaves range marking and chooses its day like a plain tap.
  if (rangeMarking_) {
    rangeMarking_ = false;
    tixo::detach(choose(day), QStringLiteral("calendar choice"));
    return;
  }
  rangeMarking_ = true;
  rangeStart_ = day;
  rangeEnd_.reset();
  rangePending_ = true;
  // No day is selected while a range is marked, so a later choose() sees a change and clears the
  // range.
  selected_.reset();
  focusedDay_ = day;
  grid_->update();
}

QCoro::Task<> TableEventsCalendar::choose(QDate day) {
  if (busy_) co_return;
  busy_ = true;
  if (!selected_ || *selected_ != day) {
    selected_ = day;
    focusedDay_ = day;
    rangeStart_.reset();
    rangeEnd_.reset();
    rangePending_ = false;
    rangeMarking_ = false;
    grid_->update();
  }
  // Watches for the picker's deletion across the await; members may be touched after it only if
  // this is still set.
  QPointer<TableEventsCalendar> self(this);
  // The callback's own copy: a coroutine lambda reads its captures from
  // it, and the picker may go while the callback runs.
  const OnDateSelected callback = onDateSelected_;
  if (callback) {
    auto reporting = callback(day);
    co_await reporting;
  }
  if (!self) co_return;
  // Still busy: the picker has done its work and the sheet is closing.
  Q_EMIT closeRequested(true);
}

void TableEventsCalendar::page(int direction) {
  QDate next;
  switch (view_) {
    case View::month:
      // addMonths() falls back to the month's last day: 31 January 2024 becomes 29 February.
      next = focusedDay_.addMonths(direction);
      break;
    case View::twoWeeks:
      next = focusedDay_.addDays(14 * direction);
      break;
    case View::week:
      next = focusedDay_.addDays(7 * direction);
      break;
  }
  // Going back from 10 January 2024 lands on 1 January, not in December; from 1 January nothing
  // changes and no repaint is asked for.
  next = std::clamp(next, firstDay(), lastDay_);
  if (next == focusedDay_) return;
  focusedDay_ = next;
  grid_->update();
}

void TableEventsCalendar::switchView(int direction) {
  const int v = std::clamp(int(view_) + direction, int(View::month), int(View::week));
  if (v == int(view_)) return;
  view_ = View(v);
  grid_->update();
}

// --- the sheet ---

namespace {

// The dimmed layer over the window with the picker in a card at its
// bottom. It goes when the picker asks to close; a press on the ground
// and the window going away close it as the bar's button does.
class CalendarSheet : public QWidget {
 public:
  CalendarSheet(QWidget* window, TableEventsCalendar* picker) : QWidget(window), picker_(picker) {
    setObjectName(QStringLiteral("calendarSheet"));
    // The sheet takes ownership, so the picker is deleted with it.
    picker_->setParent(this);
    connect(picker_, &TableEventsCalendar::closeRequested, this, [this] {
      done_ = true;
      hide();
      // Deferred, because the signal may come from the picker's own code, which has to return
      // before the picker is deleted.
      deleteLater();
    });
    window->installEventFilter(this);
    cover();
  }
  ~CalendarSheet() override {
    // Reached with done_ unset when the window takes the sheet down. The signal still has to go
    // out so that showCalendarSheet() resumes; the picker, a child, lives until the base
    // destructor runs.
    if (!done_) {
      done_ = true;
      Q_EMIT picker_->closeRequested(false);
    }
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(0, 0, 0, 90));
    QPainterPath path;
    // The picker paints its own white rectangle over the lower part, so just the top corners come
    // out round.
    path.addRoundedRect(cardRect(), 16, 16);
    p.fillPath(path, Qt::white);
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (!done_ && !cardRect().contains(event->position())) Q_EMIT picker_->closeRequested(false);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == parentWidget() && event->type() == QEvent::Resize) cover();
    return QWidget::eventFilter(watched, event);
  }

 private:
  // The card: the picker and the rounded strip above it.
  QRectF cardRect() const { return QRectF(picker_->geometry()).adjusted(0, -16, 0, 0); }
  void cover() {
    setGeometry(parentWidget()->rect());
    const int w = std::min(width(), kSheetMaxWidth);
    // At most 480 high with at least 40 of ground above, less the 16 of the strip. A window of
    // 1000 x 700 gives 640 x 464 at (180, 236), so the card begins at 220.
    const int h = std::min(kSheetHeight, height() - 40) - 16;
    picker_->setGeometry((width() - w) / 2, height() - h, w, h);
    raise();
  }

  TableEventsCalendar* picker_;
  bool done_ = false;
};

}  // namespace

QCoro::Task<> showCalendarSheet(QWidget* over, QDate focusedDay, std::optional<EventsByDay> events,
                                TableEventsCalendar::OnDateSelected onDateSelected) {
  if (!over || !over->window()) co_return;
  auto* picker = new TableEventsCalendar(focusedDay, std::move(events), std::move(onDateSelected));
  auto* sheet = new CalendarSheet(over->window(), picker);
  shown() = picker;
  sheet->show();
  // A close resumes this with or without a choice; the picker is not touched afterwards, as the
  // sheet is being deleted.
  co_await qCoro(picker, &TableEventsCalendar::closeRequested);
}

TableEventsCalendar* shownCalendar() { return shown(); }

}  // namespace calendar
