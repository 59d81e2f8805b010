#include "schedule/schedule_edit_rules.h"

#include "foundation/date_format_pattern.h"

namespace schedule_edit_rules {

namespace {

using tixo::DateTime;

// The value's local date at that hour and minute (overflowing as the
// calendar does).
DateTime at(const DateTime& date, qint64 hour, qint64 minute) {
  const auto f = date.toLocal().fields();
  return DateTime::local(f.year, f.month, f.day, hour, minute).value_or(date);
}

DateTime midnightOf(const DateTime& date) { return at(date, 0, 0); }

// The start's date at the start's hour + 1 and its minute.
DateTime startPlusHour(const DateTime& start) {
  const auto f = start.toLocal().fields();
  return at(start, qint64(f.hour) + 1, f.minute);
}

bool sameDay(const DateTime& a, const DateTime& b) {
  return VekoSchedule::isSameDay(a.toLocal(), b.toLocal());
}

}  // namespace

void applyStartDate(VekoSchedule& s, const DateTime& pickedDay) {
  const auto f = s.start.toLocal().fields();
  s.start = at(pickedDay, f.hour, f.minute);
}

void applyEndDate(VekoSchedule& s, const DateTime& pickedDay) {
  const DateTime picked = midnightOf(pickedDay);
  if (!s.end)
    s.end = (sameDay(picked, s.start) || picked.isBefore(s.start)) ? startPlusHour(s.start) : picked;
  const DateTime day = picked.isBefore(s.start) ? startPlusHour(s.start) : picked;
  const auto e = s.end->toLocal().fields();
  s.end = at(day, e.hour, e.minute);
}

void applyStartTime(VekoSchedule& s, int hour, int minute) { s.start = at(s.start, hour, minute); }

void applyEndTime(VekoSchedule& s, int hour, int minute) {
  if (!s.end) s.end = startPlusHour(s.start);
  const DateTime candidate = at(*s.end, hour, minute);
  if (candidate.isBefore(s.start)) {
    const auto f = s.start.toLocal().fields();
    s.end = at(*s.end, qint64(f.hour) + 1, f.minute);
  } else {
    s.end = candidate;
  }
}

void removeFromStartRow(VekoSchedule& s) {
  if (!s.end) return;
  s.start = *s.end;
  s.end.reset();
}

void removeFromEndRow(VekoSchedule& s) { s.end.reset(); }

QString _formatTime(const DateTime& time) {
  const DateTime local = time.toLocal();
  const QStringView pattern = local.minute() == 0 ? QStringView(u"a h시") : QStringView(u"a h시 m분");
  return tixo::date_pattern::format(local, pattern, u"ko").value_or(QString());
}

QString formatDate(const DateTime& day) {
  return tixo::date_pattern::format(day.toLocal(), u"yyyy년 M월 d일", u"ko").value_or(QString());
}

}  // namespace schedule_edit_rules
