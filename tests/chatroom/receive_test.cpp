// Receiving while a room is open: filing new messages with their unread
// lists, the read marks, the inactive room, the socket words and other
// rooms' messages.

#include "chat_room_fixture.h"

#include "chatroom/chat_room_list_model.h"
#include "state/model_chat_message_pool.h"
#include "state/veko_interface_hooks.h"

#include <QAbstractItemModelTester>

// The room's own list, as the order repair finds it.
class ChatRoomTestAccess {
 public:
  // Returns a reference, so a swap made through it changes the order of the room's own list and
  // not of a copy.
  static ChatMessageList& pool(VekoChatInterfaceState& room) { return room._MESSAGEPOOL; }
  // Triggers a build directly, without a new message or a socket notice that would alter the list
  // as well.
  static void rebuild(VekoChatInterfaceState& room) { room.rebuild(); }
};

namespace chatroom_test {
namespace {

// Tests here follow one pattern: change what the fake server holds (serverMessages, serverReads),
// push a socket notice, then wait for the room to fetch and react. Advancing the time before a
// check gives an unwanted reaction the chance to show up.
class Receiving : public ChatRoomTest {
 protected:
  // The room with members 7 (me), 8, 9, 10 and 11, opened and settled on 10
  // messages read up to the newest, its socket connected.
  VekoChatInterfaceState& openSettled() {
    holder().userPool.append(member(kGroup, QStringLiteral("10"), QStringLiteral("열")));
    holder().userPool.append(member(kGroup, QStringLiteral("11"), QStringLiteral("열하나")));
    chat =
        makeRoom(kRoom, QStringLiteral("0"),
                 {kMe, QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("11")},
                 QStringLiteral("10"));
    poolMessages(10);
    // Gives the server the same ten codes the pool holds, so opening finds nothing newer. Odd
    // codes come from 8, even ones from 9, none from me.
    for (int c = 1; c <= 10; ++c)
      serverMessages.append(serverMessage(c, c % 2 ? QStringLiteral("8") : QStringLiteral("9"),
                                          QStringLiteral("message ") + QString::number(c)));
    VekoChatInterfaceState& room = open(chat);
    EXPECT_TRUE(settle([&] { return !room.isWaitingCompleteInit() && tcp.connectionCount() > 0; }));
    advance(1000ms);
    return room;
  }

  // A new message of the room from 8 reaches the server and its notice the
  // client, with the members present in the room when it went out.
  void newMessageArrives(qint64 code, const QStringList& present, const QString& roomcode = kRoom) {
    // The message must be on the server before the notice goes out, because the notice makes the
    // client fetch it.
    serverMessages.append(serverMessage(code, QStringLiteral("8"), QStringLiteral("새 글"), roomcode));
    // Starts as an explicit array, so that an empty list of present members is sent as [] and not
    // as null.
    tixo::Json members = tixo::Json::array();
    for (const QString& p : present) members.push_back(p.toStdString());
    serverSends(tixo::Json{{"connectionCode", "mcm"},
                           {"groupcode", kGroup.toStdString()},
                           {"roomcode", roomcode.toStdString()},
                           {"usercode", "8"},
                           {"msgcode", std::to_string(code)},
                           {"text", "새 글"},
                           {"currenttime_members", members}});
  }

  // Tests compare this with a count taken earlier rather than with a fixed number, as opening the
  // room may post read marks itself.
  int readPosts() const { return int(requestsTo("/setchatlastread").size()); }
  // Needs at least one read post to exist; call it after readPosts has been seen to grow.
  QString lastReadPosted() const {
    return field(formOf(requestsTo("/setchatlastread").last().body), QStringLiteral("lastread"));
  }

