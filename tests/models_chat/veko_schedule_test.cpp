// The schedule record: reading (required start, lenient codes, end
// normalisation, text ranges), writing, copies, and the time checks on the
// fake clock (Seoul time).

#include "chat_test_support.h"

#include "models/model_veko_chat_data_hooks.h"
#include "models/model_veko_schedule.h"
#include "models/record_error.h"

#include <stdexcept>

using namespace chat_test;

namespace {

// The result is dereferenced at once, so pass only dates and times that exist.
tixo::DateTime local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return *tixo::DateTime::local(y, mo, d, h, mi, s);
}

// Uses EXPECT because ASSERT needs a function returning void; after bad JSON the reading still
// goes on. A RecordError from fromJson() passes through to the test.
VekoSchedulePtr readSchedule(const char* text) {
  tixo::JsonDocument doc = tixo::JsonDocument::parse(text);
  EXPECT_TRUE(doc.ok());
  return VekoSchedule::fromJson(doc.root());
}

class ScheduleTest : public ChatTest {
 protected:
  void setNow(const tixo::DateTime& t) { clock_.setNowUs(t.microsecondsSinceEpoch()); }
};

TEST_F(ScheduleTest, StartIsRequired) {
  // A missing key and an explicit null give the same error. The try block is there to compare its
  // text, and ADD_FAILURE() is reached only when nothing was thrown.
  for (const char* text : {R"({"title": "x"})", R"({"start": null})"}) {
    try {
      readSchedule(text);
      ADD_FAILURE() << text;
    } catch (const tixo::RecordError& e) {
      EXPECT_STREQ(e.what(), "Missing 'start' in schedule JSON");
    }
  }
  EXPECT_THROW(readSchedule(R"({"start": "next tuesday"})"), tixo::RecordError);
}

// Each start is valid, so the error can only come from the second value. A text that cannot be
// read as a date is treated differently: for end and updated_at it leaves the field empty instead
// of failing.
TEST_F(ScheduleTest, ValuesOfTheWrongKindFail) {
  EXPECT_THROW(readSchedule(R"({"start": "2024-05-01", "end": 5})"), tixo::RecordError);
  EXPECT_THROW(readSchedule(R"({"start": "2024-05-01", "updated_at": true})"), tixo::RecordError);
  EXPECT_THROW(readSchedule(R"({"start": "2024-05-01", "paren_type": 1})"), tixo::RecordError);
}

TEST_F(ScheduleTest, DefaultsOfAMinimalRecord) {
  // The input says allday true on purpose: the field stays false and is written back as false.
  const VekoSchedulePtr s = readSchedule(R"({"start": "2024-05-02T10:00:00", "allday": true})");
  EXPECT_EQ(s->title, "제목 없음");
  // The default is the four-letter text "null", not an empty string. The optional fields below, by
  // contrast, hold no value at all.
  EXPECT_EQ(s->userCode, "null");
  EXPECT_FALSE(s->allDay);  // never read
  EXPECT_FALSE(s->isDeleted);
  EXPECT_FALSE(s->id);
  EXPECT_FALSE(s->end);
  EXPECT_FALSE(s->parentType);
  EXPECT_FALSE(s->groupCode);
  EXPECT_FALSE(s->location);
  EXPECT_FALSE(s->textRange);
  EXPECT_FALSE(s->updatedAt);
  EXPECT_EQ(s->start, local(2024, 5, 2, 10));
  EXPECT_EQ(s->toJson()["allday"], false);
}

TEST_F(ScheduleTest, StartAndEndAreHeldInLocalTime) {
  // Seoul is nine hours ahead of UTC, so 01:00Z becomes 10:00. The end names no zone and is taken
  // as local time already.
  const VekoSchedulePtr s = readSchedule(
      R"({"start": "2024-05-02T01:00:00Z", "end": "2024-05-02 14:30", "updated_at": "2024-05-01T00:00:00.5Z"})");
  EXPECT_FALSE(s->start.isUtc());
  EXPECT_EQ(s->start, local(2024, 5, 2, 10));
  EXPECT_EQ(s->end, local(2024, 5, 2, 14, 30));
  ASSERT_TRUE(s->updatedAt);
  EXPECT_TRUE(s->updatedAt->isUtc());  // keeps its zone
  const VekoSchedulePtr noEnd = readSchedule(R"({"start": "2024-05-02", "end": "soon", "updated_at": "?"})");
  EXPECT_FALSE(noEnd->end);
  EXPECT_FALSE(noEnd->updatedAt);
}

