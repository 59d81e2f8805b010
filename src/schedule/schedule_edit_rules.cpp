/*
 * Works out a schedule's new start and end when a day or time is picked or a row is removed, and
 * writes dates and times in the user's language. The functions change the record they are given,
 * and new values are built by at(), which puts an hour and minute on the local date of another
 * value. Changing the start leaves the end alone, while changing the end compares it with the
 * start.
 */
#include "schedule/schedule_edit_rules.h"

#include "foundation/date_format_pattern.h"
#include "foundation/labels.h"

namespace tixo::schedule::schedule_edit_rules {

namespace {

using tixo::DateTime;

// The value's local date at that hour and minute (overflowing as the
// calendar does).
DateTime at(const DateTime& date, qint64 hour, qint64 minute) {
  // Read in local time, so the day is the one the user sees. If no date can be made of the parts,
  // the value passed in comes back.
  const auto f = date.toLocal().fields();
  return DateTime::local(f.year, f.month, f.day, hour, minute).value_or(date);
}

DateTime midnightOf(const DateTime& date) { return at(date, 0, 0); }

// The start's date at the start's hour + 1 and its minute.
DateTime startPlusHour(const DateTime& start) {
  // For 23:30 on 5 March this asks for 24:30 of that day, which is 00:30 on 6 March.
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
  // The same-day test matters for a start at exactly 00:00: the picked midnight then equals the
  // start and is not before it, and the provisional end still has to be 01:00.
  if (!s.end)
    s.end = (sameDay(picked, s.start) || picked.isBefore(s.start)) ? startPlusHour(s.start) : picked;
  // The picked day counts from its midnight. With a start at 15:00 on 5 March, picking the 5th
  // lies before it, and the day is taken from 16:00 on the 5th, which is again the 5th.
  const DateTime day = picked.isBefore(s.start) ? startPlusHour(s.start) : picked;
  const auto e = s.end->toLocal().fields();
  s.end = at(day, e.hour, e.minute);
}

void applyStartTime(VekoSchedule& s, int hour, int minute) { s.start = at(s.start, hour, minute); }

void applyEndTime(VekoSchedule& s, int hour, int minute) {
  if (!s.end) s.end = startPlusHour(s.start);
  // With 15:00 to 16:00 on one day, picking 14:00 lies before the start and gives 16:00. Picking
  // 15:00 is accepted, so the end may equal the start.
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

QString shownDateLanguage() {
  const QString language = currentLangCode();
  if (language == QLatin1String("ko") || language == QLatin1String("ja") || language == QLatin1String("vi"))
    return language;
  return QStringLiteral("en");
}

QString _formatTime(const DateTime& time) {
  const DateTime local = time.toLocal();
  const QString language = shownDateLanguage();
  // Tested on local time: 09:30 UTC is a full hour at UTC+5:30. The minutes are then left out,
  // except in the 24-hour form.
  const bool onTheHour = local.minute() == 0;
  QStringView pattern;
  if (language == QLatin1String("ko"))
    pattern = onTheHour ? QStringView(u"a h시") : QStringView(u"a h시 m분");
  else if (language == QLatin1String("ja"))
    pattern = onTheHour ? QStringView(u"ah時") : QStringView(u"ah時m分");
  else if (language == QLatin1String("vi"))
    pattern = u"HH:mm";
  else
    pattern = onTheHour ? QStringView(u"h a") : QStringView(u"h:mm a");
  return tixo::date_pattern::format(local, pattern, language).value_or(QString());
}

QString formatDate(const DateTime& day) {
  const QString language = shownDateLanguage();
  QStringView pattern = u"MMM d, yyyy";
  if (language == QLatin1String("ko"))
    pattern = u"yyyy년 M월 d일";
  else if (language == QLatin1String("ja"))
    pattern = u"yyyy年M月d日";
  else if (language == QLatin1String("vi"))
    pattern = u"d/M/yyyy";
  return tixo::date_pattern::format(day.toLocal(), pattern, language).value_or(QString());
}

}  // namespace tixo::schedule::schedule_edit_rules
