// The room pool against a loopback server: the local load and the
// incremental fetch of getRoomStructure, the merge that keeps held
// instances and moves rooms whose type changed, member lists built from the
// user pool, the alignment of the chat data, the box-sharing public rooms,
// the wrappers, the installed hooks, and failed fetches that leave the
// structure as it was.

#include "api/http_helper_utils.h"
#include "foundation/async.h"
#include "models/model_room_record.h"
#include "pools_fixture.h"
#include "state/model_room_pool.h"
#include "state/model_room_pool_install.h"
#include "state/model_room_pool_wrappers.h"
#include "state/socket_hooks.h"
#include "state/veko_interface_hooks.h"

#include <QTimer>

#include <memory>
#include <vector>

using namespace pools_test;
using tixo::models::model_room::getRoomStructure;
using tixo::models::model_room::GetRoomStructureOptions;

namespace {

// "<absent>" keeps a request without the field apart from one that sends it empty, which is how a
// sync with no mark asks for everything.
QString modifydateOf(const RecordedRequest& r) {
  return QString::fromStdString(jsonOf(r).value("modifydate", "<absent>"));
}

GetRoomStructureOptions launch() {
  GetRoomStructureOptions o;
  o.isLaunchTime = true;
  return o;
}

// The row veko_room keeps of a room map.
tixo::Json roomRow(const RoomSpec& s) { return room(s)->tableRow(); }

class RoomPool : public PoolsTest {
 protected:
  RoomMainStructure& structure() { return holder().roomStructure; }
};

}  // namespace

// --- getRoomStructure ---

TEST_F(RoomPool, LaunchWithAnEmptyTableAsksForEveryRoom) {
  // One room of each type: "1" goes to the public list, "2" to the personal list, and "3" to
  // neither.
  server_.setAnswer("/getroom3Gzip", FakeAnswer::json(listOf({roomJson({.code = "101"}),
                                                              roomJson({.code = "201", .type = "2"}),
                                                              roomJson({.code = "301", .type = "3"})})));
  const RoomMainStructure fetched = run(getRoomStructure(kMe, launch()));
  ASSERT_EQ(requestsTo("getroom3Gzip").size(), 1);
  // With no stored room there is no date to ask from, so the field is sent empty.
  EXPECT_EQ(modifydateOf(requestsTo("getroom3Gzip").at(0)), "");
  EXPECT_EQ(jsonOf(requestsTo("getroom3Gzip").at(0)).value("groupcode", ""), "all");
  EXPECT_EQ(roomCodesOf(fetched.publicRooms->rooms()), (QStringList{"101"}));
  EXPECT_EQ(roomCodesOf(fetched.personalRooms->rooms()), (QStringList{"201"}));
  EXPECT_EQ(roomCodesOf(structure().publicRooms->rooms()), (QStringList{"101"}));  // type "3" dropped
  EXPECT_EQ(roomCodesOf(structure().personalRooms->rooms()), (QStringList{"201"}));
  // The launch fetch is recorded in the local table.
  EXPECT_EQ(tableRows(tixo::store::table::room, "roomcode ASC").size(), 3u);
  // The count is that of the answer, so it includes the type "3" room that the structure dropped,
  // as do the three table rows above. Without a mark the date is logged as null.
  EXPECT_EQ(logLines(QStringLiteral("getRoomStructure() modifyDate: null results: 3개 duration: ")).size(),
            1);
}

