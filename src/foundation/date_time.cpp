#include "foundation/date_time.h"

#include "foundation/clock.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <string_view>

namespace tixo {
namespace {

constexpr qint64 kUsPerMs = 1000;
constexpr qint64 kUsPerSecond = 1000 * kUsPerMs;
constexpr qint64 kUsPerMinute = 60 * kUsPerSecond;
constexpr qint64 kUsPerHour = 60 * kUsPerMinute;
constexpr qint64 kUsPerDay = 24 * kUsPerHour;
// Component magnitudes above this cannot give a value in range and would only
// risk overflow in the arithmetic below.
constexpr qint64 kMaxComponent = 1'000'000'000'000LL;

constexpr qint64 floorDiv(qint64 a, qint64 b) {
  const qint64 q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
constexpr qint64 floorMod(qint64 a, qint64 b) { return a - floorDiv(a, b) * b; }

// Days since 1970-01-01 of a proleptic Gregorian date (month 1-12).
constexpr qint64 daysFromCivil(qint64 y, qint64 m, qint64 d) {
  y -= m <= 2 ? 1 : 0;
  const qint64 era = floorDiv(y, 400);
  const qint64 yoe = y - era * 400;
  const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

struct Civil {
  qint64 year;
  int month;
  int day;
};

constexpr Civil civilFromDays(qint64 z) {
  z += 719468;
  const qint64 era = floorDiv(z, 146097);
  const qint64 doe = z - era * 146097;
  const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const qint64 mp = (5 * doy + 2) / 153;
  const int d = int(doy - (153 * mp + 2) / 5 + 1);
  const int m = int(mp < 10 ? mp + 3 : mp - 9);
  return {yoe + era * 400 + (m <= 2 ? 1 : 0), m, d};
}

static_assert(daysFromCivil(1970, 1, 1) == 0);
static_assert(civilFromDays(19844).year == 2024 && civilFromDays(19844).month == 5);

// Offset of local time from UTC at the given instant, in seconds, from the C
// library (TZ decides).
qint64 localOffsetSeconds(qint64 secondsSinceEpoch) {
  const std::time_t t = static_cast<std::time_t>(secondsSinceEpoch);
  std::tm tm{};
  if (localtime_r(&t, &tm) == nullptr) return 0;
  return tm.tm_gmtoff;
}

// Wall-clock microseconds (as if the components were UTC) from components
// that may overflow their ranges. Nullopt when the arithmetic would overflow.
std::optional<qint64> wallMicros(qint64 year, qint64 month, qint64 day, qint64 hour, qint64 minute,
                                 qint64 second, qint64 millisecond, qint64 microsecond) {
  for (qint64 c : {year, month, day, hour, minute, second, millisecond, microsecond}) {
    if (c > kMaxComponent || c < -kMaxComponent) return std::nullopt;
  }
  // Month overflow moves whole years; the rest is plain addition of days and
  // smaller units, which is what overflow into the next component means.
  const qint64 y = year + floorDiv(month - 1, 12);
  const qint64 m = floorMod(month - 1, 12) + 1;
  if (y > 1'000'000 || y < -1'000'000) return std::nullopt;
  const qint64 days = daysFromCivil(y, m, 1) + (day - 1);
  qint64 total = 0;
  const qint64 parts[][2] = {{days, kUsPerDay},      {hour, kUsPerHour},      {minute, kUsPerMinute},
                             {second, kUsPerSecond}, {millisecond, kUsPerMs}, {microsecond, 1}};
  for (const auto& [count, unit] : parts) {
    qint64 product = 0;
    if (__builtin_mul_overflow(count, unit, &product)) return std::nullopt;
    if (__builtin_add_overflow(total, product, &total)) return std::nullopt;
  }
  return total;
}

// The instant whose local wall clock reads `wall`. In a gap (clocks moved
// forward) the later reading of the two candidate offsets wins, so 02:30 on a
// spring-forward night becomes 03:30; in an overlap the first occurrence wins.
qint64 instantFromLocalWall(qint64 wall) {
  const qint64 secs = floorDiv(wall, kUsPerSecond);
  const qint64 sub = wall - secs * kUsPerSecond;
  const qint64 o1 = localOffsetSeconds(secs);
  const qint64 t1 = secs - o1;
  const qint64 o2 = localOffsetSeconds(t1);
  if (o2 == o1) return t1 * kUsPerSecond + sub;
  const qint64 t2 = secs - o2;
  const qint64 o3 = localOffsetSeconds(t2);
  if (o3 == o2) return t2 * kUsPerSecond + sub;
  return std::max(t1, t2) * kUsPerSecond + sub;
}

bool inRange(qint64 us) {
  return us <= DateTime::kMaxMicrosecondsSinceEpoch && us >= -DateTime::kMaxMicrosecondsSinceEpoch;
}

// ---- text forms ----

// The text of a date, written into a buffer of its own: no allocation.
// The longest text (a sign, a six-digit year and microseconds) takes 33.
struct FieldText {
  std::array<char, 48> data;
  std::size_t size = 0;
  void put(char c) {
    if (size < data.size()) data[size++] = c;
  }
  std::string_view view() const { return {data.data(), size}; }
};

// Appends n (>= 0) with at least `width` digits.
void appendPadded(FieldText& out, qint64 n, int width) {
  char buf[24];
  int len = 0;
  do {
    buf[len++] = char('0' + n % 10);
    n /= 10;
  } while (n > 0);
  for (int i = len; i < width; ++i) out.put('0');
  while (len > 0) out.put(buf[--len]);
}

// Four digits with a "-" for negative years; longer years as they are.
void appendFourDigitYear(FieldText& out, qint64 year) {
  if (year < 0) out.put('-');
  appendPadded(out, year < 0 ? -year : year, 4);
}

// Years outside 0-9999 in ISO form: a sign and at least six digits.
void appendSixDigitYear(FieldText& out, qint64 year) {
  out.put(year < 0 ? '-' : '+');
  appendPadded(out, year < 0 ? -year : year, 6);
}

FieldText fieldText(const DateTime::Fields& f, bool isUtc, bool iso) {
  FieldText out;
  if (iso && (f.year < 0 || f.year > 9999)) {
    appendSixDigitYear(out, f.year);
  } else {
    appendFourDigitYear(out, f.year);
  }
  out.put('-');
  appendPadded(out, f.month, 2);
  out.put('-');
  appendPadded(out, f.day, 2);
  out.put(iso ? 'T' : ' ');
  appendPadded(out, f.hour, 2);
  out.put(':');
  appendPadded(out, f.minute, 2);
  out.put(':');
  appendPadded(out, f.second, 2);
  out.put('.');
  appendPadded(out, f.millisecond, 3);
  if (f.microsecond != 0) appendPadded(out, f.microsecond, 3);
  if (isUtc) out.put('Z');
  return out;
}

QString formatFields(const DateTime::Fields& f, bool isUtc, bool iso) {
  const FieldText text = fieldText(f, isUtc, iso);
  return QString::fromLatin1(text.data.data(), qsizetype(text.size));
}

// ---- lenient ISO-8601 reader ----
//
// Equivalent to matching the whole text against
//   ^([+-]?\d{4,6})-?(\d\d)-?(\d\d)
//    (?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$
// with \d the ASCII digits. The only place where that pattern backtracks is
// the year's length (6, then 5, then 4 digits), which tryFrom() retries.

template <typename Ch>
class Reader {
 public:
  Reader(const Ch* s, qsizetype n) : s_(s), n_(n) {}

  std::optional<DateTime> read() const {
    qsizetype pos = 0;
    int sign = 1;
    if (n_ > 0 && (s_[0] == Ch('+') || s_[0] == Ch('-'))) {
      sign = s_[0] == Ch('-') ? -1 : 1;
      pos = 1;
    }
    qsizetype digits = 0;
    while (pos + digits < n_ && isDigit(pos + digits) && digits < 6) ++digits;
    for (qsizetype len = digits; len >= 4; --len) {
      if (auto r = tryFrom(pos + len, sign * number(pos, len))) return r;
    }
    return std::nullopt;
  }

 private:
  bool isDigit(qsizetype i) const { return i < n_ && s_[i] >= Ch('0') && s_[i] <= Ch('9'); }
  bool is(qsizetype i, char c) const { return i < n_ && s_[i] == Ch(c); }
  qint64 number(qsizetype at, qsizetype len) const {
    qint64 v = 0;
    for (qsizetype i = 0; i < len; ++i) v = v * 10 + (s_[at + i] - Ch('0'));
    return v;
  }
  bool twoDigits(qsizetype at) const { return isDigit(at) && isDigit(at + 1); }

  std::optional<DateTime> tryFrom(qsizetype p, qint64 year) const {
    if (is(p, '-')) ++p;
    if (!twoDigits(p)) return std::nullopt;
    const qint64 month = number(p, 2);
    p += 2;
    if (is(p, '-')) ++p;
    if (!twoDigits(p)) return std::nullopt;
    const qint64 day = number(p, 2);
    p += 2;
    if (p == n_) return DateTime::local(year, month, day);

    if (!is(p, ' ') && !is(p, 'T')) return std::nullopt;
    ++p;
    if (!twoDigits(p)) return std::nullopt;
    const qint64 hour = number(p, 2);
    p += 2;
    qint64 minute = 0;
    qint64 second = 0;
    qint64 fraction = 0;  // microseconds
    if (const qsizetype q = is(p, ':') ? p + 1 : p; twoDigits(q)) {
      minute = number(q, 2);
      p = q + 2;
      if (const qsizetype r = is(p, ':') ? p + 1 : p; twoDigits(r)) {
        second = number(r, 2);
        p = r + 2;
        if ((is(p, '.') || is(p, ',')) && isDigit(p + 1)) {
          ++p;
          // The first six digits give the microseconds; later ones are dropped.
          int used = 0;
          while (isDigit(p)) {
            if (used < 6) {
              fraction = fraction * 10 + (s_[p] - Ch('0'));
              ++used;
            }
            ++p;
          }
          for (; used < 6; ++used) fraction *= 10;
        }
      }
    }

    bool utc = false;
    if (p < n_) {
      qsizetype q = is(p, ' ') ? p + 1 : p;
      if (is(q, 'Z') || is(q, 'z')) {
        utc = true;
        ++q;
      } else if (is(q, '+') || is(q, '-')) {
        const qint64 offsetSign = is(q, '-') ? -1 : 1;
        ++q;
        if (!twoDigits(q)) return std::nullopt;
        qint64 offsetMinutes = number(q, 2) * 60;
        q += 2;
        if (const qsizetype r = is(q, ':') ? q + 1 : q; twoDigits(r)) {
          offsetMinutes += number(r, 2);
          q = r + 2;
        }
        minute -= offsetSign * offsetMinutes;
        utc = true;
      } else {
        return std::nullopt;
      }
      if (q != n_) return std::nullopt;
    }
    const qint64 ms = fraction / 1000;
    const qint64 us = fraction % 1000;
    return utc ? DateTime::utc(year, month, day, hour, minute, second, ms, us)
               : DateTime::local(year, month, day, hour, minute, second, ms, us);
  }

  const Ch* s_;
  qsizetype n_;
};

}  // namespace

std::optional<DateTime> DateTime::utc(qint64 year, qint64 month, qint64 day, qint64 hour, qint64 minute,
                                      qint64 second, qint64 millisecond, qint64 microsecond) {
  const std::optional<qint64> wall =
      wallMicros(year, month, day, hour, minute, second, millisecond, microsecond);
  if (!wall || !inRange(*wall)) return std::nullopt;
  return DateTime(*wall, true);
}

std::optional<DateTime> DateTime::local(qint64 year, qint64 month, qint64 day, qint64 hour, qint64 minute,
                                        qint64 second, qint64 millisecond, qint64 microsecond) {
  const std::optional<qint64> wall =
      wallMicros(year, month, day, hour, minute, second, millisecond, microsecond);
  if (!wall || !inRange(*wall)) return std::nullopt;
  const qint64 us = instantFromLocalWall(*wall);
  if (!inRange(us)) return std::nullopt;
  return DateTime(us, false);
}

DateTime DateTime::now() { return DateTime(clock::nowUs(), false); }
DateTime DateTime::nowUtc() { return DateTime(clock::nowUs(), true); }

std::optional<DateTime> DateTime::tryParse(QStringView text) {
  return Reader<char16_t>(text.utf16(), text.size()).read();
}

std::optional<DateTime> DateTime::tryParse(std::string_view utf8) {
  return Reader<char>(utf8.data(), qsizetype(utf8.size())).read();
}

DateTime DateTime::parse(QStringView text) {
  if (std::optional<DateTime> d = tryParse(text)) return *d;
  throw DateTimeParseError("Invalid date format: " + text.toString().toStdString());
}

DateTime DateTime::parse(std::string_view utf8) {
  if (std::optional<DateTime> d = tryParse(utf8)) return *d;
  throw DateTimeParseError("Invalid date format: " + std::string(utf8));
}

std::chrono::seconds DateTime::timeZoneOffset() const {
  if (utc_) return std::chrono::seconds(0);
  return std::chrono::seconds(localOffsetSeconds(floorDiv(us_, kUsPerSecond)));
}

DateTime::Fields DateTime::fields() const {
  qint64 wall = us_;
  if (!utc_) {
    const qint64 offset = localOffsetSeconds(floorDiv(us_, kUsPerSecond)) * kUsPerSecond;
    if (__builtin_add_overflow(us_, offset, &wall)) wall = us_;
  }
  const qint64 days = floorDiv(wall, kUsPerDay);
  qint64 rest = wall - days * kUsPerDay;
  const Civil c = civilFromDays(days);
  Fields f;
  f.year = int(c.year);
  f.month = c.month;
  f.day = c.day;
  f.hour = int(rest / kUsPerHour);
  rest %= kUsPerHour;
  f.minute = int(rest / kUsPerMinute);
  rest %= kUsPerMinute;
  f.second = int(rest / kUsPerSecond);
  rest %= kUsPerSecond;
  f.millisecond = int(rest / kUsPerMs);
  f.microsecond = int(rest % kUsPerMs);
  f.weekday = int(floorMod(days + 3, 7)) + 1;  // 1970-01-01 was a Thursday (4)
  return f;
}

QString DateTime::toString() const { return formatFields(fields(), utc_, false); }

bool DateTime::hasText(std::string_view text) const {
  return fieldText(fields(), utc_, false).view() == text;
}

QString DateTime::toIso8601String() const { return formatFields(fields(), utc_, true); }

QDateTime DateTime::toQDateTime() const {
  return QDateTime::fromMSecsSinceEpoch(floorDiv(us_, kUsPerMs), utc_ ? Qt::UTC : Qt::LocalTime);
}

}  // namespace tixo
