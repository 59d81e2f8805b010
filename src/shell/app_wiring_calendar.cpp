// The chat room's date search and the school-life meal list show the
// schedules' month picker: they hand over their markers by local day and
// want the tapped day back as a date.
#include "shell/app_wiring.h"

#include "chatroom/chat_room_screen.h"
#include "schedule/calendar_utils.h"
#include "schedule/table_events_calendar.h"
#include "schoollife/schoollife_hooks.h"

#include <QWidget>

namespace tixo::shell {
namespace {

// Takes the year, month and day as they stand and does no zone conversion: a tap on 5 March
// arrives as 5 March 00:00 UTC, which five hours west of UTC would turn into 4 March. Nothing is
// awaited here; it is a coroutine only because the picker's callback must return a task.
QCoro::Task<> reportDay(std::function<void(QDate day)> onDaySelected, tixo::DateTime day) {
  onDaySelected(QDate(day.year(), day.month(), day.day()));
  co_return;
}

class RoomCalendarSheet final : public chatroom::TableEventsCalendarSheet {
 public:
  QCoro::Task<> show(QObject* context, QDate initialDay, chatroom::EventsByDay events,
                     std::function<void(QDate day)> onDaySelected) override {
    auto markers = std::make_shared<schedule::calendar_utils::EventMap>();
    // Only each event's title goes over to the picker. The append keeps the order within a day, so
    // a day with three events gets three markers.
    for (auto it = events.cbegin(); it != events.cend(); ++it) {
      QList<Event>& day =
          (*markers)[schedule::calendar_utils::EventDay(it.key().year(), it.key().month(), it.key().day())];
      for (const chatroom::CalendarEvent& event : it.value()) day.append(Event(event.title));
    }
    // When local() yields no value for the given date, the picker opens on the present day
    // instead.
    const tixo::DateTime focused =
        tixo::DateTime::local(initialDay.year(), initialDay.month(), initialDay.day())
            .value_or(tixo::DateTime::now());
    // The picker reports 00:00 UTC of the tapped calendar day.
    TableEventsCalendar::OnDateSelected picked = [onDaySelected](tixo::DateTime day) {
      // The callback is passed by value, so the coroutine holds its own copy and does not depend
      // on this lambda's captures.
      return reportDay(onDaySelected, day);
    };
    // A context that is null or no widget arrives here as a null widget.
    auto showing = showTableEventsCalendar(qobject_cast<QWidget*>(context), focused, std::move(markers),
                                           std::move(picked));
    co_await showing;
  }
};

class MealCalendarSheet final : public tixo::schoollife::MealDayPicker {
 public:
  // Completes when the calendar's own task does; the chosen day comes back through onDaySelected,
  // not as a result.
  QCoro::Task<> show(QWidget* context, QDate initialDay, tixo::schoollife::MealMarkers markers,
                     std::function<void(QDate day)> onDaySelected) override {
    auto events = std::make_shared<schedule::calendar_utils::EventMap>();
    for (auto it = markers.cbegin(); it != markers.cend(); ++it) {
      QList<Event>& day =
          (*events)[schedule::calendar_utils::EventDay(it.key().year(), it.key().month(), it.key().day())];
      for (const QString& title : it.value()) day.append(Event(title));
    }
    const tixo::DateTime focused =
        tixo::DateTime::local(initialDay.year(), initialDay.month(), initialDay.day())
            .value_or(tixo::DateTime::now());
    TableEventsCalendar::OnDateSelected picked = [onDaySelected](tixo::DateTime day) {
      return reportDay(onDaySelected, day);
    };
    auto showing = showTableEventsCalendar(context, focused, std::move(events), std::move(picked));
    co_await showing;
  }
};

}  // namespace

void installRoomCalendar() {
  // The setter receives a bare pointer, so the sheet must outlive every use; as a function static
  // it lasts until the program ends, and a second call hands over the same object.
  static RoomCalendarSheet sheet;
  chatroom::setTableEventsCalendarSheet(&sheet);
}

void installMealCalendar() {
  static MealCalendarSheet sheet;
  tixo::schoollife::setMealDayPicker(&sheet);
}

}  // namespace tixo::shell
