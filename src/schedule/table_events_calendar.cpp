/*
 * Lets the user pick one day from a month calendar and awaits the caller's callback before
 * closing. The calendar view reports gestures to tapDay and longPressDay, which either update the
 * range marking or start choose. This class owns the selection, range and focused day, and
 * showState pushes the selection and range to the view after each change. showTableEventsCalendar
 * puts the picker in a sheet and hands it the sheet's closer, which closeSheet then uses.
 */
#include "schedule/table_events_calendar.h"

#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "schedule/schedule_sheet.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/veko_nav_bar.h"

#include <QVBoxLayout>

#include <exception>

namespace {

QPointer<TableEventsCalendar> shownPicker;

}  // namespace

TableEventsCalendar::TableEventsCalendar(tixo::DateTime focusedDay,
                                         tixo::schedule::calendar_utils::EventMapPtr events,
                                         OnDateSelected onDateSelected, QWidget* parent)
    : QWidget(parent),
      focusedDay_(focusedDay),
      events_(std::move(events)),
      onDateSelected_(std::move(onDateSelected)),
      firstDay_(tixo::schedule::calendar_utils::kFirstDay()),
      lastDay_(tixo::schedule::calendar_utils::kLastDay()),
      selectedDay_(focusedDay) {
  setObjectName(QStringLiteral("TableEventsCalendar"));
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(removedAppbar(this));
  VekoNavigationBarOptions bar;
  bar.isUseTopBlank = false;
  bar.onCloseEvent = [this] { closeSheet(); };
  layout->addWidget(new VekoNavigationBar(VekoAppBarType::exit, QString(), bar, this));

  calendar_ = new MonthCalendarView(this);
  calendar_->setSpan(firstDay_, lastDay_);
  calendar_->setToday(tixo::schedule::calendar_utils::kToday());
  calendar_->setFocusedDay(focusedDay_);
  // The view gets a raw pointer; events_ shares ownership of the map and keeps it alive as long as
  // the picker.
  calendar_->setEvents(events_.get());
  calendar_->onDayTapped = [this](const tixo::DateTime& day) { tapDay(day); };
  calendar_->onDayLongPressed = [this](const tixo::DateTime& day) { longPressDay(day); };
  // Written back without redrawing the picker, so a rebuild stays on the
  // page the user reached.
  calendar_->onPageChanged = [this](const tixo::DateTime& day) { focusedDay_ = day; };
  layout->addWidget(calendar_, 1);
  showState();
}

TableEventsCalendar::~TableEventsCalendar() = default;

void TableEventsCalendar::setSpan(const tixo::DateTime& firstDay, const tixo::DateTime& lastDay) {
  // Both ends are cut to local midnight, the same form in which the selected and range days are
  // kept.
  firstDay_ = tixo::schedule::calendar_utils::localMidnightOf(firstDay);
  lastDay_ = tixo::schedule::calendar_utils::localMidnightOf(lastDay);
  if (calendar_) calendar_->setSpan(firstDay_, lastDay_);
}

void TableEventsCalendar::showState() {
  if (!calendar_) return;
  calendar_->setSelectedDay(selectedDay_);
  calendar_->setRange(rangeStart_, rangeEnd_);
}

