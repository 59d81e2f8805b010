/*
 * Finds dates and times in Korean text, line by line, and turns them into schedules with a start
 * and an end. parse() first tries a date followed by a number of days; otherwise dateMatches()
 * collects the dates of the line, each is resolved against a reference moment, and its time is
 * read from the text behind it. Past and repeated results are dropped. extractScheduleContexts()
 * runs parse() on single lines to pick out those that yield a schedule, together with their
 * neighbours.
 */
#include "foundation/schedule_parser.h"

#include "foundation/date_format_pattern.h"

#include <algorithm>
#include <set>
#include <tuple>

namespace {

using Pattern = QRegularExpression;

// "\s" is any Unicode white space (a message may carry NBSP or the
// ideographic space), while every digit class is spelt [0-9]: with Unicode
// properties on, "\d" would also take Arabic-Indic or full-width digits,
// which toInt() does not read.
Pattern make(const QString& source) { return Pattern(source, Pattern::UseUnicodePropertiesOption); }

// The length of a schedule whose text gives no "N시 ~ N시" range.
constexpr std::chrono::hours kOneHour{1};
// The longest span "N일간" taken: a school year and a little more.
constexpr int kMaxSpanDays = 400;

// A number text of a match; absent or unreadable counts as 0.
int number(const QString& text) {
  // The 0 lets an absent minute group mean the full hour: "3시" reads as 3:00.
  bool ok = false;
  const int n = text.toInt(&ok);
  return ok ? n : 0;
}

// The patterns all need some character besides digits, so a line accepted here could not yield a
// schedule; the test only spares a parse.
bool isDigitsOnlyLine(const QString& line) {
  if (line.isEmpty() || line.size() > 13) return false;
  return std::all_of(line.begin(), line.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace

// Both moments are shown in local time; one that cannot be formatted leaves its place empty.
// Schedules from parse() have an empty title, so their text begins with ": ".
QString Schedule::toString() const {
  const auto form = [](const tixo::DateTime& t) {
    return tixo::date_pattern::format(t.toLocal(), u"yyyy-MM-dd HH:mm", u"en").value_or(QString());
  };
  return title + QStringLiteral(": ") + form(start) + QStringLiteral(" ~ ") + form(end);
}

// The order of the patterns and their groups is part of the code: dateMatches() takes date pattern
// 3 for the bare day, _mergeTime() reads groups by the index of the time pattern, and parse() uses
// range groups 1-3 for the start and 6-8 for the end. Adding or moving a pattern or a group means
// changing those places too.
ScheduleParser::ScheduleParser()
    : datePatterns_{make(QStringLiteral("([0-9]{4})년\\s*([0-9]{1,2})월\\s*([0-9]{1,2})일")),
                    make(QStringLiteral("([0-9]{4})[./-]([0-9]{1,2})[./-]([0-9]{1,2})")),
                    make(QStringLiteral("([0-9]{1,2})월\\s*([0-9]{1,2})일")),
                    // A day of the month alone ("15일에 봬요").
                    make(QStringLiteral("([0-9]{1,2})일")),
                    make(QStringLiteral("([0-9]{1,2})[./-]([0-9]{1,2})"))},
      timePatterns_{make(QStringLiteral("(오전|오후|오부)?\\s*([0-9]{1,2})시\\s*([0-9]{1,2})?분?")),
                    make(QStringLiteral("([0-9]{1,2}):([0-9]{2})")), make(QStringLiteral("([0-9]{1,2})시"))},
      rangePattern_(
          make(QStringLiteral("(오전|오후|오부)?\\s*([0-9]{1,2})시\\s*([0-9]{1,2})?분?\\s*(부터)?\\s*"
                              "(~|까지)\\s*(오전|오후|오부)?\\s*([0-9]{1,2})시\\s*([0-9]{1,2})?분?"))),
      spanPattern_(make(QStringLiteral("([0-9]{4}[./-][0-9]{1,2}[./-][0-9]{1,2})부터\\s*([0-9]+)일간"))) {}

// The words are matched as plain substrings, so an entry of two words is found only with exactly
// one ordinary space between them.
const QStringList& ScheduleParser::uncertaintyWords() {
  static const QStringList words{QStringLiteral("미정"),          QStringLiteral("불확정"),
                                 QStringLiteral("예정 없음"),     QStringLiteral("정해지지 않음"),
                                 QStringLiteral("확정되지 않음"), QStringLiteral("아직"),
                                 QStringLiteral("검토 중")};
  return words;
}

std::optional<tixo::DateTime> ScheduleParser::_parseDate(const QRegularExpressionMatch& match,
                                                         int referenceYear, int referenceMonth) const {
  const QString first = match.captured(1);
  std::optional<tixo::DateTime> date;
  // Only the year-first patterns capture four digits in group 1, so its width identifies them. Of
  // the rest, the bare day has a single group, and the others give month and day: "3월 5일" becomes
  // 3 and 5 in the reference year.
  if (first.size() == 4) {
    date = tixo::DateTime::local(number(first), number(match.captured(2)), number(match.captured(3)));
  } else if (match.lastCapturedIndex() == 1) {
    // A bare day stands for that day of the reference's month: "15일" written
    // on 3 March is 15 March. A day already gone in that month is then before
    // the reference and gives nothing, as "3월 1일" would.
    date = tixo::DateTime::local(referenceYear, referenceMonth, number(first));
  } else {
    date = tixo::DateTime::local(referenceYear, number(first), number(match.captured(2)));
  }
  return date;
}

tixo::DateTime ScheduleParser::_extractTimeFromMatch(const tixo::DateTime& date, const QString& amPm,
                                                     const QString& hourText, const QString& minuteText) {
  int hour = number(hourText);
  const int minute = number(minuteText);
  // 12-hour to 24-hour: "오후 3시" gives 3 + 12 = 15, "오후 12시" stays 12 and "오전 12시" becomes 0.
  // Without either word the hour is taken as written.
  if (amPm == QStringView(u"오후") && hour < 12) hour += 12;
  if (amPm == QStringView(u"오전") && hour == 12) hour = 0;
  const auto f = date.toLocal().fields();
  // A time that cannot be built, such as one with an impossible hour, falls back to the date as it
  // was passed in.
  return tixo::DateTime::local(f.year, f.month, f.day, hour, minute).value_or(date);
}

// The order of the patterns outranks the position in the text: an "N시" anywhere in `rest` wins
// over an earlier "14:30". With no time at all the date gets 12:00.
tixo::DateTime ScheduleParser::_mergeTime(const tixo::DateTime& date, const QString& rest) const {
  for (std::size_t i = 0; i < timePatterns_.size(); ++i) {
    const QRegularExpressionMatch m = timePatterns_[i].match(rest);
    if (!m.hasMatch()) continue;
    if (i == 0) return _extractTimeFromMatch(date, m.captured(1), m.captured(2), m.captured(3));
    if (i == 1) return _extractTimeFromMatch(date, QString(), m.captured(1), m.captured(2));
    return _extractTimeFromMatch(date, QString(), m.captured(1), QString());
  }
  return _extractTimeFromMatch(date, QString(), QStringLiteral("12"), QString());
}

std::vector<ScheduleParser::DateMatch> ScheduleParser::dateMatches(const QString& line) const {
  std::vector<DateMatch> found;
  for (std::size_t p = 0; p < datePatterns_.size(); ++p) {
    auto it = datePatterns_[p].globalMatch(line);
    while (it.hasNext()) {
      const QRegularExpressionMatch m = it.next();
      found.push_back(DateMatch{m, m.capturedStart(0), m.capturedEnd(0), p == 3});
    }
  }
  // A bare day that is the day of a fuller date ("5일" of "3월 5일") is that
  // date, not a second one; a number of days that is a duration ("3일간",
  // "3일 동안", "2박 3일") is no day at all.
  static const Pattern durationAfter = make(QStringLiteral("^(간|\\s*동안)"));
  static const Pattern nightsBefore = make(QStringLiteral("[0-9]+\\s*박\\s*$"));
  // Both duration patterns are anchored to the edge that touches the day, so in "3일간 쉬고 15일에" only
  // "3일" goes. Fuller dates are never removed here.
  std::erase_if(found, [&](const DateMatch& d) {
    if (!d.bareDay) return false;
    if (durationAfter.match(line.mid(d.end)).hasMatch()) return true;
    if (nightsBefore.match(line.left(d.start)).hasMatch()) return true;
    return std::any_of(found.begin(), found.end(), [&](const DateMatch& other) {
      return !other.bareDay && other.start <= d.start && d.end <= other.end;
    });
  });
  // Matches were gathered pattern by pattern; sorting by position makes the schedules come out in
  // reading order.
  std::stable_sort(found.begin(), found.end(),
                   [](const DateMatch& a, const DateMatch& b) { return a.start < b.start; });
  return found;
}

QList<Schedule> ScheduleParser::spanSchedules(const QString& line, const QRegularExpressionMatch& span,
                                              const tixo::DateTime& reference,
                                              const tixo::DateTime& now) const {
  // "2025.3.5부터 3일간": from that date (at the time named after it, else
  // noon) to 23:59 of its last day.
  QList<Schedule> out;
  const QStringList parts = span.captured(1).split(QRegularExpression(QStringLiteral("[./-]")));
  bool ok = false;
  // The pattern takes a number of any length, so the conversion can overflow; `ok` is then false
  // and the span is dropped.
  const int days = span.captured(2).toInt(&ok);
  if (parts.size() != 3 || !ok || days < 1 || days > kMaxSpanDays) return out;
  const auto date = tixo::DateTime::local(number(parts[0]), number(parts[1]), number(parts[2]));
  if (!date) return out;
  const tixo::DateTime start = _mergeTime(*date, line.mid(span.capturedEnd(0)));
  const auto f = date->fields();
  // The first day counts: 3 days from 5 March end on day 5 + 3 - 1 = 7. The sum can pass the end
  // of the month, and the span survives only if DateTime::local() accepts it.
  const auto end = tixo::DateTime::local(f.year, f.month, qint64(f.day) + days - 1, 23, 59);
  if (!end || start.isBefore(reference) || (!start.isAfter(now) && !end->isAfter(now))) return out;
  out << Schedule{QString(), start, *end};
  return out;
}

QList<Schedule> ScheduleParser::parse(const QString& text, std::optional<tixo::DateTime> dateTime,
                                      bool isFilterQustion) const {
  QList<Schedule> result;
  if (isFilterQustion && text.contains(QLatin1Char('?'))) return result;
  const tixo::DateTime now = tixo::DateTime::now();
  // `reference` supplies a missing year or month and is the earliest start allowed; `now` decides
  // whether a schedule is already over. They differ when the caller passes the time of an older
  // text.
  const tixo::DateTime reference = dateTime.value_or(now);
  const auto ref = reference.toLocal().fields();

  QStringList lines = text.split(QLatin1Char('\n'));
  lines.removeIf([](const QString& line) { return line.trimmed().isEmpty(); });

  // The same date can match twice: "2025년 3월 5일" also contains "3월 5일", and with a reference in
  // 2025 both give the same moments. The line index in the key keeps equal schedules from
  // different lines apart.
  std::set<std::tuple<qint64, qint64, qsizetype>> seen;
  for (qsizetype index = 0; index < lines.size(); ++index) {
    const QString& line = lines[index];
    const QStringList& words = uncertaintyWords();
    // One such word drops its whole line, dates included; the other lines are still read.
    if (std::any_of(words.begin(), words.end(), [&](const QString& w) { return line.contains(w); })) continue;

    if (const QRegularExpressionMatch span = spanPattern_.match(line); span.hasMatch()) {
      for (const Schedule& s : spanSchedules(line, span, reference, now)) {
        if (seen.insert({s.start.microsecondsSinceEpoch(), s.end.microsecondsSinceEpoch(), index}).second)
          result << s;
      }
      // Without this the start date would be matched again below and add a one-hour schedule. It
      // also applies when the span itself was refused.
      continue;
    }

    for (const DateMatch& d : dateMatches(line)) {
      const std::optional<tixo::DateTime> date = _parseDate(d.match, ref.year, ref.month);
      if (!date) continue;
      // Only text after the date is searched for a time, up to the end of the line, so in "3/5,
      // 3/6 14:00" both dates get 14:00.
      const QString rest = line.mid(d.end);
      tixo::DateTime start;
      tixo::DateTime end;
      if (const QRegularExpressionMatch range = rangePattern_.match(rest); range.hasMatch()) {
        start = _extractTimeFromMatch(*date, range.captured(1), range.captured(2), range.captured(3));
        // An end without its own half-day word takes the one of the start: "오후 2시~4시" runs from
        // 14:00 to 16:00.
        const QString endAmPm = range.captured(6).isEmpty() ? range.captured(1) : range.captured(6);
        end = _extractTimeFromMatch(*date, endAmPm, range.captured(7), range.captured(8));
      } else {
        start = _mergeTime(*date, rest);
        end = start.add(kOneHour);
      }
      if (start.isBefore(reference)) continue;
      // Matters when the reference lies in the past: with a reference of 1 March and now 10 March,
      // a schedule on 5 March passes the test above but is over, so it is dropped here.
      if (!start.isAfter(now) && !end.isAfter(now)) continue;
      if (seen.insert({start.microsecondsSinceEpoch(), end.microsecondsSinceEpoch(), index}).second)
        result << Schedule{QString(), start, end};
    }
  }
  return result;
}

// Nothing is awaited, so the work is done on the calling thread.
QCoro::Task<QString> ScheduleParser::extractScheduleContexts(QString text) const {
  static const QRegularExpression lineBreak(QStringLiteral("\r?\n"));
  QStringList lines;
  for (const QString& raw : text.split(lineBreak)) {
    const QString line = raw.trimmed();
    if (!line.isEmpty()) lines << line;
  }
  if (lines.isEmpty()) co_return QString();
  std::set<qsizetype> taken;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    // A line already taken as a neighbour is not parsed, so it does not pull in the line after it.
    if (taken.contains(i) || isDigitsOnlyLine(lines[i])) continue;
    if (parse(lines[i]).isEmpty()) continue;
    if (i > 0) taken.insert(i - 1);
    taken.insert(i);
    if (i + 1 < lines.size()) taken.insert(i + 1);
  }
  QString out;
  // The set is sorted and free of repeats, so lines come out in text order and a shared neighbour
  // appears once.
  for (qsizetype i : taken) out += lines[i] + QLatin1Char('\n');
  co_return out.trimmed();
}
