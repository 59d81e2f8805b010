// The chat list: order and search, the row actions and the refresh rules.
#include "chat_list_fixture.h"
#include "chatlist/chat_list_row.h"
#include "foundation/labels_locale.h"
#include "support/dialogs.h"
#include "support/fake_clock.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/veko_nav_bar.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>

#include <cstdlib>
#include <ctime>

using namespace chatlist_rooms_test;

namespace {

// The pin outranks the date: p1 with its April message stands above b from May. Inside the pinned
// and the unpinned half the newest message comes first and a room without a message sinks to the
// end, which gives p3, p1, p2 and then b, a, e. Room d carries the newest message of the whole
// input and is still left out.
TEST_F(ChatListRooms, OrderIsPinnedThenNewestWithUndatedLastAndDeletedGone) {
  const auto a = addPublic("a", {messageAt("1", "a", "2024-05-01 09:00:00.000Z")});
  const auto pinnedOld = addPublic("p1", {messageAt("2", "p1", "2024-04-01 09:00:00.000Z")}, true);
  const auto pinnedEmpty = addPublic("p2", {}, true);
  const auto pinnedNew = addPublic("p3", {messageAt("3", "p3", "2024-05-02 09:00:00.000Z")}, true);
  const auto empty = addPublic("e");
  const auto b = addPublic("b", {messageAt("4", "b", "2024-05-03 09:00:00.000Z")});
  const auto gone = addPublic("d", {messageAt("5", "d", "2024-06-01 09:00:00.000Z")});
  // The flag is set after the room was added, so orderRooms has to read it from the stored room
  // info when it is called.
  gone->storedRoomInfo()->isDeleted = true;
  const auto ordered =
      tixo::chatlist::chat_list::orderRooms({a, pinnedOld, pinnedEmpty, pinnedNew, empty, b, gone});
  EXPECT_EQ(codesOf(ordered), (QStringList{"p3", "p1", "p2", "b", "a", "e"}));
  // Equal times and rooms without messages keep their order.
  const auto twin = addPublic("t", {messageAt("6", "t", "2024-05-01 09:00:00.000Z")});
  const auto empty2 = addPublic("e2");
  // e was created before e2 but follows it in this input, so the expected e2, e tells an order
  // taken from the input from one taken from creation or from the codes. The same holds for a and
  // t, which share one timestamp.
  EXPECT_EQ(codesOf(tixo::chatlist::chat_list::orderRooms({empty2, a, empty, twin})),
            (QStringList{"a", "t", "e2", "e"}));
}

// The memo room has group "0" and privateType "1" and passes the filter for kGroup and for "9"
// alike. The ordinary personal rooms pass for their own group: per under kGroup, x under "9".
TEST_F(ChatListRooms, BaseSelectionOfEachListAndTheMemoRoomInEveryPersonalList) {
  addPublic("pub");
  RoomMainPtr personal = room({.code = "per", .type = "2"});
  RoomMainPtr memo = room({.code = "memo", .type = "2", .group = "0"});
  memo->privateType = QStringLiteral("1");
  RoomMainPtr elsewhere = room({.code = "x", .type = "2", .group = "9"});
  // The expected lists below follow this append order, because the selection filters the pool
  // without sorting it.
  for (const RoomMainPtr& r : {personal, memo, elsewhere}) holder().chatDataPersonal.append(chatOf(r));
  EXPECT_EQ(codesOf(tixo::chatlist::chat_list::baseSelection(holder().chatDataPublic, kGroup,
                                                             VEKOROOMTYPE::public_)),
            QStringList{"pub"});
  EXPECT_EQ(codesOf(tixo::chatlist::chat_list::baseSelection(holder().chatDataPersonal, kGroup,
                                                             VEKOROOMTYPE::personal)),
            (QStringList{"per", "memo"}));
  EXPECT_EQ(codesOf(tixo::chatlist::chat_list::baseSelection(holder().chatDataPersonal, QStringLiteral("9"),
                                                             VEKOROOMTYPE::personal)),
            (QStringList{"memo", "x"}));
}

// A room has two sides here, its names and its message text, and one side has to hold every word
// of the search. Words spread over both sides do not add up to a match.
TEST_F(ChatListRooms, EveryWordMustMatchTheSameSideOfARoom) {
  const auto both = addPublic("both");
  both->storedRoomInfo()->roomName = QStringLiteral("Math Club");
  const auto split = addPublic("split", {messageAt("1", "split", "2024-05-01 09:00:00.000Z", "club news")});
  split->storedRoomInfo()->roomName = QStringLiteral("Math");
  const auto talk = addPublic("talk", {messageAt("2", "talk", "2024-05-01 09:00:00.000Z", "math and club")});
  const auto initials = addPublic("cho");
  // The initial consonants of 김하늘 are ㄱㅎㄴ and those of 회의 are ㅎㅇ. The search ㄱㅎ therefore hits the
  // start of the first name and ㅎㅇ the second one, although neither text occurs literally in the
  // list.
  initials->storedRoomInfo()->memberNameText = QStringLiteral("김하늘,회의,");
  const QList<VekoChatDataPtr> base{both, split, talk, initials};
  struct Case {
    const char* text;
    QStringList expected;
  };
  // Hits are expected in the order of base, which does not change with the search. Case is
  // ignored, so "MATH" finds the names written "Math" as well as the lower-case message of talk.
  const Case cases[] = {
      {"math club", {"both", "talk"}},  // "split" matches one word by name, the other by message
      {"MATH", {"both", "split", "talk"}},
      {"   ", {"both", "split", "talk", "cho"}},  // blanks only: every word empty
      {"ㄱㅎ", {"cho"}},
      {"ㅎㅇ", {"cho"}},
      {"nothing", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(codesOf(tixo::chatlist::chat_list::searchRooms(base, QString::fromUtf8(c.text))), c.expected)
        << c.text;
}

TEST_F(ChatListRooms, PinStoresItsPreferenceThenPostsTheFlagsThenAnnouncesTheRoom) {
  // The preference store becomes available some time after start-up, and the storedPinned check
  // below depends on it, so the test waits until the pointer is set.
  ASSERT_TRUE(tixo::test::waitUntil([] { return holder().prefs != nullptr; }));
  server_.setAnswer("/updateuserroominformation", FakeAnswer::json(R"([{"result":"ok"}])"));
  const auto chat = addPublic("101");
  tixo::chatlist::room_slide::pinAction(chat);
  // Nothing is waited for between the action and these two checks. The flag and the stored
  // preference must therefore be written by the time pinAction returns, without depending on the
  // server's answer.
  EXPECT_TRUE(chat->storedRoomInfo()->pined);
  EXPECT_TRUE(tixo::chatlist::room_prefs::storedPinned(kGroup, QStringLiteral("101")));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !announced_.isEmpty(); }));
  const auto requests = requestsTo("updateuserroominformation");
  // The assertions stop the test here if the request is missing or the body has another shape,
  // since first() and body[0] below need one element.
  ASSERT_EQ(requests.size(), 1);
  const Json body = jsonOf(requests.first());
  ASSERT_TRUE(body.is_array());
  ASSERT_EQ(body.size(), 1u);
  // The keys are collected by iteration and compared as a sequence, so their order in the body
  // counts too. The expected order is not alphabetical, which means Json has to keep the order of
  // insertion.
  std::vector<std::string> keys;
  for (auto it = body[0].begin(); it != body[0].end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"editor", "groupcode", "roomcode", "usercode", "preference",
                                            "roomtype"}));
  // The preference travels as a string that itself contains JSON. It carries the three flags
  // together, so a pin also sends the current mute and favorite values.
  EXPECT_EQ(body[0]["preference"], R"({"mute":false,"pined":true,"favorite":false})");
  EXPECT_EQ(body[0]["roomcode"], "101");
  EXPECT_EQ(body[0]["editor"], "7");
  EXPECT_EQ(announced_.first().first, chat->storedRoomInfo());
  EXPECT_EQ(announced_.first().second, 1);  // announced after the request was answered

  // Muting a second time flips back and stores false.
  tixo::chatlist::room_slide::muteAction(chat);
  // No wait separates the two calls, so the second flips the value that the first left in memory.
  // Starting from false, the flag goes to true and back to false.
  tixo::chatlist::room_slide::muteAction(chat);
  EXPECT_FALSE(chat->storedRoomInfo()->mute);
  EXPECT_FALSE(tixo::chatlist::room_prefs::storedMuted(kGroup, QStringLiteral("101")));
}

