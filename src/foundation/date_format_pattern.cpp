/*
 * Turns a date and time into text by walking a pattern of repeated letters, quoted literals and
 * plain characters. The walk picks one language's symbol table up front, then hands each run of a
 * field letter to a helper that chooses between a padded number and a name by the run's length.
 * Four languages have tables written out here, and others are filled from QLocale on first use and
 * cached. The fields are printed as the given time holds them, with no zone conversion.
 */
#include "foundation/date_format_pattern.h"

#include <QHash>
#include <QLocale>

#include <cstdlib>
#include <memory>

namespace tixo::date_pattern {
namespace {

// Letters that make fields; every other character is literal text.
constexpr QStringView kFieldLetters = u"GyMkSEahKHcLQdDmsvzZ";
// Field letters with no supported output.
constexpr QStringView kUnsupportedLetters = u"GQvzZ";

// Callers must give twelve names per month list and seven per weekday list, Sunday first: fill
// copies however many it gets without checking against the array, and field() indexes by month - 1
// and by weekday with Sunday at 0.
DateSymbols makeSymbols(std::initializer_list<const char16_t*> months,
                        std::initializer_list<const char16_t*> standaloneMonths,
                        std::initializer_list<const char16_t*> shortMonths,
                        std::initializer_list<const char16_t*> narrowMonths,
                        std::initializer_list<const char16_t*> weekdays,
                        std::initializer_list<const char16_t*> shortWeekdays, const char16_t* am,
                        const char16_t* pm) {
  DateSymbols s;
  auto fill = [](QString* target, std::initializer_list<const char16_t*> values) {
    int i = 0;
    for (const char16_t* v : values) target[i++] = QString::fromUtf16(v);
  };
  fill(s.months, months);
  fill(s.standaloneMonths, standaloneMonths);
  fill(s.shortMonths, shortMonths);
  fill(s.narrowMonths, narrowMonths);
  fill(s.weekdays, weekdays);
  fill(s.shortWeekdays, shortWeekdays);
  s.am = QString::fromUtf16(am);
  s.pm = QString::fromUtf16(pm);
  return s;
}

const DateSymbols& english() {
  static const DateSymbols s = [] {
    const auto months = {u"January", u"February", u"March",     u"April",   u"May",      u"June",
                         u"July",    u"August",   u"September", u"October", u"November", u"December"};
    return makeSymbols(
        months, months,
        {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun", u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"},
        {u"J", u"F", u"M", u"A", u"M", u"J", u"J", u"A", u"S", u"O", u"N", u"D"},
        {u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday"},
        {u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"}, u"AM", u"PM");
  }();
  return s;
}

// One list serves every month width, so MMM, MMMM and MMMMM all give "3월" for March.
const DateSymbols& korean() {
  static const DateSymbols s = [] {
    const auto months = {u"1월", u"2월", u"3월", u"4월",  u"5월",  u"6월",
                         u"7월", u"8월", u"9월", u"10월", u"11월", u"12월"};
    return makeSymbols(months, months, months, months,
                       {u"일요일", u"월요일", u"화요일", u"수요일", u"목요일", u"금요일", u"토요일"},
                       {u"일", u"월", u"화", u"수", u"목", u"금", u"토"}, u"오전", u"오후");
  }();
  return s;
}

// Only the narrow months drop the unit: March is "3月" for MMM and MMMM but "3" for MMMMM.
const DateSymbols& japanese() {
  static const DateSymbols s = [] {
    const auto months = {u"1月", u"2月", u"3月", u"4月",  u"5月",  u"6月",
                         u"7月", u"8月", u"9月", u"10月", u"11月", u"12月"};
    return makeSymbols(months, months, months,
                       {u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9", u"10", u"11", u"12"},
                       {u"日曜日", u"月曜日", u"火曜日", u"水曜日", u"木曜日", u"金曜日", u"土曜日"},
                       {u"日", u"月", u"火", u"水", u"木", u"金", u"土"}, u"午前", u"午後");
  }();
  return s;
}

// The format and standalone names differ in their capital, so MMMM gives "tháng 3" where LLLL
// gives "Tháng 3".
const DateSymbols& vietnamese() {
  static const DateSymbols s =
      makeSymbols({u"tháng 1", u"tháng 2", u"tháng 3", u"tháng 4", u"tháng 5", u"tháng 6", u"tháng 7",
                   u"tháng 8", u"tháng 9", u"tháng 10", u"tháng 11", u"tháng 12"},
                  {u"Tháng 1", u"Tháng 2", u"Tháng 3", u"Tháng 4", u"Tháng 5", u"Tháng 6", u"Tháng 7",
                   u"Tháng 8", u"Tháng 9", u"Tháng 10", u"Tháng 11", u"Tháng 12"},
                  {u"thg 1", u"thg 2", u"thg 3", u"thg 4", u"thg 5", u"thg 6", u"thg 7", u"thg 8", u"thg 9",
                   u"thg 10", u"thg 11", u"thg 12"},
                  {u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9", u"10", u"11", u"12"},
                  {u"Chủ Nhật", u"Thứ Hai", u"Thứ Ba", u"Thứ Tư", u"Thứ Năm", u"Thứ Sáu", u"Thứ Bảy"},
                  {u"CN", u"Th 2", u"Th 3", u"Th 4", u"Th 5", u"Th 6", u"Th 7"}, u"SA", u"CH");
  return s;
}

// Any other language: the platform's CLDR data; an unknown code gives Qt's C
// locale, whose names are English.
DateSymbols fromPlatform(const QString& language) {
  const QLocale locale(language);
  DateSymbols s;
  for (int m = 1; m <= 12; ++m) {
    s.months[m - 1] = locale.monthName(m, QLocale::LongFormat);
    s.standaloneMonths[m - 1] = locale.standaloneMonthName(m, QLocale::LongFormat);
    s.shortMonths[m - 1] = locale.monthName(m, QLocale::ShortFormat);
    s.narrowMonths[m - 1] = locale.monthName(m, QLocale::NarrowFormat);
  }
  for (int d = 0; d < 7; ++d) {
    const int qtDay = d == 0 ? 7 : d;  // Qt counts 1 = Monday ... 7 = Sunday
    s.weekdays[d] = locale.dayName(qtDay, QLocale::LongFormat);
    s.shortWeekdays[d] = locale.dayName(qtDay, QLocale::ShortFormat);
  }
  s.am = locale.amText();
  s.pm = locale.pmText();
  return s;
}

// The width is a minimum and never cuts digits: 5 at width 2 is "05", while 2024 at width 1 stays
// "2024".
QString padded(qint64 value, qsizetype width) {
  return QStringLiteral("%1").arg(value, int(width), 10, QLatin1Char('0'));
}

// The table holds the days before each month of a common year; the leap day counts only from March
// on. March 1 is 59 + 1 = 60 in 2023 and 61 in 2024.
int dayOfYear(const DateTime::Fields& f) {
  static constexpr int kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  const bool leap = (f.year % 4 == 0 && f.year % 100 != 0) || f.year % 400 == 0;
  return kDaysBefore[f.month - 1] + f.day + (leap && f.month > 2 ? 1 : 0);
}

// Expects a letter that format() has already accepted. Each of those has a case below, so the
// empty default is not reached from there.
QString field(QChar letter, qsizetype count, const DateTime::Fields& f, const DateSymbols& s) {
  const int month = f.month - 1;
  // Maps a weekday of 7 to index 0, where the tables keep Sunday; 1 to 6 stay as they are.
  const int weekday = f.weekday % 7;  // Sunday first
  switch (letter.unicode()) {
    case u'y': {
      // The sign is dropped, and widening before abs() keeps the smallest int from overflowing.
      // Only a count of exactly 2 shortens the year: 2024 gives "24" for yy but "2024" for y and
      // yyyy.
      const qint64 year = std::abs(qint64(f.year));
      return count == 2 ? padded(year % 100, 2) : padded(year, count);
    }
    case u'M':
    case u'L': {
      const bool standalone = letter == u'L';
      // Counts 3 to 5 select names; any other count is a padded number. In English, March reads
      // "3", "03", "Mar", "March" and "M" for one to five letters.
      if (count == 5) return s.narrowMonths[month];
      if (count == 4) return standalone ? s.standaloneMonths[month] : s.months[month];
      if (count == 3) return s.shortMonths[month];
      return padded(f.month, count);
    }
    case u'd':
      return padded(f.day, count);
    case u'D':
      return padded(dayOfYear(f), count);
    case u'E':
    case u'c':
      return count >= 4 ? s.weekdays[weekday] : s.shortWeekdays[weekday];
    case u'a':
      return f.hour >= 12 ? s.pm : s.am;
    case u'h':
      // The four hour letters differ in range: h is 1 to 12, H 0 to 23, K 0 to 11 and k 1 to 24.
      // Midnight is therefore 12, 0, 0 and 24 in that order, and 15:00 is 3, 15, 3 and 15.
      return padded(f.hour % 12 == 0 ? 12 : f.hour % 12, count);
    case u'H':
      return padded(f.hour, count);
    case u'K':
      return padded(f.hour % 12, count);
    case u'k':
      return padded(f.hour == 0 ? 24 : f.hour, count);
    case u'm':
      return padded(f.minute, count);
    case u's':
      return padded(f.second, count);
    case u'S':
      // Gives at least three digits even for a single S, and fills longer runs with zeros on the
      // right: 7 ms is "007" for S and "00700" for SSSSS.
      return padded(f.millisecond, 3) + (count > 3 ? padded(0, count - 3) : QString());
    default:
      return {};
  }
}

}  // namespace

// Codes match exactly, so a code with a region such as "ko-KR" goes to the platform data. The
// returned reference stays valid: the tables are static, and cached entries are not removed.
const DateSymbols& symbolsFor(QStringView language) {
  if (language == u"ko") return korean();
  if (language == u"ja") return japanese();
  if (language == u"en") return english();
  if (language == u"vi") return vietnamese();
  // Built once per language and kept: the formats run on every list row.
  static QHash<QString, std::shared_ptr<const DateSymbols>> others;
  const QString key = language.toString();
  auto it = others.find(key);
  // The hash holds pointers, so a rehash on a later insert moves those and not the tables that
  // callers refer to.
  if (it == others.end()) it = others.insert(key, std::make_shared<const DateSymbols>(fromPlatform(key)));
  return **it;
}

// At 15:00 in English, "h 'o''clock' a" gives "3 o'clock PM". An empty pattern gives an empty
// string, which is distinct from the nullopt of an unsupported letter.
std::optional<QString> format(const DateTime& t, QStringView pattern, QStringView language) {
  const DateTime::Fields f = t.fields();
  const DateSymbols& symbols = symbolsFor(language);
  QString out;
  qsizetype i = 0;
  const qsizetype n = pattern.size();
  while (i < n) {
    const QChar c = pattern[i];
    if (c == u'\'') {
      // A quoted literal runs to the next lone quote; '' inside it is a quote.
      // A quote with no closing partner is taken as a literal character.
      qsizetype j = i + 1;
      QString literal;
      bool closed = false;
      while (j < n) {
        if (pattern[j] == u'\'') {
          if (j + 1 < n && pattern[j + 1] == u'\'') {
            literal += u'\'';
            j += 2;
            continue;
          }
          closed = true;
          break;
        }
        literal += pattern[j++];
      }
      // Only the quote itself is output and passed; the collected literal is dropped and the text
      // after it is read again as pattern. "'d" on the 5th gives "'5".
      if (!closed) {
        out += c;
        ++i;
        continue;
      }
      // '' on its own (an empty quoted text) is a quote.
      out += (j == i + 1) ? QStringLiteral("'") : literal;
      i = j + 1;
      continue;
    }
    if (kFieldLetters.contains(c)) {
      // A field is the longest run of one letter, so "yyyyMMdd" splits into runs of 4, 2 and 2
      // without separators.
      qsizetype j = i;
      while (j < n && pattern[j] == c) ++j;
      // One such letter fails the whole format and discards the text built so far; inside quotes
      // it is plain text, since quotes are handled first.
      if (kUnsupportedLetters.contains(c)) return std::nullopt;
      out += field(c, j - i, f, symbols);
      i = j;
      continue;
    }
    // Units such as 년 and letters outside the field list, such as T, pass through unquoted.
    out += c;
    ++i;
  }
  return out;
}

}  // namespace tixo::date_pattern