TEST_F(RoomPool, LaunchLoadsTheTableFirstAndAsksSinceItsNewestRoom) {
  // The rows are written out of date order, and the newest one belongs to another group, so the
  // test can tell a mark over all groups from a mark within one.
  writeRows(tixo::store::table::room, "roomcode",
            {roomRow({.code = "101", .modifydate = "2024-05-03T00:00:00Z"}),
             roomRow({.code = "102", .modifydate = "2024-05-01T00:00:00Z"}),
             roomRow({.code = "201", .type = "2", .group = "4", .modifydate = "2024-05-09T00:00:00Z"})});
  const RoomMainStructure fetched = run(getRoomStructure(kMe, launch()));
  // The server answers with its default empty list, so the rooms found below can only have come
  // from the table.
  EXPECT_TRUE(fetched.publicRooms->isEmpty());

  // Oldest first.
  EXPECT_EQ(roomCodesOf(tixo::models::model_room::STORED_ROOMINFO_LIST()),
            (QStringList{"102", "101", "201"}));
  EXPECT_EQ(roomCodesOf(structure().publicRooms->rooms()), (QStringList{"102", "101"}));
  EXPECT_EQ(roomCodesOf(structure().personalRooms->rooms()), (QStringList{"201"}));
  // Without a group the mark is the newest of all: 201 with May 9, ahead of 101 with May 3. The
  // expected text is made from the room's own date with the helper for server times, so the test
  // does not fix the format itself.
  const RoomMainPtr newest = structure().findRoom(QStringLiteral("201"));
  ASSERT_TRUE(newest);
  EXPECT_EQ(modifydateOf(requestsTo("getroom3Gzip").at(0)),
            tixo::api::http_helper_utils::syncServerTimeZone(newest->modifyDate.toString()));

  // With one group, the newest room of that group is the mark.
  GetRoomStructureOptions ofGroup;
  // Group "3" holds 101 (May 3) and 102 (May 1). Room 201 is newer but belongs to group "4", so
  // the mark falls back to 101.
  ofGroup.groupCode = kGroup;
  run(getRoomStructure(kMe, ofGroup));
  ASSERT_EQ(requestsTo("getroom3Gzip").size(), 2);
  EXPECT_EQ(modifydateOf(requestsTo("getroom3Gzip").at(1)),
            tixo::api::http_helper_utils::syncServerTimeZone(
                structure().findRoom(QStringLiteral("101"))->modifyDate.toString()));
  EXPECT_EQ(jsonOf(requestsTo("getroom3Gzip").at(1)).value("groupcode", ""), "3");
}

TEST_F(RoomPool, ARowThatIsNotJsonFailsTheWholeLocalLoad) {
  // Room 900 stands for what the structure already held and 901 for an earlier load. The table
  // then gives one good row and one whose data does not parse.
  const RoomMainPtr held = room({.code = "900"});
  structure().add(held);
  tixo::models::model_room::STORED_ROOMINFO_LIST() = {room({.code = "901"})};
  writeRows(
      tixo::store::table::room, "roomcode",
      {roomRow({.code = "101"}),
       tixo::Json{{"roomcode", 102}, {"type", "1"}, {"lastread", "0"}, {"data", "{broken"}, {"state", "N"}}});
  // run() fails the test on a throw, so this also checks that the bad row is handled inside the
  // load and the sync still ends normally.
  run(getRoomStructure(kMe, launch()));
  // Both the good row 101 and the earlier 901 are gone: one unreadable row empties the stored
  // list. The message pool differs, as it skips a damaged row and keeps the others.
  EXPECT_TRUE(tixo::models::model_room::STORED_ROOMINFO_LIST().isEmpty());
  EXPECT_EQ(roomCodesOf(structure().publicRooms->rooms()), (QStringList{"900"}));
  // Compared by pointer, because a failed load must not replace the held room with an equal copy.
  EXPECT_EQ(structure().publicRooms->at(0), held);
  EXPECT_EQ(logLines(QStringLiteral("ERROR:  getRoomStructure() rowsroomsStoredRoommains.process: ")).size(),
            1);
}