TEST_F(ChatListRooms, LeaveRequestAndRoomListText) {
  // One occurrence is taken out per call, the first: of the two 2s in "1,2,3,2" the later one
  // stays.
  EXPECT_EQ(tixo::chatlist::room_prefs::userRoomOurWithout(QStringLiteral("1,2,3,2"), QStringLiteral("2")),
            QStringLiteral("1,3,2"));
  // A code that is not in the list leaves the text as it was.
  EXPECT_EQ(tixo::chatlist::room_prefs::userRoomOurWithout(QStringLiteral("1,3"), QStringLiteral("9")),
            QStringLiteral("1,3"));
  // QString compares a null and an empty string as equal, so the check is that no text comes out
  // of no text, for instance no stray comma.
  EXPECT_EQ(tixo::chatlist::room_prefs::userRoomOurWithout(QString(), QStringLiteral("9")), QString());
  // The first argument fills both editor and usercode. The others are the room, the remaining room
  // list and the group, in that order. Comparing the dump fixes the key order along with the
  // values.
  const Json body =
      Json::parse(tixo::chatlist::room_prefs::leaveRequestBody("7", "5", "1,3", "3").toStdString());
  EXPECT_EQ(
      body.dump(),
      R"([{"editor":"7","roomcode":"5","userroomour":"1,3","groupcode":"3","usercode":"7","del_yn":"Y","message":""}])");
}

