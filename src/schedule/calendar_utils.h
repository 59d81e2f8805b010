#pragma once
// The companions of the month calendar picker (TableEventsCalendar): the entry
// record Event, the map of entries per calendar day that callers build to put
// markers on days, the day hash, and the span of selectable days.
//
//   calendar_utils::EventMap events;
//   events[calendar_utils::EventDay(message->insertDate)].append(Event{message->code});
//
// Two keys are the same day when their year, month and day are equal, each
// read in the zone its value is held in: a key made from a local midnight
// finds the entries when the calendar asks with that day at 00:00 UTC.

#include "foundation/date_time.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>

// One entry shown as a marker. The picker never reads the title: callers keep
// in it what the marker stands for (a message code, a meal's menu).
class Event {
 public:
  explicit Event(QString title) : title_(std::move(title)) {}
  const QString& title() const { return title_; }
  friend bool operator==(const Event&, const Event&) = default;

 private:
  QString title_;
};

namespace tixo::schedule::calendar_utils {

// A calendar day as a map key (see the header comment).
class EventDay {
 public:
  explicit EventDay(const tixo::DateTime& day);
  EventDay(int year, int month, int day) : year_(year), month_(month), day_(day) {}
  int year() const { return year_; }
  int month() const { return month_; }
  int day() const { return day_; }
  friend bool operator==(const EventDay&, const EventDay&) = default;

 private:
  int year_;
  int month_;
  int day_;
};

// day x 1,000,000 + month x 10,000 + year (14 March 2025 is 14,032,025).
qint64 getHashCode(const tixo::DateTime& day);
inline size_t qHash(const EventDay& key, size_t seed = 0) {
  return ::qHash(qint64(key.day()) * 1000000 + key.month() * 10000 + key.year(), seed);
}

using EventMap = QHash<EventDay, QList<Event>>;
using EventMapPtr = std::shared_ptr<const EventMap>;

// The entries of a day; none gives an empty list.
QList<Event> eventsOf(const EventMap* events, const tixo::DateTime& day);

// The first selectable day: 1 January 2024, 00:00 local.
tixo::DateTime kFirstDay();
// The local date-time now (the picker takes it again at every opening).
tixo::DateTime kToday();
// 31 December, 00:00 local, of kToday's year. Taken again at every opening, so
// a picker opened after New Year reaches the whole new year.
tixo::DateTime kLastDay();

// The same calendar day (year, month, day in each value's own zone).
bool isSameDay(const tixo::DateTime& a, const tixo::DateTime& b);
// 00:00 UTC of the value's calendar day (read in its own zone): what the
// picker reports.
tixo::DateTime utcMidnightOf(const tixo::DateTime& day);
// 00:00 local of the value's calendar day (read in its own zone).
tixo::DateTime localMidnightOf(const tixo::DateTime& day);

}  // namespace tixo::schedule::calendar_utils
