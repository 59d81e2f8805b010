/*
 * Reduces date-times to their year, month and day, for use as map keys, for comparison and for
 * building midnights, with the time of day dropped.
 */
#include "schedule/calendar_utils.h"

namespace tixo::schedule::calendar_utils {

EventDay::EventDay(const tixo::DateTime& day) {
  const auto f = day.fields();
  year_ = f.year;
  month_ = f.month;
  day_ = f.day;
}

qint64 getHashCode(const tixo::DateTime& day) {
  const auto f = day.fields();
  return qint64(f.day) * 1000000 + qint64(f.month) * 10000 + f.year;
}

QList<Event> eventsOf(const EventMap* events, const tixo::DateTime& day) {
  if (!events) return {};
  // QHash::value gives an empty list for a day without entries and adds nothing to the map.
  return events->value(EventDay(day));
}

tixo::DateTime kFirstDay() { return tixo::DateTime::local(2024, 1, 1).value_or(tixo::DateTime()); }

tixo::DateTime kToday() { return tixo::DateTime::now(); }

tixo::DateTime kLastDay() {
  return tixo::DateTime::local(kToday().year(), 12, 31).value_or(tixo::DateTime());
}

bool isSameDay(const tixo::DateTime& a, const tixo::DateTime& b) { return EventDay(a) == EventDay(b); }

tixo::DateTime utcMidnightOf(const tixo::DateTime& day) {
  const auto f = day.fields();
  // Carries the date over, not the instant: 14 March 09:00 local becomes 14 March 00:00 UTC.
  return tixo::DateTime::utc(f.year, f.month, f.day).value_or(day);
}

tixo::DateTime localMidnightOf(const tixo::DateTime& day) {
  const auto f = day.fields();
  return tixo::DateTime::local(f.year, f.month, f.day).value_or(day);
}

}  // namespace tixo::schedule::calendar_utils
