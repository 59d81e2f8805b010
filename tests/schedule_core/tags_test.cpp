// The tags, relative times and subtitles of schedules, and the record's share
// text and event request, against a fixed clock in Seoul.

#include "models/schedule_tags.h"
#include "platform/system_launcher.h"
#include "schedule_core_support.h"

namespace schedule_core_test {
namespace {

using namespace std::chrono_literals;
using tixo::models::schedule_tags::ScheduleTag;

// Empty optionals carry meaning here: no end is an open schedule, and no expected tag means that
// none must be built.
struct TagCase {
  const char* what;
  tixo::DateTime now;
  tixo::DateTime start;
  std::optional<tixo::DateTime> end;
  std::optional<ScheduleTag> expected;
};

// Reads the text as UTF-8 for its Hangul and emoji. fromRgba keeps the alpha of the colour, which
// the plain QColor constructor for a QRgb ignores.
ScheduleTag tag(const char* text, QRgb color) {
  return ScheduleTag{QString::fromUtf8(text), QColor::fromRgba(color)};
}

// Adds nothing of its own. gtest builds a new fixture for each test and the base constructor sets
// Korean labels again, so the test that switches to English does not affect the next one.
class TagsTest : public ClockTest {};

// Without an end the start serves as the end, so 09:00 seen at 10:00 ended an hour ago. Starts at
// 00:00 and 00:01 are the exception: seen at 15:00, they still get today's tag.
TEST_F(TagsTest, TagFollowsTheScheduleAndTheClock) {
  using namespace tixo::models::schedule_tags;
  const tixo::DateTime ten = local(2025, 3, 14, 10);
  // Many rows sit on an edge. From 8 March 11:00 to the 14th at 10:00 is 5 days 23 hours and still
  // tagged; an end one hour earlier makes it 6 days and gives no tag. A start later today counts
  // down below 12 hours and gets the plain day tag at exactly 12. Other days go by the calendar:
  // 16 March 00:05 is D-2 though it is 38 hours 5 minutes away, and an end on 18 March 01:00 is
  // D-4 with 3 days 15 hours left.
  const TagCase cases[] = {
      {"ended 5 days 23 hours ago", ten, local(2025, 3, 8, 9), local(2025, 3, 8, 11),
       tag("5일 23시간 전 종료", kGrey)},
      {"ended 6 days ago", ten, local(2025, 3, 8, 8), local(2025, 3, 8, 10), std::nullopt},
      {"ended 30 seconds ago", ten, local(2025, 3, 14, 9), local(2025, 3, 14, 9, 59, 30),
       tag("방금 전 종료", kGrey)},
      {"today, in 11 h 59 min", ten, local(2025, 3, 14, 21, 59), std::nullopt,
       tag("11 시간 59분 전", kPinkAccent)},
      {"today, in exactly 12 h", ten, local(2025, 3, 14, 22), std::nullopt, tag("🕒 오늘", kBlue)},
      {"today, in 40 seconds", ten, local(2025, 3, 14, 10, 0, 40), std::nullopt, tag("지금", kPinkAccent)},
      {"today, in 1 h 5 min", ten, local(2025, 3, 14, 11, 5), std::nullopt,
       tag("1 시간  5분 전", kPinkAccent)},
      {"today, in 2 h", ten, local(2025, 3, 14, 12), std::nullopt, tag("2시간 전", kPinkAccent)},
      {"today, in 3 min", ten, local(2025, 3, 14, 10, 3), std::nullopt, tag("3분 전", kPinkAccent)},
      {"running, 30 s left", ten, local(2025, 3, 14, 9), local(2025, 3, 14, 10, 0, 30),
       tag("🕒 진행 중 종료되었습니다.", kRed)},
      {"running, 13 h left", ten, local(2025, 3, 14, 9), local(2025, 3, 14, 23), tag("🕒 진행 중", kRed)},
      {"running, 1 h 20 min left", ten, local(2025, 3, 14, 9), local(2025, 3, 14, 11, 20),
       tag("🕒 진행 중 1 시간 20분 남음", kRed)},
      {"no end, today at 00:00", local(2025, 3, 14, 15), local(2025, 3, 14, 0), std::nullopt,
       tag("🕒 오늘", kBlue)},
      {"no end, today at 00:01", local(2025, 3, 14, 15), local(2025, 3, 14, 0, 1), std::nullopt,
       tag("🕒 오늘", kBlue)},
      {"no end, today at 09:00, seen at 10:00", ten, local(2025, 3, 14, 9), std::nullopt,
       tag("1시간 전 종료", kGrey)},
      {"since yesterday, ends today", ten, local(2025, 3, 13, 9), local(2025, 3, 14, 18),
       tag("⏰ 오늘 종료", kRed)},
      {"since yesterday, ends tomorrow", ten, local(2025, 3, 13, 9), local(2025, 3, 15, 18),
       tag("내일 종료", kRed)},
      {"since yesterday, 2 days left", ten, local(2025, 3, 13, 9), local(2025, 3, 16, 18),
       tag("진행 중 (D-2)", kRed)},
      {"since yesterday, 4 days left", ten, local(2025, 3, 13, 9), local(2025, 3, 18, 1),
       tag("진행 중 (D-4)", kBlue)},
      {"tomorrow with an end", ten, local(2025, 3, 15, 9), local(2025, 3, 15, 10),
       tag("내일 시작", kPinkAccent)},
      {"tomorrow without one", ten, local(2025, 3, 15, 23, 59), std::nullopt, tag("내일", kPinkAccent)},
      {"in two days", ten, local(2025, 3, 16, 0, 5), std::nullopt, tag("D-2", kPinkAccent)},
      {"in five days", ten, local(2025, 3, 19, 9), std::nullopt, tag("D-5", kBlue)},
  };
  for (const TagCase& c : cases) {
    SCOPED_TRACE(c.what);
    // buildScheduleTag is given no time and goes by the clock, so the clock has to be set before
    // the call.
    setNow(c.now);
    VekoSchedulePtr s = schedule(c.start, c.end);
    const std::optional<ScheduleTag> got = buildScheduleTag(*s);
    // Both tags must be present or both absent before they are compared, since the branch below
    // checks got alone and then reads expected too.
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << (got ? got->text.toStdString() : "none");
    if (got) {
      EXPECT_EQ(got->text, c.expected->text);
      EXPECT_EQ(got->color, c.expected->color);
    }
  }
}

TEST_F(TagsTest, EnglishTagsAndSubtitlesAreEnglishThroughout) {
  tixo::app_locale::set(tixo::AppLocale::fromName(u"en_US"));
  setNow(local(2025, 3, 14, 10));
  VekoSchedulePtr s = schedule(local(2025, 3, 14, 9), local(2025, 3, 14, 11, 20));
  EXPECT_EQ(tixo::models::schedule_tags::buildScheduleTag(*s)->text,
            QStringLiteral("🕒 Ongoing 1 hr 20 min left"));
  EXPECT_EQ(tixo::models::schedule_tags::countdownText(2h + 5min, true), QStringLiteral("in 2 hr 5 min"));
  EXPECT_EQ(tixo::models::schedule_tags::formatRelativeDuration(24h + 3h + 5min),
            QStringLiteral("1 day 3 hr 5 min ago"));
  EXPECT_EQ(tixo::models::schedule_tags::formatScheduleSubtitle(*schedule(local(2025, 3, 14, 15, 30))),
            QStringLiteral("Mar 14 3:30 PM"));
  EXPECT_EQ(tixo::models::schedule_tags::formatScheduleSubtitle(
                *schedule(local(2025, 3, 14, 15), local(2025, 3, 14, 16))),
            QStringLiteral("Mar 14 3 PM ~ Mar 14 4 PM"));
}

// The duration is split into days, hours and minutes, and parts that are zero are left out: 24 h
// 20 min 30 s shows no hours and loses its seconds. Below one minute no part would remain, so 59 s
// gets a wording of its own.
TEST_F(TagsTest, RelativeDurations) {
  using tixo::models::schedule_tags::formatRelativeDuration;
  EXPECT_EQ(formatRelativeDuration(59s), QStringLiteral("방금 전"));
  EXPECT_EQ(formatRelativeDuration(24h + 3h + 5min), QStringLiteral("1일 3시간 5분 전"));
  EXPECT_EQ(formatRelativeDuration(2h), QStringLiteral("2시간 전"));
  EXPECT_EQ(formatRelativeDuration(24h + 20min + 30s), QStringLiteral("1일 20분 전"));
}

TEST_F(TagsTest, SubtitlesShowTheYearOnlyOutsideTheCurrentOne) {
  setNow(local(2025, 3, 1));
  using tixo::models::schedule_tags::formatScheduleSubtitle;
  EXPECT_EQ(formatScheduleSubtitle(*schedule(local(2025, 3, 14, 15, 30))),
            QStringLiteral("3월 14일 오후 3시 30분"));
  EXPECT_EQ(formatScheduleSubtitle(*schedule(local(2025, 3, 14, 15), local(2025, 3, 14, 16))),
            QStringLiteral("3월 14일 오후 3시 ~ 3월 14일 오후 4시"));
  // From 00:00 to 23:59 the range covers whole days, so neither side shows a time.
  EXPECT_EQ(formatScheduleSubtitle(*schedule(local(2025, 3, 14), local(2025, 3, 16, 23, 59))),
            QStringLiteral("3월 14일 ~ 3월 16일"));
  // Each side is judged by itself: the start lies in the clock's year and shows none, while the
  // end falls in 2026 and does.
  EXPECT_EQ(formatScheduleSubtitle(*schedule(local(2025, 12, 31, 22), local(2026, 1, 1, 1))),
            QStringLiteral("12월 31일 오후 10시 ~ 2026년 1월 1일 오전 1시"));
  // A start at 00:30 is treated like one without a time and shows the date alone; from the next
  // row on, 01:00 shows its hour.
  EXPECT_EQ(formatScheduleSubtitle(*schedule(local(2025, 3, 14, 0, 30))), QStringLiteral("3월 14일"));
  EXPECT_EQ(formatScheduleSubtitle(*schedule(local(2025, 3, 14, 1))), QStringLiteral("3월 14일 오전 1시"));
  EXPECT_EQ(formatScheduleSubtitle(*schedule(local(2024, 12, 30, 9, 5))),
            QStringLiteral("2024년 12월 30일 오전 9시 5분"));
}

TEST_F(TagsTest, ShareTextAndEventRequest) {
  setNow(local(2025, 3, 1));
  VekoSchedulePtr s = schedule(local(2025, 3, 14, 15), local(2025, 3, 14, 16));
  s->description = QStringLiteral("준비물 없음");
  EXPECT_EQ(s->toShareMessage(),
            QStringLiteral("회의\n\n기간: 3월 14일 오후 3시 ~ 3월 14일 오후 4시\n설명: 준비물 없음"));
  // With an empty title the text begins at the date line. Without an end that line is labelled 날짜
  // instead of 기간, and the empty description leaves no line behind.
  VekoSchedulePtr untitled = schedule(local(2025, 3, 14, 15), std::nullopt, QString());
  untitled->location = QStringLiteral("도서관");
  EXPECT_EQ(untitled->toShareMessage(), QStringLiteral("날짜: 3월 14일 오후 3시\n장소: 도서관"));

  const tixo::platform::CalendarEventRequest timed = s->toEvent();
  EXPECT_EQ(timed.title, QStringLiteral("회의"));
  EXPECT_EQ(timed.description, QStringLiteral("준비물 없음"));
  EXPECT_EQ(timed.location, QString());
  EXPECT_EQ(timed.end, local(2025, 3, 14, 16));
  EXPECT_FALSE(timed.allDay);
  // Without an end the event becomes an all-day one that closes at the last second of the start's
  // day, although the start itself is at 15:00.
  const tixo::platform::CalendarEventRequest whole = untitled->toEvent();
  EXPECT_TRUE(whole.allDay);
  EXPECT_EQ(whole.end, local(2025, 3, 14, 23, 59, 59));
}

}  // namespace
}  // namespace schedule_core_test