  VekoChatDataPtr chat;
};

TEST_F(Receiving, ANewMessageListsThoseNeitherPresentNorSenderNorMeAsUnread) {
  VekoChatInterfaceState& room = openSettled();
  newMessageArrives(11, {QStringLiteral("9"), QStringLiteral("10")});
  ASSERT_TRUE(settle([&] { return room.holdsCode(QStringLiteral("11")); }));
  EXPECT_EQ(room.messages().first()->code, "11");
  // Of the members 7, 8, 9, 10 and 11, the own user 7, the sender 8 and the present 9 and 10 drop
  // out, which leaves 11.
  EXPECT_EQ(room.messages().first()->extras().unreads, QStringList{"11"});
  // The read mark follows at once and the unread list stays as the server says.
  ASSERT_TRUE(settle([&] { return serverReads.value(kMe) == 11; }));
  advance(200ms);
  EXPECT_EQ(room.messages().first()->extras().unreads, QStringList{"11"});
  // Neither the room nor the socket service keeps the presence list once the message is filed, so
  // the next message is not judged by this one's list.
  EXPECT_TRUE(room.presentMembers().isEmpty());
  EXPECT_TRUE(VEKO_SOCKETSERVICE_INSTANCE().messageReadMembers.isEmpty());
}

TEST_F(Receiving, TheListModelFollowsTheRoom) {
  VekoChatInterfaceState& room = openSettled();
  ChatRoomListModel model(&room);
  // Checks the model's signals and indexes against Qt's rules while the test runs; in Fatal mode a
  // breach aborts at once instead of adding a failure.
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_EQ(model.rowCount(), 10);
  int inserted = 0;
  // New messages belong at row 0, as the list runs newest first. Adding up the ranges counts rows,
  // whether they arrive in one signal or in several.
  QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int first, int last) {
    EXPECT_EQ(first, 0);
    inserted += last - first + 1;
  });
  newMessageArrives(11, {});
  ASSERT_TRUE(settle([&] { return model.rowCount() == 11; }));
  // One inserted row for one message. A reset of the whole model would leave this at 0 and fail
  // here, even though the row count were right.
  EXPECT_EQ(inserted, 1);
  EXPECT_EQ(model.index(0).data(ChatRoomListModel::CodeRole).toString(), "11");
  EXPECT_EQ(model.index(0).data(Qt::DisplayRole).toString(), "새 글");
  // The model hands out the room's own message object, so later changes to that message are
  // visible through the role as well.
  EXPECT_EQ(model.index(0).data(ChatRoomListModel::MessageRole).value<ChatMessagePtr>(),
            room.messages().first());
}

TEST_F(Receiving, WhileMinimisedTheUserStaysUnreadAndNoReadMarkIsPosted) {
  VekoChatInterfaceState& room = openSettled();
  room.didChangeAppLifecycleState(AppLifecycleState::hidden);
  // Counted after hiding, so the posts made while the room was opened and read do not disturb the
  // comparison.
  const int posts = readPosts();
  newMessageArrives(11, {});
  ASSERT_TRUE(settle([&] { return room.holdsCode(QStringLiteral("11")); }));
  // The message is already held at this point; the extra time would let a late read mark arrive
  // and fail the checks.
  advance(500ms);
  // In the visible room the own user is left out of the unread list; here the code has to stay in
  // it.
  EXPECT_TRUE(room.messages().first()->extras().unreads.contains(kMe));
  EXPECT_EQ(readPosts(), posts);
  // The mark on the server still stands at 10, the newest message when the room was opened.
  EXPECT_EQ(serverReads.value(kMe), 10);
}

TEST_F(Receiving, AMemberWhoseScreenWentInactivePostsZeroWhileTheRoomIsMinimised) {
  VekoChatInterfaceState& room = openSettled();
  room.setInactiveCif();
  EXPECT_TRUE(room.isInactive());
  // The presence goes out over the socket: wait for it to arrive.
  const auto inactivePresence = [this] {
    // Looks for both the description and the prefixed room code in one object, as other presence
    // messages may have gone out during opening.
    for (const tixo::Json& o : socketObjects(QStringLiteral("msc"))) {
      if (text(o, "description") == "CIF.inactive" &&
          text(o, "roomcode") == QStringLiteral("inactive_") + kRoom)
        return true;
    }
    return false;
  };
  EXPECT_TRUE(settle(inactivePresence));
  EXPECT_EQ(VEKO_SOCKETSERVICE_INSTANCE().heartbeatInterval(), VekoChatInterfaceState::kIdleHeartbeatSeconds);

  // Taken after the own presence has gone out, so the one post counted below is the answer to the
  // other member's notice.
  const int posts = readPosts();
  serverSends(tixo::Json{{"connectionCode", "mic"},
                         {"groupcode", kGroup.toStdString()},
                         {"roomcode", ("inactive_" + kRoom).toStdString()},
                         {"usercode", "8"}});
  ASSERT_TRUE(settle([&] { return readPosts() == posts + 1; }));
  // The settle above ends at the first post; a second one would appear in this time and fail the
  // repeated count.
  advance(300ms);
  EXPECT_EQ(readPosts(), posts + 1);
  // The room holds messages up to 10, yet the mark posted from the inactive room is 0.
  EXPECT_EQ(lastReadPosted(), "0");
}