TEST_F(RoomPool, CombineKeepsHeldInstancesMovesChangedTypesAndKeepsUnreturnedRooms) {
  const RoomMainPtr keptPublic = room({.code = "101", .name = "old name"});
  const RoomMainPtr untouched = room({.code = "102"});
  const RoomMainPtr movingRoom = room({.code = "201", .type = "2"});
  structure().add(keptPublic);
  structure().add(untouched);
  structure().add(movingRoom);
  // Neither this room nor 102 is in the answer. A sync brings changes only, so absence from it
  // must not remove a room.
  structure().add(room({.code = "202", .type = "2"}));

  // 201 was personal and comes back as public, 101 comes back renamed, and 103 is new. 201 is
  // listed before 101 to show that the answer's order does not reorder held rooms.
  server_.setAnswer("/getroom3Gzip",
                    FakeAnswer::json(listOf({roomJson({.code = "201", .type = "1", .name = "now public"}),
                                             roomJson({.code = "101", .name = "new name"}),
                                             roomJson({.code = "103", .type = "2"})})));
  const RoomMainStructure fetched = run(getRoomStructure(kMe));

  // 101 and 102 keep their places and 201 is appended after them, although the answer named it
  // first. In the personal list 201 is gone, 202 moves up and 103 follows.
  EXPECT_EQ(roomCodesOf(structure().publicRooms->rooms()), (QStringList{"101", "102", "201"}));
  EXPECT_EQ(roomCodesOf(structure().personalRooms->rooms()), (QStringList{"202", "103"}));
  EXPECT_EQ(structure().publicRooms->at(0), keptPublic);  // the held instance, updated in place
  EXPECT_EQ(keptPublic->roomName, "new name");
  EXPECT_EQ(structure().publicRooms->at(1), untouched);
  EXPECT_EQ(structure().findRoom(QStringLiteral("201"))->roomName, "now public");
  // A moved room has to leave its old list as well, or it would be held under both types.
  EXPECT_FALSE(structure().personalRooms->contains(QStringLiteral("201")));
  // The answer is the fetched rooms only, not the merged structure.
  EXPECT_EQ(roomCodesOf(fetched.publicRooms->rooms()), (QStringList{"201", "101"}));
  EXPECT_EQ(roomCodesOf(fetched.personalRooms->rooms()), (QStringList{"103"}));
}

TEST_F(RoomPool, MemberListsOfRoomsAndGroupsComeFromTheUserPool) {
  const UserPtr eight = member(kGroup, QStringLiteral("8"), QStringLiteral("팔"));
  holder().userPool.append(eight);
  // Another record with the same user code but in group "4". Looking members up by code alone
  // could pick this one.
  holder().userPool.append(member(QStringLiteral("4"), QStringLiteral("8"), QStringLiteral("other group")));
  server_.setAnswer("/getroom3Gzip",
                    FakeAnswer::json(listOf({roomJson({.code = "101", .members = {"7", "8", "8", "0"}})})));
  run(getRoomStructure(kMe));
  const RoomMainPtr r = structure().findRoom(QStringLiteral("101"));
  ASSERT_TRUE(r);
  // The codes "7", "8", "8", "0" give two members: the repeated "8" counts once and "0" names
  // nobody.
  ASSERT_EQ(r->members.size(), 2);
  EXPECT_EQ(r->members.at(0), me_);  // the pool's own records, once each, without "0"
  EXPECT_EQ(r->members.at(1), eight);

  const GroupMainPtr g = holder().userGroups.at(0);
  // The group filter applies here too, so the "8" of group "4" is left out.
  const QList<UserPtr> groupMembers = g->getGroupMembers();
  EXPECT_EQ(groupMembers, (QList<UserPtr>{me_, eight}));

  // A member who joins the pool later appears once chat data is made for
  // the room (its members are rebuilt then).
  const UserPtr nine = member(kGroup, QStringLiteral("9"));
  server_.setAnswer(
      "/getroom3Gzip",
      FakeAnswer::json(listOf(
          {roomJson({.code = "101", .modifydate = "2024-05-02T00:00:00Z", .members = {"7", "8", "9"}})})));
  holder().userPool.append(nine);
  run(getRoomStructure(kMe));
  // The room sync alone makes no chat data. This step makes the one missing for 101, and its room
  // then lists the member who has just joined the pool.
  run(tixo::models::model_room::postProcessRoomStructure());
  EXPECT_EQ(holder().getChatDataByRoomCode(QStringLiteral("101"))->roomInfo()->members,
            (QList<UserPtr>{me_, eight, nine}));
}