TEST_F(ChatListRooms, LeaveRemovesTheRoomLocallyEvenWithTheServerDown) {
  // The connection is closed without an answer, so whatever the leave changes below cannot come
  // from a server reply.
  server_.setAnswer("/updateuserroominformation", FakeAnswer::closed());
  me_->userRoomOur = QStringLiteral("40,41");
  RoomMainPtr r = room({.code = "41", .type = "2"});
  // The room is held in two places, the room structure and the pool of chat data. Leaving has to
  // remove it from both, and the checks at the end look at each one.
  holder().roomStructure.personalRooms->append(r);
  const VekoChatDataPtr chat = chatOf(r);
  holder().chatDataPersonal.append(chat);

  tixo::chatlist::room_slide::setConfirmLeave([](QWidget*) { return false; });  // "아니오"
  // With the question declined, the coroutine ends without touching the pool or the user's room
  // list.
  run(tixo::chatlist::room_slide::leaveAction(chat, nullptr, {}));
  EXPECT_EQ(holder().chatDataPersonal.size(), 1);
  EXPECT_EQ(me_->userRoomOur, QStringLiteral("40,41"));

  tixo::chatlist::room_slide::setConfirmLeave([](QWidget*) { return true; });  // "나갈래요"
  bool after = false;
  // The callback has to run although the request failed, and the room code 41 leaves userRoomOur,
  // which turns "40,41" into "40".
  run(tixo::chatlist::room_slide::leaveAction(chat, nullptr, [&] { after = true; }));
  EXPECT_TRUE(after);
  EXPECT_EQ(me_->userRoomOur, QStringLiteral("40"));
  EXPECT_EQ(holder().chatDataPersonal.size(), 0);
  EXPECT_FALSE(holder().roomStructure.personalRooms->contains(QStringLiteral("41")));
  EXPECT_TRUE(holder().getChatDataByRoomCode(QStringLiteral("41")) == nullptr);
}

