// The schedule holder: the near-term day windows, the room and message
// selections, the incremental fetches against the fake server, creating and
// updating, and the table mirror.

#include "holders_fixture.h"
#include "store/store_schema.h"

#include <QSignalSpy>

namespace holders_test {
namespace {

// 2024-05-10 12:00 in Seoul (the tests' zone), a Friday.
constexpr qint64 kNoonUs = 1715310000LL * 1000 * 1000;

// A plain aggregate, so the tests fill it by position or by designator and the field order is part
// of its use: {2, start, nullptr, 56} means no end and room 56. Designators must follow the same
// order.
struct Spec {
  qint64 id;
  const char* start;
  const char* end = nullptr;
  qint64 room = 55;
  qint64 msg = 101;
  bool deleted = false;
  const char* type = "CHAT";
  const char* updated = "2024-05-01T00:00:00Z";
};

// Builds the JSON shape shared by server answers and table rows. usercode and groupcode are
// strings while the id, room and message codes are numbers, and that mix is what fromJson has to
// read.
Json scheduleMap(const Spec& s) {
  Json m = Json::object();
  m["id"] = s.id;
  m["usercode"] = "7";
  m["paren_type"] = s.type;
  m["parent_code"] = s.msg;
  m["groupcode"] = "3";
  m["origin_code"] = s.room;
  m["title"] = "일정 " + std::to_string(s.id);
  m["start"] = s.start;
  if (s.end) m["end"] = s.end;
  if (s.updated) m["updated_at"] = s.updated;
  m["is_deleted"] = s.deleted;
  return m;
}

QByteArray listOf(std::initializer_list<Spec> specs) {
  Json list = Json::array();
  for (const Spec& s : specs) list.push_back(scheduleMap(s));
  return textOf(list);
}

// Keeps the list's order, so a comparison also checks sorting. A schedule without an id shows as
// -1 instead of being dropped.
QList<qint64> idsOf(const QList<VekoSchedulePtr>& list) {
  QList<qint64> out;
  for (const VekoSchedulePtr& s : list) out << s->id.value_or(-1);
  return out;
}

class ScheduleHolder : public HoldersTest {
 protected:
  SCHEDULE_INTERFACE_PROVIDER& holder() { return SCHEDULE_INTERFACE_INSTANCE(); }
  // Adds to what is held rather than replacing it; a case that needs an empty pool calls clear()
  // first.
  void pool(std::initializer_list<Spec> specs) {
    QList<VekoSchedulePtr> list;
    for (const Spec& s : specs) list << VekoSchedule::fromJson(scheduleMap(s));
    holder().updateOrAdd(list);
  }
};

// Two windows are pinned at noon on 10 May. The all-rooms selection takes schedules of today up to
// 15 May, even ones over already; the room selection stops at 12 May and drops what has ended.
// Days are counted by date: a start at 00:30 on 16 May is out. A schedule with an end is judged by
// that end too, so one running now but ending on 16 May is in neither.
TEST_F(ScheduleHolder, NearTermWindowsCountCalendarDaysFromToday) {
  tixo::test::FakeClock clock(kNoonUs);
  struct Case {
    const char* what;
    Spec spec;
    bool allRooms;
    bool room;
  };
  const Case cases[] = {
      {"no end, started this morning", {1, "2024-05-10T08:00:00"}, true, true},
      {"no end, starts tonight", {2, "2024-05-10T23:00:00"}, true, true},
      {"yesterday to the day after tomorrow", {3, "2024-05-09T10:00:00", "2024-05-12T10:00:00"}, true, true},
      {"yesterday to the fourth day", {4, "2024-05-09T10:00:00", "2024-05-14T10:00:00"}, true, false},
      {"ended an hour ago", {5, "2024-05-10T09:00:00", "2024-05-10T11:00:00"}, true, false},
      {"starts tomorrow", {6, "2024-05-11T09:00:00"}, true, true},
      {"starts the day after tomorrow", {7, "2024-05-12T09:00:00"}, true, true},
      {"starts on the third day", {8, "2024-05-13T09:00:00"}, true, false},
      {"starts on the fifth day", {9, "2024-05-15T09:00:00"}, true, false},
      {"starts on the sixth day", {10, "2024-05-16T00:30:00"}, false, false},
      {"ended yesterday", {11, "2024-05-09T09:00:00", "2024-05-09T10:00:00"}, false, false},
      {"runs now, ends on the sixth day", {12, "2024-05-09T09:00:00", "2024-05-16T10:00:00"}, false, false},
      {"removed", {.id = 13, .start = "2024-05-10T13:00:00", .deleted = true}, false, false},
      {"not from a chat", {.id = 14, .start = "2024-05-10T13:00:00", .type = "MANUAL"}, false, false},
  };
  for (const Case& c : cases) {
    // Without this the sizes below would also count the schedules of earlier cases.
    holder().clear();
    pool({c.spec});
    EXPECT_EQ(holder().get_ChatMajorSchedules().size(), c.allRooms ? 1 : 0) << c.what;
    EXPECT_EQ(holder().get_Room_ChatMajorSchedules("55").size(), c.room ? 1 : 0) << c.what;
    EXPECT_TRUE(holder().get_Room_ChatMajorSchedules("56").isEmpty()) << c.what;
  }
}

TEST_F(ScheduleHolder, NearTermSelectionsSortByStart) {
  tixo::test::FakeClock clock(kNoonUs);
  // Pooled out of start order: by start it is 2 (10 May), 3 (11 May), 1 (12 May), and 2 drops out
  // of the room 55 list because it is in room 56.
  pool({{1, "2024-05-12T09:00:00"}, {2, "2024-05-10T15:00:00", nullptr, 56}, {3, "2024-05-11T07:00:00"}});
  EXPECT_EQ(idsOf(holder().get_ChatMajorSchedules()), (QList<qint64>{2, 3, 1}));
  EXPECT_EQ(idsOf(holder().get_Room_ChatMajorSchedules("55")), (QList<qint64>{3, 1}));
  // Pool order is kept by the plain selections.
  EXPECT_EQ(idsOf(holder().get_Room_ChatSchedules("55")), (QList<qint64>{1, 3}));
}

TEST_F(ScheduleHolder, RoomAndMessageCodesAreReadAsIntegers) {
  // Schedule 20 ends up with neither a room nor a message code, unlike 21 and 22, which differ in
  // their message.
  Json noRoom = scheduleMap({20, "2024-05-10T08:00:00"});
  noRoom.erase("origin_code");
  noRoom.erase("parent_code");
  holder().updateOrAdd({VekoSchedule::fromJson(noRoom)});
  pool({{21, "2024-05-10T08:00:00"}, {22, "2024-05-10T08:00:00", nullptr, 55, 102}});

  // The leading space does not matter, since " 55" is compared as the number 55.
  EXPECT_EQ(idsOf(holder().get_ChatSchedules(" 55", "101")), (QList<qint64>{21}));
  EXPECT_EQ(idsOf(holder().get_Room_ChatSchedules("55")), (QList<qint64>{21, 22}));
  // A code that is not a number matches only schedules without one.
  EXPECT_EQ(idsOf(holder().get_Room_ChatSchedules("public_chatlist")), (QList<qint64>{20}));
  EXPECT_EQ(idsOf(holder().get_ChatSchedules("x", "null")), (QList<qint64>{20}));
}

TEST_F(ScheduleHolder, FetchesAskForChangesSinceTheNewestHeld) {
  // Nothing held: no "since".
  server_.setAnswer("/getchatschedule2Gzip",
                    FakeAnswer::gzipJson(
                        listOf({{.id = 1, .start = "2024-05-10T08:00:00", .updated = "2024-05-02T00:00:00Z"},
                                {.id = 2,
                                 .start = "2024-05-10T08:00:00",
                                 .room = 56,
                                 .deleted = true,
                                 .updated = "2024-05-03T00:00:00Z"}})));
  ASSERT_EQ(run(holder().getChatSchedules2(kMe)).size(), 2);
  Json body = jsonOf(server_.lastRequest());
  EXPECT_FALSE(body.contains("since"));
  EXPECT_EQ(body["usercode"], "7");
  waitForRows(tixo::store::table::schedulepool, 2);

  // The removed schedule is the newest and still sets "since" (local text).
  server_.setAnswer("/getchatschedule2Gzip", FakeAnswer::gzipJson("[]"));
  run(holder().getChatSchedules2(kMe));
  // Midnight UTC on 3 May is 09:00 in Seoul, and the text carries no zone mark.
  EXPECT_EQ(jsonOf(server_.lastRequest())["since"], "2024-05-03 09:00:00.000");

  // One room: "since" over that room only, sent with its code.
  server_.setAnswer("/getschedule", FakeAnswer::json("[]"));
  run(holder().getSchedules(55));
  body = jsonOf(server_.lastRequest());
  EXPECT_EQ(body["origin_code"], 55);
  EXPECT_EQ(body["parent_type"], "CHAT");
  // Room 55 holds schedule 1 alone, so its 2 May update counts and the newer one of room 56 does
  // not.
  EXPECT_EQ(body["since"], "2024-05-02 09:00:00.000");

  // A room code that is not a number: no origin_code, "since" over all.
  run(holder().getSchedules(std::nullopt));
  body = jsonOf(server_.lastRequest());
  EXPECT_FALSE(body.contains("origin_code"));
  EXPECT_EQ(body["since"], "2024-05-03 09:00:00.000");

  // A 204 is no change.
  server_.setAnswer("/getschedule", FakeAnswer::text("", 204));
  EXPECT_TRUE(run(holder().getSchedules(55)).isEmpty());
  EXPECT_EQ(holder().schedulePool().size(), 2);
}

TEST_F(ScheduleHolder, AKnownScheduleIsUpdatedInPlace) {
  pool({{30, "2024-05-10T08:00:00"}});
  // A copy of the pointer, taken before the fetch, to compare the object's address afterwards.
  // Updating in place matters to whoever keeps such a pointer.
  const VekoSchedulePtr held = holder().schedulePool().front();
  server_.setAnswer(
      "/getchatschedule2Gzip",
      FakeAnswer::gzipJson(listOf(
          {{.id = 30, .start = "2024-05-11T08:00:00", .deleted = true, .updated = "2024-05-04T00:00:00Z"}})));
  run(holder().getChatSchedules2(kMe));
  ASSERT_EQ(holder().schedulePool().size(), 1);
  EXPECT_EQ(holder().schedulePool().front().get(), held.get());
  EXPECT_TRUE(held->isDeleted);
  EXPECT_EQ(held->start.day(), 11);
  // The schedule is still in the pool, but a removed one is left out of the selections.
  EXPECT_TRUE(holder().get_Room_ChatSchedules("55").isEmpty());
}

TEST_F(ScheduleHolder, CreateAndUpdateMergeOnlyAcceptedAnswers) {
  QSignalSpy spy(&holder(), &SCHEDULE_INTERFACE_PROVIDER::changed);
  // The id is reset after parsing, as a schedule not yet stored by the server has none; 40 comes
  // from the answer.
  auto fresh = VekoSchedule::fromJson(scheduleMap({0, "2024-05-12T09:00:00"}));
  fresh->id.reset();

  Json ok = Json::object();
  ok["result"] = "ok";
  // listOf gives bytes, so they are parsed again to nest the array as JSON and not as a string.
  ok["schedules"] = Json::parse(listOf({{40, "2024-05-12T09:00:00"}}).toStdString());
  server_.setAnswer("/setschedule", FakeAnswer::json(textOf(ok)));
  EXPECT_EQ(idsOf(run(holder().setSchedules(55, 101, {fresh}, kMe))), (QList<qint64>{40}));
  const Json sent = jsonOf(server_.lastRequest());
  EXPECT_EQ(sent["method"], "insert");
  EXPECT_EQ(sent["origin_code"], 55);
  EXPECT_EQ(sent["parent_code"], 101);
  EXPECT_EQ(holder().schedulePool().size(), 1);
  EXPECT_EQ(spy.count(), 1);

  // "result" other than "ok": nothing merged, listeners still told.
  server_.setAnswer("/updateschedule", FakeAnswer::json(R"({"result":"fail","schedules":[]})"));
  // Editing a copy keeps the held schedule untouched; editing the held one would make the title
  // check below meaningless.
  auto changedCopy = holder().schedulePool().front()->copy();
  changedCopy->title = QStringLiteral("바뀜");
  EXPECT_TRUE(run(holder().updateSchedule(40, changedCopy)).isEmpty());
  EXPECT_EQ(holder().schedulePool().front()->title, "일정 40");
  EXPECT_EQ(spy.count(), 2);

  // No answer: nothing at all.
  server_.setAnswer("/updateschedule", FakeAnswer::json(R"({"error":"x"})", 500));
  EXPECT_TRUE(run(holder().updateSchedule(40, changedCopy)).isEmpty());
  EXPECT_EQ(spy.count(), 2);
  EXPECT_EQ(jsonOf(server_.lastRequest())["id"], 40);
}

TEST_F(ScheduleHolder, TheTableIsLoadedOnceOldestUpdateFirst) {
  VekoDatabaseHelper::Rows rows;
  // Seeded as 50, 51, 52, while the load sorts by update: 52 has none and comes first, then 51 (2
  // May), then 50 (5 May).
  for (const Spec& s : {Spec{.id = 50, .start = "2024-05-10T08:00:00", .updated = "2024-05-05T00:00:00Z"},
                        Spec{.id = 51, .start = "2024-05-10T08:00:00", .updated = "2024-05-02T00:00:00Z"},
                        Spec{.id = 52, .start = "2024-05-10T08:00:00", .updated = nullptr}}) {
    Json row = Json::object();
    row["code"] = s.id;
    row["data"] = tixo::jsonText(scheduleMap(s));
    rows.push_back(row);
  }
  run(VekoDatabaseHelper::instance().upsertBatchRawSQL("seed", rows, "veko_schedulepool", "code"));
  run(holder().initSchedulePoolFromLocalDB());
  EXPECT_EQ(idsOf(holder().schedulePool()), (QList<qint64>{52, 51, 50}));
  EXPECT_EQ(&holder().schedulePool(), &holder().schedulePoolFromLocalDB());
  ASSERT_TRUE(holder()._findLatestUpdatedAt().has_value());
  // The stored form stays in UTC with its Z, unlike the local text sent as "since".
  EXPECT_EQ(holder()._findLatestUpdatedAt()->toStoredString(), "2024-05-05 00:00:00.000Z");
  // All seeds are in room 55, so room 99 has nothing to take a newest update from.
  EXPECT_FALSE(holder()._findLatestUpdatedAt(99).has_value());
}

}  // namespace
}  // namespace holders_test
