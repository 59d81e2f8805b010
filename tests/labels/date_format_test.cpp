// The date and time display forms: the general label for every country row
// (today, another day of this year, another year), the zone handling of the
// input text, the token removal and separator clean-up, the chat room, chat
// list and admin forms, and the remaining minutes of an invitation. Times are
// driven by the fake clock; local time by TZ.

#include "foundation/date_format.h"
#include "foundation/date_format_pattern.h"
#include "foundation/labels_locale.h"
#include "support/fake_clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>

namespace {

using tixo::AppLocale;
using tixo::DateTime;
using tixo::foundation::lib_veko_data_foundation::cleanupSeparators;
using tixo::foundation::lib_veko_data_foundation::kDefaultLocalTimeFormat;
using tixo::foundation::lib_veko_data_foundation::parseToUtc;
using tixo::foundation::lib_veko_data_foundation::removeTokenWithSeparator;
namespace app_locale = tixo::app_locale;
using namespace std::chrono_literals;

constexpr qint64 kUsPerSecond = 1'000'000;

qint64 utcUs(int year, int month, int day, int hour, int minute, int second = 0) {
  return DateTime::utc(year, month, day, hour, minute, second)->microsecondsSinceEpoch();
}

DateTime local(int year, int month, int day, int hour, int minute, int second = 0) {
  return *DateTime::local(year, month, day, hour, minute, second);
}

void setTimeZone(const char* tz) {
  setenv("TZ", tz, 1);
  tzset();
}

class DateFormatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app_locale::resetForTests();
    setTimeZone("Asia/Seoul");
  }
  void TearDown() override {
    app_locale::resetForTests();
    setTimeZone("Asia/Seoul");
  }

  // 2024-03-05 03:00 UTC: noon in Korea and Japan, 10:00 in Vietnam and
  // Thailand, 11:00 in Mongolia, 04:00 in France, 03:00 in Britain and still
  // 4 March (22:00) in the US row.
  tixo::test::FakeClock clock_{utcUs(2024, 3, 5, 3, 0)};
};

TEST_F(DateFormatTest, GeneralLabelForEveryCountryRow) {
  struct Case {
    const char* locale;
    const char* today;      // 2024-03-05T01:00:00Z
    const char* thisYear;   // 2024-02-14T08:05:00Z
    const char* otherYear;  // 2023-11-20T23:45:00Z
  };
  // Every row shows Korean time (UTC + 9 h): 10:00 on 5 March, 17:05 on
  // 14 February and 08:45 on 21 November 2023, each in its row's pattern.
  const Case cases[] = {
      {"ko_KR", "오전 10시 0분", "2월 14일 오후 5시 5분", "2023년 11월 21일 오전 8시 45분"},
      {"vi_VN", "10:00", "14 / 2 17:05", "21/11/2023 08:45"},
      {"mn_MN", "10:00", "2 - 14 17:05", "2023-11-21 08:45"},
      // English names for the Thai row keep the expectation free of the
      // platform's Thai data.
      {"en_TH", "10:00", "14 Feb 17:05", "21 Nov 2023 08:45"},
      {"en_US", "10:00 AM", "Feb 14 05:05 PM", "Nov 21, 2023 08:45 AM"},
      {"en_GB", "10:00", "14 Feb 17:05", "21 Nov 2023 08:45"},
      {"fr_FR", "10:00", "14 / 2 17:05", "21/11/2023 08:45"},
      // No stray 年 月 日 once the year or the date is gone.
      {"ja_JP", "10:00", "2月14日 17:05", "2023年11月21日 08:45"},
      // Outside the table: the language's own pattern, never Korean units
      // beside English words.
      {"en_CA", "10:00 AM", "Feb 14 5:05 PM", "Nov 21, 2023 8:45 AM"},
      {"en", "10:00 AM", "Feb 14 5:05 PM", "Nov 21, 2023 8:45 AM"},
      {"ja", "10:00", "2月14日 17:05", "2023年11月21日 08:45"},
      // Korean outside the table: the caller's default pattern with its
      // two-digit month, day and minute reduced (the hour letters stay).
      {"ko", "오전 10시 0분", "2월 14일 오후 05시 5분", "2023년 11월 21일 오전 08시 45분"},
  };
  for (const Case& c : cases) {
    app_locale::set(AppLocale::fromName(QString::fromLatin1(c.locale)));
    EXPECT_EQ(getLocalTimeFormatString("2024-03-05T01:00:00Z"), QString::fromUtf8(c.today)) << c.locale;
    EXPECT_EQ(getLocalTimeFormatString("2024-02-14T08:05:00Z"), QString::fromUtf8(c.thisYear)) << c.locale;
    EXPECT_EQ(getLocalTimeFormatString("2023-11-20T23:45:00Z"), QString::fromUtf8(c.otherYear)) << c.locale;
  }
}