TEST_F(ChatListRooms, MailboxWordsAreTakenOnlyWhileThePresenceNamesTheList) {
  ChatListState state(group(kGroup), VEKOROOMTYPE::public_, false);
  // The two signal fields of the socket service work as a mailbox: a word stays there until the
  // list takes it and empties the field. They belong to a shared instance, so the state sees what
  // the test writes here.
  auto& socket = VEKO_SOCKETSERVICE_INSTANCE();
  inRoom();
  socket.lastChatSignal = QStringLiteral("NEW_MESSAGE");
  socket.lastTaskSignal = QStringLiteral("TASK_UPDATE_ROOMINFO");
  run(state._onDataReceived());
  // With the presence on a room, the list leaves both words untouched for whoever else reads them,
  // and the same words are still there for the second call below.
  EXPECT_EQ(socket.lastChatSignal, QStringLiteral("NEW_MESSAGE"));
  EXPECT_EQ(socket.lastTaskSignal, QStringLiteral("TASK_UPDATE_ROOMINFO"));

  onList();
  run(state._onDataReceived());
  EXPECT_TRUE(socket.lastChatSignal.isEmpty());
  EXPECT_TRUE(socket.lastTaskSignal.isEmpty());
  // An unknown word is emptied too, without any effect.
  socket.lastChatSignal = QStringLiteral("SOMETHING_ELSE");
  run(state._onDataReceived());
  EXPECT_TRUE(socket.lastChatSignal.isEmpty());
}

TEST_F(ChatListRooms, PresenceSignalNamesTheListAndIsHeldBackWhileAutoNavigating) {
  ChatListState state(group(kGroup), VEKOROOMTYPE::personal, false);
  // While the flag is up the call sends nothing, and it is not kept for later either: after the
  // flag drops, the count is one, which belongs to the second call.
  holder().setAuto_navigation_flag(true);
  run(state._sendInitialSignalToServer());
  EXPECT_TRUE(presences_.isEmpty());
  holder().setAuto_navigation_flag(false);
  run(state._sendInitialSignalToServer());
  ASSERT_EQ(presences_.size(), 1);
  std::vector<std::string> keys;
  for (auto it = presences_[0].begin(); it != presences_[0].end(); ++it) keys.push_back(it.key());
  // As with the preference request, the order of the keys is compared along with their names.
  EXPECT_EQ(keys, (std::vector<std::string>{"connectionCode", "buildnumber", "appinfo", "usercode",
                                            "username", "groupcode", "roomcode", "msgcode", "receivers",
                                            "description", "state"}));
  // The list's kind decides the room code: personal gives "personal_chatlist". The same code has
  // to end up in the shared presence map, which is what the mailbox handling goes by.
  EXPECT_EQ(presences_[0]["roomcode"], "personal_chatlist");
  EXPECT_EQ(presences_[0]["description"], "self");
  EXPECT_EQ((*VEKO_SOCKETSERVICE_INSTANCE().presenceMap)["roomcode"], "personal_chatlist");
}

TEST_F(ChatListRooms, ConnectivityFetchesOnEveryConnectedMedium) {
  using K = tixo::platform::ConnectivityKind;
  EXPECT_TRUE(tixo::chatlist::chat_list::fetchesOnChange({K::wifi}));
  EXPECT_TRUE(tixo::chatlist::chat_list::fetchesOnChange({K::ethernet}));
  EXPECT_TRUE(tixo::chatlist::chat_list::fetchesOnChange({K::vpn}));
  EXPECT_FALSE(tixo::chatlist::chat_list::fetchesOnChange({K::none}));
  // An empty set of media counts as not connected, just like the explicit none entry.
  EXPECT_FALSE(tixo::chatlist::chat_list::fetchesOnChange({}));
}