TEST_F(Receiving, AMemberEnteringRecomputesTheUnreadListsOnlyForThisRoom) {
  VekoChatInterfaceState& room = openSettled();
  newMessageArrives(11, {});
  ASSERT_TRUE(settle([&] { return room.holdsCode(QStringLiteral("11")); }));
  // The own read mark for 11 must be posted before the count below is taken; arriving later, it
  // would look like a reaction to a member's notice.
  ASSERT_TRUE(settle([&] { return serverReads.value(kMe) == 11; }));
  advance(200ms);
  // Keeps the message object itself, so the recomputed unread lists can be read through it without
  // looking it up again.
  const ChatMessagePtr newest = room.messages().first();
  // The order of the unread codes is not checked. Sorting compares text, which is why "10" and
  // "11" stand before "9" in the expected list.
  const auto sorted = [](QStringList codes) {
    codes.sort();
    return codes;
  };
  EXPECT_EQ(sorted(newest->extras().unreads), (QStringList{"10", "11", "9"}));

  // Another room's member: nothing is posted.
  const int posts = readPosts();
  // Room 901 is not the open room 900, so the notice must be passed over although 9 is a member
  // here too.
  serverSends(tixo::Json{{"connectionCode", "mic"}, {"roomcode", "901"}, {"usercode", "9"}});
  advance(300ms);
  EXPECT_EQ(readPosts(), posts);

  // 9 has read up to 11 (equal counts as read), 10 up to 10.
  serverReads["9"] = 11;
  serverReads["10"] = 10;
  int rows = 0;
  QObject::connect(&room, &VekoChatInterfaceState::rowChanged, [&](int) { ++rows; });
  serverSends(tixo::Json{{"connectionCode", "mic"}, {"roomcode", kRoom.toStdString()}, {"usercode", "9"}});
  // The post and the recomputed list do not have to be ready together, so both are awaited.
  ASSERT_TRUE(settle([&] { return readPosts() == posts + 1 && newest->extras().unreads.size() == 2; }));
  // For message 11, 9 leaves the list because 11 reaches 11, while 10 stays because 10 is below
  // it. The mark of member 11 was not touched.
  EXPECT_EQ(sorted(newest->extras().unreads), (QStringList{"10", "11"}));
  EXPECT_GT(rows, 0);

  // Nothing changed: no row changes.
  rows = 0;
  serverSends(tixo::Json{{"connectionCode", "mic"}, {"roomcode", kRoom.toStdString()}, {"usercode", "9"}});
  // The post proves that the repeated notice was handled; the time after it would let a needless
  // row change appear.
  ASSERT_TRUE(settle([&] { return readPosts() == posts + 2; }));
  advance(200ms);
  EXPECT_EQ(rows, 0);
}

TEST_F(Receiving, MessagesOfOtherRoomsGoToTheirRoomsOnce) {
  VekoChatInterfaceState& room = openSettled();
  const auto other = makeRoom(QStringLiteral("901"), QStringLiteral("0"), {kMe, QStringLiteral("8")});
  const auto third = makeRoom(QStringLiteral("902"), QStringLiteral("0"), {kMe, QStringLiteral("9")});
  // Codes run across rooms: 11 and 12 are both newer than the open room's newest message, 10, but
  // belong to 901 and 902.
  serverMessages.append(serverMessage(11, QStringLiteral("8"), QStringLiteral("a"), QStringLiteral("901")));
  serverMessages.append(serverMessage(12, QStringLiteral("9"), QStringLiteral("b"), QStringLiteral("902")));
  auto first = run(room.updateRecentChatMessages(QStringLiteral("test")));
  ASSERT_TRUE(first->done());
  // Repeats the update with 10 given, the newest code the open room holds. The sizes of 1 below
  // show that no message is filed twice.
  auto again = run(room.updateRecentChatMessages(QStringLiteral("test"), 10));
  ASSERT_TRUE(again->done());
  ASSERT_EQ(other->messages.size(), 1);
  EXPECT_EQ(other->messages.first()->code, "11");
  ASSERT_EQ(third->messages.size(), 1);
  EXPECT_EQ(third->messages.first()->code, "12");
  EXPECT_FALSE(room.holdsCode(QStringLiteral("11")));
  EXPECT_FALSE(room.holdsCode(QStringLiteral("12")));
}