TEST_F(ScheduleTest, CodesAreReadLeniently) {
  const struct {
    const char* json;
    std::optional<qint64> value;
  } cases[] = {
      {R"({"start": "2024-05-01", "id": 15})", 15},    {R"({"start": "2024-05-01", "id": "15"})", 15},
      {R"({"start": "2024-05-01", "id": "abc"})", {}}, {R"({"start": "2024-05-01", "id": null})", {}},
      {R"({"start": "2024-05-01", "id": 15.5})", {}},  {R"({"start": "2024-05-01"})", {}}};
  for (const auto& c : cases) EXPECT_EQ(readSchedule(c.json)->id, c.value) << c.json;
  const VekoSchedulePtr s = readSchedule(R"({"start": "2024-05-01", "parent_code": "41", "origin_code": 5,
                                             "groupcode": 3, "parent_type": "CHAT"})");
  EXPECT_EQ(s->parentCode, 41);
  EXPECT_EQ(s->originCode, 5);
  // The group code is held as text, so the number 3 becomes "3", while parent and origin codes are
  // held as numbers even when given as text.
  EXPECT_EQ(s->groupCode, QStringLiteral("3"));
  EXPECT_EQ(s->parentType, QStringLiteral("CHAT"));  // the other spelling
  // With both spellings present, paren_type wins; parent_type is only the fallback.
  EXPECT_EQ(readSchedule(R"({"start": "2024-05-01", "paren_type": "A", "parent_type": "B"})")->parentType,
            QStringLiteral("A"));
}

TEST_F(ScheduleTest, DeletedOnlyForOneOrTrue) {
  const struct {
    const char* value;
    // Each value is raw JSON pasted into the record, so "\"Y\"" is the string Y. The number 1.0
    // equals one and counts as deleted; a string does not.
    bool deleted;
  } cases[] = {{"1", true}, {"true", true}, {"1.0", true}, {"\"Y\"", false}, {"0", false}, {"false", false}};
  for (const auto& c : cases) {
    const std::string text = std::string(R"({"start": "2024-05-01", "is_deleted": )") + c.value + "}";
    EXPECT_EQ(readSchedule(text.c_str())->isDeleted, c.deleted) << c.value;
  }
  EXPECT_FALSE(readSchedule(R"({"start": "2024-05-01"})")->isDeleted);
}

// The expected times are computed when GoogleTest registers the parameters, before any SetUp runs,
// so they cannot depend on what the fixture sets up.
struct EndCase {
  const char* start;
  const char* end;
  tixo::DateTime expected;
};
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.start << " to " << c.end; }