TEST_F(DateFormatTest, GeneralLabelWithTheCallersDefaultPattern) {
  app_locale::set(AppLocale::fromName(u"ko"));
  const QString format = QStringLiteral("yyyy년 MM월 dd일");
  EXPECT_EQ(getLocalTimeFormatString("2024-03-05T01:00:00Z", format), "");
  EXPECT_EQ(getLocalTimeFormatString("2024-02-14T08:05:00Z", format), "2월 14일");
  EXPECT_EQ(getLocalTimeFormatString("2023-11-20T23:45:00Z", format), "2023년 11월 21일");
  // Another language without a row: its own date pattern, the date alone
  // as the caller's pattern has no hour.
  app_locale::set(AppLocale::fromName(u"zh_CN"));
  EXPECT_EQ(getLocalTimeFormatString("2024-02-14T08:05:00Z", format), "Feb 14");
  EXPECT_EQ(getLocalTimeFormatString("2023-11-20T23:45:00Z", format), "Nov 21, 2023");
  // A row of the table ignores the caller's pattern.
  app_locale::set(AppLocale::fromName(u"ko_KR"));
  EXPECT_EQ(getLocalTimeFormatString("2024-02-14T08:05:00Z", format), "2월 14일 오후 5시 5분");
}

TEST_F(DateFormatTest, GeneralLabelKeepsTodaysDateWhenAskedTo) {
  const auto near = tixo::foundation::lib_veko_data_foundation::NearDate::year;
  app_locale::set(AppLocale::fromName(u"ko_KR"));
  EXPECT_EQ(
      getLocalTimeFormatString("2024-03-05T01:00:00Z",
                               tixo::foundation::lib_veko_data_foundation::kDefaultLocalTimeFormat, near),
      "3월 5일 오전 10시 0분");
  app_locale::set(AppLocale::fromName(u"en"));
  EXPECT_EQ(
      getLocalTimeFormatString("2024-03-05T01:00:00Z",
                               tixo::foundation::lib_veko_data_foundation::kDefaultLocalTimeFormat, near),
      "Mar 5 10:00 AM");
  EXPECT_EQ(
      getLocalTimeFormatString("2023-11-20T23:45:00Z",
                               tixo::foundation::lib_veko_data_foundation::kDefaultLocalTimeFormat, near),
      "Nov 21, 2023 8:45 AM");
}

TEST_F(DateFormatTest, GeneralLabelYearFollowsTheRowsClockNotUtc) {
  app_locale::set(AppLocale::fromName(u"ko_KR"));
  // 31 December 2023 15:30 UTC is already 2024 in Korea.
  EXPECT_EQ(getLocalTimeFormatString("2023-12-31T15:30:00Z"), "1월 1일 오전 12시 30분");
  EXPECT_EQ(getLocalTimeFormatString("2023-12-31T14:30:00Z"), "2023년 12월 31일 오후 11시 30분");
}

