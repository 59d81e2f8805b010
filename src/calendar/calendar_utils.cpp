/*
 * Works out the days the picker offers and the number its callers key days by.
 */
#include "calendar/calendar_utils.h"

#include "foundation/date_time.h"

namespace calendar {

QDate firstDay() { return QDate(2024, 1, 1); }

QDate kToday() {
  const tixo::DateTime now = tixo::DateTime::now().toLocal();
  return QDate(now.year(), now.month(), now.day());
}

QDate kLastDay() { return QDate(kToday().year(), 12, 31); }

// Distinct for years 1 to 9999; at most 31,129,999, so an int holds it.
int getHashCode(QDate day) { return day.day() * 1000000 + day.month() * 10000 + day.year(); }

}  // namespace calendar