TEST_F(ChatListRooms, MinuteTimerStopsForAPushedScreenAndRestartsWhenItCloses) {
  // The fake clock is declared before the state, so it is in place when the timer starts and is
  // destroyed after the state that uses it.
  tixo::test::FakeClock clock;
  ChatListState state(group(kGroup), VEKOROOMTYPE::public_, false);
  int rebuilds = 0;
  state.onRebuild = [&] { ++rebuilds; };
  state.startTimer();
  clock.advance(ChatListState::kRefreshPeriod);
  EXPECT_EQ(rebuilds, 1);

  // Refresh does nothing while the start-up load runs.
  holder().isInitLoading = true;
  // The timer's period elapses during the load, yet the rebuild count stays at 1.
  clock.advance(ChatListState::kRefreshPeriod);
  EXPECT_EQ(rebuilds, 1);
  holder().isInitLoading = false;

  const auto chat = addPublic("101");
  // Opening a room pushes its screen and stops the timer at once, and it marks the state as
  // navigating until the pushed screen is reported closed.
  state.openRoom(chat);
  EXPECT_EQ(nav_.stackNames().last(), QStringLiteral("VekoChatInterface"));
  EXPECT_FALSE(state.isTimerActive());
  state.openMemberList(chat);  // a second tap while opening does nothing
  EXPECT_EQ(nav_.entries().size(), 1);
  inRoom();
  // Two whole periods pass without a rebuild, which confirms the stop by its effect and not just
  // by isTimerActive.
  clock.advance(ChatListState::kRefreshPeriod * 2);
  EXPECT_EQ(rebuilds, 1);

  nav_.pop();
  // The timer runs again and navigating is cleared as soon as the close is reported. The rest of
  // the comeback waits for kComebackDelay, so the clock is advanced by that much before the
  // presence is looked for.
  state.pushedScreenClosed();
  EXPECT_TRUE(state.isTimerActive());
  EXPECT_FALSE(state.navigating());
  clock.advance(ChatListState::kComebackDelay);
  // The comeback aligns the rooms (a loopback request), then makes the list
  // the presence again and announces it.
  ASSERT_TRUE(tixo::test::waitUntil([&] {
    // Fake time moves only when told to, while the loopback answer needs real event processing.
    // Each poll therefore pushes the clock on by 10 ms, so that timed steps and network replies
    // can alternate.
    clock.advance(tixo::Millis{10});
    return !presences_.isEmpty();
  }));
  EXPECT_EQ((*VEKO_SOCKETSERVICE_INSTANCE().presenceMap)["roomcode"], "public_chatlist");
  // The comeback may have rebuilt the list by itself, so the count is taken afresh and just has to
  // grow.
  const int before = rebuilds;
  clock.advance(ChatListState::kRefreshPeriod);
  EXPECT_GT(rebuilds, before);
}

TEST_F(ChatListRooms, RendersTheListForReview) {
  holder().userinfo->userName = QStringLiteral("김하늘");
  addPublic("1", {messageAt("1", "1", "2024-05-01 09:00:00.000Z", "내일 회의는 10시입니다")}, true);
  addPublic("2", {messageAt("2", "2", "2024-04-30 09:00:00.000Z", "사진 보냈어요")});
  addPublic("3");
  VekoChatListView view(group(kGroup), VEKOROOMTYPE::public_, false);
  view.resize(420, 720);
  view.show();
  // This call fills the model from the pool; the row checks below rely on it.
  view.state()->updateSearched_chatDrivers(QStringLiteral("test"));
  tixo::test::spinEventLoop(10);
  EXPECT_EQ(view.model()->rowCount(), 3);
  EXPECT_EQ(view.model()->roomAt(0)->storedRoomInfo()->roomCode, QStringLiteral("1"));
  // The picture is written beside the test binary for a person to look at. The check covers that
  // it could be saved, not how it looks.
  const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screens/");
  QDir().mkpath(dir);
  EXPECT_TRUE(view.grab().save(dir + QStringLiteral("chat_list_public.png")));
}