// A sync that left before a change reached the service and is answered
// after the next sync would put back the members the change took away. The
// second sync waits for the first: it goes out once the first is merged, so
// the newer answer is merged last.
TEST_F(RoomPool, RoomSyncsTakeTurnsSoTheNewerAnswerIsMergedLast) {
  const QByteArray path = "/getroom3Gzip";
  // The queued answer goes to the first request only; the responder set below serves the second.
  server_.queueAnswer(
      path, FakeAnswer::held(FakeAnswer::json(listOf({roomJson(
                {.code = "101", .modifydate = "2024-05-02T00:00:00Z", .members = {"7", "8", "9"}})}))));
  // How many answers the server still held when the second sync came.
  int heldWhenTheSecondCame = -1;
  server_.setResponder(path, [&](const RecordedRequest&) {
    heldWhenTheSecondCame = server_.heldCount();
    return FakeAnswer::json(
        listOf({roomJson({.code = "101", .modifydate = "2024-05-03T00:00:00Z", .members = {"7", "8"}})}));
  });
  // Counted through a shared pointer that each coroutine takes as a parameter, so the counter
  // outlives the test body if an assertion ends it early.
  auto ended = std::make_shared<int>(0);
  const auto sync = [](std::shared_ptr<int> count) -> QCoro::Task<> {
    co_await getRoomStructure(kMe);
    ++*count;
  };
  tixo::detach(sync(ended), QStringLiteral("first sync"));
  // The second sync starts only after the first request has reached the server; otherwise the two
  // could arrive in either order.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return server_.heldCount() == 1; }));
  tixo::detach(sync(ended), QStringLiteral("second sync"));
  // The first answer is held for a second, time enough for a second sync
  // sent at once to be answered before it.
  QTimer::singleShot(std::chrono::seconds(1), &server_, [this] { server_.releaseHeld(); });
  ASSERT_TRUE(tixo::test::waitUntil([&] { return *ended == 2; }));
  // 0 means that the first answer had already been released when the second request came. A second
  // sync sent at once would have found 1.
  EXPECT_EQ(heldWhenTheSecondCame, 0);
  const RoomMainPtr r = structure().findRoom(QStringLiteral("101"));
  ASSERT_TRUE(r);
  // The older answer lists "7", "8", "9" and the newer one "7", "8". Merged in the wrong order,
  // "9" would be back.
  EXPECT_EQ(r->memberCodes, (QStringList{QStringLiteral("7"), QStringLiteral("8")}));
  // The second asked since the room the first brought.
  const QList<RecordedRequest> sent = server_.requestsTo(path);
  ASSERT_EQ(sent.size(), 2);
  EXPECT_NE(modifydateOf(sent[1]), modifydateOf(sent[0]));
}

TEST_F(RoomPool, FailedOrUnreadableFetchesLeaveTheStructureAsItWas) {
  const RoomMainPtr held = room({.code = "101", .name = "held"});
  structure().add(held);
  struct Case {
    const char* what;
    FakeAnswer answer;
    bool throws;
  };
  // Two kinds of failure: an error status or a dropped connection ends as an empty answer, while a
  // body that arrives but cannot be read as a room list makes the call throw. Callers have to
  // expect both.
  const std::vector<Case> cases = {
      {"server error", FakeAnswer::json(R"({"error":"x"})", 500), false},
      {"time-out stand-in: dropped connection", FakeAnswer::closed(), false},
      {"not JSON", FakeAnswer::json("garbage"), true},
      {"not a list", FakeAnswer::json(R"({"roomcode":"101"})"), true},
  };
  for (const Case& c : cases) {
    server_.setAnswer("/getroom3Gzip", c.answer);
    if (c.throws) {
      EXPECT_FALSE(errorOf(getRoomStructure(kMe)).empty()) << c.what;
    } else {
      const RoomMainStructure fetched = run(getRoomStructure(kMe));
      EXPECT_TRUE(fetched.publicRooms->isEmpty() && fetched.personalRooms->isEmpty()) << c.what;
    }
    // An assertion rather than an expectation, because the next line reads the first room.
    ASSERT_EQ(structure().publicRooms->size(), 1) << c.what;
    // The pointer shows that the room was not replaced, and the name below that it was not changed
    // in place.
    EXPECT_EQ(structure().publicRooms->at(0), held) << c.what;
    EXPECT_EQ(held->roomName, "held") << c.what;
    EXPECT_TRUE(structure().personalRooms->isEmpty()) << c.what;
  }
}