class EndNormalisation : public ScheduleTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(EndNormalisation, EndAfterReading) {
  const std::string text =
      std::string(R"({"start": ")") + GetParam().start + R"(", "end": ")" + GetParam().end + R"("})";
  const VekoSchedulePtr s = readSchedule(text.c_str());
  // Stops the test before the empty optional would be dereferenced below.
  ASSERT_TRUE(s->end);
  EXPECT_EQ(s->end->toString(), GetParam().expected.toString());
}

// Two rules add an hour to different values. An end earlier the same day becomes the start plus
// one hour: 15:00 gives 16:00. An end in the same minute as the start is itself moved by an hour,
// so 10:00:10 keeps its seconds and gives 11:00:10. An end at midnight, or on a day before the
// start, becomes 23:59: of its own day in the first case (4 March), of the start's day in the
// second (also 4 March).
INSTANTIATE_TEST_SUITE_P(
    Ends, EndNormalisation,
    ::testing::Values(EndCase{"2025-03-05T10:00:00", "2025-03-05T10:00:00", local(2025, 3, 5, 11)},
                      EndCase{"2025-03-05T00:00:00", "2025-03-05T00:00:00", local(2025, 3, 5, 23, 59)},
                      // an end earlier that day: the start plus one hour
                      EndCase{"2025-03-05T15:00:00", "2025-03-05T10:00:00", local(2025, 3, 5, 16)},
                      EndCase{"2025-03-02T09:00:00", "2025-03-04T00:00:00", local(2025, 3, 4, 23, 59)},
                      EndCase{"2025-03-04T09:00:00", "2025-03-02T18:00:00", local(2025, 3, 4, 23, 59)},
                      EndCase{"2025-03-05T09:00:00", "2025-03-05T17:30:00", local(2025, 3, 5, 17, 30)},
                      EndCase{"2025-03-05T09:00:00", "2025-03-06T09:00:00", local(2025, 3, 6, 9)},
                      // compared by hour and minute only
                      EndCase{"2025-03-05T10:00:30", "2025-03-05T10:00:10", local(2025, 3, 5, 11, 0, 10)}));

// --- text ranges ---

TEST_F(ScheduleTest, RangeAsObjectOrJsonText) {
  const VekoSchedulePtr a = readSchedule(R"({"start": "2024-05-01", "textrange": {"start": 3, "end": 8}})");
  const VekoSchedulePtr b =
      readSchedule(R"({"start": "2024-05-01", "textrange": "{\"start\": 3, \"end\": 8}"})");
  ASSERT_TRUE(a->textRange);
  // The extra parentheses keep the preprocessor from splitting the braces at the comma into two
  // macro arguments.
  EXPECT_EQ(*a->textRange, (VekoSchedule::TextRange{3, 8}));
  EXPECT_EQ(a->textRange, b->textRange);
}

TEST_F(ScheduleTest, RangeByTextIsFoundInTheMessage) {
  const VekoSchedulePtr s =
      readSchedule(R"({"start": "2024-05-01", "message": "내일 3시 회의", "textrange": {"text": "3시"}})");
  ASSERT_TRUE(s->textRange);
  // The end is exclusive. The two letters of the first word take 0 and 1, the space 2, so the
  // searched text covers 3 and 4 and ends at 5.
  EXPECT_EQ(*s->textRange, (VekoSchedule::TextRange{3, 5}));
  // The range's own message wins over the record's; offsets count UTF-16 units.
  const VekoSchedulePtr own = readSchedule(
      R"({"start": "2024-05-01", "message": "x", "textrange": {"text": "회의", "message": "😀 회의"}})");
  // The emoji takes two UTF-16 units, 0 and 1, and the space 2, so the word starts at 3. A search
  // in the record's message "x" would find nothing.
  EXPECT_EQ(own->textRange, (VekoSchedule::TextRange{3, 5}));
}

TEST_F(ScheduleTest, RangeFailuresAreLoggedAndLeaveNoRange) {
  const VekoSchedulePtr missing =
      readSchedule(R"({"start": "2024-05-01", "message": "내일 회의", "textrange": {"text": "3시"}})");
  EXPECT_FALSE(missing->textRange);
  const QStringList lines = logLines("text not found in message: \"3시\"");
  // Must be an ASSERT: the lines below read the first entry, which would not exist in an empty
  // list.
  ASSERT_EQ(lines.size(), 1);
  EXPECT_TRUE(lines[0].startsWith("[DEBUG_SCHEDULE] "));
  EXPECT_TRUE(lines[0].contains("파싱 실패: "));

  // Drops the line logged above, so that the count after the loop covers just the five records in
  // it.
  debugReportsNotifier().clear();
  for (const char* text : {R"({"start": "2024-05-01", "textrange": "not json"})",
                           R"({"start": "2024-05-01", "textrange": [3, 8]})",
                           R"({"start": "2024-05-01", "textrange": {"start": 3, "end": "8"}})",
                           R"({"start": "2024-05-01", "textrange": {"start": 3.0, "end": 8}})",
                           R"({"start": "2024-05-01", "message": 5, "textrange": {"text": "5"}})"}) {
    EXPECT_FALSE(readSchedule(text)->textRange) << text;
  }
  EXPECT_EQ(logLines("파싱 실패: ").size(), 5);
  // A range with a start and no end gives no range either. It is read after the count, so nothing
  // is said here about whether it is logged.
  EXPECT_FALSE(readSchedule(R"({"start": "2024-05-01", "textrange": {"start": 3}})")->textRange);
}

// --- writing ---

TEST_F(ScheduleTest, WriterKeysNullsAndDateForms) {
  const VekoSchedulePtr s =
      readSchedule(R"({"start": "2025-03-05T09:00:00", "usercode": "7", "title": "회의"})");
  const tixo::Json j = s->toJson();
  // Comparing the dumped text also fixes the order of the keys. Empty values are written as null,
  // except textrange, which is left out entirely when there is none.
  EXPECT_EQ(j.dump(),
            tixo::Json::parse(R"({"id": null, "usercode": "7", "paren_type": null, "parent_code": null,
      "groupcode": null, "origin_code": null, "title": "회의", "start": "2025-03-05T09:00:00.000", "end": null,
      "allday": false, "updated_at": null, "location": null, "description": null, "is_deleted": false})")
                .dump());

