// The schedules family of the local service, through HttpScheduleHelper.

#include "api/http_schedule_helper.h"
#include "school_service_support.h"

#include <gtest/gtest.h>

namespace school_service_test {
namespace {

using tixo::DateTime;
using tixo::api::HttpScheduleHelper;

class SchedulesFamily : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    // The room the schedules belong to, with the member who stores them.
    room = makeRoom({kMe});
    ASSERT_GT(room, 0);
  }
  qint64 room = 0;

  static VekoSchedulePtr schedule(const QString& title, int day) {
    auto s = std::make_shared<VekoSchedule>();
    s->title = title;
    s->userCode = kMe;
    s->start = *DateTime::local(2024, 3, day, 9);
    s->end = *DateTime::local(2024, 3, day, 10);
    return s;
  }
};

TEST_F(SchedulesFamily, StoresReadsAndUpdatesRoomSchedules) {
  HttpScheduleHelper helper;
  // Nothing yet: the room read answers 204, read as an empty list.
  EXPECT_TRUE(run(helper.getSchedules(room, std::nullopt)).isEmpty());

  const std::optional<tixo::Json> answer =
      run(helper.setSchedules(room, 101, {schedule("회의", 5), schedule("소풍", 6)}, kMe));
  ASSERT_TRUE(answer);
  EXPECT_EQ((*answer)["result"], "ok");
  ASSERT_EQ((*answer)["schedules"].size(), 2u);
  const qint64 firstId = (*answer)["schedules"][0]["id"].get<qint64>();

  QList<VekoSchedulePtr> held = run(helper.getSchedules(room, std::nullopt));
  ASSERT_EQ(held.size(), 2);
  EXPECT_EQ(held[0]->title, "회의");
  EXPECT_EQ(held[0]->parentCode, 101);
  EXPECT_EQ(held[0]->originCode, room);
  EXPECT_EQ(held[0]->parentType, "CHAT");
  EXPECT_TRUE(held[0]->updatedAt);
  EXPECT_EQ(held[0]->start, *DateTime::local(2024, 3, 5, 9));
  EXPECT_TRUE(run(helper.getSchedules(room + 1, std::nullopt)).isEmpty());

  // Changed since the newest one held: nothing, until one changes.
  const DateTime newest = *held[1]->updatedAt;
  EXPECT_TRUE(run(helper.getSchedules(room, newest)).isEmpty());
  tixo::test::runEventLoopFor(20ms);  // the next change is stamped later
  VekoSchedulePtr changed = held[0]->copy();
  changed->title = "회의 (변경)";
  const std::optional<tixo::Json> updated = run(helper.updateSchedule(firstId, changed));
  ASSERT_TRUE(updated);
  EXPECT_EQ((*updated)["result"], "ok");
  const QList<VekoSchedulePtr> since = run(helper.getSchedules(room, newest));
  ASSERT_EQ(since.size(), 1);
  EXPECT_EQ(since[0]->title, "회의 (변경)");
  EXPECT_EQ(since[0]->originCode, room);  // the room stays the stored one

  // Every chat schedule, in gzip.
  EXPECT_EQ(run(helper.getChatSchedules2(std::nullopt, kMe)).size(), 2);
  EXPECT_EQ(run(helper.getChatSchedules2(newest, kMe)).size(), 1);
}

TEST_F(SchedulesFamily, RefusesBadWrites) {
  HttpScheduleHelper helper;
  EXPECT_FALSE(run(helper.updateSchedule(999, schedule("없음", 5))));
  EXPECT_EQ(postJson("/setschedule", J{{"usercode", "7"},
                                       {"parent_type", "CHAT"},
                                       {"parent_code", 1},
                                       {"schedules", J::array({J{{"title", "no start"}}})}})
                .status,
            400);
  EXPECT_EQ(postJson("/setschedule", J{{"usercode", "7"}, {"parent_type", "CHAT"}, {"schedules", J::array()}})
                .status,
            400);
  EXPECT_EQ(postJson("/getschedule", J{{"sendercode", "7"}}).status, 400);
  // A room's schedules come from its members only.
  const qint64 others = makeRoom({QStringLiteral("8")});
  ASSERT_GT(others, 0);
  EXPECT_FALSE(run(helper.setSchedules(others, 101, {schedule("남의 방", 5)}, kMe)));
  EXPECT_TRUE(run(helper.getSchedules(others, std::nullopt)).isEmpty());
}

}  // namespace
}  // namespace school_service_test