TEST_F(ChatListRooms, RowTimesAreKoreanDaysOnAMachineInUtc) {
  tixo::app_locale::set(tixo::AppLocale{QStringLiteral("ko"), QStringLiteral("KR")});
  // The zone is a setting of the whole process, so the old value is kept and put back at the end
  // for the tests that follow.
  const QByteArray zone = qgetenv("TZ");
  setenv("TZ", "UTC", 1);
  // The C library rereads TZ here; the change of the environment alone need not reach its time
  // conversions.
  tzset();
  // 00:30 on 5 March in Korea, still the 4th on this machine.
  tixo::test::FakeClock clock(tixo::DateTime::utc(2024, 3, 4, 15, 30)->microsecondsSinceEpoch());
  // Korea is nine hours ahead of UTC. 15:29 UTC is 00:29 on the 5th and shows as a time, 14:50 is
  // 23:50 on the 4th and shows as yesterday, and 12:00 on the 3rd stays on the 3rd and shows as a
  // date. Counted in UTC, the first two would fall on the same day.
  const auto now = addPublic("1", {messageAt("1", "1", "2024-03-04 15:29:00.000Z")});
  const auto lastNight = addPublic("2", {messageAt("2", "2", "2024-03-04 14:50:00.000Z")});
  const auto dayBefore = addPublic("3", {messageAt("3", "3", "2024-03-03 12:00:00.000Z")});
  ChatListModel model;
  model.setRooms({now, lastNight, dayBefore});
  ASSERT_EQ(model.rowCount(), 3);
  EXPECT_EQ(model.rowData(0)->time, QStringLiteral("오전 12:29"));
  EXPECT_EQ(model.rowData(1)->time, QStringLiteral("어제"));
  EXPECT_EQ(model.rowData(2)->time, QStringLiteral("03. 03"));
  setenv("TZ", zone.constData(), 1);
  tzset();
}

TEST_F(ChatListRooms, TheLeaveAlertOffersNoBeforeLeave) {
  tixo::app_locale::set(tixo::AppLocale{QStringLiteral("ko"), QStringLiteral("KR")});
  QWidget window;
  window.resize(390, 700);
  window.show();
  for (const bool leave : {false, true}) {
    // A new answerer for each round keeps the list of seen dialogs at one entry.
    tixo::test::DialogAnswerer dialogs;
    dialogs.presses = {leave ? QStringLiteral("나갈래요") : QStringLiteral("아니오")};
    // The optional stays empty until the dialog is answered, which tells "no answer yet" from the
    // answer false. Shared ownership keeps the target alive for the coroutine.
    auto answer = std::make_shared<std::optional<bool>>();
    // The lambda is called on the spot, so asking holds the task and not the lambda. The closure
    // is gone after this statement while the coroutine is still suspended, so the window and the
    // result are passed as parameters, which are copied into the coroutine frame; captures would
    // dangle.
    [[maybe_unused]] auto asking = [](QWidget* over,
                                      std::shared_ptr<std::optional<bool>> out) -> QCoro::Task<> {
      auto confirming = tixo::chatlist::room_slide::confirmLeave(over);
      *out = co_await confirming;
    }(&window, answer);
    ASSERT_TRUE(tixo::test::waitUntil([&] { return answer->has_value(); }));
    EXPECT_EQ(**answer, leave);
    ASSERT_EQ(dialogs.seen.size(), 1);
    EXPECT_EQ(dialogs.seen[0].name, QStringLiteral("leave_room_alert"));
    EXPECT_EQ(dialogs.seen[0].buttons, (QStringList{QStringLiteral("아니오"), QStringLiteral("나갈래요")}));
    EXPECT_EQ(dialogs.seen[0].title, QStringLiteral("잠깐만요!"));
    EXPECT_EQ(dialogs.seen[0].text,
              QStringLiteral("채팅방에서 나가기를 선택하셨습니다. 채팅방에서 나갈까요?"));
    // The dialog must be gone before the next round opens one of the same name.
    EXPECT_TRUE(tixo::test::waitForNoDialog());
  }
}