  const VekoSchedulePtr full = readSchedule(
      R"({"id": 9, "usercode": "7", "paren_type": "CHAT", "parent_code": 41, "groupcode": "3", "origin_code": 5,
          "title": "발표", "start": "2025-03-05T09:00:00.123456", "end": "2025-03-05T10:30:00",
          "updated_at": "2025-03-01T00:00:00Z", "location": "강당", "description": "준비물 없음",
          "textrange": {"start": 0, "end": 2}, "is_deleted": 1})");
  const tixo::Json f = full->toJson();
  // Microseconds are written in full when there are any; otherwise three digits follow the point.
  // Local times carry no zone suffix, while updated_at keeps its Z.
  EXPECT_EQ(f["start"], "2025-03-05T09:00:00.123456");
  EXPECT_EQ(f["end"], "2025-03-05T10:30:00.000");
  EXPECT_EQ(f["updated_at"], "2025-03-01T00:00:00.000Z");
  EXPECT_EQ(f["textrange"], tixo::Json::parse(R"({"start": 0, "end": 2})"));
  EXPECT_EQ(f["is_deleted"], true);
  std::vector<std::string> keys;
  for (auto it = f.begin(); it != f.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "usercode", "paren_type", "parent_code", "groupcode",
                                            "origin_code", "title", "start", "end", "allday", "updated_at",
                                            "location", "description", "textrange", "is_deleted"}));
  // Read back: the same record.
  EXPECT_EQ(VekoSchedule::fromJson(f)->toJson(), f);
}

TEST_F(ScheduleTest, CopyIsIndependentAndSetDataStartsThePastCheckOver) {
  setNow(local(2025, 3, 5, 12));
  const VekoSchedulePtr past = readSchedule(R"({"start": "2025-03-05T09:00:00", "title": "아침"})");
  // This call also sets the memo that the later checks depend on: once found past, a schedule
  // keeps that answer.
  EXPECT_TRUE(past->checkPastSchedule());
  const VekoSchedulePtr copy = past->copy();
  EXPECT_NE(copy.get(), past.get());
  EXPECT_EQ(copy->toJson(), past->toJson());
  copy->title = QStringLiteral("바뀜");
  EXPECT_EQ(past->title, "아침");

  const VekoSchedulePtr later = readSchedule(R"({"start": "2025-03-06T09:00:00", "title": "내일", "id": 4})");
  // Copies the values into the same object and clears the memo. Without the clearing, the check
  // below would still say past although the start is now tomorrow.
  past->setData(*later);
  EXPECT_EQ(past->title, "내일");
  EXPECT_EQ(past->id, 4);
  EXPECT_EQ(past->start, later->start);
  EXPECT_FALSE(past->checkPastSchedule());  // moved to tomorrow: no longer past
  past->setData(*readSchedule(R"({"start": "2025-03-05T08:00:00"})"));
  EXPECT_TRUE(past->checkPastSchedule());
  // Assigning the field goes round setData(), so the memo from the check above still answers, even
  // though the start is tomorrow again.
  past->start = later->start;  // a plain field change keeps the memo
  EXPECT_TRUE(past->checkPastSchedule());
  // The copy takes the new start but not the memo, so it works the answer out afresh and finds
  // tomorrow.
  EXPECT_FALSE(past->copy()->checkPastSchedule());  // a copy starts without it
}

// --- time checks ---

TEST_F(ScheduleTest, StartAtMidnightWithoutEndLastsTheWholeDay) {
  // Without an end, a start at 00:00 or 00:01 is taken to last until its day is over, so at 23:30
  // it is not past. A start at 00:02 is an ordinary time and has been past since then.
  setNow(local(2025, 3, 5, 23, 30));
  EXPECT_FALSE(readSchedule(R"({"start": "2025-03-05T00:01:00"})")->checkPastSchedule());
  EXPECT_FALSE(readSchedule(R"({"start": "2025-03-05T00:00:00"})")->checkPastSchedule());
  EXPECT_TRUE(readSchedule(R"({"start": "2025-03-05T00:02:00"})")->checkPastSchedule());
  setNow(local(2025, 3, 5, 0, 1, 30));
  EXPECT_FALSE(readSchedule(R"({"start": "2025-03-05T00:02:00"})")->checkPastSchedule());
  // One second into the next day: the whole-day rule ends with the calendar day of the start.
  setNow(local(2025, 3, 6, 0, 0, 1));
  EXPECT_TRUE(readSchedule(R"({"start": "2025-03-05T00:01:00"})")->checkPastSchedule());
}

