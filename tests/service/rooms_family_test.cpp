// The rooms family of localservice, met through the client's own room
// operations: creating rooms of every kind, incremental fetches that report
// changes, leavings and deletions, membership, read state, and state kept
// across a restart.

#include "api/http_helper.h"
#include "chatlist/room_prefs.h"
#include "rooms_service_support.h"

using namespace rooms_service_test;
using tixo::api::HttpHelper;

namespace {

// Plays the client's room operations against the service as several users and checks what each of
// them can then fetch. Most calls are made as kMe; as() makes a single call as someone else, and
// signInAs() changes the user for the calls that follow. Incremental fetches work with marks: a
// test takes the newest modifyDate from one fetch and hands it to the next, which must report only
// later changes. restartService() between a write and a read shows that the state was stored.
class RoomsFamily : public ServiceTest {
 protected:
  // A personal group conversation of me and my friend.
  QString makeGroupTalk() {
    // Each call makes a new room and returns its code, unlike the one-to-one and own rooms, which
    // are made once.
    HttpHelper helper;
    return run(helper.makeChatRoom(kGroup, members({kMe, kFriend}), HttpHelper::kPrivateGroupConversation));
  }
  // The member's rooms, as his own client fetches them.
  QList<RoomMainPtr> roomsOf(const QString& user, std::optional<tixo::DateTime> since = std::nullopt) {
    // Without since it returns the rooms the user holds now. With since it returns what changed
    // after that moment, including rooms he has left or that were deleted, marked as such.
    return as(user, [&] {
      HttpHelper helper;
      return run(helper.getRoom3(user, since, true, QStringLiteral("all"), false, false));
    });
  }
  // The mark for a following incremental fetch. An empty list gives a default-constructed
  // DateTime.
  static tixo::DateTime newest(const QList<RoomMainPtr>& rooms) {
    tixo::DateTime out;
    for (const RoomMainPtr& r : rooms) out = std::max(out, r->modifyDate);
    return out;
  }
  // A membership change by the member signed in.
  QByteArray membershipChange(const QString& room, const QString& user, const char* delYn) {
    // The editor is read from signedIn_ when the body is built. For another user's change, call
    // this inside the as() lambda; built outside, the body would name the wrong editor.
    const Json change = Json::array({Json{{"editor", signedIn_.toStdString()},
                                          {"roomcode", room.toStdString()},
                                          {"userroomour", ""},
                                          {"groupcode", kGroup.toStdString()},
                                          {"usercode", user.toStdString()},
                                          {"del_yn", delYn},
                                          {"message", ""}}});
    return QByteArray::fromStdString(change.dump());
  }
};

TEST_F(RoomsFamily, PersonalRoomIsFetchedByItsMembersOnly) {
  const QString code = makeGroupTalk();
  ASSERT_FALSE(code.isEmpty());

  const auto mine = roomsOf(kMe);
  ASSERT_EQ(mine.size(), 1);
  EXPECT_EQ(mine[0]->roomCode, code);
  // Type "2" marks a personal room. Its privateType tells the kinds apart: "0" for this group
  // conversation, "1" for a user's own room and "3" for a one-to-one room, as the tests below
  // show.
  EXPECT_EQ(mine[0]->roomType, "2");
  EXPECT_EQ(mine[0]->privateType, "0");
  EXPECT_EQ(mine[0]->groupCode, kGroup);
  // The order counts in this comparison: kMe comes before kFriend.
  EXPECT_EQ(mine[0]->memberCodes, (QStringList{kMe, kFriend}));
  EXPECT_EQ(mine[0]->lastRead, "0");
  EXPECT_FALSE(mine[0]->isDeleted);
  EXPECT_EQ(roomsOf(kFriend).size(), 1);
  // The stranger gets an empty list, which shows that the fetch goes by membership.
  EXPECT_TRUE(roomsOf(kStranger).isEmpty());

  HttpHelper helper;
  EXPECT_EQ(run(helper.getCodesOfRoomMembers(code)), (QStringList{kMe, kFriend}));
  const auto byCode = run(helper.getRoomByRoomCode(kMe, code));
  ASSERT_EQ(byCode.size(), 1);
  EXPECT_EQ(byCode[0]->roomCode, code);
  // An unknown code gives an empty list here, whereas getPrivateRoom answers a missing room with
  // one entry whose code is "0".
  EXPECT_TRUE(run(helper.getRoomByRoomCode(kMe, QStringLiteral("99999"))).isEmpty());
}

TEST_F(RoomsFamily, OneToOneRoomIsMadeOnceAndFoundByEitherPartner) {
  HttpHelper helper;
  // Both calls pass this same pair while their member lists differ, kMe first and then kFriend.
  // Getting one code back shows that the room is found by its partners and not by the members
  // sent.
  const Json partners{{"usercode1", kMe.toStdString()}, {"usercode2", kFriend.toStdString()}};
  const QString first =
      run(helper.makeChatRoom(kGroup, members({kMe}), HttpHelper::kPrivateOneToOne, partners));
  const QString again =
      run(helper.makeChatRoom(kGroup, members({kFriend}), HttpHelper::kPrivateOneToOne, partners));
  ASSERT_FALSE(first.isEmpty());
  EXPECT_EQ(again, first);

  // Asked the other way round, with kFriend first. The answer still has kMe as usercode1, so the
  // order given at creation is kept.
  const auto found = run(helper.getPrivateRoom(kFriend, kGroup, kMe));
  ASSERT_EQ(found.size(), 1);
  EXPECT_EQ(found[0]->roomCode, first);
  EXPECT_EQ(found[0]->privateType, "3");
  EXPECT_EQ(found[0]->privateInformation.value("usercode1", ""), kMe.toStdString());
  // The fallbacks of value() are chosen so that a missing key fails the check: "" is not "N", and
  // the "0" on the next line is just what that line rules out.
  EXPECT_EQ(found[0]->privateInformation.value("urdelyn2", ""), "N");
  EXPECT_NE(found[0]->privateInformation.value("urcode2", "0"), "0");

  // No room between the two is reported as a single entry with the code "0", so a caller must look
  // at the code and not at the size of the list.
  const auto none = run(helper.getPrivateRoom(kMe, kGroup, kStranger));
  ASSERT_EQ(none.size(), 1);
  EXPECT_EQ(none[0]->roomCode, "0");
}

TEST_F(RoomsFamily, OwnRoomIsOnePerUser) {
  HttpHelper helper;
  auto me = std::make_shared<User>();
  me->userCode = kMe;
  me->userName = QStringLiteral("나");
  const QString first = run(helper.makeMyPrivateChatRoom(me));
  ASSERT_FALSE(first.isEmpty());
  // A second request returns the room that exists instead of making another, which the single room
  // in the fetch below confirms.
  EXPECT_EQ(run(helper.makeMyPrivateChatRoom(me)), first);
  const auto rooms = roomsOf(kMe);
  ASSERT_EQ(rooms.size(), 1);
  EXPECT_EQ(rooms[0]->privateType, "1");
  // The own room belongs to no group, which is written as "0".
  EXPECT_EQ(rooms[0]->groupCode, "0");
}

TEST_F(RoomsFamily, PublicRoomsAreMadeByAnAdministratorAndListedForTheirGroup) {
  // Written straight into the stored data, and needed first: making a public room is refused to a
  // member who is no administrator, as shown below.
  ASSERT_TRUE(writer().makeAdmin(kGroup, kMe));
  HttpHelper helper;
  const auto made = run(helper.makeChatRoom2(kGroup, QStringLiteral("3학년 1반"), Json::array()));
  ASSERT_EQ(made.size(), 1);
  // The code arrives as a JSON number, so dump() yields its bare digits.
  const QString code = QString::fromStdString(made[0]["roomcode"].dump());
  // A personal room beside the public one, there to tell the listings apart: getRoomOurGroup must
  // leave it out, while the administrator's getRoomGroup counts it and gives 2.
  makeGroupTalk();
  // A member who is no administrator makes none.
  EXPECT_TRUE(as(kFriend, [&] {
                // The empty answer alone would not prove that no room was made; the single room in
                // the next listing does.
                return run(helper.makeChatRoom2(kGroup, QStringLiteral("몰래"), Json::array()));
              }).isEmpty());

  const auto ours = run(helper.getRoomOurGroup(kGroup));
  ASSERT_EQ(ours.size(), 1);
  EXPECT_EQ(ours[0]->roomCode, code);
  EXPECT_EQ(ours[0]->roomName, QStringLiteral("3학년 1반"));
  // The administrator lists every room of the group, a member its public
  // rooms, a stranger to the group none.
  EXPECT_EQ(run(helper.getRoomGroup(kGroup)).size(), 2);
  // One, although kFriend also belongs to the personal room made above: for him this call lists
  // the public rooms only.
  EXPECT_EQ(as(kFriend, [&] { return run(helper.getRoomGroup(kGroup)); }).size(), 1);
  EXPECT_TRUE(as(kStranger, [&] { return run(helper.getRoomGroup(kGroup)); }).isEmpty());
  EXPECT_TRUE(run(helper.getRoomOurGroup(QStringLiteral("4"))).isEmpty());

  const auto updated = run(helper.getUpdatedPublicRooms(kGroup, std::nullopt));
  ASSERT_EQ(updated.size(), 1);
  // The mark itself is excluded: asking from a room's own modifyDate does not report that room
  // again.
  EXPECT_TRUE(run(helper.getUpdatedPublicRooms(kGroup, updated[0]->modifyDate)).isEmpty());
  EXPECT_TRUE(
      as(kStranger, [&] { return run(helper.getUpdatedPublicRooms(kGroup, std::nullopt)); }).isEmpty());

  // The administrator's room starts empty; members are put in afterwards by
  // an administrator of the group or by a member of the room, never by a
  // member of neither.
  EXPECT_TRUE(run(helper.getUserRoomAllGroup(kGroup)).isEmpty());
  // kFriend belongs to the group but neither administers it nor is in the room, so he cannot put
  // himself in. The list below must still be empty.
  EXPECT_FALSE(as(
      kFriend, [&] { return run(helper.updateUserRoomInformation(membershipChange(code, kFriend, "N"))); }));
  EXPECT_TRUE(run(helper.getUserRoomAllGroup(kGroup)).isEmpty());
  // The same change sent by kMe succeeds although she is not in this room either; here
  // administering the group is enough.
  ASSERT_TRUE(run(helper.updateUserRoomInformation(membershipChange(code, kFriend, "N"))));
  const auto withMe = run(helper.makeChatRoom2(kGroup, QStringLiteral("3학년 2반"), members({kMe})));
  ASSERT_EQ(withMe.size(), 1);
  const QString second = QString::fromStdString(withMe[0]["roomcode"].dump());
  // That the room now has a member makes no difference to kFriend, who is still not in it.
  EXPECT_FALSE(as(kFriend, [&] {
    return run(helper.updateUserRoomInformation(membershipChange(second, kFriend, "N")));
  }));
  ASSERT_TRUE(run(helper.updateUserRoomInformation(membershipChange(second, kFriend, "N"))));
  const auto users = run(helper.getUserRoomAllGroup(kGroup));
  ASSERT_EQ(users.size(), 2);
  EXPECT_EQ(users[0]->userCode, kFriend);
  // The codes of a user's rooms are joined by commas. kFriend was put into both rooms, kMe only
  // into the second, when it was made.
  EXPECT_EQ(users[0]->userRoomOur, code + QLatin1Char(',') + second);
  EXPECT_EQ(users[1]->userCode, kMe);
  EXPECT_EQ(users[1]->userRoomOur, second);
  EXPECT_TRUE(as(kStranger, [&] { return run(helper.getUserRoomAllGroup(kGroup)); }).isEmpty());
}

TEST_F(RoomsFamily, IncrementalFetchReportsOnlyChangesAndTheirKinds) {
  const QString talk = makeGroupTalk();
  HttpHelper helper;
  // A room with kMe alone in it, so that changes to the other room can be told from changes to
  // this one. It is the one deleted at the end.
  const QString other =
      run(helper.makeChatRoom(kGroup, members({kMe}), HttpHelper::kPrivateGroupConversation));
  const auto all = roomsOf(kMe);
  ASSERT_EQ(all.size(), 2);
  // Taken after both rooms exist, so the next fetch must come back empty: the limit is exclusive.
  const tixo::DateTime mark = newest(all);
  EXPECT_TRUE(roomsOf(kMe, mark).isEmpty());

  // A new name for everyone.
  const Json info{{"editor", kMe.toStdString()},
                  {"groupcode", kGroup.toStdString()},
                  {"roomcode", talk.toStdString()},
                  {"roomname", "새 이름"},
                  {"usermodifytime", "2024-05-01 12:00:00.000"}};
  const auto answer =
      run(helper.updateRoomInformation({{QStringLiteral("roominfo"), QString::fromStdString(info.dump())}}));
  ASSERT_TRUE(answer);
  // The mark came from kMe's list yet serves for kFriend's fetch, so modification times are
  // comparable between members.
  const auto renamed = roomsOf(kFriend, mark);
  ASSERT_EQ(renamed.size(), 1);
  EXPECT_EQ(renamed[0]->roomName, QStringLiteral("새 이름"));

  // My friend leaves: he is told, the others see one member less.
  const tixo::DateTime beforeLeaving = newest(roomsOf(kFriend));
  const auto text = run(helper.updateUserRoomInformation(membershipChange(talk, kFriend, "Y")));
  ASSERT_TRUE(text);
  EXPECT_TRUE(text->contains(QStringLiteral("success")));
  // The two kinds of fetch differ on purpose: the incremental one still reports the room, marked
  // as deleted, so that a client can drop its copy, while the full fetch below leaves it out.
  const auto left = roomsOf(kFriend, beforeLeaving);
  ASSERT_EQ(left.size(), 1);
  EXPECT_TRUE(left[0]->isDeleted);
  EXPECT_TRUE(roomsOf(kFriend).isEmpty());
  EXPECT_EQ(run(helper.getCodesOfRoomMembers(talk)), QStringList{kMe});

  // A deleted room shows as deleted to whoever held it, and no more in full fetches.
  const tixo::DateTime beforeDeleting = newest(roomsOf(kMe));
  const Json gone{{"editor", kMe.toStdString()}, {"roomcode", other.toStdString()}, {"del_yn", "Y"}};
  ASSERT_TRUE(
      run(helper.updateRoomInformation({{QStringLiteral("roominfo"), QString::fromStdString(gone.dump())}})));
  // Only the deleted room is reported. The conversation changed earlier, when kFriend left, and
  // lies at or before the mark.
  const auto deleted = roomsOf(kMe, beforeDeleting);
  ASSERT_EQ(deleted.size(), 1);
  EXPECT_EQ(deleted[0]->roomCode, other);
  EXPECT_TRUE(deleted[0]->isDeleted);
  EXPECT_EQ(roomsOf(kMe).size(), 1);
}

TEST_F(RoomsFamily, OwnMarksOfARoomStayWithTheEditor) {
  const QString talk = makeGroupTalk();
  // These keys go through the call that also renames rooms, but overrideroomname and pined are
  // stored for the editor alone.
  const Json info{{"editor", kMe.toStdString()},
                  {"roomcode", talk.toStdString()},
                  {"overrideroomname", "우리 둘"},
                  {"pined", true}};
  HttpHelper helper;
  ASSERT_TRUE(
      run(helper.updateRoomInformation({{QStringLiteral("roominfo"), QString::fromStdString(info.dump())}})));
  const auto mine = roomsOf(kMe);
  ASSERT_EQ(mine.size(), 1);
  EXPECT_EQ(mine[0]->overrideRoomName, QStringLiteral("우리 둘"));
  // The name shown to the user follows his own title once there is one.
  EXPECT_EQ(mine[0]->displayRoomName, QStringLiteral("우리 둘"));
  EXPECT_TRUE(mine[0]->pined);
  const auto theirs = roomsOf(kFriend);
  ASSERT_EQ(theirs.size(), 1);
  // An empty title means that the member has set none of his own.
  EXPECT_EQ(theirs[0]->overrideRoomName, "");
  EXPECT_FALSE(theirs[0]->pined);
}

TEST_F(RoomsFamily, PinAndMuteSentAsThePreferenceStayAcrossARestart) {
  const QString talk = makeGroupTalk();
  HttpHelper helper;
  RoomMain room;
  room.roomCode = talk;
  room.roomType = QStringLiteral("2");
  room.pined = true;
  room.mute = true;
  // The body the chat list's slide actions send.
  ASSERT_TRUE(run(helper.updateUserRoomInformation(
      tixo::chatlist::room_prefs::preferenceRequestBody(kMe, kGroup, room))));
  // The restart lies between writing and reading, so the marks below come from stored data and not
  // from the memory of the process that took them.
  restartService();
  const auto mine = roomsOf(kMe);
  ASSERT_EQ(mine.size(), 1);
  EXPECT_TRUE(mine[0]->pined);
  EXPECT_TRUE(mine[0]->mute);
  // Not set on the room above, so it must have stayed off.
  EXPECT_FALSE(mine[0]->favorite);
  const auto theirs = roomsOf(kFriend);
  ASSERT_EQ(theirs.size(), 1);
  EXPECT_FALSE(theirs[0]->pined);
  EXPECT_FALSE(theirs[0]->mute);

  // Unpinning keeps the mute; a stranger's marks are refused and do not make
  // him a member.
  room.pined = false;
  ASSERT_TRUE(run(helper.updateUserRoomInformation(
      tixo::chatlist::room_prefs::preferenceRequestBody(kMe, kGroup, room))));
  // The body is built for the stranger himself, so it is refused because he is not in the room and
  // not because he names someone else.
  EXPECT_FALSE(as(kStranger, [&] {
    return run(helper.updateUserRoomInformation(
        tixo::chatlist::room_prefs::preferenceRequestBody(kStranger, kGroup, room)));
  }));
  const auto again = roomsOf(kMe);
  ASSERT_EQ(again.size(), 1);
  EXPECT_FALSE(again[0]->pined);
  EXPECT_TRUE(again[0]->mute);
  EXPECT_TRUE(roomsOf(kStranger).isEmpty());
}

TEST_F(RoomsFamily, ReadStateOnlyMovesForwardAndOnlyForMembers) {
  const QString talk = makeGroupTalk();
  HttpHelper helper;
  // Unlike as(), this stays in force until signInAs(kMe) below.
  signInAs(kFriend);
  const auto info = run(helper.setChatLastRead(kFriend, talk, QStringLiteral("40")));
  ASSERT_EQ(info.size(), 1);
  // Refers into info, which must stay alive as long as reads is used.
  const Json& reads = info[0]["members"];
  ASSERT_EQ(reads.size(), 2U);
  // kFriend is the second member of the list and his code is "9". The position is read out of the
  // answer as "40", a string.
  EXPECT_EQ(reads[1], (Json{{"usercode", "9"}, {"lastread", "40"}}));

  // 12 lies behind the 40 already stored, so it must leave the mark as it is.
  run(helper.setChatLastRead(kFriend, talk, QStringLiteral("12")));
  signInAs(kMe);
  const auto lastReads = run(helper.getChatLastReadByRoomCode(talk));
  ASSERT_EQ(lastReads.size(), 2);
  EXPECT_EQ(lastReads[1]["lastread"], "40");
  // With a user given, the answer holds that member's mark alone.
  const auto his = run(helper.getChatLastReadByRoomCode(talk, kFriend));
  ASSERT_EQ(his.size(), 1);
  EXPECT_EQ(his[0]["usercode"], "9");

  // A stranger's mark is refused and leaves the room as it was; he reads
  // nobody's marks either.
  EXPECT_TRUE(as(kStranger, [&] {
                // 50 is ahead of the stored 40, so the refusal cannot be put down to the rule that
                // marks only move forward.
                return run(helper.setChatLastRead(kStranger, talk, QStringLiteral("50")));
              }).isEmpty());
  EXPECT_EQ(run(helper.getChatLastReadByRoomCode(talk)).size(), 2);
  EXPECT_TRUE(as(kStranger, [&] { return run(helper.getChatLastReadByRoomCode(talk)); }).isEmpty());

  const auto rooms = roomsOf(kFriend);
  ASSERT_EQ(rooms.size(), 1);
  // The room list carries the same mark as the read state calls.
  EXPECT_EQ(rooms[0]->lastRead, "40");
}

TEST_F(RoomsFamily, RefusesChangesItCannotMake) {
  HttpHelper helper;
  // No members at all.
  EXPECT_EQ(run(helper.makeChatRoom(kGroup, Json::array(), HttpHelper::kPrivateGroupConversation)), "");
  // A one-to-one room without its two partners.
  EXPECT_EQ(run(helper.makeChatRoom(kGroup, members({kMe}), HttpHelper::kPrivateOneToOne)), "");
  // An unknown room.
  const Json info{{"editor", kMe.toStdString()}, {"roomcode", "424242"}, {"roomname", "x"}};
  // A refusal reaches the caller as a false result, with no exception to catch. The same holds for
  // the two calls below, the second of which sends a body that is not JSON at all.
  EXPECT_FALSE(
      run(helper.updateRoomInformation({{QStringLiteral("roominfo"), QString::fromStdString(info.dump())}})));
  EXPECT_FALSE(
      run(helper.updateUserRoomInformation(membershipChange(QStringLiteral("424242"), kFriend, "N"))));
  EXPECT_FALSE(run(helper.updateUserRoomInformation("{not json")));
  // A body that is no form of the call.
  EXPECT_EQ(postForm(QStringLiteral("/setchatlastread"), "roomcode=abc&lastread=1&usercode=7").status, 400);
}

TEST_F(RoomsFamily, RoomsOutliveARestart) {
  const QString talk = makeGroupTalk();
  const auto before = roomsOf(kMe);
  ASSERT_EQ(before.size(), 1);
  restartService();
  const auto after = roomsOf(kMe);
  ASSERT_EQ(after.size(), 1);
  EXPECT_EQ(after[0]->roomCode, talk);
  // A restart must not stamp rooms anew, or each client's mark would be out of date and all its
  // rooms would be reported again.
  EXPECT_EQ(after[0]->modifyDate, before[0]->modifyDate);
  // Changes after the restart are still newer than everything before it.
  HttpHelper helper;
  // A read mark is no change of the room: the fetch below must report the new room alone and not
  // this one.
  run(helper.setChatLastRead(kMe, talk, QStringLiteral("1")));
  const QString next = makeGroupTalk();
  // Uses the mark from before the restart. The new room has to be later than it, or a client that
  // kept its mark across the restart would miss the room.
  const auto changed = roomsOf(kMe, before[0]->modifyDate);
  ASSERT_EQ(changed.size(), 1);
  EXPECT_EQ(changed[0]->roomCode, next);
}

}  // namespace