// --- postProcessRoomStructure ---

TEST_F(RoomPool, PostProcessingDeletesDepartedChatDataAndMakesMissingOnes) {
  // The user belongs to groups "3" and "5" only. Group "8" in the rooms below is foreign, and
  // post-processing neither makes nor deletes chat data for it.
  holder().userGroups = {group(kGroup), group(QStringLiteral("5"))};
  const RoomMainPtr stays = room({.code = "101"});
  const RoomMainPtr fresh = room({.code = "102"});
  const RoomMainPtr freshPersonal = room({.code = "201", .type = "2"});
  const RoomMainPtr foreign = room({.code = "109", .group = "8"});  // a group the user no longer has
  for (const RoomMainPtr& r : {stays, fresh, freshPersonal, foreign}) structure().add(r);
  // These three rooms have chat data but are missing from the structure. 150 and 250 are in the
  // user's groups and lose theirs; 151 is in group "8" and keeps it.
  const RoomMainPtr departed = room({.code = "150"});
  const RoomMainPtr foreignDeparted = room({.code = "151", .group = "8"});
  const RoomMainPtr departedPersonal = room({.code = "250", .type = "2", .group = "5"});
  const VekoChatDataPtr staysData = chatOf(stays);
  // Chat data rooms that the structure does not hold are given directly:
  // addChatDataIn* would add them to the structure.
  holder().chatDataPublic.append(staysData);
  holder().chatDataPublic.append(chatOf(departed, {message("1", "150")}));
  holder().chatDataPublic.append(chatOf(foreignDeparted));
  holder().chatDataPersonal.append(chatOf(departedPersonal));
  // Messages that wait in the pool for rooms without chat data: 31 and 33 belong to 102, and 32 to
  // 201. Room 999 does not exist, so 34 ends up in no room.
  holder().messagePool = {message("31", "102"), message("32", "201"), message("33", "102"),
                          message("34", "999")};
  writeRows(tixo::store::table::room, "roomcode", {departed->tableRow(), stays->tableRow()});
  int notified = 0;
  QObject::connect(&holder(), &VEKO_INTERFACE_PROVIDER::changed, [&] { ++notified; });

  run(tixo::models::model_room::postProcessRoomStructure());

  QStringList publicCodes;
  for (const VekoChatDataPtr& e : holder().chatDataPublic) publicCodes << e->roomInfo()->roomCode;
  // 150 is removed, 101 and the foreign 151 keep their order, and the newly made 102 comes last.
  EXPECT_EQ(publicCodes, (QStringList{"101", "151", "102"}));
  EXPECT_EQ(holder().chatDataPublic.at(0), staysData);
  ASSERT_EQ(holder().chatDataPersonal.size(), 1);
  EXPECT_EQ(holder().chatDataPersonal.at(0)->roomInfo()->roomCode, "201");
  // New chat data starts with the room's messages from the pool, in pool order, so messages that
  // were fetched before their room are not lost.
  EXPECT_EQ(codesOf(holder().getChatDataByRoomCode(QStringLiteral("102"))->messages),
            (QStringList{"31", "33"}));
  EXPECT_EQ(codesOf(holder().getChatDataByRoomCode(QStringLiteral("201"))->messages), (QStringList{"32"}));
  EXPECT_EQ(holder().getChatDataByRoomCode(QStringLiteral("109")),
            nullptr);      // never made for a foreign group
  EXPECT_EQ(notified, 2);  // one per added chat data
  // The departed room's local row is gone; the others stay.
  const auto rows = tableRows(tixo::store::table::room, "roomcode ASC");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(tixo::valueText(rows.at(0)["roomcode"]), "101");
  EXPECT_EQ(logLines(QStringLiteral("processAfterRoomStructure() duration: ")).size(), 1);
}

// --- public rooms for box sharing ---