TEST_F(ScheduleTest, PastOnceMeansPastForGood) {
  setNow(local(2025, 3, 5, 9));
  const VekoSchedulePtr s = readSchedule(R"({"start": "2025-03-05T08:00:00", "end": "2025-03-05T10:00:00"})");
  // A negative answer is not kept. The same object is asked again an hour later and then says
  // past.
  EXPECT_FALSE(s->isPastSchedule());
  setNow(local(2025, 3, 5, 10));  // exactly at the end: later-than is strict
  EXPECT_TRUE(s->isPastSchedule());
  // The clock goes back into the running hour, where a fresh check would say not past. Only the
  // memo explains the result.
  setNow(local(2025, 3, 5, 9));
  EXPECT_TRUE(s->isPastSchedule());
}

TEST_F(ScheduleTest, TodayOngoingAndUpcoming) {
  setNow(local(2025, 3, 5, 12));
  const auto check = [](const char* text) { return readSchedule(text); };
  // Noon lies between 09:00 and 15:00: the schedule is running, so it is neither upcoming nor
  // finished.
  const VekoSchedulePtr running = check(R"({"start": "2025-03-05T09:00:00", "end": "2025-03-05T15:00:00"})");
  EXPECT_TRUE(running->_checkIsTodaySchedule());
  EXPECT_TRUE(running->_isOngoingOnToday());
  EXPECT_FALSE(running->_checkIsUpcomingSchedule());
  EXPECT_FALSE(running->_checkIsTodayTerminatedSchedule());

  const VekoSchedulePtr ended = check(R"({"start": "2025-03-05T09:00:00", "end": "2025-03-05T11:00:00"})");
  EXPECT_FALSE(ended->_checkIsTodaySchedule());
  EXPECT_FALSE(ended->_isOngoingOnToday());
  EXPECT_TRUE(ended->_checkIsTodayTerminatedSchedule());

  const VekoSchedulePtr laterToday = check(R"({"start": "2025-03-05T18:00:00"})");
  EXPECT_TRUE(laterToday->_checkIsTodaySchedule());
  EXPECT_TRUE(laterToday->_isOngoingOnToday());
  EXPECT_TRUE(laterToday->_checkIsUpcomingSchedule());

  // Without an end, a start earlier today counts as ongoing and as terminated today at once, so
  // callers must not treat these two answers as excluding each other.
  const VekoSchedulePtr morning = check(R"({"start": "2025-03-05T08:00:00"})");
  EXPECT_TRUE(morning->_checkIsTodaySchedule());  // no end: today is enough
  EXPECT_TRUE(morning->_isOngoingOnToday());
  EXPECT_TRUE(morning->_checkIsTodayTerminatedSchedule());

  // Without an end, ongoing holds for a start today or on a later day, so next week's schedule
  // passes although it is not one of today's.
  const VekoSchedulePtr nextWeek = check(R"({"start": "2025-03-12T08:00:00"})");
  EXPECT_FALSE(nextWeek->_checkIsTodaySchedule());
  EXPECT_TRUE(nextWeek->_isOngoingOnToday());
  EXPECT_TRUE(nextWeek->_checkIsUpcomingSchedule());
  const VekoSchedulePtr future = check(R"({"start": "2025-03-12T08:00:00", "end": "2025-03-12T09:00:00"})");
  EXPECT_FALSE(future->_isOngoingOnToday());  // with an end: only while it runs

  // The start lies on an earlier day, so it is neither ongoing nor among those that ended today,
  // although it is past.
  const VekoSchedulePtr yesterday = check(R"({"start": "2025-03-04T08:00:00"})");
  EXPECT_FALSE(yesterday->_checkIsTodaySchedule());
  EXPECT_FALSE(yesterday->_isOngoingOnToday());
  EXPECT_FALSE(yesterday->_checkIsTodayTerminatedSchedule());
}

