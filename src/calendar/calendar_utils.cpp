#include "calendar/calendar_utils.h"

#include "foundation/date_time.h"

namespace calendar {

QDate firstDay() { return QDate(2024, 1, 1); }

QDate kToday() {
  static const QDate today = [] {
    const tixo::DateTime now = tixo::DateTime::now().toLocal();
    return QDate(now.year(), now.month(), now.day());
  }();
  return today;
}

QDate kLastDay() {
  static const QDate last(kToday().year(), 12, 31);
  return last;
}

int getHashCode(QDate day) { return day.day() * 1000000 + day.month() * 10000 + day.year(); }

}  // namespace calendar
