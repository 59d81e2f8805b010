/*
 * Pins down how DateTime reads, prints, converts and compares moments, each an instant in
 * microseconds since the epoch plus a UTC-or-local flag. Expected instants come from utcUs, which
 * itself goes through DateTime::utc, so the epoch anchors check that path against plain numbers
 * before the other cases lean on it. Texts without a zone are read in the process's zone: local
 * expectations assume Seoul, and cases that need another zone hold a ZoneGuard while they parse,
 * convert or read local values. That zone is process-wide state, so a guard has to end before
 * Seoul expectations apply again.
 */
#include "foundation/date_time.h"

#include "support/fake_clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

using tixo::DateTime;
using namespace std::chrono_literals;

namespace {

// Switches the C library's zone for one test and restores the ctest one.
class ZoneGuard {
 public:
  // The old value is copied into a string before setenv runs, because the pointer from getenv may
  // not survive a change to the variable. Without tzset the C library could go on using the zone
  // it has already loaded.
  explicit ZoneGuard(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ZoneGuard() {
    if (old_) {
      setenv("TZ", old_->c_str(), 1);
    } else {
      // A variable that was absent is removed again, not set to an empty text, because an empty TZ
      // is a setting of its own to the C library.
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::optional<std::string> old_;
};

// Takes the fraction as whole microseconds and splits it for DateTime::utc: 123456 becomes 123 ms
// and 456 us. The optional is dereferenced unchecked, so the components must lie within the
// supported range.
qint64 utcUs(qint64 y, qint64 mo, qint64 d, qint64 h = 0, qint64 mi = 0, qint64 s = 0, qint64 frac = 0) {
  return DateTime::utc(y, mo, d, h, mi, s, frac / 1000, frac % 1000)->microsecondsSinceEpoch();
}

// Equals 32,400,000,000 us, too large for a 32-bit int, so the LL on the first factor makes the
// whole product 64-bit. Subtracting it from a Seoul wall clock computed as if it were UTC gives
// the real instant.
constexpr qint64 kSeoul = 9LL * 3600 * 1000 * 1000;

}  // namespace

TEST(DateTime, EpochAnchors) {
  // Fixed points, computed independently of this code.
  EXPECT_EQ(utcUs(1970, 1, 1), 0);
  EXPECT_EQ(utcUs(2024, 5, 1), 1714521600LL * 1000000);
  // 2000 is a century year with a leap day and 1900 one without, so a wrong century rule would
  // shift one of these two counts by a day.
  EXPECT_EQ(utcUs(2000, 3, 1), 951868800LL * 1000000);
  EXPECT_EQ(utcUs(1900, 1, 1), -2208988800LL * 1000000);
  EXPECT_EQ(utcUs(1969, 12, 31, 23, 59, 59, 999999), -1);
}

// Run under TZ=Asia/Seoul (ctest environment): a zone-less text is Seoul wall time.
TEST(DateTime, ParseAcceptedForms) {
  struct Case {
    const char* text;
    // What isUtc() must report. It is true for Z and for numeric offsets alike: the offset is
    // applied to the instant and then not kept.
    bool utc;
    qint64 expectedUs;
  };
  // Offsets are subtracted, so 12:34:56+09:00 is 03:34:56 UTC and 12:34:56-05:30 is 18:04:56 UTC.
  // The last text shows the digit search: six year digits leave only 011, too short for month and
  // day, so five are taken, giving year 20240, month 50, day 11. Month 50 is four years and two
  // months, hence 20244-02-11.
  const Case cases[] = {
      {"2024-05-01", false, utcUs(2024, 5, 1) - kSeoul},
      {"20240501", false, utcUs(2024, 5, 1) - kSeoul},
      {"2024-0501", false, utcUs(2024, 5, 1) - kSeoul},
      {"2024-05-01T12:34:56", false, utcUs(2024, 5, 1, 12, 34, 56) - kSeoul},
      {"2024-05-01 12:34:56", false, utcUs(2024, 5, 1, 12, 34, 56) - kSeoul},
      {"2024-05-01T12", false, utcUs(2024, 5, 1, 12) - kSeoul},
      {"2024-05-01T1234", false, utcUs(2024, 5, 1, 12, 34) - kSeoul},
      {"2024-05-01T12:34", false, utcUs(2024, 5, 1, 12, 34) - kSeoul},
      {"2024-05-01 12:00:00.000250", false, utcUs(2024, 5, 1, 12, 0, 0, 250) - kSeoul},
      {"20240501T123456Z", true, utcUs(2024, 5, 1, 12, 34, 56)},
      {"2024-05-01T12:34:56.789Z", true, utcUs(2024, 5, 1, 12, 34, 56, 789000)},
      {"2024-05-01T12:34:56,5Z", true, utcUs(2024, 5, 1, 12, 34, 56, 500000)},
      {"2024-05-01T12:34:56.123456Z", true, utcUs(2024, 5, 1, 12, 34, 56, 123456)},
      // Beyond six fraction digits the rest is dropped, not rounded.
      {"2024-05-01T12:34:56.1234569Z", true, utcUs(2024, 5, 1, 12, 34, 56, 123456)},
      {"2024-05-01T12:34:56.000250Z", true, utcUs(2024, 5, 1, 12, 34, 56, 250)},
      {"2024-05-01 03:00:00.000Z", true, utcUs(2024, 5, 1, 3)},
      {"2024-05-01T12:34:56+09:00", true, utcUs(2024, 5, 1, 3, 34, 56)},
      {"2024-05-01T12:34:56+0900", true, utcUs(2024, 5, 1, 3, 34, 56)},
      {"2024-05-01T12:34:56+09", true, utcUs(2024, 5, 1, 3, 34, 56)},
      {"2024-05-01T12:34:56-05:30", true, utcUs(2024, 5, 1, 18, 4, 56)},
      {"2024-05-01T12:34:56 Z", true, utcUs(2024, 5, 1, 12, 34, 56)},
      {"2024-05-01T12:34:56z", true, utcUs(2024, 5, 1, 12, 34, 56)},
      {"2024-05-01T12:34:56 +09:00", true, utcUs(2024, 5, 1, 3, 34, 56)},
      {"2024-05-01T12Z", true, utcUs(2024, 5, 1, 12)},
      {"+002024-05-01T00:00:00Z", true, utcUs(2024, 5, 1)},
      {"-0001-01-01T00:00:00Z", true, utcUs(-1, 1, 1)},
      {"12345-01-01T00:00:00Z", true, utcUs(12345, 1, 1)},
      // Out-of-range components overflow into the next larger one.
      {"2024-01-32T00:00:00Z", true, utcUs(2024, 2, 1)},
      {"2024-02-30T00:00:00Z", true, utcUs(2024, 3, 1)},
      {"2024-05-01T24:00:00Z", true, utcUs(2024, 5, 2)},
      {"2024-13-01T00:00:00Z", true, utcUs(2025, 1, 1)},
      {"2024-00-10T00:00:00Z", true, utcUs(2023, 12, 10)},
      {"2024-05-01T12:60:60Z", true, utcUs(2024, 5, 1, 13, 1, 0)},
      // The year takes 6, then 5, then 4 digits, whichever lets the rest match.
      {"202405011", false, utcUs(20244, 2, 11) - kSeoul},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<DateTime> fromQt = DateTime::tryParse(QString::fromLatin1(c.text));
    const std::optional<DateTime> fromUtf8 = DateTime::tryParse(std::string_view(c.text));
    // Both results must exist before the lines below dereference them; ASSERT ends the test here
    // instead of reading an empty optional.
    ASSERT_TRUE(fromQt.has_value());
    ASSERT_TRUE(fromUtf8.has_value());
    EXPECT_EQ(fromQt->isUtc(), c.utc);
    EXPECT_EQ(fromQt->microsecondsSinceEpoch(), c.expectedUs);
    // Equality covers the zone flag as well as the instant, so this holds the two overloads to the
    // same answer in both respects.
    EXPECT_EQ(*fromQt, *fromUtf8);
  }
}

TEST(DateTime, ParseRejectedForms) {
  // The grammar is strict about shape even though it lets values overflow: fields have two digits,
  // separators are fixed and no blank may lead or trail. The date separator T must be a capital,
  // although a small z is accepted as the zone.
  const char* rejected[] = {
      "",
      "not a date",
      "2024",
      "2024-05",
      "2024-5-1",
      "24-05-01",
      "2024/05/01",
      " 2024-05-01",
      "2024-05-01 ",
      "2024-05-01T",
      "2024-05-01T1",
      "2024-05-01T12:3",
      "2024-05-01t12:00",
      "2024-05-01T12:34:56.",
      "2024-05-01T12:34:56+9",
      "2024-05-01T12:34:56+09:0",
      "2024-05-01T12:34:56ZZ",
      "2024-05-01T12:34:56.123+09:00x",
      "2024-05-01Z",  // a zone needs a time
      "1234567-01-01",
      "+999999-01-01T00:00:00Z",  // beyond the supported range
  };
  for (const char* text : rejected) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(DateTime::tryParse(QString::fromLatin1(text)).has_value());
    EXPECT_FALSE(DateTime::tryParse(std::string_view(text)).has_value());
  }
  // Only ASCII digits count.
  EXPECT_FALSE(DateTime::tryParse(QStringLiteral("２０２４-05-01")).has_value());
  // parse reports a bad text by throwing, where tryParse returns an empty optional.
  EXPECT_THROW(DateTime::parse(QStringLiteral("2024-05")), tixo::DateTimeParseError);
  EXPECT_NO_THROW(DateTime::parse(std::string_view("2024-05-01")));
}

TEST(DateTime, StoredAndTextForms) {
  struct Case {
    qint64 us;
    bool utc;
    const char* text;
    const char* iso;
  };
  // The fraction has three digits when the microseconds are a whole number of milliseconds and six
  // otherwise: 789000 prints .789 but 250 prints .000250. The two forms also differ in the year.
  // Outside four digits or below zero, ISO uses a sign and six digits, so year 12345 is +012345
  // there and plain 12345 in the text form.
  const Case cases[] = {
      {utcUs(2024, 5, 1, 3), true, "2024-05-01 03:00:00.000Z", "2024-05-01T03:00:00.000Z"},
      {utcUs(2024, 5, 1, 3, 0, 0, 789000), true, "2024-05-01 03:00:00.789Z", "2024-05-01T03:00:00.789Z"},
      {utcUs(2024, 5, 1, 3, 0, 0, 250), true, "2024-05-01 03:00:00.000250Z", "2024-05-01T03:00:00.000250Z"},
      {utcUs(2024, 5, 1, 3, 0, 0, 123456), true, "2024-05-01 03:00:00.123456Z",
       "2024-05-01T03:00:00.123456Z"},
      // Local values (Seoul) carry no zone letter.
      {utcUs(2024, 5, 1, 3), false, "2024-05-01 12:00:00.000", "2024-05-01T12:00:00.000"},
      {utcUs(-1, 1, 1), true, "-0001-01-01 00:00:00.000Z", "-000001-01-01T00:00:00.000Z"},
      {utcUs(12345, 1, 1), true, "12345-01-01 00:00:00.000Z", "+012345-01-01T00:00:00.000Z"},
      {utcUs(999, 1, 1), true, "0999-01-01 00:00:00.000Z", "0999-01-01T00:00:00.000Z"},
      {-1, true, "1969-12-31 23:59:59.999999Z", "1969-12-31T23:59:59.999999Z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const DateTime d = DateTime::fromMicrosecondsSinceEpoch(c.us, c.utc);
    EXPECT_EQ(d.toString(), QString::fromLatin1(c.text));
    // The check without a text made agrees with the text, and only with it.
    EXPECT_TRUE(d.hasText(c.text));
    // The ISO form differs from the text at least in its T, so it must fail; the next two probes
    // are one character too long and one too short.
    EXPECT_FALSE(d.hasText(c.iso));
    EXPECT_FALSE(d.hasText(std::string(c.text) + " "));
    EXPECT_FALSE(d.hasText(std::string_view(c.text).substr(1)));
    EXPECT_EQ(d.toIso8601String(), QString::fromLatin1(c.iso));
    // The stored form is always the UTC one, and reads back to the same instant.
    const QString stored = d.toStoredString();
    EXPECT_TRUE(stored.endsWith(u'Z'));
    // The stored text reads back as a UTC value, so a local original has to be compared through
    // toUtc(); against d itself the zone flags would differ.
    EXPECT_EQ(DateTime::parse(stored), d.toUtc());
    // A local value's ISO text has no zone, so it returns to the same instant only while the
    // process zone is the one it was printed in.
    EXPECT_EQ(DateTime::parse(d.toIso8601String()), d);
  }
}

// What the changed-since conversion of the request frame builds on.
TEST(DateTime, LocalTextOfServerDates) {
  EXPECT_EQ(DateTime::parse(QStringLiteral("2024-05-01T03:00:00Z")).toLocal().toString(),
            QStringLiteral("2024-05-01 12:00:00.000"));
  EXPECT_EQ(DateTime::parse(QStringLiteral("2024-05-01 12:00:00")).toLocal().toString(),
            QStringLiteral("2024-05-01 12:00:00.000"));
  EXPECT_EQ(DateTime::parse(QStringLiteral("2024-05-01T03:00:00.000250Z")).toLocal().toString(),
            QStringLiteral("2024-05-01 12:00:00.000250"));
  {
    ZoneGuard zone("America/New_York");
    // A zone-less text keeps its wall clock in whichever zone is active, because it is read and
    // printed with the same one. Only the text with a Z below shifts, by four hours of summer
    // time.
    EXPECT_EQ(DateTime::parse(QStringLiteral("2024-05-01 12:00:00")).toLocal().toString(),
              QStringLiteral("2024-05-01 12:00:00.000"));
    EXPECT_EQ(DateTime::parse(QStringLiteral("2024-05-01T03:00:00Z")).toLocal().toString(),
              QStringLiteral("2024-04-30 23:00:00.000"));
  }
}

TEST(DateTime, ComponentsInTheHeldZone) {
  const DateTime utc = DateTime::parse(QStringLiteral("2024-05-01T20:15:30.123456Z"));
  const DateTime::Fields u = utc.fields();
  EXPECT_EQ(u.year, 2024);
  EXPECT_EQ(u.month, 5);
  EXPECT_EQ(u.day, 1);
  EXPECT_EQ(u.hour, 20);
  EXPECT_EQ(u.minute, 15);
  EXPECT_EQ(u.second, 30);
  // The fraction is split over two fields: .123456 gives 123 here and 456 in microsecond, not
  // 123456.
  EXPECT_EQ(u.millisecond, 123);
  EXPECT_EQ(u.microsecond, 456);
  EXPECT_EQ(u.weekday, 3);  // Wednesday

  // 20:15 UTC plus nine hours is 05:15 on 2 May, so day and weekday must move along with the hour.
  const DateTime local = utc.toLocal();  // Seoul: the next morning
  EXPECT_EQ(local.day(), 2);
  EXPECT_EQ(local.hour(), 5);
  EXPECT_EQ(local.weekday(), 4);
  EXPECT_EQ(local.timeZoneOffset(), 9h);
  EXPECT_EQ(utc.timeZoneOffset(), 0s);

  EXPECT_EQ(DateTime().weekday(), 4);  // 1970-01-01 was a Thursday
  // Weekdays run from 1 for Monday to 7 for Sunday, so Sunday is not 0.
  EXPECT_EQ(DateTime::utc(2024, 5, 5)->weekday(), 7);
  EXPECT_EQ(DateTime::utc(2024, 5, 6)->weekday(), 1);

  // Before the epoch the split has to round down. Division that truncates toward zero would turn
  // -1 us into day 0 with a negative remainder instead of 23:59:59.999999 on Wednesday, 31
  // December 1969.
  const DateTime::Fields before = DateTime::fromMicrosecondsSinceEpoch(-1, true).fields();
  EXPECT_EQ(before.year, 1969);
  EXPECT_EQ(before.second, 59);
  EXPECT_EQ(before.millisecond, 999);
  EXPECT_EQ(before.microsecond, 999);
  EXPECT_EQ(before.weekday, 3);
}

TEST(DateTime, AnotherZoneWithDaylightSaving) {
  // Stays alive to the end of the test, since the parsing, the conversions and the local getters
  // below all depend on the active zone.
  ZoneGuard zone("America/New_York");
  const DateTime winter = DateTime::parse(QStringLiteral("2024-01-15T12:00:00Z")).toLocal();
  const DateTime summer = DateTime::parse(QStringLiteral("2024-07-15T12:00:00Z")).toLocal();
  EXPECT_EQ(winter.hour(), 7);
  EXPECT_EQ(summer.hour(), 8);
  EXPECT_EQ(winter.timeZoneOffset(), -5h);
  EXPECT_EQ(summer.timeZoneOffset(), -4h);

  EXPECT_EQ(DateTime::parse(QStringLiteral("2024-07-01 12:00:00")).microsecondsSinceEpoch(),
            utcUs(2024, 7, 1, 16));
  // A wall clock that never happened (clocks jump 02:00 -> 03:00) moves forward.
  EXPECT_EQ(DateTime::parse(QStringLiteral("2024-03-10 02:30:00")).microsecondsSinceEpoch(),
            utcUs(2024, 3, 10, 7, 30));
  // 03:30 in summer time (-4 h) is 07:30 UTC, the same instant as the skipped 02:30 above, which
  // is read with the winter offset of -5 h.
  EXPECT_EQ(DateTime::parse(QStringLiteral("2024-03-10 03:30:00")).microsecondsSinceEpoch(),
            utcUs(2024, 3, 10, 7, 30));
  // A wall clock that happened twice reads as its first occurrence.
  EXPECT_EQ(DateTime::parse(QStringLiteral("2024-11-03 01:30:00")).microsecondsSinceEpoch(),
            utcUs(2024, 11, 3, 5, 30));
  // By 03:00 the clocks are back on winter time, so five hours are added. This goes through the
  // component constructor, not the parser.
  EXPECT_EQ(DateTime::local(2024, 11, 3, 3)->microsecondsSinceEpoch(), utcUs(2024, 11, 3, 8));
}

TEST(DateTime, FixedOffsetsIgnoreTheMachineZone) {
  const DateTime instant = DateTime::parse(QStringLiteral("2024-03-10T20:30:00Z"));
  for (const char* zone : {"Asia/Seoul", "America/New_York", "UTC0"}) {
    SCOPED_TRACE(zone);
    ZoneGuard guard(zone);
    // Starting from a local value shows that the offset counts from the instant and not from the
    // local wall clock: 20:30 UTC plus nine hours is 05:30 on the 11th in every zone of the loop.
    // The result is flagged UTC, so reading its fields applies no machine zone.
    const DateTime korea = instant.toLocal().atFixedOffset(9h);
    EXPECT_TRUE(korea.isUtc());
    EXPECT_EQ(korea.day(), 11);
    EXPECT_EQ(korea.hour(), 5);
    // New York had moved to -4 h earlier that day and would show 16:30; a fixed -5 h must still
    // give 15:30.
    const DateTime us = instant.atFixedOffset(-5h);
    EXPECT_EQ(us.day(), 10);
    EXPECT_EQ(us.hour(), 15);
  }
}

TEST(DateTime, ArithmeticAndComparison) {
  const DateTime a = DateTime::parse(QStringLiteral("2024-05-01T23:30:00Z"));
  const DateTime b = a.add(1h);
  EXPECT_EQ(b.toString(), QStringLiteral("2024-05-02 00:30:00.000Z"));
  EXPECT_EQ(b.subtract(90min).toString(), QStringLiteral("2024-05-01 23:00:00.000Z"));
  EXPECT_EQ(b.difference(a), 1h);
  // The sign follows left minus right, as in difference().
  EXPECT_EQ(a - b, -1h);
  EXPECT_EQ((a + 250us).microsecond(), 250);
  EXPECT_TRUE(a.isBefore(b));
  EXPECT_TRUE(b.isAfter(a));
  EXPECT_TRUE(a < b && b > a && a <= a && a >= a);
  // The results are exactly -1, 0 or 1, not merely negative or positive.
  EXPECT_EQ(a.compareTo(b), -1);
  EXPECT_EQ(b.compareTo(a), 1);

  // The same instant in two zones: same moment, but not equal values.
  const DateTime local = a.toLocal();
  EXPECT_TRUE(local.isAtSameMomentAs(a));
  EXPECT_EQ(local.compareTo(a), 0);
  EXPECT_FALSE(local == a);
  EXPECT_EQ(local.toUtc(), a);
  EXPECT_FALSE(local.isUtc());

  // Milliseconds since the epoch truncate toward zero.
  EXPECT_EQ(DateTime::fromMicrosecondsSinceEpoch(-1500).millisecondsSinceEpoch(), -1);
  EXPECT_EQ(DateTime::fromMicrosecondsSinceEpoch(1500).millisecondsSinceEpoch(), 1);
  EXPECT_EQ(DateTime::fromMillisecondsSinceEpoch(1500, true).microsecondsSinceEpoch(), 1500000);
  EXPECT_EQ(a.toQDateTime().toMSecsSinceEpoch(), a.millisecondsSinceEpoch());
  EXPECT_EQ(a.toQDateTime().timeSpec(), Qt::UTC);
}

TEST(DateTime, ComponentConstructorsRange) {
  EXPECT_FALSE(DateTime::utc(300000, 1, 1).has_value());
  EXPECT_FALSE(DateTime::local(-300000, 1, 1).has_value());
  // The year is fine here, but 9e18 us is about 285,000 years. The sum still fits in 64 bits, so
  // the range check has to look at the resulting instant and not only at the year.
  EXPECT_FALSE(DateTime::utc(2024, 1, 1, 0, 0, 0, 0, 9'000'000'000'000'000'000LL).has_value());
  // This day lies exactly 100,000,000 days after the epoch and must still be accepted.
  EXPECT_TRUE(DateTime::utc(275760, 9, 13).has_value());
  EXPECT_EQ(DateTime::local(2024, 5, 1, 9)->toUtc().hour(), 0);
}

TEST(DateTime, NowReadsTheProjectClock) {
  // Has to exist before now() is called. The expectations below need it to start at 2024-05-01
  // 00:00 UTC, which is 09:00 in Seoul.
  tixo::test::FakeClock clock;
  const DateTime now = DateTime::now();
  EXPECT_FALSE(now.isUtc());
  EXPECT_EQ(now.microsecondsSinceEpoch(), utcUs(2024, 5, 1));
  EXPECT_EQ(now.hour(), 9);
  clock.advance(1500ms);
  EXPECT_TRUE(DateTime::nowUtc().isUtc());
  // now was taken before the clock advanced and keeps its instant. It is local while nowUtc() is
  // UTC, which does not matter to difference().
  EXPECT_EQ(DateTime::nowUtc().difference(now), 1500ms);
}