TEST_F(ChatListRooms, ARowShowsWhatItsWidthAllows) {
  tixo::chatlist::chat_list_row::RowData row;
  row.title = QStringLiteral("2학년 3반");
  row.memberCount = 5;
  row.roomType = QStringLiteral("2");
  row.badge = 1200;
  struct Case {
    qreal width;
    bool memberBox;
    bool timeText;
  };
  // The narrower the row, the more it drops, and the member box goes before the time: 300 shows
  // both, 270 just the time, 250 neither.
  for (const Case c : {Case{250, false, false}, Case{270, false, true}, Case{300, true, true}}) {
    const tixo::chatlist::chat_list_row::Geometry g =
        tixo::chatlist::chat_list_row::geometryFor(row, QRectF(0, 0, c.width, 64));
    EXPECT_EQ(!g.memberBox.isEmpty(), c.memberBox) << c.width;
    EXPECT_EQ(!g.timeText.isEmpty(), c.timeText) << c.width;
    EXPECT_TRUE(g.layout.collage);
    // The texts end where the next element to the right begins, which is the member box if there
    // is one and otherwise the badge area. They may shrink to nothing but not to a negative width.
    EXPECT_LE(g.texts.right(), g.memberBox.isEmpty() ? g.badgeArea.left() : g.memberBox.left());
    EXPECT_GE(g.texts.width(), 0);
  }
  // The user's memo room shows no member box; a picture of its own replaces
  // the collage.
  row.privateType = QStringLiteral("1");
  row.memberCount = 1;
  // At 390 the row is wider than the 300 at which the box appeared, so its absence comes from the
  // row's data and not from a lack of space.
  EXPECT_TRUE(tixo::chatlist::chat_list_row::geometryFor(row, QRectF(0, 0, 390, 64)).memberBox.isEmpty());
  row.memberCount = 5;
  row.overrideImage = QStringLiteral("/getimage?type=room&code=9");
  EXPECT_FALSE(tixo::chatlist::chat_list_row::geometryFor(row, QRectF(0, 0, 390, 64)).layout.collage);
  // A count beyond 999 is capped, with the plus sign in front: 1200 becomes "+999".
  EXPECT_EQ(VekoCountLabel::textFor(row.badge), QStringLiteral("+999"));
}

TEST_F(ChatListRooms, ARowPaintsItsCountInRed) {
  tixo::chatlist::chat_list_row::RowData row;
  row.title = QStringLiteral("공지방");
  row.description = QStringLiteral(
      "첫 줄입니다 그리고 아주 긴 설명이 이어져서 두 줄을 넘어가는 경우에도 말줄임으로 끝납니다");
  row.memberCount = 2;
  row.roomType = QStringLiteral("1");
  row.allowChat = false;
  row.pinned = true;
  row.badge = 1000;
  row.time = QStringLiteral("오후 3:20");
  QImage image(390, 64, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  {
    // The inner block ends the painter before the image's pixels are read below.
    QPainter p(&image);
    tixo::chatlist::chat_list_row::paintRow(p, QRectF(image.rect()), row, false, nullptr);
  }
  // The geometry is computed from the same row and rectangle that paintRow received, so the
  // sampled points lie where the elements were drawn.
  const tixo::chatlist::chat_list_row::Geometry g =
      tixo::chatlist::chat_list_row::geometryFor(row, QRectF(image.rect()));
  const QColor badge = image.pixelColor(g.badgeArea.center().toPoint() + QPoint(0, 4));
  EXPECT_GT(badge.red(), 200);
  EXPECT_LT(badge.green(), 80);
  EXPECT_FALSE(g.optionMark.isEmpty());  // members cannot write: the megaphone mark
  EXPECT_GT(image.pixelColor(g.optionMark.center().toPoint()).value(), 200) << "the white megaphone";
  // At a width of 120 the text needs more than two lines. The result stops at two, and the second
  // ends in the ellipsis character U+2026.
  const QStringList lines = tixo::chatlist::chat_list_row::descriptionLines(
      row.description, tixo::widgets::lib_veko_ui::vekoFont(12), 120);
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines.last().endsWith(QChar(0x2026)));
}

TEST_F(ChatListRooms, ScreenIsRegisteredByName) {
  // The name can be looked up after this call, which registers the screens of the chat list.
  installChatListScreens();
  EXPECT_TRUE(tixo::shell::hasScreen(QStringLiteral("VekoChatListView")));
}

}  // namespace
