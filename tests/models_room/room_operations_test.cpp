// The room's operations: members from the pool, the read mark and its row,
// and the notices refresh with its fallback.

#include "room_test_support.h"

#include "models/record_error.h"
#include "store/veko_database_helper.h"

using namespace room_test;
using tixo::Json;

namespace {

// The stored rows of veko_room, in code order.
VekoDatabaseHelper::Rows storedRooms() {
  // The fixed order lets the tests address rows by index, and reading the whole table lets them
  // prove that no extra row was written.
  return run(VekoDatabaseHelper::instance().queryAllRows(QStringLiteral("veko_room"),
                                                         QStringLiteral("roomcode ASC")));
}

class RoomMembersTest : public RoomTest {};

// The five codes shrink to three members: "x" leads to a user with code "0" and is skipped, and
// the second "8" is dropped. What remains is 8, 44, 7, in the order of the codes.
TEST_F(RoomMembersTest, SetupTakesEachPooledUserOnceAndSkipsNobody) {
  const UserPtr kim = member(QStringLiteral("8"), QStringLiteral("김"));
  auto nobody = std::make_shared<User>();  // code "0"
  // The pool key is the group code, a slash and the member code, so "x" in group 3 resolves to
  // this record instead of getting a placeholder.
  pool_.insert(QStringLiteral("3/x"), nobody);
  const RoomMainPtr r = readRoom(R"({"groupcode": "3", "membercodes": ["8", "x", "44", "8", "7"]})");
  EXPECT_EQ(r->members.size(), 5);  // as read: one entry per code
  const QList<UserPtr>& members = r->memberSetupCompletion();
  ASSERT_EQ(members.size(), 3);
  // Compares pointers: the member must be the pooled record itself, not an equal copy, so that a
  // change to the pooled user shows in the room too.
  EXPECT_EQ(members[0], kim);
  EXPECT_EQ(members[1]->userCode, "44");  // the pool's placeholder keeps its code
  EXPECT_EQ(members[2], me_);
  // The setup rebuilds the members but leaves the codes alone, duplicates and "x" included.
  EXPECT_EQ(r->memberCodes.size(), 5);
}

// The third argument of member() is what the order depends on: "2" comes first, then "1", then
// "3". That is neither numeric order nor the order of the user codes 20, 21 and 22.
TEST_F(RoomMembersTest, SortPutsMembersInTheSchoolOrder) {
  const UserPtr teacher = member(QStringLiteral("20"), QStringLiteral("교사"), QStringLiteral("1"));
  const UserPtr student = member(QStringLiteral("21"), QStringLiteral("학생"), QStringLiteral("2"));
  const UserPtr guardian = member(QStringLiteral("22"), QStringLiteral("보호자"), QStringLiteral("3"));
  const RoomMainPtr r = readRoom(R"({"groupcode": "3", "membercodes": ["22", "20", "21"]})");
  // Called without an argument, the sort first runs the member setup and then orders the result.
  r->memberSort();
  EXPECT_EQ(r->members, (QList<UserPtr>{student, teacher, guardian}));
  // Without the setup the held list is sorted as it is.
  r->members = {guardian, student};
  // With the setup the teacher would come back from the room's codes. Passing false keeps the list
  // at the two users just assigned.
  r->memberSort(false);
  EXPECT_EQ(r->members, (QList<UserPtr>{student, guardian}));
}

TEST_F(RoomMembersTest, SetMemberByUserList) {
  const UserPtr a = member(QStringLiteral("30"), QStringLiteral("가"));
  const UserPtr b = member(QStringLiteral("31"), QStringLiteral("나"));
  const RoomMainPtr group = readRoom(R"({"groupcode": "3", "private": "0"})");
  // The first appearance decides the place and the repeated b is dropped, which gives 31, 30. The
  // users aren't sorted by name or code.
  group->setMemberByUserList({b, a, b});
  EXPECT_EQ(group->memberCodes, (QStringList{"31", "30"}));
  EXPECT_EQ(group->members, (QList<UserPtr>{b, a}));

  // Kind "3" is the one-to-one room, whose two members come from usercode1 and usercode2 of its
  // partner map.
  const RoomMainPtr oneToOne = readRoom(
      R"({"groupcode": "3", "private": "3", "private_information": {"usercode1": "7", "usercode2": "31"}})");
  oneToOne->setMemberByUserList({a});  // the given users do not matter here
  EXPECT_EQ(oneToOne->memberCodes, (QStringList{kMe, "31"}));
  EXPECT_EQ(oneToOne->members, (QList<UserPtr>{me_, b}));
}

class RoomReadMarkTest : public RoomTest {};

TEST_F(RoomReadMarkTest, TakesTheServersReadStateAndWritesTheRow) {
  const RoomMainPtr r =
      readRoom(R"({"groupcode": "3", "roomcode": "501", "roomtype": "1", "lastread": "10"})");
  // The own entry carries its user code and mark as numbers, the other one as texts. Both forms
  // must be understood: 7 has to match the own code "7", and 12 is held as "12".
  ServerDouble::lastReadAnswer = {
      json(R"({"members": [{"usercode": "8", "lastread": "11"}, {"usercode": 7, "lastread": 12}]})")};
  const QList<Json> info = run(r->getAndSetChatLastRead(QStringLiteral("12")));
  ASSERT_EQ(ServerDouble::lastReadCalls.size(), 1U);
  EXPECT_EQ(ServerDouble::lastReadCalls[0], std::make_pair(QStringLiteral("501"), QStringLiteral("12")));
  EXPECT_EQ(info, ServerDouble::lastReadAnswer);
  EXPECT_EQ(r->lastReadInfo, ServerDouble::lastReadAnswer);
  EXPECT_EQ(r->lastRead, "12");
  const auto rows = storedRooms();
  ASSERT_EQ(rows.size(), 1U);
  // The code column comes back as a number although the room holds its code as text. The type and
  // the mark stay texts.
  EXPECT_EQ(rows[0]["roomcode"], 501);
  EXPECT_EQ(rows[0]["type"], "1");
  EXPECT_EQ(rows[0]["lastread"], "12");
  EXPECT_EQ(rows[0]["state"], "N");
  // The room holds a list of JSON values, while the stored form has one JSON array, so the list is
  // rebuilt as an array before the comparison.
  Json expected = Json::array();
  for (const Json& m : info) expected.push_back(m);
  // The data column is a text holding the room's whole stored form and has to be parsed before a
  // key can be looked up.
  EXPECT_EQ(Json::parse(rows[0]["data"].get<std::string>())["lastreadinfo"], expected);
}

// The call passes "11" but the held mark is "10". The mark moves only when the answer has an entry
// for the own user, so the passed code alone never advances it.
TEST_F(RoomReadMarkTest, KeepsTheOwnMarkWhenTheAnswerLacksIt) {
  struct Case {
    const char* name;
    QList<Json> answer;
  };
  const std::vector<Case> cases = {
      {"empty answer", {}},
      {"no members list", {json(R"({"other": []})")}},
      {"empty members", {json(R"({"members": []})")}},
      {"others only", {json(R"({"members": [{"usercode": "8", "lastread": "99"}]})")}},
  };
  // The fixture isn't set up again between the rounds, so each one reads a fresh room and sets its
  // own answer.
  for (const Case& c : cases) {
    const RoomMainPtr r =
        readRoom(R"({"roomcode": "5", "lastread": "10", "lastreadinfo": [{"members": []}]})");
    ServerDouble::lastReadAnswer = c.answer;
    run(r->getAndSetChatLastRead(QStringLiteral("11")));
    // In the "others only" case user 8's mark "99" must not be taken for the own one.
    EXPECT_EQ(r->lastRead, "10") << c.name;
    // The read state is replaced by the answer in each case, even by an empty one, although the
    // mark stays.
    EXPECT_EQ(r->lastReadInfo, c.answer) << c.name;
  }
}

// The prepared answer would turn the mark into "x" if it were used, so the unchanged "10" shows
// that it wasn't.
TEST_F(RoomReadMarkTest, TemporaryCodeAsksNothingAndStillWritesTheRow) {
  const RoomMainPtr r = readRoom(R"({"roomcode": "5", "lastread": "10", "lastreadinfo": [{"members": []}]})");
  ServerDouble::lastReadAnswer = {json(R"({"members": [{"usercode": "7", "lastread": "x"}]})")};
  run(r->getAndSetChatLastRead(QStringLiteral("temporary_code_12345")));
  EXPECT_TRUE(ServerDouble::lastReadCalls.empty());
  EXPECT_EQ(r->lastRead, "10");
  // The read state held before is cleared, not kept, and the row is written with an empty list.
  EXPECT_TRUE(r->lastReadInfo.isEmpty());
  const auto rows = storedRooms();
  ASSERT_EQ(rows.size(), 1U);
  EXPECT_EQ(Json::parse(rows[0]["data"].get<std::string>())["lastreadinfo"], Json::array());
}

TEST_F(RoomReadMarkTest, RoomDroppedByItsHoldersWhileTheRowIsWritten) {
  RoomMainPtr r = readRoom(R"({"roomcode": "5", "lastread": "10"})");
  ServerDouble::lastReadAnswer = {json(R"({"members": [{"usercode": "7", "lastread": "11"}]})")};
  // A weak pointer watches the room without owning it, so it can tell when the last owner lets go.
  std::weak_ptr<RoomMain> watch = r;
  auto marking = r->getAndSetChatLastRead(QStringLiteral("11"));
  r.reset();  // the operation keeps the room until it ends
  // Moving the operation into run() gives up the test's hold on it. Otherwise the operation could
  // still keep the room alive at the check below.
  const QList<Json> info = run(std::move(marking));
  EXPECT_EQ(info.size(), 1);
  // Fails if something still owns the room after the operation has ended, for instance a callback
  // holding a shared pointer.
  EXPECT_TRUE(watch.expired());
  ASSERT_EQ(storedRooms().size(), 1U);
  EXPECT_EQ(storedRooms()[0]["lastread"], "11");
}

class RoomNoticesTest : public RoomTest {
 protected:
  // Builds a notice as the server sends it. The message code is "9" followed by the article code,
  // so article "1" has message "91". Files are null while images and links are empty lists, which
  // puts both shapes through the reader.
  static Json notice(const char* code, const char* modifydate, const char* state = "Y",
                     const char* override = "") {
    Json n = Json::object();
    n["articlecode"] = code;
    n["roomcode"] = "501";
    n["msgcode"] = std::string("9") + code;
    n["usercode"] = "7";
    n["override"] = override;
    n["override_images"] = Json::array();
    n["override_files"] = nullptr;
    n["override_links"] = Json::array();
    n["state"] = state;
    n["insertdate"] = "2024-04-01 00:00:00.000";
    n["modifydate"] = modifydate;
    return n;
  }
  // Keeps the list's order, so comparing the codes checks the order along with the contents.
  static QStringList codes(const QList<RoomNotice>& notices) {
    QStringList out;
    for (const RoomNotice& n : notices) out << n.articlecode;
    return out;
  }
  // Goes through fromJson so that the held notices are what the reader makes of them, such as
  // "null" for an absent date.
  static RoomMainPtr roomWith(const Json& notices) {
    Json map = Json::object();
    map["roomcode"] = "501";
    map["notifications"] = notices;
    return RoomMain::fromJson(map);
  }
};

// With nothing held there is no date to ask from, so the full list is requested. The date "x" does
// no harm on this path.
TEST_F(RoomNoticesTest, NoneHeldFetchesAll) {
  ServerDouble::allArticles = Json::array({notice("1", "2024-04-01 00:00:00.000", "D"), notice("2", "x")});
  const RoomMainPtr r = roomWith(Json::array());
  const QList<RoomNotice> got = run(r->updateArticles());
  ASSERT_EQ(ServerDouble::articleCalls.size(), 1U);
  EXPECT_EQ(ServerDouble::articleCalls[0], std::make_pair(QStringLiteral("501"), QString()));
  EXPECT_EQ(codes(got), (QStringList{"1", "2"}));  // stored unchanged, "D" included
  EXPECT_EQ(codes(r->notifications), (QStringList{"1", "2"}));
  EXPECT_EQ(logLines(QStringLiteral("getRoomArticles() 📦 JSON 수신 용량: ")).size(), 1);
}

// The held A and B become B, A, newest first. C and D are new and go in front as the server sent
// them, E is new but deleted and is left out, and B keeps its place, which gives C, D, B, A.
TEST_F(RoomNoticesTest, IncrementalMergePutsNewNoticesInFrontInServerOrder) {
  const RoomMainPtr r = roomWith(Json::array(
      {notice("A", "2024-04-30 10:00:00.000"), notice("B", "2024-04-30 11:00:00.000", "Y", "old")}));
  ServerDouble::changedArticles = Json::array(
      {notice("C", "2024-05-01 00:00:00.000"), notice("D", "2024-05-01 00:00:01.000"),
       notice("E", "2024-05-01 00:00:02.000", "D"), notice("B", "2024-05-01 00:00:03.000", "Y", "new")});
  const QList<RoomNotice> got = run(r->updateArticles());
  ASSERT_EQ(ServerDouble::articleCalls.size(), 1U);
  // Since the newest held notice, as local time without a zone.
  EXPECT_EQ(ServerDouble::articleCalls[0].second, "2024-04-30 11:00:00.000");
  // The held list was put newest first; B was updated in place.
  EXPECT_EQ(codes(got), (QStringList{"C", "D", "B", "A"}));
  EXPECT_EQ(got[2].override, "new");
  EXPECT_EQ(got[2].modifydate, "2024-05-01 00:00:03.000");
}

// A is the newest held notice and so supplies the date to ask from, yet it is still removed when
// the answer marks it "D".
TEST_F(RoomNoticesTest, IncrementalMergeDropsNoticesMarkedDeleted) {
  const RoomMainPtr r =
      roomWith(Json::array({notice("A", "2024-04-30 10:00:00.000"), notice("B", "2024-04-30 09:00:00.000")}));
  ServerDouble::changedArticles = Json::array({notice("A", "2024-05-01 00:00:00.000", "D")});
  EXPECT_EQ(codes(run(r->updateArticles())), (QStringList{"B"}));
}

TEST_F(RoomNoticesTest, UnreadableHeldDateFallsBackToTheFullList) {
  // A notice read without "modifydate" holds the text "null", which sorts
  // first and does not parse.
  Json withoutDate = notice("1", "");
  withoutDate.erase("modifydate");
  const RoomMainPtr r = roomWith(Json::array(
      {withoutDate, notice("2", "2024-04-30 10:00:00.000"), notice("3", "2024-04-30 11:00:00.000")}));
  // The full list replaces what is held: 1 is missing from it and goes, 3 is marked "D" and goes,
  // 2 is updated and 4 is put in front.
  ServerDouble::allArticles =
      Json::array({notice("2", "2024-05-01 00:00:00.000", "Y", "changed"),
                   notice("3", "2024-05-01 00:00:00.000", "D"), notice("4", "2024-05-01 00:00:00.000")});
  const QList<RoomNotice> got = run(r->updateArticles());
  // One call in all: the date fails to parse before an incremental request is sent, so the full
  // fetch is the only request.
  ASSERT_EQ(ServerDouble::articleCalls.size(), 1U);
  EXPECT_TRUE(ServerDouble::articleCalls[0].second.isEmpty());
  // Exactly the server's notices not marked "D".
  EXPECT_EQ(codes(got), (QStringList{"4", "2"}));
  EXPECT_EQ(got[1].override, "changed");
  EXPECT_EQ(logLines(QStringLiteral("incremental fetch failed")).size(), 1);
}

TEST_F(RoomNoticesTest, LatestModifyDate) {
  QList<RoomNotice> notices;
  // The newest date is in the middle, so neither the first nor the last entry passes by chance.
  for (const char* d : {"2024-04-30 10:00:00.000", "2024-05-01 08:00:00.250", "2024-04-01 00:00:00.000"}) {
    RoomNotice n;
    n.modifydate = QString::fromUtf8(d);
    notices << n;
  }
  const tixo::DateTime latest = RoomMain::getLatestModifyDate(notices);
  EXPECT_EQ(latest.toString(), "2024-05-01 08:00:00.250");
  // The list is passed by reference and left sorted, newest first. Callers must not rely on its
  // old order.
  EXPECT_EQ(notices[0].modifydate, "2024-05-01 08:00:00.250");
  EXPECT_EQ(notices[2].modifydate, "2024-04-01 00:00:00.000");

  QList<RoomNotice> none;
  // An empty list has no latest date, and the function throws instead of returning a default, so
  // callers have to check for it first.
  EXPECT_THROW(RoomMain::getLatestModifyDate(none), tixo::RecordError);
  // Dates are compared as texts from high to low, and "y" ranks above the digits, so the
  // unreadable text lands where the newest date is expected.
  notices[1].modifydate = QStringLiteral("yesterday");  // sorts first as text
  EXPECT_THROW(RoomMain::getLatestModifyDate(notices), tixo::RecordError);
}

// The answer is an object instead of a list. It counts as no notices and nothing is thrown, so the
// caller can't tell a failure from an empty room.
TEST_F(RoomNoticesTest, FailedServerGivesNoNotices) {
  ServerDouble::allArticles = Json::object({{"error", "timeout"}});
  EXPECT_TRUE(run(tixo::models::model_room::getRoomArticles(QStringLiteral("501"))).isEmpty());
}

}  // namespace