TEST_F(DateFormatTest, GeneralLabelReadsZonesAndZonelessTexts) {
  app_locale::set(AppLocale::fromName(u"ko_KR"));
  // Its own wall clock with an offset; without a zone the text is a UTC wall
  // clock, so the same digits show 9 hours later.
  EXPECT_EQ(getLocalTimeFormatString("2024-03-05T10:30:00+09:00"), "오전 10시 30분");
  EXPECT_EQ(getLocalTimeFormatString("2024-03-05T10:30:00"), "오후 7시 30분");
  EXPECT_EQ(getLocalTimeFormatString("2024-03-05 01:30:00.000Z"), "오전 10시 30분");
  EXPECT_EQ(getLocalTimeFormatString("2024-03-04T21:30:00-03:00"), "오전 9시 30분");
}

TEST_F(DateFormatTest, GeneralLabelFailures) {
  app_locale::set(AppLocale::fromName(u"ko_KR"));
  EXPECT_EQ(getLocalTimeFormatString(QString()), "Invalid date format");
  EXPECT_EQ(getLocalTimeFormatString(""), "Invalid date format");
  EXPECT_EQ(getLocalTimeFormatString("어제"), "Invalid date format");
  EXPECT_EQ(getLocalTimeFormatString("2024-13-45x"), "Invalid date format");
  // A pattern letter the formatter does not support fails the same way.
  app_locale::set(AppLocale::fromName(u"ko"));
  EXPECT_EQ(getLocalTimeFormatString("2023-11-20T23:45:00Z", u"yyyy z"), "Invalid date format");
}

TEST_F(DateFormatTest, GeneralLabelFillsAnEmptyLocaleFromTheRootNavigator) {
  // Neither a locale nor a root navigator yet: no label, nothing stored.
  EXPECT_EQ(getLocalTimeFormatString("2024-02-14T08:05:00Z"), "Invalid date format");
  EXPECT_FALSE(app_locale::get().has_value());

  // The navigator's resolved locale has no country: the catch-all row.
  app_locale::setRootNavigatorLocale(AppLocale{"ko", ""});
  EXPECT_EQ(getLocalTimeFormatString("2024-02-14T08:05:00Z"), "2월 14일 오후 05시 5분");
  ASSERT_TRUE(app_locale::get().has_value());
  EXPECT_EQ(*app_locale::get(), (AppLocale{"ko", ""}));
}

TEST_F(DateFormatTest, AmPmLabelsReplaceTheMarkerOnlyWhereTheRowSaysSo) {
  // The US row in Vietnamese: Vietnamese names and markers, no "AM" left to
  // replace.
  app_locale::set(AppLocale::fromName(u"vi_US"));
  EXPECT_EQ(getLocalTimeFormatString("2024-02-14T08:05:00Z"), "thg 2 14 05:05 CH");
  // A pattern for a row without replacement keeps the marker as formatted.
  app_locale::set(AppLocale::fromName(u"en_GB"));
  EXPECT_EQ(getLocalTimeFormatString("2024-02-14T08:05:00Z"), "14 Feb 17:05");
}

