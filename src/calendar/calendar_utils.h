#pragma once
// What the day picker's callers share with it: the entry behind a marker,
// the span of days that can be chosen and the day hash the callers key
// their maps with.

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>

namespace calendar {

// One entry of a day, drawn as one marker. The picker never reads the
// title; the callers use it to know what the marker stands for.
struct Event {
  QString title;
  bool operator==(const Event& other) const { return title == other.title; }
};

// Entries by calendar day. A day stands for itself whatever time zone it
// was read in, so a local midnight and the same day at 00:00 UTC meet.
using EventsByDay = QMap<QDate, QList<Event>>;

// The first day that can be chosen: 1 January 2024.
QDate firstDay();
// Today, local.
QDate kToday();
// 31 December of this year, as of now: each picker reads it when it opens,
// so one opened after New Year offers the new year's days.
QDate kLastDay();

// day x 1,000,000 + month x 10,000 + year: 14 March 2025 is 14,032,025.
int getHashCode(QDate day);

}  // namespace calendar
