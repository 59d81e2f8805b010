// The schedule parser: Korean dates, times and ranges in message lines, with
// the reference 1 March 2025 and the clock at that moment.

#include "foundation/schedule_parser.h"
#include "schedule_core_support.h"

#include <qcoro/qcorotask.h>

namespace schedule_core_test {
namespace {

// One expected candidate, in Seoul time. A line without a range still has an end here, because the
// parser gives such a candidate one hour: 14:00 becomes 14:00 to 15:00.
struct Expect {
  tixo::DateTime start;
  tixo::DateTime end;
};

// A row of the table below. The entries of expected stand in the order the parser returns them,
// and an empty list means that the text yields nothing.
struct ParseCase {
  const char* what;
  QString text;
  std::vector<Expect> expected;
  bool filterQuestion = false;
  // Left empty, the row is parsed against the usual reference, midnight of 1 March 2025.
  std::optional<tixo::DateTime> reference = std::nullopt;
};

class ParserTest : public ClockTest {
 protected:
  // The parser weighs candidates against the clock as well as the reference it is given. Without a
  // fixed clock the real date would make the March 2025 cases past.
  void SetUp() override { setNow(local(2025, 3, 1)); }
  ScheduleParser parser_;
};

TEST_F(ParserTest, FindsTheCandidatesOfEachLine) {
  const tixo::DateTime ref = local(2025, 3, 1);
  // Some rows need arithmetic. 2025.3.5 also matches as 25.3, month 25 and day 3: 24 months roll
  // over into two years, which gives 3 January 2027. Day 32 of March becomes 1 April, and 25시 on
  // the 5th becomes 01:00 on the 6th. A span counts its first day, so three days from the 5th end
  // on the 7th at 23:59, while the start keeps the default noon.
  const ParseCase cases[] = {
      {"date and afternoon hour",
       QStringLiteral("3월 5일 오후 2시 회의"),
       {{local(2025, 3, 5, 14), local(2025, 3, 5, 15)}}},
      {"a full date and its month-day part give one",
       QStringLiteral("2025년 3월 5일 14시"),
       {{local(2025, 3, 5, 14), local(2025, 3, 5, 15)}}},
      {"slash date, colon time",
       QStringLiteral("3/5 14:30 회의"),
       {{local(2025, 3, 5, 14, 30), local(2025, 3, 5, 15, 30)}}},
      {"a range takes the start's AM/PM word",
       QStringLiteral("3월 5일 오후 2시 ~ 4시"),
       {{local(2025, 3, 5, 14), local(2025, 3, 5, 16)}}},
      {"부터 ... 까지 is no range",
       QStringLiteral("3월 5일 오후 2시부터 4시까지"),
       {{local(2025, 3, 5, 14), local(2025, 3, 5, 15)}}},
      {"no time: noon", QStringLiteral("3월 5일"), {{local(2025, 3, 5, 12), local(2025, 3, 5, 13)}}},
      {"오전 12시 is midnight",
       QStringLiteral("3월 5일 오전 12시"),
       {{local(2025, 3, 5, 0), local(2025, 3, 5, 1)}}},
      {"an uncertainty word drops the line", QStringLiteral("3월 5일 회의, 장소 미정"), {}},
      {"a question, filtered", QStringLiteral("3월 5일에 만날까?"), {}, true},
      {"a question, not filtered",
       QStringLiteral("3월 5일에 만날까?"),
       {{local(2025, 3, 5, 12), local(2025, 3, 5, 13)}}},
      {"before the reference", QStringLiteral("3월 5일"), {}, false, local(2025, 3, 10)},
      {"a dotted full date and the month-day match inside it",
       QStringLiteral("2025.3.5 회의"),
       {{local(2025, 3, 5, 12), local(2025, 3, 5, 13)}, {local(2027, 1, 3, 12), local(2027, 1, 3, 13)}}},
      {"the same date on two lines stays twice",
       QStringLiteral("3월 5일\n3월 5일"),
       {{local(2025, 3, 5, 12), local(2025, 3, 5, 13)}, {local(2025, 3, 5, 12), local(2025, 3, 5, 13)}}},
      {"an empty text", QString(), {}},
      {"a range may end before its start",
       QStringLiteral("3월 5일 오전 11시 ~ 1시"),
       {{local(2025, 3, 5, 11), local(2025, 3, 5, 1)}}},
      {"a bare day is of the reference's month",
       QStringLiteral("15일 회의"),
       {{local(2025, 3, 15, 12), local(2025, 3, 15, 13)}}},
      {"a span of days",
       QStringLiteral("2025.3.5부터 3일간 수련회"),
       {{local(2025, 3, 5, 12), local(2025, 3, 7, 23, 59)}}},
      {"a number of days after a date is a duration, not the 3rd",
       QStringLiteral("3월 5일부터 3일간 수련회"),
       {{local(2025, 3, 5, 12), local(2025, 3, 5, 13)}}},
      {"nights and days are a duration",
       QStringLiteral("2박 3일 수학여행 3월 5일 출발"),
       {{local(2025, 3, 5, 12), local(2025, 3, 5, 13)}}},
      {"days with 동안 are a duration", QStringLiteral("15일 동안 방학"), {}},
      {"a bare day before other words stays a day",
       QStringLiteral("15일 간담회"),
       {{local(2025, 3, 15, 12), local(2025, 3, 15, 13)}}},
      {"a no-break space is white space",
       QStringLiteral("3월\u00A05일 오후\u00A02시"),
       {{local(2025, 3, 5, 14), local(2025, 3, 5, 15)}}},
      {"full-width digits are not numbers", QStringLiteral("３월 ５일"), {}},
      {"month and day roll over",
       QStringLiteral("3월 32일"),
       {{local(2025, 4, 1, 12), local(2025, 4, 1, 13)}}},
      {"hours past 23 roll into the next day",
       QStringLiteral("3월 5일 25시"),
       {{local(2025, 3, 6, 1), local(2025, 3, 6, 2)}}},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.what);
    const QList<Schedule> got = parser_.parse(c.text, c.reference.value_or(ref), c.filterQuestion);
    // The sizes must agree before the loop indexes got by the positions in expected. A mismatch
    // leaves the whole test, so the rows after it are not run.
    ASSERT_EQ(got.size(), qsizetype(c.expected.size())) << c.text.toStdString();
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_TRUE(got[qsizetype(i)].title.isEmpty());
      EXPECT_EQ(got[qsizetype(i)].start.toString(), c.expected[i].start.toString());
      EXPECT_EQ(got[qsizetype(i)].end.toString(), c.expected[i].end.toString());
    }
  }
}