TEST_F(RoomPool, UpdatedPublicRoomsMergeIntoTheBoxSharingList) {
  // The list starts empty, so this call has no mark and takes both rooms as new.
  server_.setAnswer("/getupdatedpublicrooms",
                    FakeAnswer::json(listOf({roomJson({.code = "101", .modifydate = "2024-05-02T00:00:00Z"}),
                                             roomJson({.code = "102", .deleted = true})})));
  EXPECT_TRUE(run(tixo::models::model_room::getUpdatedPublicRooms(kGroup)));
  ASSERT_EQ(requestsTo("getupdatedpublicrooms").size(), 1);
  // An empty value is either followed by the next field or ends the body, so the check does not
  // depend on the order of the fields.
  EXPECT_TRUE(requestsTo("getupdatedpublicrooms").at(0).body.contains("modifydate=&") ||
              requestsTo("getupdatedpublicrooms").at(0).body.endsWith("modifydate="));
  // A reference to the holder's own list, so the checks after the later calls see its current
  // state.
  ChatDataList& list = holder().chatDataPublicForBox;
  ASSERT_EQ(list.size(), 2);  // a deleted room the list does not hold is appended like a new one
  const VekoChatDataPtr entry101 = list.find(QStringLiteral("101"));
  ASSERT_TRUE(entry101);
  // Put there to show that taking over a newer version of the room empties the entry's messages.
  entry101->messages = {message("1", "101")};

  // The held deleted entry is thinned out before the mark is taken; the
  // mark is the group's newest room; a known room is taken over, a
  // deleted known one leaves.
  server_.setAnswer("/getupdatedpublicrooms",
                    FakeAnswer::json(listOf(
                        {roomJson({.code = "101", .modifydate = "2024-05-03T00:00:00Z", .name = "renamed"}),
                         roomJson({.code = "103", .deleted = true})})));
  EXPECT_TRUE(run(tixo::models::model_room::getUpdatedPublicRooms(kGroup)));
  const QByteArray body = requestsTo("getupdatedpublicrooms").at(1).body;
  EXPECT_FALSE(body.endsWith("modifydate=")) << body.toStdString();
  // The two are 101 and 103. 102 was thinned out before the request, and 103, deleted but unknown,
  // was appended just as 102 had been.
  EXPECT_EQ(list.size(), 2);
  // The entry itself stays and only its room changes, so pointers to the chat data remain valid.
  EXPECT_EQ(list.find(QStringLiteral("101")), entry101);
  EXPECT_EQ(entry101->roomInfo()->roomName, "renamed");
  EXPECT_TRUE(entry101->messages.isEmpty());
  EXPECT_EQ(list.find(QStringLiteral("102")), nullptr);

  server_.setAnswer("/getupdatedpublicrooms",
                    FakeAnswer::json(listOf({roomJson({.code = "101", .deleted = true})})));
  EXPECT_TRUE(run(tixo::models::model_room::getUpdatedPublicRooms(kGroup)));
  // This time the deleted room is one the list holds, so its entry is removed instead of appended.
  EXPECT_EQ(list.find(QStringLiteral("101")), nullptr);

  server_.setAnswer("/getupdatedpublicrooms", FakeAnswer::json(R"({"error":"x"})", 500));
  const qsizetype before = list.size();
  // A server error is reported as false and leaves the list alone.
  EXPECT_FALSE(run(tixo::models::model_room::getUpdatedPublicRooms(kGroup)));
  EXPECT_EQ(list.size(), before);
}

TEST_F(RoomPool, NewestPublicRoomOfAGroupSkipsDeletedEntriesAndOtherGroups) {
  // An empty list gives null, so callers have to check the result.
  EXPECT_EQ(tixo::models::model_room::getMostRecentlyUpdatedPublicRoomInfo(kGroup), nullptr);
  ChatDataList& list = holder().chatDataPublicForBox;
  const RoomMainPtr older = room({.code = "1", .modifydate = "2024-05-01T00:00:00Z"});
  const RoomMainPtr newer = room({.code = "2", .modifydate = "2024-05-05T00:00:00Z"});
  // The latest date within the group. Without the check for deletion this room would win over the
  // one of May 5.
  const RoomMainPtr deleted = room({.code = "3", .modifydate = "2024-06-01T00:00:00Z", .deleted = true});
  const RoomMainPtr elsewhere = room({.code = "4", .group = "9", .modifydate = "2024-07-01T00:00:00Z"});
  for (const RoomMainPtr& r : {older, newer, deleted, elsewhere}) list.append(chatOf(r));
  EXPECT_EQ(tixo::models::model_room::getMostRecentlyUpdatedPublicRoomInfo(kGroup), newer);
  // The lookup also changes the list: the deleted entry has been removed from it. Code that walks
  // the list must not call this in the middle.
  EXPECT_EQ(list.size(), 3);
  EXPECT_EQ(tixo::models::model_room::getMostRecentlyUpdatedPublicRoomInfo(QStringLiteral("77")), nullptr);
}