TEST(DatePatternTest, TokenRemovalAndCleanup) {
  struct Case {
    const char* pattern;
    const char* token;
    const char* expected;
  };
  const Case cases[] = {
      {"d/M/yyyy HH:mm", "yyyy", "d / M HH:mm"},
      {"MMM d, yyyy hh:mm a", "yyyy", "MMM d hh:mm a"},
      {"yyyy년 M월 d일 aa h시 m분", "yyyy", "M월 d일 aa h시 m분"},
      {"M월 d일 aa h시 m분", "M", "d일 aa h시 m분"},
      {"yyyy-M-d HH:mm", "yyyy", "M - d HH:mm"},
      {"d MMM yyyy HH:mm", "yyyy", "d MMM HH:mm"},
      {"yyyy年M月d日 HH:mm", "yyyy", "M月d日 HH:mm"},
      {"M月d日 HH:mm", "M", "d日 HH:mm"},
      {"d日 HH:mm", "d", "HH:mm"},
      // Every occurrence goes; a token's letters inside a longer field go too.
      {"MMM d hh:mm a", "M", "d hh:mm a"},
      {"d.M.yyyy", "yyyy", "d . M"},
      {"yyyy", "yyyy", ""},
      {"HH:mm", "yyyy", "HH:mm"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(removeTokenWithSeparator(QString::fromUtf8(c.pattern), QString::fromUtf8(c.token)),
              QString::fromUtf8(c.expected))
        << c.pattern << " - " << c.token;
  }
  EXPECT_EQ(cleanupSeparators("- d / M -"), "d / M");
  EXPECT_EQ(cleanupSeparators("  d/M   HH:mm  "), "d / M HH:mm");
  EXPECT_EQ(cleanupSeparators(", ,"), "");
  EXPECT_EQ(cleanupSeparators(""), "");
}

TEST(DatePatternTest, PatternLetters) {
  // Tuesday 5 March 2024, 14:07:09.045 (a UTC value reads its UTC fields).
  const DateTime t = *DateTime::utc(2024, 3, 5, 14, 7, 9, 45);
  const DateTime midnight = *DateTime::utc(2024, 12, 31, 0, 5);
  struct Case {
    const DateTime* t;
    const char* pattern;
    const char* language;
    const char* expected;
  };
  const Case cases[] = {
      {&t, "yyyy-MM-dd HH:mm:ss.SSS", "en", "2024-03-05 14:07:09.045"},
      {&t, "yy/M/d y", "en", "24/3/5 2024"},
      {&t, "EEE, MMM d", "en", "Tue, Mar 5"},
      {&t, "EEEE MMMM MMMMM", "en", "Tuesday March M"},
      {&t, "h:mm a hh KK k", "en", "2:07 PM 02 02 14"},
      {&t, "D S SSSS", "en", "65 045 0450"},
      {&midnight, "h a k K D", "en", "12 AM 24 0 366"},
      {&t, "'at' h 'o''clock' ''", "en", "at 2 o'clock '"},
      {&t, "yyyy년 M월 d일 EEEE aa h시", "ko", "2024년 3월 5일 화요일 오후 2시"},
      {&t, "MMM EEE a", "ko", "3월 화 오후"},
      {&t, "yyyy年M月d日(EEE) a", "ja", "2024年3月5日(火) 午後"},
      {&t, "EEEE, d MMM a", "vi", "Thứ Ba, 5 thg 3 CH"},
      {&t, "MMMM LLLL", "vi", "tháng 3 Tháng 3"},
      // Letters outside the field set are literal.
      {&t, "T x!", "en", "T x!"},
  };
  for (const Case& c : cases) {
    const std::optional<QString> out =
        tixo::date_pattern::format(*c.t, QString::fromUtf8(c.pattern), QString::fromLatin1(c.language));
    ASSERT_TRUE(out.has_value()) << c.pattern;
    EXPECT_EQ(*out, QString::fromUtf8(c.expected)) << c.pattern;
  }
  for (const char* unsupported : {"z", "Z", "v", "G", "QQ"}) {
    EXPECT_FALSE(tixo::date_pattern::format(t, QString::fromLatin1(unsupported), u"en")) << unsupported;
  }
}

TEST_F(DateFormatTest, ParseToUtc) {
  EXPECT_EQ(parseToUtc("2024-03-05T10:30:00+09:00"), *DateTime::utc(2024, 3, 5, 1, 30));
  EXPECT_EQ(parseToUtc("2024-03-05T10:30:00Z"), *DateTime::utc(2024, 3, 5, 10, 30));
  // Zone-less (and any zone form the designator pattern does not name) keeps
  // the fields as written, as a UTC wall clock; microseconds survive.
  EXPECT_EQ(parseToUtc("2024-03-05 10:30:00.123456"), *DateTime::utc(2024, 3, 5, 10, 30, 0, 123, 456));
  EXPECT_EQ(parseToUtc("2024-03-05T10:30:00+0900"), *DateTime::utc(2024, 3, 5, 1, 30));
  EXPECT_TRUE(parseToUtc("2024-03-05T10:30:00").isUtc());
  EXPECT_THROW(parseToUtc("soon"), tixo::DateTimeParseError);
}

TEST_F(DateFormatTest, ChatTimeLabel) {
  app_locale::set(AppLocale::fromName(u"ko_KR"));
  struct Case {
    int hour;
    int minute;
    const char* expected;
  };
  const Case cases[] = {
      {0, 7, "오전 12:07"},  {9, 30, "오전 9:30"}, {11, 59, "오전 11:59"},
      {12, 0, "오후 12:00"}, {15, 5, "오후 3:05"}, {23, 59, "오후 11:59"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vekoChatTimeFormat(local(2024, 3, 5, c.hour, c.minute)), QString::fromUtf8(c.expected));
  }
  // The same hour and minute on another day pass; the same minute of another
  // hour does not.
  const DateTime t = local(2024, 3, 5, 15, 5, 40);
  EXPECT_EQ(vekoChatTimeFormat(t, local(2024, 2, 1, 15, 5, 1)), "pass");
  EXPECT_EQ(vekoChatTimeFormat(t, local(2024, 3, 5, 14, 5)), "오후 3:05");
  EXPECT_EQ(vekoChatTimeFormat(t, std::nullopt), "오후 3:05");

  // English puts the label after the digits.
  app_locale::set(AppLocale::fromName(u"en_US"));
  EXPECT_EQ(vekoChatTimeFormat(local(2024, 3, 5, 0, 7)), "12:07 AM");
  app_locale::set(AppLocale::fromName(u"ja_JP"));
  EXPECT_EQ(vekoChatTimeFormat(local(2024, 3, 5, 15, 7)), "午後 3:07");
}

TEST_F(DateFormatTest, ChatDateSeparator) {
  // In English the pill reads as English dates.
  app_locale::set(AppLocale::fromName(u"en_US"));
  EXPECT_EQ(vekoChatDateFormat(local(2024, 3, 5, 9, 0)), "Mar 5");
  EXPECT_EQ(vekoChatDateFormat(local(2023, 11, 21, 9, 0)), "Nov 21, 2023");
  app_locale::set(AppLocale::fromName(u"ko_KR"));
  EXPECT_EQ(vekoChatDateFormat(local(2024, 3, 5, 9, 0)), "03월 05일");
  EXPECT_EQ(vekoChatDateFormat(local(2023, 11, 21, 9, 0)), "2023년 11월 21일");
}

TEST_F(DateFormatTest, ChatDateSeparatorUsesTheYearNineHoursAhead) {
  // On a UTC machine at 16:00 on 31 December it is already the new year in
  // Korea: that year counts as this year.
  setTimeZone("UTC");
  app_locale::set(AppLocale::fromName(u"ko_KR"));
  clock_.setNowUs(utcUs(2024, 12, 31, 16, 0));
  EXPECT_EQ(vekoChatDateFormat(*DateTime::utc(2025, 1, 1, 0, 30)), "01월 01일");
  EXPECT_EQ(vekoChatDateFormat(*DateTime::utc(2024, 12, 31, 15, 0)), "2024년 12월 31일");
}

TEST_F(DateFormatTest, ChatListRowTime) {
  app_locale::set(AppLocale::fromName(u"ko_KR"));
  // 23:00 on 5 March, Korean time.
  clock_.setNowUs(utcUs(2024, 3, 5, 14, 0));
  struct Case {
    DateTime t;
    const char* expected;
  };
  const Case cases[] = {
      {local(2023, 4, 7, 10, 0), "2023. 04. 07"},
      {local(2024, 3, 5, 9, 5), "오전 09:05"},
      {local(2024, 3, 5, 15, 5), "오후 03:05"},
      {local(2024, 3, 5, 0, 30), "오전 12:30"},
      // Strictly within the last 24 hours: yesterday; at or before: the date.
      {local(2024, 3, 4, 23, 30), "어제"},
      {local(2024, 3, 4, 23, 0), "03. 04"},
      {local(2024, 3, 4, 22, 30), "03. 04"},
      {local(2024, 1, 7, 10, 0), "01. 07"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vekoChatListTimeFormat(c.t), QString::fromUtf8(c.expected)) << c.t.toString().toStdString();
  }
  app_locale::set(AppLocale::fromName(u"en_US"));
  EXPECT_EQ(vekoChatListTimeFormat(local(2024, 3, 4, 23, 30)), "Yesterday");
}

TEST_F(DateFormatTest, DateTimeFromStringAddsNineHours) {
  for (const char* zone : {"Asia/Seoul", "UTC", "America/New_York"}) {
    setTimeZone(zone);
    EXPECT_EQ(GetDateTimeFromString("2024-03-05T01:30:00Z"), *DateTime::utc(2024, 3, 5, 10, 30)) << zone;
    // A zone-less text is a UTC wall clock on every machine.
    EXPECT_EQ(GetDateTimeFromString("2024-03-05 01:30:00.000"), *DateTime::utc(2024, 3, 5, 10, 30)) << zone;
    // Not a date: the present time, plus 9 hours, read in Korean time.
    EXPECT_EQ(GetDateTimeFromString("not a date"), *DateTime::utc(2024, 3, 5, 12, 0)) << zone;
    EXPECT_EQ(GetDateTimeFromString(QString()), *DateTime::utc(2024, 3, 5, 12, 0)) << zone;
  }
}

// What the chat list's rows and the room settings' file cards show for a
// message time, on machines that are not in Korean time: "today" and
// "yesterday" are Korean days, also in the nine hours after midnight in
// Korea, when the machine's own date is still the day before.
TEST_F(DateFormatTest, ChatListTimesAreKoreanDaysOnAMachineInAnotherZone) {
  app_locale::set(AppLocale::fromName(u"ko_KR"));
  struct Case {
    qint64 now;        // the clock, UTC
    const char* sent;  // the message's utctime
    const char* shown;
  };
  const Case cases[] = {
      // 00:30 on 5 March in Korea (15:30 on the 4th in UTC).
      {utcUs(2024, 3, 4, 15, 30), "2024-03-04 15:29:00.000Z", "오전 12:29"},
      {utcUs(2024, 3, 4, 15, 30), "2024-03-04 14:59:00.000Z", "어제"},    // 23:59 on the 4th
      {utcUs(2024, 3, 4, 15, 30), "2024-03-03 23:30:00.000Z", "어제"},    // 08:30 on the 4th
      {utcUs(2024, 3, 4, 15, 30), "2024-03-03 15:10:00.000Z", "03. 04"},  // 00:10 on the 4th
      // 01:00 in Korea: a message of a minute ago is today's.
      {utcUs(2024, 3, 4, 16, 0), "2024-03-04 15:59:00.000Z", "오전 12:59"},
      // 08:59 in Korea.
      {utcUs(2024, 3, 4, 23, 59), "2024-03-04 23:58:00.000Z", "오전 08:58"},
      {utcUs(2024, 3, 4, 23, 59), "2024-03-04 15:00:00.000Z", "오전 12:00"},
      // Yesterday's 08:30 is more than a day ago: its date, never "08:30".
      {utcUs(2024, 3, 4, 23, 59), "2024-03-03 23:30:00.000Z", "03. 04"},
      {utcUs(2024, 3, 4, 23, 59), "2024-03-04 00:30:00.000Z", "어제"},  // yesterday's 09:30
      // 09:00 in Korea, midnight in UTC.
      {utcUs(2024, 3, 5, 0, 0), "2024-03-04 23:59:00.000Z", "오전 08:59"},
      {utcUs(2024, 3, 5, 0, 0), "2024-03-04 14:00:00.000Z", "어제"},
      {utcUs(2024, 3, 5, 0, 0), "2024-03-04 00:00:00.000Z", "03. 04"},
      // 01:00 on New Year's Day in Korea (16:00 on 31 December in UTC).
      {utcUs(2024, 12, 31, 16, 0), "2024-12-31 15:59:00.000Z", "오전 12:59"},
      {utcUs(2024, 12, 31, 16, 0), "2024-12-31 14:30:00.000Z", "2024. 12. 31"},
      {utcUs(2024, 12, 31, 16, 0), "2024-12-30 20:00:00.000Z", "2024. 12. 31"},
  };
  for (const char* zone : {"UTC", "America/Los_Angeles", "Asia/Seoul"}) {
    setTimeZone(zone);
    for (const Case& c : cases) {
      clock_.setNowUs(c.now);
      EXPECT_EQ(vekoChatListTimeFormat(GetDateTimeFromString(QString::fromUtf8(c.sent))),
                QString::fromUtf8(c.shown))
          << zone << " at " << DateTime::fromMicrosecondsSinceEpoch(c.now, true).toString().toStdString()
          << " for " << c.sent;
    }
  }
}

TEST_F(DateFormatTest, TheChatDatePillsYearIsKoreasOnEveryMachine) {
  app_locale::set(AppLocale::fromName(u"ko_KR"));
  for (const char* zone : {"UTC", "Asia/Seoul", "America/New_York"}) {
    setTimeZone(zone);
    // 20:00 on 31 December in Korea: the new year has not begun there.
    clock_.setNowUs(utcUs(2024, 12, 31, 11, 0));
    EXPECT_EQ(vekoChatDateFormat(GetDateTimeFromString("2024-12-31 10:00:00.000Z")), "12월 31일") << zone;
    EXPECT_EQ(vekoChatDateFormat(GetDateTimeFromString("2023-12-31 10:00:00.000Z")), "2023년 12월 31일")
        << zone;
    // 01:00 on 1 January in Korea.
    clock_.setNowUs(utcUs(2024, 12, 31, 16, 0));
    EXPECT_EQ(vekoChatDateFormat(GetDateTimeFromString("2024-12-31 15:30:00.000Z")), "01월 01일") << zone;
    EXPECT_EQ(vekoChatDateFormat(GetDateTimeFromString("2024-12-31 14:30:00.000Z")), "2024년 12월 31일")
        << zone;
  }
}

TEST_F(DateFormatTest, AdminGridLabel) {
  app_locale::set(AppLocale::fromName(u"ko_KR"));
  EXPECT_EQ(getLocalTimeFormatStringForAdmin("2024-03-05T01:30:00Z"), "2024년 3월 5일 오전 10시30분");
  EXPECT_EQ(getLocalTimeFormatStringForAdmin("2024-03-05T06:05:00Z"), "2024년 3월 5일 오후 3시5분");
  EXPECT_EQ(getLocalTimeFormatStringForAdmin("x"), "Invalid date format");
  EXPECT_EQ(getLocalTimeFormatStringForAdmin(""), "Invalid date format");
}

TEST_F(DateFormatTest, InvitationMinutesLeft) {
  const DateTime now = DateTime::now();
  struct Case {
    qint64 elapsedSeconds;
    int expected;
  };
  const Case cases[] = {{0, 60},
                        {59, 60},
                        {60, 59},
                        {59 * 60 + 59, 1},
                        {60 * 60, 0},
                        {61 * 60, -1},
                        // A start a little ahead of the clock truncates toward zero.
                        {-30, 60},
                        {-90, 61}};
  for (const Case& c : cases) {
    const DateTime start = now.subtract(DateTime::Micros(c.elapsedSeconds * kUsPerSecond));
    EXPECT_EQ(expiredRemainTime_Detail(start), c.expected) << c.elapsedSeconds;
  }
}

}  // namespace