TEST_F(ScheduleTest, DaysUntilCountCalendarDays) {
  // The first and last minute of the same day must give the same counts. At 23:59 the next
  // midnight is one minute off and still counts as 1 day.
  for (const auto& now : {local(2025, 3, 5, 0, 0), local(2025, 3, 5, 23, 59)}) {
    setNow(now);
    EXPECT_FALSE(readSchedule(R"({"start": "2025-03-05T23:00:00"})")->daysUntilStart());
    EXPECT_EQ(readSchedule(R"({"start": "2025-03-06T00:00:00"})")->daysUntilStart(), 1);
    EXPECT_EQ(readSchedule(R"({"start": "2025-03-06T23:59:00"})")->daysUntilStart(), 1);
    // 26 days are left in March after the 5th, and 5 more in April make 31.
    EXPECT_EQ(readSchedule(R"({"start": "2025-04-05T12:00:00"})")->daysUntilStart(), 31);
    // A start today or before gives no value, not 0 or a negative number.
    EXPECT_FALSE(readSchedule(R"({"start": "2025-03-01T12:00:00"})")->daysUntilStart());
  }
  setNow(local(2025, 3, 5, 12));
  EXPECT_FALSE(readSchedule(R"({"start": "2025-03-01T09:00:00"})")->daysUntilEnd());
  // The end is still eight hours off, but it falls on today, so there is no day to count.
  EXPECT_FALSE(
      readSchedule(R"({"start": "2025-03-01T09:00:00", "end": "2025-03-05T20:00:00"})")->daysUntilEnd());
  EXPECT_EQ(readSchedule(R"({"start": "2025-03-01T09:00:00", "end": "2025-03-08T20:00:00"})")->daysUntilEnd(),
            3);
}

TEST_F(ScheduleTest, TimeSinceCompletion) {
  setNow(local(2025, 3, 5, 12));
  // The start is an hour ahead, so the result stops at zero instead of going negative.
  EXPECT_EQ(readSchedule(R"({"start": "2025-03-05T13:00:00"})")->durationPassedSinceCompletion(),
            std::chrono::microseconds(0));
  EXPECT_EQ(readSchedule(R"({"start": "2025-03-05T09:00:00", "end": "2025-03-05T11:30:00"})")
                ->durationPassedSinceCompletion(),
            std::chrono::minutes(30));
  // With no end, the time runs from the start: 10:00 to 12:00 is two hours.
  EXPECT_EQ(readSchedule(R"({"start": "2025-03-05T10:00:00"})")->durationPassedSinceCompletion(),
            std::chrono::hours(2));
}

TEST_F(ScheduleTest, SameDayComparesCalendarFields) {
  EXPECT_TRUE(VekoSchedule::isSameDay(local(2025, 3, 5, 0), local(2025, 3, 5, 23, 59)));
  // One minute apart but on different dates, while the pair above is almost 24 hours apart and
  // matches. The last pair shows that the year counts too.
  EXPECT_FALSE(VekoSchedule::isSameDay(local(2025, 3, 5, 23, 59), local(2025, 3, 6, 0)));
  EXPECT_FALSE(VekoSchedule::isSameDay(local(2025, 3, 5), local(2024, 3, 5)));
}

TEST_F(ScheduleTest, ChatDriverOfAChatSchedule) {
  QStringList asked;
  // The hook returns null, so all three results below are null whatever happens. What tells the
  // cases apart is the list of rooms asked for.
  tixo::models::model_hooks::setGetChatDataByRoomCode([&asked](const QString& room) {
    asked << room;
    return VekoChatDataPtr();
  });
  EXPECT_FALSE(readSchedule(R"({"start": "2025-03-05", "paren_type": "CHAT", "origin_code": "55"})")
                   ->_getChatDriver());
  EXPECT_FALSE(
      readSchedule(R"({"start": "2025-03-05", "paren_type": "BOX", "origin_code": 56})")->_getChatDriver());
  EXPECT_FALSE(readSchedule(R"({"start": "2025-03-05", "paren_type": "CHAT"})")->_getChatDriver());
  // Only the record with type CHAT and an origin code reaches the hook, and the code is passed as
  // text. The BOX record and the one without an origin stop before it.
  EXPECT_EQ(asked, QStringList{"55"});
  // The lambda refers to the local list, and this fixture has no TearDown of its own to reset the
  // hook, so it is done here.
  tixo::models::model_hooks::setGetChatDataByRoomCode({});
}

}  // namespace