// --- wrappers ---

TEST_F(RoomPool, RoomChangesAnnounceTheRoomWhenGivenOne) {
  QList<RoomMainPtr> announced;
  tixo::state::model_room_pool_hooks::setSendTaskSignal_UPDATE_ROOMINFO(
      [&](RoomMainPtr r) { announced.append(r); });
  // The same answer serves both calls below; only the presence of the room argument differs.
  server_.setAnswer("/updateroominfo", FakeAnswer::json(R"([{"result":"ok"}])"));
  const RoomMainPtr r = room({.code = "101"});
  const auto answer = run(tixo::models::model_room::updateRoomInformation(
      {{QStringLiteral("roominfo"), QStringLiteral("{}")}}, r));
  EXPECT_TRUE(answer.has_value());
  run(tixo::models::model_room::updateRoomInformation({{QStringLiteral("roominfo"), QStringLiteral("{}")}}));
  // One entry after two calls: the call without a room updates the server but announces nothing.
  EXPECT_EQ(announced, (QList<RoomMainPtr>{r}));
  // The hook captures a local list by reference, so it is cleared before that list goes out of
  // scope.
  tixo::state::model_room_pool_hooks::setSendTaskSignal_UPDATE_ROOMINFO({});
}

TEST_F(RoomPool, AdminRoomListsTakeTheAnswer) {
  server_.setAnswer("/getroomgroup",
                    FakeAnswer::json(listOf({roomJson({.code = "1"}), roomJson({.code = "2", .type = "2"}),
                                             roomJson({.code = "3"})})));
  // Room 2 has type "2" and is filtered out, so this list holds public rooms only.
  EXPECT_EQ(roomCodesOf(run(tixo::models::model_room::admin_getRoomInfomationForGroup(kGroup))),
            (QStringList{"1", "3"}));

  // An earlier entry shows that the answer replaces the shared list and is not merged into it.
  tixo::models::model_room::roomListOurGroup() = {room({.code = "old"})};
  server_.setAnswer("/getroomourgroup", FakeAnswer::json(listOf({roomJson({.code = "5"})})));
  EXPECT_TRUE(run(tixo::models::model_room::getroomListOurGroup(kGroup)));
  EXPECT_EQ(roomCodesOf(tixo::models::model_room::roomListOurGroup()), (QStringList{"5"}));
  server_.setAnswer("/getroomourgroup", FakeAnswer::json(R"({"error":"x"})", 500));
  // Unlike getUpdatedPublicRooms(), this returns true after a server error too and leaves the list
  // empty, so the return value does not tell a failure from a group without rooms.
  EXPECT_TRUE(run(tixo::models::model_room::getroomListOurGroup(kGroup)));
  EXPECT_TRUE(tixo::models::model_room::roomListOurGroup().isEmpty());
}

// --- the installed hooks ---

