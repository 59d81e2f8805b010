// Chat data: unread totals over all rooms, read marks that only move
// forward, marking everything read, and filing newly fetched messages into
// their rooms.

#include "groups_fixture.h"
#include "state/badge_provider.h"
#include "state/veko_interface_hooks.h"

#include <QSignalSpy>

using namespace groups_test;
using holder_test::chat;
using holder_test::message;
using holder_test::room;
using tixo::test::FakeAnswer;

namespace {

// The hook doubles: plain functions, so that no coroutine lives in a
// capturing lambda.
int g_syncs = 0;
// Set by fetchReturns and handed out by fetchedMessages. It outlives a test, so a test that
// installs the hook has to fill it first.
ChatMessageList g_fetched;
// Nothing sets this back to zero, so the expected count of 2 relies on a single test installing
// roomNine.
int g_roomFetches = 0;

// Answers with an empty list, so a sync can be counted without giving the room a newer message
// that would move its read mark.
QCoro::Task<ChatMessageList> countedSync(QString /*usercode*/, QString /*description*/) {
  ++g_syncs;
  co_return ChatMessageList{};
}

// The list holds pointers, so the messages filed are the test's own instances and can be compared
// by address.
QCoro::Task<ChatMessageList> fetchedMessages(QString /*usercode*/, QString /*description*/) {
  co_return g_fetched;
}

// Room 9 (personal, members 7, 20 and 21) exists on the server; no other.
QCoro::Task<QList<RoomMainPtr>> roomNine(QString usercode, QString roomcode) {
  // Counted before the code is looked at, so a fetch for a room the server lacks counts too.
  ++g_roomFetches;
  // EXPECT and not ASSERT, because a failing ASSERT does a plain return, which a coroutine may not
  // contain.
  EXPECT_EQ(usercode, kMe);
  if (roomcode != QLatin1String("9")) co_return QList<RoomMainPtr>{};
  RoomMainPtr r = room({"9", "2"});
  r->memberCodes = {"7", "20", "21"};
  co_return QList<RoomMainPtr>{r};
}

// Each room's last field is its read mark and the list after it names its message codes. Room 1
// with mark 10 and messages 10, 11 and 12 therefore has two unread. The totals expected below are
// 2 + 1 + 3 = 6.
class ChatTotals : public GroupsTest {
 protected:
  void SetUp() override {
    GroupsTest::SetUp();
    // G1: room 1 (2 unread), room 2 (personal, 1 unread), room 3 deleted.
    // G2: room 4 (3 unread). Room 5 is the user's own room.
    holder().addChatDataInPublic(
        chat(room({"1", "1", "G1", false, "2024-01-01T00:00:00Z", "10"}), {"10", "11", "12"}), false);
    holder().addChatDataInPersonal(
        chat(room({"2", "2", "G1", false, "2024-01-01T00:00:00Z", "20"}), {"20", "21"}), false);
    // Message 30 lies past mark 0, so this room would add one to the total if deletion were
    // ignored.
    holder().addChatDataInPublic(chat(room({"3", "1", "G1", false, "2024-01-01T00:00:00Z", "0"}), {"30"}),
                                 false);
    holder().addChatDataInPublic(
        chat(room({"4", "1", "G2", false, "2024-01-01T00:00:00Z", "0"}), {"40", "41", "42"}), false);
    const RoomMainPtr own = room({"5", "2", "G1", false, "2024-01-01T00:00:00Z", "0"});
    // This value makes it the user's own room. Message 50 lies past mark 0 and still must not
    // count, or the total would be 7.
    own->privateType = QStringLiteral("1");
    holder().addChatDataInPersonal(chat(own, {"50"}), false);
    // The flag is set on the held room after adding it, and before the rebuild that the totals
    // read from.
    holder().getChatDataByRoomCode(QStringLiteral("3"))->getRoomInfo()->isDeleted = true;
    holder().getAllChatData();
  }
};

TEST_F(ChatTotals, FullAndOtherGroupTotals) {
  struct Case {
    const char* name;
    QString ignore;
    int expected;
  };
  // Leaving out room 4 takes its 3 from the 6. Code 404 matches no room, so nothing is taken off.
  const Case cases[] = {
      {"every live room", QString(), 6},
      {"the open room is left out", QStringLiteral("4"), 3},
      {"an unknown room leaves everything in", QStringLiteral("404"), 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(holder().getUnReadFullCount(c.ignore), c.expected);
    // The count is also kept in unreadTotal, including when a room was left out of it.
    EXPECT_EQ(holder().unreadTotal, c.expected);
  }
  // The two threes come from different rooms: without G1 room 4 remains, without G2 rooms 1 and 2
  // (2 + 1). With no group given nothing is left out.
  EXPECT_EQ(holder().otherGroupsUnreads(kGroup), 3);
  EXPECT_EQ(holder().otherGroupsUnreads(QStringLiteral("G2")), 3);
  EXPECT_EQ(holder().otherGroupsUnreads(), 6);
}

TEST_F(ChatTotals, TotalsReadTheListAsBuiltLast) {
  // A room added after the last rebuild counts only once a look-up rebuilt.
  holder().addChatDataInPublic(chat(room({"6", "1", "G1"}), {"60"}), false);
  // Room 6 is held by now, but counting does not rebuild the list, so its one unread message is
  // still missing.
  EXPECT_EQ(holder().getUnReadFullCount(), 6);
  holder().getAllChatData();
  EXPECT_EQ(holder().getUnReadFullCount(), 7);
  // The deleted room 3 is left out here as well, but the user's own room 5 is listed although it
  // adds nothing to the unread totals.
  EXPECT_EQ(holder().getChatDataByGroupInfo(*group("G1", "CORP", "")).size(), 4);  // 1, 2, 5, 6
}

// One room with messages 100 to 102 and mark 100. Moving the mark to 101 leaves one unread
// message, moving it to 102 leaves none.
class ReadMarks : public GroupsTest {
 protected:
  void SetUp() override {
    GroupsTest::SetUp();
    target = room({"1", "1", "G1", false, "2024-01-01T00:00:00Z", "100"});
    holder().addChatDataInPublic(chat(target, {"100", "101", "102"}), false);
  }
  // Passes false for marking everything read, so the mark comes from the canned answer and not
  // from the held messages.
  QList<tixo::Json> fromServer(const char* answer, bool useNotify = false) {
    server.setAnswer("/getlastreadsfromroomcode", FakeAnswer::json(answer));
    return run(holder().update_ChatData_LastRead_ByRoomCode(QStringLiteral("1"), false, useNotify, kMe));
  }
  RoomMainPtr target;
};

TEST_F(ReadMarks, TheServerMarkOnlyMovesForward) {
  struct Case {
    const char* name;
    const char* stored;
    const char* answer;
    const char* expected;
  };
  // The rows mix numbers and texts for both codes and marks. The row with "99" against "101" needs
  // a comparison by value, since as text "99" would be the later one.
  const Case cases[] = {
      {"a later number", "100", R"([{"usercode":"7","lastread":101}])", "101"},
      {"a later text", "100", R"([{"usercode":7,"lastread":"102"}])", "102"},
      {"an earlier number", "101", R"([{"usercode":"7","lastread":100}])", "101"},
      {"an earlier text", "101", R"([{"usercode":"7","lastread":"99"}])", "101"},
      {"another member's mark", "100", R"([{"usercode":"8","lastread":102}])", "100"},
      {"the user's first map counts", "100",
       R"([{"usercode":"7","lastread":101},{"usercode":"7","lastread":102}])", "101"},
      {"a stored mark that is no number is lower", "temporary_code_12345",
       R"([{"usercode":"7","lastread":"101"}])", "101"},
      {"a server mark that is no number is ignored", "100", R"([{"usercode":"7","lastread":"abc"}])", "100"},
      {"an empty answer", "100", "[]", "100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same room serves all rows, so its mark is set anew to keep one row's result out of the
    // next.
    target->lastRead = QString::fromUtf8(c.stored);
    const QList<tixo::Json> answer = fromServer(c.answer);
    EXPECT_EQ(target->lastRead, c.expected);
    // The server's list is handed back whole, even where no entry moved the mark.
    EXPECT_EQ(answer.size(), qsizetype(tixo::Json::parse(c.answer).size()));
  }
  const QByteArray body = server.lastRequest().body;
  EXPECT_TRUE(body.contains("roomcode=1") && body.contains("usercode=7")) << body.toStdString();
}

TEST_F(ReadMarks, FailuresAndUnknownRoomsChangeNothing) {
  server.setAnswer("/getlastreadsfromroomcode", FakeAnswer::json(R"({"not":"a list"})"));
  EXPECT_TRUE(run(holder().update_ChatData_LastRead_ByRoomCode(QStringLiteral("1"))).isEmpty());
  EXPECT_EQ(target->lastRead, "100");
  // This answer would move a mark, so the empty result below comes from room 404 not being held.
  server.setAnswer("/getlastreadsfromroomcode", FakeAnswer::json(R"([{"usercode":"7","lastread":200}])"));
  EXPECT_TRUE(run(holder().update_ChatData_LastRead_ByRoomCode(QStringLiteral("404"))).isEmpty());
}

TEST_F(ReadMarks, NotifiesAndAnnouncesTheBadgesOnlyWhenAsked) {
  // The spies start after SetUp, so signals sent while the room was added are not counted.
  QSignalSpy changed(&holder(), &VEKO_INTERFACE_PROVIDER::changed);
  QSignalSpy badges(&Badgeprovider::instance(), &Badgeprovider::changed);
  // The mark goes from 100 to 101, which leaves message 102 as the one unread message in the
  // badge.
  fromServer(R"([{"usercode":"7","lastread":101}])");
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(badges.count(), 0);
  EXPECT_EQ(Badgeprovider::instance().publicBadgeCount, 1);  // recounted all the same
  fromServer(R"([{"usercode":"7","lastread":102}])", true);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(badges.count(), 1);
  EXPECT_EQ(Badgeprovider::instance().publicBadgeCount, 0);
}

TEST_F(ReadMarks, MarkingAllReadMovesToTheNewestHeldMessage) {
  tixo::state::holder_hooks::setUpdateChatMessagePool(&countedSync);
  // The mark 100 is behind the newest held message 102, so it can move at once without a sync.
  QList<tixo::Json> answer = run(holder().update_ChatData_LastRead_ByRoomCode(QStringLiteral("1"), true));
  EXPECT_EQ(target->lastRead, "102");
  ASSERT_EQ(answer.size(), 1);
  // No request is made here; the answer is built locally in the same form as a server entry.
  EXPECT_EQ(answer[0], (tixo::Json{{"usercode", "7"}, {"lastread", "102"}}));
  EXPECT_EQ(g_syncs, 0);

  // Already on the newest: the messages are synced first.
  run(holder().update_ChatData_LastRead_ByRoomCode(QStringLiteral("1"), true));
  EXPECT_EQ(g_syncs, 1);
  EXPECT_EQ(target->lastRead, "102");

  // Codes that are not numbers, and rooms without messages, give nothing.
  holder()
      .getChatDataByRoomCode(QStringLiteral("1"))
      ->messages.append(message(QStringLiteral("temporary_code_55555"), QStringLiteral("1")));
  // The temporary code is now the last message, and it is not replaced by the older number 102
  // before it.
  EXPECT_TRUE(run(holder().update_ChatData_LastRead_ByRoomCode(QStringLiteral("1"), true)).isEmpty());
  holder().addChatDataInPublic(chat(room({"2"})), false);
  EXPECT_TRUE(run(holder().update_ChatData_LastRead_ByRoomCode(QStringLiteral("2"), true)).isEmpty());
  EXPECT_EQ(server.requestCount(), 0);
  // The hook is not part of the fixture, so the double is taken out by hand before other tests
  // run.
  tixo::state::holder_hooks::setUpdateChatMessagePool({});
}

// Runs messageUpdate with the fetch replaced by a hook: fetched messages go to the room held here,
// or to one fetched through the second hook.
class FilingMessages : public GroupsTest {
 protected:
  void SetUp() override {
    GroupsTest::SetUp();
    holder().userPool.append(person({.groupCode = "G1", .userCode = "7"}));
    holder().userPool.append(person({.groupCode = "G1", .userCode = "20"}));
    holder().userPool.append(person({.groupCode = "G1", .userCode = "21"}));
    known = room({"1"});
    // Member 21 is listed twice so that the test can show that a message's unread list names each
    // member once.
    known->memberCodes = {"7", "20", "21", "21"};
    known->memberSetupCompletion();
    knownChat = chat(known, {"100"});
    holder().addChatDataInPublic(knownChat, false);
    // Filing asks for the touched room's read mark; an empty list leaves that mark as it is.
    server.setAnswer("/getlastreadsfromroomcode", FakeAnswer::json("[]"));
  }
  static void fetchReturns(ChatMessageList list) {
    g_fetched = std::move(list);
    tixo::state::holder_hooks::setUpdateChatMessagePool(&fetchedMessages);
  }
  void TearDown() override {
    tixo::state::holder_hooks::setUpdateChatMessagePool({});
    tixo::state::holder_hooks::setGetRoomByRoomCode({});
  }
  RoomMainPtr known;
  VekoChatDataPtr knownChat;
};

TEST_F(FilingMessages, NewMessagesGoToTheirRoomsOnceWithTheirUnreads) {
  const ChatMessagePtr again = message(QStringLiteral("100"), QStringLiteral("1"));
  const ChatMessagePtr fresh = message(QStringLiteral("101"), QStringLiteral("1"), QStringLiteral("20"));
  // Only the first of the two messages with code 102 is blocked, which shows that blocking goes by
  // code and not by instance.
  const ChatMessagePtr blocked = message(QStringLiteral("102"), QStringLiteral("1"));
  blocked->isBlocked = true;
  const ChatMessagePtr blockedTwin = message(QStringLiteral("102"), QStringLiteral("1"));
  fetchReturns({again, fresh, blocked, blockedTwin});

  const ChatMessageList filed = run(holder().messageUpdate(QStringLiteral("test")));
  // Of four fetched messages, 100 and 101 are answered. Code 100 counts here although its room
  // already held it and does not take it again.
  ASSERT_EQ(filed.size(), 2);  // both copies of the blocked code went
  ASSERT_EQ(knownChat->messages.size(), 2);
  EXPECT_EQ(knownChat->messages.at(1), fresh);
  EXPECT_NE(knownChat->messages.at(0), again);            // the held message of code 100 stays
  EXPECT_EQ(fresh->extras().unreads, QStringList{"21"});  // neither the sender nor me, each once
  // The touched room's read mark is asked for.
  EXPECT_TRUE(server.waitForRequests(1));
  EXPECT_EQ(server.request(0).path, "/getlastreadsfromroomcode");
}

TEST_F(FilingMessages, ARoomNotHeldIsFetchedOnceAndAdded) {
  tixo::state::holder_hooks::setGetRoomByRoomCode(&roomNine);
  const ChatMessagePtr first = message(QStringLiteral("900"), QStringLiteral("9"), QStringLiteral("21"));
  const ChatMessagePtr second = message(QStringLiteral("901"), QStringLiteral("9"), QStringLiteral("20"));
  const ChatMessagePtr lost = message(QStringLiteral("950"), QStringLiteral("404"));
  fetchReturns({first, second, lost});
  QSignalSpy changed(&holder(), &VEKO_INTERFACE_PROVIDER::changed);

  const ChatMessageList filed = run(holder().messageUpdate(QStringLiteral("test")));
  // The message for room 404 is still in the answer, though no room could be found to file it in.
  EXPECT_EQ(filed.size(), 3);
  EXPECT_EQ(g_roomFetches, 2);  // room 9 once, room 404 once
  const VekoChatDataPtr added = holder().getChatDataByRoomCode(QStringLiteral("9"));
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(holder().chatDataPersonal.size(), 1);
  EXPECT_EQ(added->messages, (ChatMessageList{first, second}));
  EXPECT_EQ(first->extras().unreads, QStringList{"20"});
  EXPECT_EQ(second->extras().unreads, QStringList{"21"});
  // One notification covers the whole batch, not one for each message or room.
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(holder().getChatDataByRoomCode(QStringLiteral("404")), nullptr);
}

TEST_F(FilingMessages, NothingFetchedFilesNothing) {
  fetchReturns({});
  EXPECT_TRUE(run(holder().messageUpdate(QStringLiteral("test"))).isEmpty());
  EXPECT_EQ(knownChat->messages.size(), 1);
  // Requests may still be under way when messageUpdate returns, so a count of zero means something
  // only after background work has ended.
  ASSERT_TRUE(tixo::test::waitForBackgroundWorkToEnd());
  EXPECT_EQ(server.requestCount(), 0);
}

}  // namespace
