#pragma once
// The fixed display forms of dates and times: the general date-time label
// (a pattern and a fixed hour offset per country, with the year, or the whole
// date, dropped when it equals today's), the chat room's message time and date
// separator, the chat list's row time, the admin grid's time and the minutes
// left of a one-hour invitation.
//
// All offsets are fixed: no daylight-saving rules and no time-zone database;
// Korean time is UTC plus 9 hours everywhere. "Now" comes from tixo::clock
// through tixo::DateTime. The Korean forms use the "am", "pm" and "yesterday"
// labels of the label table.

#include "foundation/date_time.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace tixo::foundation::lib_veko_data_foundation {

// The text every general formatter gives for an absent or unreadable date.
inline constexpr QStringView kInvalidDateFormat = u"Invalid date format";
// The pattern used for countries outside the table unless the caller names one.
inline constexpr QStringView kDefaultLocalTimeFormat = u"yyyy년 M월 d일 aa hh시 mm분";

// One row of the country table: the hour offset added to UTC, the pattern, and
// whether "AM"/"PM" in the result are replaced by the localized labels.
struct CountryFormat {
  int offsetHours = 0;
  QString pattern;  // empty: the caller's default pattern, reduced
  bool replaceAmPm = true;
};
// The row of a country code ("KR", "US", ...); the catch-all row for any other
// code or none.
CountryFormat countryFormat(QStringView countryCode);

// What the general label leaves out of a date that is near: the year of
// this year's dates and, for today's, the date as well (`year`: only the
// year, so the day always shows).
enum class NearDate { yearAndToday, year };

// The general date-time label of a date text (a UTC text ending in "Z" or a
// server date text; a null or empty text is absent), in the application
// locale's country pattern and language. Every label shows Korean time, the
// clock of the chat room's labels, whatever the country. A language whose
// country row is missing, or whose row is written in another language's
// units, gets its own pattern (English "MMM d, yyyy h:mm a", Japanese
// "yyyy年M月d日 HH:mm", Vietnamese "d/M/yyyy HH:mm"; the date alone when the
// caller's default pattern has no hour); Korean without a row gets the
// caller's default pattern, reduced. Never fails: any failure, an absent
// text included, gives kInvalidDateFormat. Fills an empty application locale
// from the root navigator's context.
QString getLocalTimeFormatString(const QString& text, QStringView defaultFormat = kDefaultLocalTimeFormat,
                                 NearDate near = NearDate::yearAndToday);

// A UTC time from a date text: a text ending in "Z" or "+hh:mm"/"-hh:mm" is
// converted to UTC; any other text is read as a UTC wall clock. Throws
// tixo::DateTimeParseError when the text is not a date.
tixo::DateTime parseToUtc(const QString& text);

// The pattern without `token`, taking with it an optional separator (, . / -)
// before it, an optional date unit after it (년 월 일, and 年 月 日 so that
// Japanese patterns leave no stray units) and an optional separator after that,
// each with the blanks around it; then cleaned up as below.
QString removeTokenWithSeparator(const QString& pattern, const QString& token);

// The pattern with whitespace runs collapsed to one blank, every remaining
// separator between single blanks, and no separator at either end.
QString cleanupSeparators(const QString& pattern);

// The times of the chat forms below are Korean times as GetDateTimeFromString
// gives them: their fields read the Korean clock (a local time is taken by
// its fields). Every comparison with the present is made in Korean time too,
// whatever the machine's zone.

// The chat room's date separator: "MM월 dd일" when t's year is this year in
// Korea, else "yyyy년 MM월 dd일" (t itself is not shifted).
QString vekoChatDateFormat(const tixo::DateTime& t);

// The chat room's time label: "pass" (show no time) when a previous time is
// given with the same hour and minute, else the am/pm label, a blank and the
// 12-hour clock without a leading hour zero (15:05 reads 오후 3:05).
QString vekoChatTimeFormat(const tixo::DateTime& t,
                           const std::optional<tixo::DateTime>& previous = std::nullopt);

// The chat list's row time against the present Korean time: "yyyy. MM. dd"
// for another year; for today the am/pm label and "hh:mm" (12-hour, two
// digits); the "yesterday" label within the last 24 hours; else "MM. dd".
QString vekoChatListTimeFormat(const tixo::DateTime& t);

// A date text read leniently, plus 9 hours, held as UTC so that its fields
// read the Korean clock on any machine (a text with a zone is that instant; a
// zone-less text is a UTC wall clock); the present time plus 9 hours when the
// text is not a date. Never fails.
tixo::DateTime GetDateTimeFromString(const QString& text);

// The admin grid's label: the date read, plus 9 hours, as
// "yyyy년 M월 d일 a h시m분" in Korean with the am/pm labels; kInvalidDateFormat
// for a text that is not a date.
QString getLocalTimeFormatStringForAdmin(const QString& text);

// Whole minutes left of a one-hour validity that began at `start`: 60 minus the
// whole minutes (truncated toward zero) from start to now. May be zero or
// negative.
int expiredRemainTime_Detail(const tixo::DateTime& start);

}  // namespace tixo::foundation::lib_veko_data_foundation

// Screens call the display forms unqualified.
using tixo::foundation::lib_veko_data_foundation::expiredRemainTime_Detail;
using tixo::foundation::lib_veko_data_foundation::GetDateTimeFromString;
using tixo::foundation::lib_veko_data_foundation::getLocalTimeFormatString;
using tixo::foundation::lib_veko_data_foundation::getLocalTimeFormatStringForAdmin;
using tixo::foundation::lib_veko_data_foundation::vekoChatDateFormat;
using tixo::foundation::lib_veko_data_foundation::vekoChatListTimeFormat;
using tixo::foundation::lib_veko_data_foundation::vekoChatTimeFormat;
