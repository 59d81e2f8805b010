// Opening a room: the first load from memory, the completion step, the
// read marker, the entering presence and tasks, and the teardown.

#include "chat_room_fixture.h"

#include "foundation/preferences.h"
#include "state/screen_handles.h"

namespace chatroom_test {
namespace {

// Keeps the list order, so comparing the result checks the sorting as well as the contents.
QStringList codesOf(const ChatMessageList& messages) {
  QStringList codes;
  for (const ChatMessagePtr& m : messages) codes.append(m->code);
  return codes;
}

// Both ends are included: descending(3, 1) gives "3", "2", "1". With from below to the list is
// empty.
QStringList descending(int from, int to) {
  QStringList codes;
  for (int c = from; c >= to; --c) codes.append(QString::number(c));
  return codes;
}

// The fourth makeRoom argument is the last read code, as ReadMarker uses it below. Here it is 600
// of 600, so nothing is unread and no read marker disturbs the load.
TEST_F(ChatRoomTest, A600MessageRoomShowsItsNewest500AndAll600AfterTheCompletion) {
  const auto chat = makeRoom(kRoom, QStringLiteral("0"), {kMe, QStringLiteral("8"), QStringLiteral("9")},
                             QStringLiteral("600"));
  poolMessages(600);
  VekoChatInterfaceState& room = open(chat);

  // 600 down to 101 is 500 codes. This and the next three checks must run before settle, which
  // lets the completion replace the partial list.
  EXPECT_EQ(codesOf(room.messages()), descending(600, 101));
  // The count already covers all 600 messages while the list still holds 500.
  EXPECT_EQ(room.roomMessageCount(), 600);
  EXPECT_TRUE(room.isWaitingCompleteInit());
  EXPECT_EQ(holder().chatInterfaceKey.stateAs<VekoChatInterfaceStateApi>(), &room);

  // Both conditions sit in one predicate, so the test does not depend on whether the flag or the
  // list changes first.
  ASSERT_TRUE(settle([&] { return !room.isWaitingCompleteInit() && room.messages().size() == 600; }));
  EXPECT_EQ(codesOf(room.messages()), descending(600, 1));
  EXPECT_EQ(room.completeInitCount(), 1);
  // Later notifications only rebuild.
  room.refresh();
  // Gives a second completion time to show itself. Without the wait the unchanged counter would
  // prove little.
  advance(1000ms);
  EXPECT_EQ(room.completeInitCount(), 1);
}

TEST_F(ChatRoomTest, ARoomOf100IsNeverReloadedAndTheRequestedMessageComesIntoViewOnce) {
  const auto chat = makeRoom(kRoom, QStringLiteral("0"), {kMe, QStringLiteral("8")}, QStringLiteral("100"));
  poolMessages(100);
  VekoChatInterfaceState::Args args;
  args.chatData = chat;
  args.roomType = VEKOROOMTYPE::public_;
  args.initialMessageCode = QStringLiteral("30");
  VekoChatInterfaceState& room = open(std::move(args));
  EXPECT_EQ(room.messages().size(), 100);
  ASSERT_TRUE(settle([&] { return !screen.scrolls.isEmpty(); }));
  ASSERT_EQ(screen.scrolls.size(), 1);
  // The list runs from newest to oldest with "100" at index 0, so code c sits at index 100 - c.
  EXPECT_EQ(screen.scrolls.first().index, 70);  // "30" among 100..1
  EXPECT_TRUE(screen.scrolls.first().animated);
  // This alignment tells the jump to a requested message from the read marker's scroll, which uses
  // 0.5.
  EXPECT_DOUBLE_EQ(screen.scrolls.first().alignment, 0.01);
  // The completion step still runs once, even though there are no further messages to bring in.
  EXPECT_EQ(room.completeInitCount(), 1);
  EXPECT_EQ(room.messages().size(), 100);
}

// The unread count of a case is 10 - lastRead, as the messages are numbered 1 to 10.
struct MarkerCase {
  const char* name;
  QString lastRead;  // of 10 messages
  bool marker;
};
// Takes WithParamInterface because ChatRoomTest is already a test fixture. TestWithParam would
// bring in a second testing::Test base.
class ReadMarker : public ChatRoomTest, public ::testing::WithParamInterface<MarkerCase> {};

TEST_P(ReadMarker, ShowsFromFiveUnreadAndIsCentredAfterTheCompletion) {
  const MarkerCase& c = GetParam();
  const auto chat =
      makeRoom(kRoom, QStringLiteral("0"), {kMe, QStringLiteral("8"), QStringLiteral("9")}, c.lastRead);
  poolMessages(10);
  VekoChatInterfaceState& room = open(chat);
  // The marker is decided by the first load, so it is checked before anything lets the completion
  // run.
  EXPECT_EQ(bool(room.readMarkerMessage()), c.marker);
  if (c.marker) {
    EXPECT_EQ(room.readMarkerMessage()->code, c.lastRead);
  }
  ASSERT_TRUE(settle([&] { return !room.isWaitingCompleteInit(); }));
  // The centring scroll may come after the waiting flag clears. The extra time also gives meaning
  // to the empty list expected when there is no marker.
  advance(700ms);
  QList<RecordingScreen::Scroll> centred;
  // Other scrolls may be recorded too, so the centring ones are picked by alignment. 0.5 is exact
  // in binary, so == works here.
  for (const auto& s : screen.scrolls)
    if (s.alignment == 0.5) centred.append(s);
  if (c.marker) {
    ASSERT_EQ(centred.size(), 1);
    // For lastRead 5 the index is 10 - 5 = 5, and in the list 10..1 index 5 holds "5", the last
    // read message itself.
    EXPECT_EQ(centred.first().index, 10 - c.lastRead.toInt());
    EXPECT_FALSE(centred.first().animated);
    // The marker is used up by the centring, so a later rebuild has none to show.
    EXPECT_FALSE(room.readMarkerMessage());
  } else {
    EXPECT_TRUE(centred.isEmpty());
  }
}

// The two cases sit on either side of the threshold: 10 - 6 = 4 unread gives no marker, 10 - 5 = 5
// does.
INSTANTIATE_TEST_SUITE_P(Unread, ReadMarker,
                         ::testing::Values(MarkerCase{"four_unread", QStringLiteral("6"), false},
                                           MarkerCase{"five_unread", QStringLiteral("5"), true}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(ChatRoomTest, BlockedMessagesAndOtherRoomsNeverEnterTheList) {
  const auto chat = makeRoom();
  poolMessages(3);
  // Code 50 is higher than the room's own codes, so if it leaked in it would change the expected
  // list.
  holder().messagePool.append(
      message(QStringLiteral("50"), QStringLiteral("8"), QStringLiteral("other"), QStringLiteral("901")));
  auto blocked = message(QStringLiteral("4"), QStringLiteral("8"), QStringLiteral("blocked"));
  blocked->isBlocked = true;
  holder().messagePool.append(blocked);
  VekoChatInterfaceState& room = open(chat);
  // The parentheses keep the macro from splitting the braced list at its commas.
  EXPECT_EQ(codesOf(room.messages()), (QStringList{"3", "2", "1"}));
  EXPECT_TRUE(room.messageKeys().contains(QStringLiteral("msgCode:3")));
}

TEST_F(ChatRoomTest, OpeningARoomReadToItsNewestAnnouncesItAndSendsOneEnteringTask) {
  const auto chat = makeRoom(kRoom, QStringLiteral("0"), {kMe, QStringLiteral("8"), QStringLiteral("9")},
                             QStringLiteral("3"));
  poolMessages(3);
  VekoChatInterfaceState& room = open(chat);
  ASSERT_TRUE(settle([&] { return !room.isWaitingCompleteInit(); }));
  // Leaves time for a repeated entering task or a late reaction to reach the stream, as both are
  // checked to be absent below.
  advance(2000ms);

  const QList<tixo::Json> stream = socketStream();
  qsizetype presenceAt = -1, enteringAt = -1;
  int entering = 0;
  // Keeps the index of the first presence and of the first entering task, but counts every
  // entering task, so both order and repetition can be checked.
  for (qsizetype i = 0; i < stream.size(); ++i) {
    const tixo::Json& o = stream[i];
    if (presenceAt < 0 && text(o, "connectionCode") == "msc") presenceAt = i;
    if (text(o, "connectionCode") == "mts" && taskcodeOf(o) == "USER_ENTERING") {
      ++entering;
      if (enteringAt < 0) enteringAt = i;
    }
  }
  // Stops the test here if no presence was sent, because the next line would otherwise index with
  // -1.
  ASSERT_GE(presenceAt, 0);
  const tixo::Json& presence = stream[presenceAt];
  QStringList keys;
  for (const auto& [key, value] : presence.items()) keys.append(QString::fromStdString(key));
  // The expected order is not alphabetical, so this pins the order of writing as well as the
  // names. Keys after the tenth are left open.
  EXPECT_EQ(keys.mid(0, 10),
            (QStringList{"connectionCode", "buildnumber", "groupcode", "roomcode", "usercode", "receivers",
                         "username", "msgcode", "description", "state"}));
  EXPECT_EQ(text(presence, "description"), "CIF.initState()");
  EXPECT_EQ(text(presence, "roomcode"), kRoom);
  EXPECT_EQ(text(presence, "groupcode"), kGroup);
  // The key must be present with a null value. Leaving it out would already fail the key list
  // above.
  EXPECT_TRUE(presence["msgcode"].is_null());
  EXPECT_TRUE(presence["buildnumber"].is_number_integer());

  EXPECT_EQ(entering, 1);
  int written = 0;
  for (const tixo::Json& o : socketWrites(QStringLiteral("mts")))
    if (taskcodeOf(o) == "USER_ENTERING") ++written;
  EXPECT_EQ(written, 1);
  // As presenceAt is at least 0 here, this also proves that an entering task was found, so the
  // index below is valid.
  ASSERT_GT(enteringAt, presenceAt);
  const tixo::Json& task = stream[enteringAt];
  EXPECT_EQ(task["target_roomcodes"], tixo::Json::array({kRoom.toStdString()}));
  // The room has three members, yet the task is addressed to the user alone.
  EXPECT_EQ(task["receivers"], tixo::Json::array({kMe.toStdString()}));
  // Compares the whole object, so an added field fails as well as a missing one.
  EXPECT_EQ(task["task"]["data"], (tixo::Json{{"method", "USER_ENTERING"},
                                              {"groupcode", kGroup.toStdString()},
                                              {"roomcode", kRoom.toStdString()},
                                              {"usercode", kMe.toStdString()}}));
  EXPECT_EQ(VEKO_SOCKETSERVICE_INSTANCE().heartbeatInterval(), 3);
  // Read to its newest already: no reaction task marks it read.
  for (const tixo::Json& o : stream) EXPECT_NE(taskcodeOf(o), "EMOTION");
}

TEST_F(ChatRoomTest, AnEmptyRoomSendsTheEnteringTaskAgainAfterItsFirstLoad) {
  const auto chat = makeRoom();
  VekoChatInterfaceState& room = open(chat);
  ASSERT_TRUE(settle([&] { return !room.isWaitingCompleteInit(); }));
  advance(1000ms);
  int entering = 0;
  for (const tixo::Json& o : socketWrites(QStringLiteral("mts")))
    if (taskcodeOf(o) == "USER_ENTERING") ++entering;
  // One task comes from the opening and one follows the first load because the room has no
  // messages. The test above, with three messages, expects exactly one.
  EXPECT_EQ(entering, 2);
}

TEST_F(ChatRoomTest, ARoomOpenedUnreadIsMarkedReadAndAnnouncesTheReaction) {
  // Read to 1 of 4 leaves three unread, which is below the five that would bring up the read
  // marker.
  const auto chat = makeRoom(kRoom, QStringLiteral("0"), {kMe, QStringLiteral("8")}, QStringLiteral("1"));
  poolMessages(4);
  // The first update's read mark is lost: the completion step marks the room.
  http.queueAnswer("/setchatlastread", FakeAnswer::json("[]", 500));
  VekoChatInterfaceState& room = open(chat);
  ASSERT_TRUE(settle([&] { return !room.isWaitingCompleteInit(); }));
  ASSERT_TRUE(settle([&] {
    for (const tixo::Json& o : socketObjects(QStringLiteral("mts")))
      if (taskcodeOf(o) == "EMOTION") return true;
    return false;
  }));
  // The room's own data and the server's value must both reach the newest code, although the first
  // request was answered with 500.
  EXPECT_EQ(chat->roomInfo()->lastRead, "4");
  EXPECT_EQ(serverReads.value(kMe), 4);
}

TEST_F(ChatRoomTest, DisposeSetsTheIdleHeartbeatAndSendsNoPresence) {
  const auto chat = makeRoom();
  poolMessages(2);
  VekoChatInterfaceState& room = open(chat);
  ASSERT_TRUE(settle([&] { return !room.isWaitingCompleteInit(); }));
  advance(500ms);
  // Taken after the opening traffic has had time to settle, so a late presence of the opening is
  // not counted against dispose.
  const qsizetype before = socketObjects(QStringLiteral("msc")).size();
  EXPECT_EQ(VEKO_SOCKETSERVICE_INSTANCE().heartbeatInterval(), 3);
  room.dispose();
  EXPECT_EQ(VEKO_SOCKETSERVICE_INSTANCE().heartbeatInterval(), 10);
  // The key must let go of the room at once, since other code finds the open room through it.
  EXPECT_FALSE(holder().chatInterfaceKey.hasLiveState());
  advance(500ms);
  EXPECT_EQ(socketObjects(QStringLiteral("msc")).size(), before);
}

TEST_F(ChatRoomTest, ClosingThroughTheHeaderSaysExitingThenGoesIdle) {
  const auto chat = makeRoom();
  VekoChatInterfaceState& room = open(chat);
  bool closeAsked = false;
  QObject::connect(&room, &VekoChatInterfaceState::closeRequested, [&] { closeAsked = true; });
  room.onClose_CIF_Event();
  // Checked without waiting: the signal has to be emitted inside onClose_CIF_Event itself.
  EXPECT_TRUE(closeAsked);
  ASSERT_TRUE(settle([&] {
    for (const tixo::Json& o : socketObjects(QStringLiteral("msc")))
      if (text(o, "description") == "CIF.exiting") return true;
    return false;
  }));
  for (const tixo::Json& o : socketObjects(QStringLiteral("msc"))) {
    if (text(o, "description") == "CIF.exiting") {
      // The prefix makes the code differ from the plain room code that the opening presence
      // carries.
      EXPECT_EQ(text(o, "roomcode"), QStringLiteral("exiting_") + kRoom);
    }
  }
  // The test does not call dispose, so the idle interval has to follow from the close itself.
  EXPECT_TRUE(settle([] { return VEKO_SOCKETSERVICE_INSTANCE().heartbeatInterval() == 10; }));
}

TEST_F(ChatRoomTest, TheSavedDraftComesBackAfterTheFirstFrame) {
  const auto chat = makeRoom();
  // The preferences load asynchronously and must be there before the draft is stored.
  ASSERT_TRUE(settle([] { return holder().prefs != nullptr; }));
  tixo::foundation::lib_veko_data_shared_preference::setVekoPreferString(
      QStringLiteral("recent_input"), kGroup, kRoom, QStringLiteral("쓰다 만 글"));
  VekoChatInterfaceState& room = open(chat);
  EXPECT_EQ(room.inputText(), "쓰다 만 글");
}

// An index of -1 means that nothing is stored for the room.
struct ColourCase {
  const char* name;
  int index;
  QRgb room;
  QRgb panel;
};
class RoomColour : public ChatRoomTest, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(RoomColour, TheStoredIndexGivesTheRoomAndPanelColours) {
  const ColourCase& c = GetParam();
  const auto chat = makeRoom();
  ASSERT_TRUE(settle([] { return holder().prefs != nullptr; }));
  if (c.index >= 0)
    tixo::foundation::lib_veko_data_shared_preference::setVekoPreferInt(kGroup, kRoom, c.index);
  VekoChatInterfaceState& room = open(chat);
  EXPECT_EQ(room.backgroundColor().rgba(), c.room);
  EXPECT_EQ(room.panelColor().rgba(), c.panel);
}

// "none" and "first" expect the same colours, so a missing index counts as 0, and there the panel
// keeps the near-white instead of a mix. For "third" the channels are (0xCC + 0xFC) / 2 = 0xE4,
// (0xCD + 0xFC) / 2 = 228.5, rounded up to 0xE5, and (0xD0 + 0xFE) / 2 = 0xE7.
INSTANTIATE_TEST_SUITE_P(Palette, RoomColour,
                         ::testing::Values(ColourCase{"none", -1, 0xFFC9D8EA, 0xFFFCFCFE},
                                           ColourCase{"first", 0, 0xFFC9D8EA, 0xFFFCFCFE},
                                           // Half way between 0xCCCDD0 and near-white 0xFCFCFE.
                                           ColourCase{"third", 3, 0xFFCCCDD0, 0xFFE4E5E7}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(ChatRoomTest, TheSettingsPageRecoloursTheOpenRoom) {
  const auto chat = makeRoom();
  VekoChatInterfaceState& room = open(chat);
  // Goes through the key and the interface, the way code outside the room reaches it, rather than
  // through the reference from open.
  auto* api = holder().chatInterfaceKey.stateAs<VekoChatInterfaceStateApi>();
  ASSERT_TRUE(api);
  // The index is set first and updateBgColor then applies it. The new colour is read straight
  // after, with no wait.
  api->setBackgroundColorIndex(5);
  api->updateBgColor();
  EXPECT_EQ(room.backgroundColor().rgba(), 0xFFF3DDCDu);
}

}  // namespace
}  // namespace chatroom_test
