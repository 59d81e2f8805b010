// A logout or a new login resets the cache; the reaction and schedule
// holders then hold nothing of the previous account, in memory or in their
// tables, even for answers that were still on their way.

#include "holders_fixture.h"
#include "store/store_schema.h"

#include <QSignalSpy>

namespace holders_test {
namespace {

// The raw string keeps its backslashes, so emotioninfo reaches the holder as JSON text inside the
// JSON answer and has to be parsed a second time.
const char kReactionA[] = R"([{"emotioncode": "61", "usercode": "7", "parenttype": "MSG", "parentcode": "101",
  "origincode": "55", "emotioninfo": "[{\"expression\":\"👍\"}]", "insertdate": "2024-03-01 10:00:00",
  "modifydate": "2024-03-01 10:00:00", "del_yn": "N"}])";
// Same room 55 as account A but another user, message and code. Anything of A's that survived
// would land in the very room B asks for.
const char kReactionB[] = R"([{"emotioncode": "62", "usercode": "8", "parenttype": "MSG", "parentcode": "201",
  "origincode": "55", "emotioninfo": "[{\"expression\":\"❤️\"}]", "insertdate": "2024-03-02 10:00:00",
  "modifydate": "2024-03-02 10:00:00", "del_yn": "N"}])";
const char kScheduleA[] = R"([{"id": 71, "usercode": "7", "paren_type": "CHAT", "parent_code": 101,
  "origin_code": 55, "title": "A", "start": "2024-05-10T08:00:00", "updated_at": "2024-05-02T00:00:00Z"}])";
const char kScheduleB[] = R"([{"id": 72, "usercode": "8", "paren_type": "CHAT", "parent_code": 201,
  "origin_code": 55, "title": "B", "start": "2024-05-10T08:00:00", "updated_at": "2024-05-03T00:00:00Z"}])";

class AccountChange : public HoldersTest {
 protected:
  EMOTION_INTERFACE_PROVIDER& emotions() { return EMOTION_INTERFACE_INSTANCE(); }
  SCHEDULE_INTERFACE_PROVIDER& schedules() { return SCHEDULE_INTERFACE_INSTANCE(); }

  // Account A's reactions and schedules, fetched and written.
  void loadAccountA() {
    server_.setAnswer("/getemotion", FakeAnswer::json(kReactionA));
    server_.setAnswer("/getchatschedule2Gzip", FakeAnswer::gzipJson(kScheduleA));
    // An ASSERT that fails here leaves only this helper; the calling test goes on with its next
    // line.
    ASSERT_EQ(run(emotions().getEmotionAsList(kMe, "55")).size(), 1);
    ASSERT_EQ(run(schedules().getChatSchedules2(kMe)).size(), 1);
    // The fetch can finish before its rows are written. Waiting for one row in each table makes
    // sure the reset or clear that follows has something to remove.
    ASSERT_EQ(waitForRows(tixo::store::table::emotionpool, 1).size(), 1u);
    ASSERT_EQ(waitForRows(tixo::store::table::schedulepool, 1).size(), 1u);
  }

  // Looks at each holder in three places: the current pool, the pool loaded from the local
  // database, and the table itself. A record left in the table would come back with the next load
  // even if memory were empty.
  void expectNothingHeld() {
    EXPECT_TRUE(emotions().emotionPool().isEmpty());
    EXPECT_TRUE(emotions().emotionPoolFromLocalDB().isEmpty());
    EXPECT_TRUE(schedules().schedulePool().isEmpty());
    EXPECT_TRUE(schedules().schedulePoolFromLocalDB().isEmpty());
    EXPECT_TRUE(waitForRows(tixo::store::table::emotionpool, 0).empty());
    EXPECT_TRUE(waitForRows(tixo::store::table::schedulepool, 0).empty());
  }
};

