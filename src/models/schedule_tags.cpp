#include "models/schedule_tags.h"

#include "foundation/date_format_pattern.h"
#include "foundation/labels.h"

#include <QStringList>

namespace tixo::models::schedule_tags {

namespace {

using std::chrono::microseconds;

constexpr qint64 kMinuteUs = 60LL * 1000 * 1000;
constexpr qint64 kHourUs = 60 * kMinuteUs;
constexpr qint64 kDayUs = 24 * kHourUs;
// An ended schedule keeps its tag this many whole days.
constexpr qint64 kEndedTagDays = 5;
// Today's start shows as a countdown below this many whole hours.
constexpr qint64 kCountdownHours = 12;
// In progress with more whole hours left than this: the in-progress word alone.
constexpr qint64 kLongRunHours = 11;

qint64 wholeMinutes(microseconds d) { return d.count() / kMinuteUs; }
qint64 wholeHours(microseconds d) { return d.count() / kHourUs; }
qint64 wholeDays(microseconds d) { return d.count() / kDayUs; }

QString label(const char* key) { return getLocalizedLabel(QString::fromLatin1(key)); }

ScheduleTag tag(QString text, QRgb color) { return ScheduleTag{std::move(text), QColor::fromRgba(color)}; }

bool korean() { return currentLangCode() == QLatin1String("ko"); }

QString formatIn(const tixo::DateTime& t, const QString& pattern, const QString& language) {
  return tixo::date_pattern::format(t.toLocal(), pattern, language).value_or(QString());
}

// The three display forms of a date-time, with the year only outside the
// current year, in the user's language (English for a language the labels
// do not hold).
enum class Form { Date, Hour, Minute };
QString formatAs(const tixo::DateTime& t, Form form) {
  const bool thisYear = t.toLocal().year() == tixo::DateTime::now().year();
  const QString language = currentLangCode();
  QString pattern;
  if (language == QLatin1String("ko")) {
    pattern = thisYear ? QStringLiteral("M월 d일") : QStringLiteral("yyyy년 M월 d일");
    if (form == Form::Hour) pattern += QStringLiteral(" a h시");
    if (form == Form::Minute) pattern += QStringLiteral(" a h시 m분");
    return formatIn(t, pattern, language);
  }
  if (language == QLatin1String("ja")) {
    pattern = thisYear ? QStringLiteral("M月d日") : QStringLiteral("yyyy年M月d日");
    if (form != Form::Date) pattern += QStringLiteral(" H:mm");
    return formatIn(t, pattern, language);
  }
  if (language == QLatin1String("vi")) {
    pattern = thisYear ? QStringLiteral("d/M") : QStringLiteral("d/M/yyyy");
    if (form != Form::Date) pattern += QStringLiteral(" HH:mm");
    return formatIn(t, pattern, language);
  }
  pattern = thisYear ? QStringLiteral("MMM d") : QStringLiteral("MMM d, yyyy");
  if (form == Form::Hour) pattern += QStringLiteral(" h a");
  if (form == Form::Minute) pattern += QStringLiteral(" h:mm a");
  return formatIn(t, pattern, QStringLiteral("en"));
}

// A span in the labels' units ("2 hr 5 min"), for languages other than
// Korean.
QString spanText(qint64 days, qint64 hours, qint64 minutes) {
  QStringList parts;
  if (days > 0) parts << getCountedLabel(QStringLiteral("day_count"), days);
  if (hours > 0) parts << QString::number(hours) + u' ' + label("hour_unit");
  if (minutes > 0) parts << QString::number(minutes) + u' ' + label("minute_unit");
  return parts.join(QLatin1Char(' '));
}

Form startForm(const tixo::DateTime& t) {
  const auto f = t.toLocal().fields();
  if (f.hour == 0) return Form::Date;
  return f.minute == 0 ? Form::Hour : Form::Minute;
}

Form endForm(const tixo::DateTime& t) {
  const auto f = t.toLocal().fields();
  if (f.hour == 0 || (f.hour == 23 && f.minute == 59)) return Form::Date;
  return f.minute == 0 ? Form::Hour : Form::Minute;
}

}  // namespace

QString countdownText(microseconds span, bool beforeStart) {
  const qint64 hours = wholeHours(span);
  const qint64 minutes = wholeMinutes(span) % 60;
  if (!korean()) {
    if (hours < 1 && minutes < 1) return beforeStart ? label("now") : label("ended");
    const QString text = spanText(0, hours, minutes);
    return beforeStart ? label("starts_in").replace(QStringLiteral("{span}"), text)
                       : text + u' ' + label("remaining");
  }
  const QString suffix = beforeStart ? QStringLiteral("전") : QStringLiteral("남음");
  if (hours >= 1 && minutes >= 1)
    return QString::number(hours) + QStringLiteral(" 시간 ") + QStringLiteral("%1").arg(minutes, 2) +
           QStringLiteral("분 ") + suffix;
  if (hours >= 1) return QString::number(hours) + QStringLiteral("시간 ") + suffix;
  if (minutes >= 1) return QString::number(minutes) + QStringLiteral("분 ") + suffix;
  return beforeStart ? label("now") : label("ended");
}

QString formatRelativeDuration(microseconds elapsed) {
  const qint64 minutes = wholeMinutes(elapsed);
  if (minutes == 0) return label("just_now");
  if (!korean()) {
    return spanText(wholeDays(elapsed), wholeHours(elapsed) % 24, minutes % 60) + u' ' +
           label("time_ago_suffix");
  }
  QStringList parts;
  if (const qint64 days = wholeDays(elapsed); days > 0) parts << QString::number(days) + QStringLiteral("일");
  if (const qint64 hours = wholeHours(elapsed) % 24; hours > 0)
    parts << QString::number(hours) + QStringLiteral("시간");
  if (const qint64 rest = minutes % 60; rest > 0) parts << QString::number(rest) + QStringLiteral("분");
  return parts.join(QLatin1Char(' ')) + QStringLiteral(" 전");
}

QString formatScheduleSubtitle(const VekoSchedule& schedule) {
  QString text = formatAs(schedule.start, startForm(schedule.start));
  if (schedule.end) text += QStringLiteral(" ~ ") + formatAs(*schedule.end, endForm(*schedule.end));
  return text;
}

std::optional<ScheduleTag> buildScheduleTag(VekoSchedule& schedule) {
  const tixo::DateTime now = tixo::DateTime::now();
  if (schedule.checkPastSchedule()) {
    const microseconds passed = schedule.durationPassedSinceCompletion();
    if (wholeDays(passed) > kEndedTagDays) return std::nullopt;
    return tag(korean()
                   ? formatRelativeDuration(passed) + QStringLiteral(" 종료")
                   : label("ended_ago").replace(QStringLiteral("{span}"), formatRelativeDuration(passed)),
               kGrey);
  }
  if (schedule._checkIsTodaySchedule()) {
    if (schedule.start.isAfter(now)) {
      const microseconds ahead = schedule.start - now;
      if (wholeHours(ahead) < kCountdownHours) return tag(countdownText(ahead, true), kPinkAccent);
    } else if (schedule.end && schedule.end->isAfter(now)) {
      const microseconds left = *schedule.end - now;
      if (wholeDays(left) < 1) {
        if (wholeHours(left) > kLongRunHours) return tag(label("in_progress"), kRed);
        return tag(label("in_progress") + QLatin1Char(' ') + countdownText(left, false), kRed);
      }
    }
    return tag(label("schedule_today"), kBlue);
  }
  if (!schedule.start.isAfter(now)) {
    const std::optional<qint64> days = schedule.daysUntilEnd();
    if (!days) return tag(label("end_today"), kRed);
    if (*days == 1) return tag(label("end_tomorrow"), kRed);
    return tag(
        label("in_progress_simple") + QStringLiteral(" (D-") + QString::number(*days) + QLatin1Char(')'),
        *days == 2 ? kRed : kBlue);
  }
  const std::optional<qint64> days = schedule.daysUntilStart();
  if (!days) return std::nullopt;
  if (*days == 1) return tag(schedule.end ? label("start_tomorrow") : label("tomorrow"), kPinkAccent);
  return tag(QStringLiteral("D-") + QString::number(*days), *days == 2 ? kPinkAccent : kBlue);
}

}  // namespace tixo::models::schedule_tags