// After a reconnect the catch-up fetches what came meanwhile into the pool
// and files it into the rooms' chat data before the open room reloads: the
// room's own fetch after the newest held code finds nothing, and the room
// still shows the messages.
TEST_F(Receiving, WhatTheCatchUpFiledShowsInTheOpenRoom) {
  VekoChatInterfaceState& room = openSettled();
  // messageUpdate on the holder works through this hook. The lambda is a coroutine and takes its
  // strings by value, so its frame owns them while it is suspended; references could outlive their
  // strings.
  tixo::state::holder_hooks::setUpdateChatMessagePool(
      [](QString usercode, QString description) -> QCoro::Task<ChatMessageList> {
        tixo::models::model_chat_message::UpdateChatMessagePoolOptions options;
        options.description = std::move(description);
        auto syncing =
            tixo::models::model_chat_message::updateChatMessagePool(std::move(usercode), std::move(options));
        ChatMessageList fresh = co_await syncing;
        co_return fresh;
      });
  // Takes the hook out again when the test ends, also when an ASSERT returns early. Otherwise it
  // would stay set for the tests that follow.
  struct Restore {
    ~Restore() { tixo::state::holder_hooks::setUpdateChatMessagePool({}); }
  } restore;
  // No socket notice is sent for these two, so the client learns of them through the catch-up
  // alone.
  serverMessages.append(serverMessage(11, QStringLiteral("8"), QStringLiteral("끊긴 사이 1")));
  serverMessages.append(serverMessage(12, QStringLiteral("9"), QStringLiteral("끊긴 사이 2")));
  auto catchingUp = run(holder().messageUpdate(QStringLiteral("catch-up after reconnect")));
  ASSERT_TRUE(catchingUp->done());
  // Sets the scene: the catch-up has ended, but the open room does not show its messages yet.
  // Without this check the reload below might prove nothing.
  ASSERT_FALSE(room.holdsCode(QStringLiteral("11")));
  auto reloading = run(room.updateRecentChatMessages(QStringLiteral("catch-up after reconnect")));
  ASSERT_TRUE(reloading->done());
  ASSERT_TRUE(room.holdsCode(QStringLiteral("11")));
  ASSERT_TRUE(room.holdsCode(QStringLiteral("12")));
  EXPECT_EQ(room.messages().at(0)->code, "12");
  EXPECT_EQ(room.messages().at(1)->code, "11");
  // Ten held messages plus the two caught up, each once, although they passed through both the
  // pool and the room's chat data.
  EXPECT_EQ(room.messages().size(), 12);
}

// The newest held message older than the room's read mark: the next build
// sorts the list by code again, newest first; a read mark that is no number
// leaves it as it is.
TEST_F(Receiving, AListOutOfOrderIsSortedAtTheNextBuild) {
  VekoChatInterfaceState& room = openSettled();
  ChatMessageList& pool = ChatRoomTestAccess::pool(room);
  // The swap below reaches index 2, so three messages are the least the list may hold.
  ASSERT_GE(pool.size(), 3);
  std::swap(pool[0], pool[2]);  // "8" first, then "9", "10"
  // With a read mark that cannot be compared as a number, the build has no sign that the order is
  // wrong, so "8" has to stay first.
  room.room()->lastRead = QStringLiteral("abc");
  ChatRoomTestAccess::rebuild(room);
  advance(50ms);
  EXPECT_EQ(room.messages().at(0)->code, "8");
  // Now the first message, 8, is older than the mark 10, which is the sign for the repair. In a
  // list in order, the first message would be 10 itself.
  room.room()->lastRead = QStringLiteral("10");
  ChatRoomTestAccess::rebuild(room);
  ASSERT_TRUE(settle([&] { return room.messages().at(0)->code == QLatin1String("10"); }));
  EXPECT_EQ(room.messages().at(1)->code, "9");
  EXPECT_EQ(room.messages().at(2)->code, "8");
}