TEST_F(AccountChange, ANewLoginStartsFromNothing) {
  loadAccountA();
  // The spies are attached after the load, so they count the signals of the reset and not those of
  // A's fetches.
  QSignalSpy emotionSpy(&emotions(), &EMOTION_INTERFACE_PROVIDER::changed);
  QSignalSpy scheduleSpy(&schedules(), &SCHEDULE_INTERFACE_PROVIDER::changed);

  // The logout (and every login completion) empties the cache.
  run(VekoDatabaseHelper::instance().resetDatabase(true));
  // At least one signal is asked for, not exactly one: listeners must hear of the reset, but how
  // often is left open.
  EXPECT_GE(emotionSpy.count(), 1);
  EXPECT_GE(scheduleSpy.count(), 1);
  expectNothingHeld();
  EXPECT_TRUE(emotions().getSummaryForMSG("55", "101").isEmpty());
  EXPECT_TRUE(schedules().get_Room_ChatSchedules("55").isEmpty());

  // Account B's first fetches ask for everything and keep only B's records.
  signIn(QStringLiteral("8"));
  server_.setAnswer("/getemotion", FakeAnswer::json(kReactionB));
  server_.setAnswer("/getchatschedule2Gzip", FakeAnswer::gzipJson(kScheduleB));
  run(emotions().getEmotionAsList(QStringLiteral("8"), "55"));
  // An empty modifydate asks for everything. Had A's reaction stayed in the pool, its date of
  // 2024-03-01 would be sent here and B would miss older records of the room.
  EXPECT_EQ(fieldValue(server_.lastRequest(), "modifydate"), "");
  run(schedules().getChatSchedules2(QStringLiteral("8")));
  // The schedule request has no "since" key at all when nothing is held, unlike the reaction
  // request, which sends an empty field.
  EXPECT_FALSE(jsonOf(server_.lastRequest()).contains("since"));

  ASSERT_EQ(emotions().emotionPool().size(), 1);
  EXPECT_EQ(emotions().emotionPool().front()->emotioncode, "62");
  ASSERT_EQ(schedules().schedulePool().size(), 1);
  EXPECT_EQ(schedules().schedulePool().front()->id, 72);
  // One row with code 62 proves two things at once: B's record was written and A's row 61 is gone.
  // The table's code is a number, while emotioncode in the model is text.
  const auto emotionRows = waitForRows(tixo::store::table::emotionpool, 1);
  ASSERT_EQ(emotionRows.size(), 1u);
  EXPECT_EQ(emotionRows[0]["code"], 62);
  const auto scheduleRows = waitForRows(tixo::store::table::schedulepool, 1);
  ASSERT_EQ(scheduleRows.size(), 1u);
  EXPECT_EQ(scheduleRows[0]["code"], 72);
}

TEST_F(AccountChange, AnswersStillOutAtTheResetAreDropped) {
  // Held answers stay at the fake server until releaseHeld(), which puts the reset between request
  // and answer.
  server_.setAnswer("/getemotion", FakeAnswer::held(FakeAnswer::json(kReactionA)));
  server_.setAnswer("/getchatschedule2Gzip", FakeAnswer::held(FakeAnswer::gzipJson(kScheduleA)));
  // start() lets the calls run without waiting for them; run() would not return while the answers
  // are held.
  auto reactions = tixo::api::test::start(emotions().getEmotionAsList(kMe, "55"));
  auto found = tixo::api::test::start(schedules().getChatSchedules2(kMe));
  // Both requests must have gone out before the reset. Otherwise they could start after it, their
  // answers would be rightful ones, and the test would check something else.
  ASSERT_TRUE(server_.waitForRequests(2));

  run(VekoDatabaseHelper::instance().resetDatabase(true));
  server_.releaseHeld();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return reactions->done() && found->done(); }));
  // Dropping an answer is not an error: both calls still end with a value, which is an empty list.
  ASSERT_TRUE(reactions->value) << reactions->error.value_or("");
  ASSERT_TRUE(found->value) << found->error.value_or("");
  EXPECT_TRUE(reactions->value->isEmpty());
  EXPECT_TRUE(found->value->isEmpty());
  // Has to come before the check for empty tables. A table that is empty at this moment could
  // still receive a write started by the late answers.
  ASSERT_TRUE(tixo::test::waitForBackgroundWorkToEnd());  // whatever the answers started
  expectNothingHeld();
}

// No resetDatabase() runs here: clear() alone has to empty the pools and the tables.
TEST_F(AccountChange, AClearBeforeTheResetLeavesNothingEither) {
  loadAccountA();
  emotions().clear();
  schedules().clear();
  expectNothingHeld();
  // The next load does not bring the rows back: the tables were emptied too.
  run(emotions().initEmotionPoolFromLocalDB());
  run(schedules().initSchedulePoolFromLocalDB());
  EXPECT_TRUE(emotions().emotionPool().isEmpty());
  EXPECT_TRUE(schedules().schedulePool().isEmpty());
}

}  // namespace
}  // namespace holders_test