// The end decides, not the start. At 16:00 the default hour from 14:00 to 15:00 is over, while
// 14:00 to 17:00 has begun but still has an hour to run.
TEST_F(ParserTest, DropsCandidatesThatAreWhollyPast) {
  setNow(local(2025, 3, 5, 16));
  // The reference is older than the date, but both its start and end are gone.
  EXPECT_TRUE(parser_.parse(QStringLiteral("3월 5일 오후 2시"), local(2025, 3, 1)).isEmpty());
  // Still running at 16:00: kept.
  EXPECT_EQ(parser_.parse(QStringLiteral("3월 5일 오후 2시 ~ 5시"), local(2025, 3, 1)).size(), 1);
}

TEST_F(ParserTest, LogFormOfACandidate) {
  const Schedule s{QString(), local(2025, 3, 5, 14), local(2025, 3, 5, 15)};
  EXPECT_EQ(s.toString(), QStringLiteral(": 2025-03-05 14:00 ~ 2025-03-05 15:00"));
}

// A hit keeps the line before it and the line after it. In the seven-line text the hits are the
// second and the sixth line, so z, which touches neither, is dropped. Lines are trimmed and blank
// ones removed before neighbours are chosen: A counts as next to B although an empty line
// separates them.
TEST_F(ParserTest, ContextsAreTheHitLinesWithTheirNeighbours) {
  // waitFor blocks until the coroutine ends, so the text passed by reference outlives its use
  // there.
  const auto run = [&](const QString& text) { return QCoro::waitFor(parser_.extractScheduleContexts(text)); };
  EXPECT_EQ(run(QString()), QString());
  EXPECT_EQ(run(QStringLiteral("A\nB 3월 5일\nC\nD")), QStringLiteral("A\nB 3월 5일\nC"));
  EXPECT_EQ(run(QStringLiteral("  A  \r\n\r\nB 3월 5일 회의\r\nC")), QStringLiteral("A\nB 3월 5일 회의\nC"));
  // Two hits share their neighbours; far lines stay out.
  EXPECT_EQ(run(QStringLiteral("x\n3월 5일\ny\nz\nw\n3월 9일\nv")),
            QStringLiteral("x\n3월 5일\ny\nw\n3월 9일\nv"));
  // A line of digits only (a phone number) is never parsed.
  EXPECT_EQ(run(QStringLiteral("010\n0312345678\nq")), QString());
}

}  // namespace
}  // namespace schedule_core_test