TEST_F(Receiving, TheChatWordWinsOverTheTaskWordAndBothAreConsumed) {
  VekoChatInterfaceState& room = openSettled();
  const qsizetype fetches = requestsTo("/getchat2Gzip").size();
  VEKO_SOCKETSERVICE_PROVIDER& socket = VEKO_SOCKETSERVICE_INSTANCE();
  socket.lastChatSignal = QStringLiteral("NEW_MESSAGE");
  socket.lastTaskSignal = QStringLiteral("TASK_UPDATE_EMOTION");
  // One call consumes one word. The first takes the chat word and leaves the task word in place,
  // the second takes the task word; each brings one fetch, hence fetches + 1 and then + 2.
  room._onDataReceived();
  EXPECT_TRUE(socket.lastChatSignal.isEmpty());
  EXPECT_EQ(socket.lastTaskSignal, "TASK_UPDATE_EMOTION");
  ASSERT_TRUE(settle([&] { return requestsTo("/getchat2Gzip").size() == fetches + 1; }));
  room._onDataReceived();
  EXPECT_TRUE(socket.lastTaskSignal.isEmpty());
  ASSERT_TRUE(settle([&] { return requestsTo("/getchat2Gzip").size() == fetches + 2; }));
}

TEST_F(ChatRoomTest, ARoomNotYetOnTheServerFetchesNothing) {
  const auto chat = makeRoom(QStringLiteral("0"), QStringLiteral("3"), {kMe, QStringLiteral("8")},
                             QStringLiteral("0"), QStringLiteral("2"));
  VekoChatInterfaceState::Args args;
  args.chatData = chat;
  args.isNew = true;
  VekoChatInterfaceState& room = open(std::move(args));
  auto update = run(room.updateRecentChatMessages(QStringLiteral("test")));
  ASSERT_TRUE(update->done());
  // The value is read after done() has been asserted, as it is an optional that must be filled
  // first. False reports that nothing was loaded.
  EXPECT_FALSE(*update->value);
  // An empty request list means something only after timers have had time to fire and running
  // requests have ended.
  advance(500ms);
  ASSERT_TRUE(tixo::test::waitForRequestsToEnd());
  EXPECT_TRUE(requestsTo("/getchat2Gzip").isEmpty());
}

TEST_F(Receiving, NetworkBackReloadsAndEntersWhileNoNetworkGoesIdle) {
  VekoChatInterfaceState& room = openSettled();
  const qsizetype fetches = requestsTo("/getchat2Gzip").size();
  connectivity.setKinds({tixo::platform::ConnectivityKind::none});
  EXPECT_EQ(VEKO_SOCKETSERVICE_INSTANCE().heartbeatInterval(), 10);
  // Set by hand so that the return of the network is what has to clear it.
  room.setInactive(true);
  connectivity.setKinds({tixo::platform::ConnectivityKind::wifi});
  EXPECT_FALSE(room.isInactive());
  EXPECT_EQ(VEKO_SOCKETSERVICE_INSTANCE().heartbeatInterval(), 3);
  // Asks for more than before rather than exactly one more, since the number of fetches on
  // reconnecting is not fixed here.
  ASSERT_TRUE(settle([&] { return requestsTo("/getchat2Gzip").size() > fetches; }));
}

TEST_F(ChatRoomTest, OpeningWithoutNetworkWarnsOnce) {
  // Must come before the room opens, because it is the check made on opening that should raise the
  // alert.
  connectivity.setKinds({tixo::platform::ConnectivityKind::none});
  const auto chat = makeRoom();
  VekoChatInterfaceState& room = open(chat);
  advance(100ms);
  EXPECT_EQ(screen.networkAlerts, 1);
  EXPECT_TRUE(room.networkDialogShown());
  // The alert is still showing, so a second check must not put another on top of it.
  auto again = run(room.chectNetworkState());
  ASSERT_TRUE(again->done());
  EXPECT_EQ(screen.networkAlerts, 1);
  // The flag follows the alert: it is set while the alert stands and cleared on closing.
  screen.closeNetworkAlert();
  EXPECT_FALSE(room.networkDialogShown());
}

}  // namespace
}  // namespace chatroom_test