TEST_F(RoomPool, InstalledHooksReachThePoolsAndNeverThrow) {
  // Cleared first, so that the three checks below prove that installPoolHooks() set these hooks.
  tixo::state::socket_hooks::resetHooks();
  installPoolHooks();
  ASSERT_TRUE(tixo::state::socket_hooks::hooks().getRoomStructure);
  ASSERT_TRUE(tixo::state::socket_hooks::hooks().postProcessRoomStructure);
  ASSERT_TRUE(tixo::state::socket_hooks::hooks().updateBoxPool);

  server_.setAnswer("/getroom3Gzip", FakeAnswer::json(listOf({roomJson({.code = "101"})})));
  // Called through the hooks in the order a sync needs: the structure first, then the chat data
  // made from it. The message fetch further down relies on that chat data to reach its room.
  run(tixo::state::socket_hooks::getRoomStructure(kMe));
  run(tixo::state::socket_hooks::postProcessRoomStructure());
  ASSERT_TRUE(holder().getChatDataByRoomCode(QStringLiteral("101")));

  // An unreadable answer is logged, not thrown at the socket.
  server_.setAnswer("/getroom3Gzip", FakeAnswer::json("garbage"));
  // Called directly, getRoomStructure() throws on this answer. run() would fail the test if the
  // hook passed the exception on.
  run(tixo::state::socket_hooks::getRoomStructure(kMe));
  EXPECT_EQ(logLines(QStringLiteral("getRoomStructure() failed: ")).size(), 1);
  EXPECT_EQ(structure().publicRooms->size(), 1);

  server_.setAnswer("/getchat2Gzip", FakeAnswer::json(listOf({messageJson("5", "101")})));
  const ChatMessageList fresh =
      run(tixo::state::holder_hooks::updateChatMessagePool(kMe, QStringLiteral("test")));
  EXPECT_EQ(codesOf(fresh), (QStringList{"5"}));
  EXPECT_EQ(codesOf(holder().getChatDataByRoomCode(QStringLiteral("101"))->messages), (QStringList{"5"}));
  server_.setAnswer("/getchat2Gzip", FakeAnswer::json("garbage"));
  // The message hook turns an unreadable answer into an empty list, so its caller cannot tell it
  // from a fetch that brought nothing new.
  EXPECT_TRUE(run(tixo::state::holder_hooks::updateChatMessagePool(kMe, QStringLiteral("test"))).isEmpty());
  tixo::state::socket_hooks::resetHooks();
}

// --- the list operation behind moved rooms ---

TEST(RoomPoolLists, RemovingTheFirstOfEachCodeMatchesOneRemovalPerListedCode) {
  // a1 and a2 share a code, which lets the cases tell the removal of one entry from the removal of
  // a whole code.
  const RoomMainPtr a1 = room({.code = "a"});
  const RoomMainPtr b = room({.code = "b"});
  const RoomMainPtr a2 = room({.code = "a", .name = "second"});
  const RoomMainPtr c = room({.code = "c"});
  struct Case {
    const char* what;
    QStringList codes;
    QList<RoomMainPtr> left;
  };
  const std::vector<Case> cases = {
      {"one of two", {"a"}, {b, a2, c}},
      {"both of a code", {"a", "a"}, {b, c}},
      {"more than held, and unknown codes", {"a", "a", "a", "x", "c"}, {b}},
      {"nothing listed", {}, {a1, b, a2, c}},
  };
  for (const Case& k : cases) {
    RoomList list(QList<RoomMainPtr>{a1, b, a2, c});
    // The return value counts rooms actually removed, not codes listed: "a", "a", "a", "x", "c"
    // removes a1, a2 and c, so it is 3, and only b is left.
    EXPECT_EQ(list.removeFirstOfEach(k.codes), 4 - k.left.size()) << k.what;
    EXPECT_EQ(list.rooms(), k.left) << k.what;
    for (const RoomMainPtr& r : k.left) EXPECT_TRUE(list.find(r->roomCode)) << k.what;
    // The first "a" goes first, so a2 is the last one standing: the code is still found exactly
    // when a2 is among the rooms left.
    EXPECT_EQ(list.contains(QStringLiteral("a")), k.left.contains(a2)) << k.what;
  }
  RoomList list(QList<RoomMainPtr>{a1, b, a2});
  list.removeFirstOfEach({QStringLiteral("a")});
  EXPECT_EQ(list.find(QStringLiteral("a")), a2);  // the index follows the remaining room
  // With a1 gone from the front, b moves to 0 and a2 from 2 to 1. An index kept from before the
  // removal would point past the end.
  EXPECT_EQ(list.indexOf(QStringLiteral("a")), 1);
}