void TableEventsCalendar::tapDay(const tixo::DateTime& day) {
  // Direct calls pass through here too, so days the calendar does not enable are refused again at
  // this point.
  if (!calendar_ || !calendar_->isEnabledDay(day)) return;
  if (!rangeMode_) {
    tixo::detach(choose(day), QStringLiteral("TableEventsCalendar.onDaySelected"));
    return;
  }
  const tixo::DateTime d = tixo::schedule::calendar_utils::localMidnightOf(day);
  // Pending means a start without an end. With the 10th as start, tapping the 15th gives 10 to 15,
  // tapping the 5th gives 5 to 10, and tapping the 10th again changes nothing. Once both ends are
  // set, the next tap starts a new range.
  const bool pending = rangeStart_ && !rangeEnd_;
  if (!pending) {
    rangeStart_ = d;
    rangeEnd_.reset();
  } else if (tixo::schedule::calendar_utils::isSameDay(*rangeStart_, d)) {
    return;
  } else if (d.isAfter(*rangeStart_)) {
    rangeEnd_ = d;
  } else {
    rangeEnd_ = rangeStart_;
    rangeStart_ = d;
  }
  // A selected day and a range are not shown together: marking clears the selection, and choose
  // clears the range.
  selectedDay_.reset();
  focusedDay_ = calendar_->focusedDay();
  showState();
}

void TableEventsCalendar::longPressDay(const tixo::DateTime& day) {
  if (!calendar_ || !calendar_->isEnabledDay(day)) return;
  if (rangeMode_) {
    // The second long press ends the marking and chooses the pressed day.
    rangeMode_ = false;
    tixo::detach(choose(day), QStringLiteral("TableEventsCalendar.onRangeSelected"));
    return;
  }
  rangeMode_ = true;
  rangeStart_ = tixo::schedule::calendar_utils::localMidnightOf(day);
  rangeEnd_.reset();
  selectedDay_.reset();
  focusedDay_ = calendar_->focusedDay();
  showState();
}

// The day is taken by value because the coroutine outlives the gesture handler whose reference it
// came from.
QCoro::Task<> TableEventsCalendar::choose(tixo::DateTime day) {
  if (busy_) co_return;
  busy_ = true;
  // The picker can be destroyed while the callback is awaited, for example when the sheet is
  // dismissed. The guarded pointer is checked before any member is used again.
  QPointer<TableEventsCalendar> self(this);
  // After range marking this branch is always taken, because marking has reset selectedDay_. It is
  // skipped only when the selected day is chosen again.
  if (!selectedDay_ || !tixo::schedule::calendar_utils::isSameDay(*selectedDay_, day)) {
    selectedDay_ = tixo::schedule::calendar_utils::localMidnightOf(day);
    if (calendar_) focusedDay_ = calendar_->focusedDay();
    rangeStart_.reset();
    rangeEnd_.reset();
    rangeMode_ = false;
    showState();
  }
  if (onDateSelected_) {
    try {
      // Internal days are local midnights, but the callback gets UTC midnight of the same calendar
      // date: 3 March stays 3 March whatever the local offset.
      auto reporting = onDateSelected_(tixo::schedule::calendar_utils::utcMidnightOf(day));
      co_await reporting;
    } catch (const std::exception& e) {
      // The caller's failure is its own; the sheet still closes.
      tixoDebugPrint(QStringLiteral("TableEventsCalendar onDateSelected ERROR: ") +
                     QString::fromUtf8(e.what()));
    }
  }
  if (!self) co_return;
  busy_ = false;
  closeSheet();
}

void TableEventsCalendar::closeSheet() {
  // In a sheet window() is the application's window, so the closer set by showTableEventsCalendar
  // must take precedence over closing the window.
  if (onClose_) {
    onClose_();
    return;
  }
  if (QWidget* w = window(); w && w != this) w->close();
}

QCoro::Task<> showTableEventsCalendar(QWidget* context, tixo::DateTime focusedDay,
                                      tixo::schedule::calendar_utils::EventMapPtr events,
                                      TableEventsCalendar::OnDateSelected onDateSelected) {
  auto* picker = new TableEventsCalendar(focusedDay, std::move(events), std::move(onDateSelected));
  shownPicker = picker;
  auto showing = tixo::schedule::schedule_sheet::showSheet(
      context, picker, TableEventsCalendar::kSheetHeight,
      [picker](std::function<void()> close) { picker->setOnClose(close); });
  co_await showing;
}

TableEventsCalendar* currentTableEventsCalendar() { return shownPicker.data(); }
