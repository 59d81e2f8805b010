#pragma once
// tixo::DateTime: one instant in microseconds since the epoch, plus a flag that
// says whether the value is held in UTC or in the machine's local time.
//
// QDateTime keeps milliseconds only, and the server's dates carry
// microseconds, so records hold this value instead. Local time always goes
// through the C library (localtime_r), so the TZ variable decides it; a process
// that changes TZ at run time must call tzset() afterwards.
//
// Text forms:
//   toString()         "yyyy-MM-dd HH:mm:ss.mmm[uuu]" plus "Z" when UTC
//   toStoredString()   the UTC form of toString(): what records write and
//                      the local tables store ("...ss.mmm[uuu]Z")
//   toIso8601String()  "yyyy-MM-ddTHH:mm:ss.mmm[uuu]" plus "Z" when UTC
// The microsecond digits appear only when they are not zero.
//
// Reading (parse/tryParse) is lenient ISO-8601:
//   [+-]yyyy[yy] ["-"] MM ["-"] dd                       date (4 to 6 year digits)
//   then optionally " " or "T" and HH [[":"] mm [[":"] ss [("." | ",") fraction]]]
//   then optionally [" "] ("Z" | "z" | ("+" | "-") hh [[":"] mm])
// A zone designator makes the value UTC (the offset is taken off); no zone
// means local wall-clock time. Fractions may have any number of digits: the
// first six are used and the rest are ignored (truncation, no rounding).
// Components out of their range overflow into the next larger one
// ("2024-01-32" is 1 February, "24:00" is midnight of the next day). Values
// beyond +-8.64e18 microseconds (about year 275760) are rejected.

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace tixo {

// Thrown by DateTime::parse for a text that is not a date.
class DateTimeParseError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

class DateTime {
 public:
  using Micros = std::chrono::microseconds;

  // Largest magnitude of microsecondsSinceEpoch that parse and the
  // component constructors accept: 100,000,000 days either side of the epoch.
  static constexpr qint64 kMaxMicrosecondsSinceEpoch = 8'640'000'000'000'000'000LL;

  // The broken-down value in the zone the DateTime is held in.
  struct Fields {
    int year = 1970;
    int month = 1;   // 1-12
    int day = 1;     // 1-31
    int hour = 0;    // 0-23
    int minute = 0;  // 0-59
    int second = 0;  // 0-59
    int millisecond = 0;
    int microsecond = 0;
    int weekday = 4;  // 1 = Monday ... 7 = Sunday
  };

  // The epoch, in UTC.
  constexpr DateTime() = default;

  static DateTime fromMicrosecondsSinceEpoch(qint64 us, bool isUtc = false) { return DateTime(us, isUtc); }
  static DateTime fromMillisecondsSinceEpoch(qint64 ms, bool isUtc = false) {
    return DateTime(ms * 1000, isUtc);
  }
  // From components (each may overflow into the next larger one, as in parse).
  // Returns nullopt when the result is outside the supported range.
  static std::optional<DateTime> utc(qint64 year, qint64 month = 1, qint64 day = 1, qint64 hour = 0,
                                     qint64 minute = 0, qint64 second = 0, qint64 millisecond = 0,
                                     qint64 microsecond = 0);
  static std::optional<DateTime> local(qint64 year, qint64 month = 1, qint64 day = 1, qint64 hour = 0,
                                       qint64 minute = 0, qint64 second = 0, qint64 millisecond = 0,
                                       qint64 microsecond = 0);
  // The present time from the project clock, held in local time / in UTC.
  static DateTime now();
  static DateTime nowUtc();

  static std::optional<DateTime> tryParse(QStringView text);
  static std::optional<DateTime> tryParse(std::string_view utf8);  // ASCII digits, as read from JSON
  // Throws DateTimeParseError when the text is not a date.
  static DateTime parse(QStringView text);
  static DateTime parse(std::string_view utf8);

  qint64 microsecondsSinceEpoch() const { return us_; }
  // Truncated toward zero: 1500 us is 1 ms, -1500 us is -1 ms.
  qint64 millisecondsSinceEpoch() const { return us_ / 1000; }
  bool isUtc() const { return utc_; }

  DateTime toUtc() const { return DateTime(us_, true); }
  DateTime toLocal() const { return DateTime(us_, false); }

  // A UTC value whose components read the wall clock at a fixed offset from
  // UTC, with no daylight-saving rules (Korean time is UTC + 9 h everywhere).
  DateTime atFixedOffset(std::chrono::seconds offset) const {
    return DateTime(us_ + Micros(offset).count(), true);
  }

  // Offset of the held zone from UTC at this instant (zero for UTC values).
  std::chrono::seconds timeZoneOffset() const;

  Fields fields() const;
  int year() const { return fields().year; }
  int month() const { return fields().month; }
  int day() const { return fields().day; }
  int hour() const { return fields().hour; }
  int minute() const { return fields().minute; }
  int second() const { return fields().second; }
  int millisecond() const { return fields().millisecond; }
  int microsecond() const { return fields().microsecond; }
  int weekday() const { return fields().weekday; }

  DateTime add(Micros d) const { return DateTime(us_ + d.count(), utc_); }
  DateTime subtract(Micros d) const { return DateTime(us_ - d.count(), utc_); }
  // this - other.
  Micros difference(const DateTime& other) const { return Micros(us_ - other.us_); }

  // Instants only; the zone flag does not matter.
  bool isBefore(const DateTime& o) const { return us_ < o.us_; }
  bool isAfter(const DateTime& o) const { return us_ > o.us_; }
  bool isAtSameMomentAs(const DateTime& o) const { return us_ == o.us_; }
  int compareTo(const DateTime& o) const { return us_ < o.us_ ? -1 : (us_ > o.us_ ? 1 : 0); }

  QString toString() const;
  // Whether toString() gives exactly this UTF-8 text (no text is made).
  bool hasText(std::string_view text) const;
  QString toStoredString() const { return toUtc().toString(); }
  QString toIso8601String() const;
  // Millisecond precision, for Qt widgets and formatters.
  QDateTime toQDateTime() const;

  // Equal when both the instant and the zone flag are equal (a UTC time and
  // the same instant in local time differ); ordering compares instants only.
  friend bool operator==(const DateTime& a, const DateTime& b) { return a.us_ == b.us_ && a.utc_ == b.utc_; }
  friend bool operator<(const DateTime& a, const DateTime& b) { return a.us_ < b.us_; }
  friend bool operator>(const DateTime& a, const DateTime& b) { return a.us_ > b.us_; }
  friend bool operator<=(const DateTime& a, const DateTime& b) { return a.us_ <= b.us_; }
  friend bool operator>=(const DateTime& a, const DateTime& b) { return a.us_ >= b.us_; }
  friend DateTime operator+(const DateTime& a, Micros d) { return a.add(d); }
  friend DateTime operator-(const DateTime& a, Micros d) { return a.subtract(d); }
  friend Micros operator-(const DateTime& a, const DateTime& b) { return a.difference(b); }

 private:
  constexpr DateTime(qint64 us, bool isUtc) : us_(us), utc_(isUtc) {}

  qint64 us_ = 0;
  bool utc_ = true;
};

}  // namespace tixo
