#pragma once
// A date pattern formatter with pattern letters of its own, in which every
// display form of the program is written (they differ from QDateTime's:
// "a" is the AM/PM marker, "E" the weekday, "MMM" the abbreviated month, and
// only single quotes quote).
//
// Fields, each a run of one repeated letter:
//   y      year; "yy" gives its last two digits, any other count pads with zeros
//   M, L   month: 1-2 letters the number (padded to the count), 3 the short
//          name, 4 the full name, 5 the narrow name; L is the stand-alone form
//   d      day of the month, padded to the count
//   D      day of the year, padded to the count
//   E, c   weekday: 1-3 letters the short name, 4 or more the full name
//   a      the AM/PM marker, whatever the count
//   h      hour 1-12, H hour 0-23, K hour 0-11, k hour 1-24 (padded)
//   m, s   minute and second, padded to the count
//   S      fraction of the second: the milliseconds in three digits, then
//          zeros up to the count
// Text between single quotes is literal ('' is a quote); so is every run of
// characters that are not field letters. G, Q, v, z and Z are field letters
// this formatter does not support: a pattern with one of them fails.
//
// Names and markers come from fixed tables for ko, ja, en and vi, and from the
// platform's locale data (CLDR through QLocale) for any other language. Digits
// are always ASCII.

#include "foundation/date_time.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace tixo::date_pattern {

// t's fields, as the zone it is held in reads them, laid out by the pattern in
// the language's names. nullopt when the pattern holds an unsupported field.
std::optional<QString> format(const DateTime& t, QStringView pattern, QStringView language);

// The names of one language. Months are indexed 0 (January) to 11, weekdays 0
// (Sunday) to 6.
struct DateSymbols {
  QString months[12];
  QString standaloneMonths[12];
  QString shortMonths[12];
  QString narrowMonths[12];
  QString weekdays[7];
  QString shortWeekdays[7];
  QString am;
  QString pm;
};

// The symbols used for `language` (the fixed tables for ko, ja, en and vi).
const DateSymbols& symbolsFor(QStringView language);

}  // namespace tixo::date_pattern
