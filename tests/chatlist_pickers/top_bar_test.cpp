// The chat list's top bar and header controls: the box window and its start
// argument, the new chat, the schedules, the invitation and attendance
// controls.
#include "pickers_fixture.h"

#include "api/service_credential.h"
#include "chatlist/box_sub_window.h"
#include "chatlist/chat_list_refresh.h"
#include "chatlist/chat_list_state.h"
#include "chatlist/chat_list_view.h"
#include "chatroom/chat_room_state.h"
#include "foundation/json_view.h"
#include "support/screens.h"
#include "widgets/veko_nav_bar.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace pickers_test {
namespace {

using namespace std::chrono_literals;

// Records what the list asks of the multi-window facility.
class RecordingSubWindows : public tixo::chatlist::box_sub_window::SubWindows {
 public:
  // One entry per call, in call order, as text such as "minimum 1 960x512". The cases compare
  // whole runs of entries, so a changed format or an extra entry here breaks their expectations.
  QStringList calls;
  // The start text of each window created. It is not cleared between steps as the calls are, so
  // its size tells how many windows a case has started.
  QStringList arguments;
  // The id the next window gets. Ids run from 1 without gaps, which lets subWindowIds() rebuild
  // the list from this counter alone.
  qint64 next = 1;
  bool refuse = false;
  QCoro::Task<qint64> createWindow(QString text) override {
    // Thrown before anything is recorded or the counter moves, so a refused start leaves no entry,
    // no argument and no id.
    if (refuse) throw std::runtime_error("start_failed: no program");
    arguments << text;
    calls << QStringLiteral("create");
    co_return next++;
  }
  QCoro::Task<> setFrame(qint64 id, QRect f) override {
    calls << QStringLiteral("frame %1 %2,%3 %4x%5")
                 .arg(id)
                 .arg(f.x())
                 .arg(f.y())
                 .arg(f.width())
                 .arg(f.height());
    co_return;
  }
  QCoro::Task<> setMinimumSize(qint64 id, QSize s) override {
    calls << QStringLiteral("minimum %1 %2x%3").arg(id).arg(s.width()).arg(s.height());
    co_return;
  }
  QCoro::Task<> center(qint64 id) override {
    calls << QStringLiteral("center %1").arg(id);
    co_return;
  }
  QCoro::Task<> setTitle(qint64 id, QString title) override {
    calls << QStringLiteral("title %1 ").arg(id) + title;
    co_return;
  }
  QCoro::Task<> show(qint64 id) override {
    calls << QStringLiteral("show %1").arg(id);
    // The call is recorded before the throw, so "show 1" stands in the calls even for a window
    // that fails to come up.
    if (silent.contains(id)) throw std::runtime_error("no answer in time");
    co_return;
  }
  QList<qint64> silent;  // windows that never come up
  QCoro::Task<> end(qint64 id) override {
    calls << QStringLiteral("end %1").arg(id);
    // An ended window counts as closed and is listed no more.
    closed << id;
    co_return;
  }
  // Lists the ids handed out so far less the closed ones: with next at 3 and window 1 closed the
  // answer is {2}.
  QCoro::Task<QList<qint64>> subWindowIds() override {
    QList<qint64> ids;
    for (qint64 i = 1; i < next; ++i)
      if (!closed.contains(i)) ids << i;
    co_return ids;
  }
  QList<qint64> closed;  // windows the user closed
  // Only recorded: unlike end(), it leaves the id in the list of running windows.
  QCoro::Task<> close(qint64 id) override {
    calls << QStringLiteral("close %1").arg(id);
    co_return;
  }
};

// The pickers' fixture with a recorder in place of the real sub windows. Each case installs the
// chat list screens itself and then opens a list through openList().
class ChatListTopBar : public PickersTest {
 protected:
  void SetUp() override {
    PickersTest::SetUp();
    // Presence sends are answered with true here instead of going out through the socket service.
    tixo::chatlist::chat_list_hooks::setSendPresence([](Json) -> QCoro::Task<bool> { co_return true; });
    (*VEKO_SOCKETSERVICE_INSTANCE().presenceMap)["roomcode"] = "personal_chatlist";
    // The facility is handed over as a plain pointer to a member of this fixture, so TearDown has
    // to take it back before the fixture is destroyed.
    tixo::chatlist::box_sub_window::setSubWindows(&windows_);
    // The name comes back as the box window's title and in its start data, the type as the
    // invitation page's groupType argument.
    group_->groupName = QStringLiteral("타익소 데모중학교");
    group_->type = GroupType::SCH_MIDDLE;
  }
  void TearDown() override {
    tixo::chatlist::box_sub_window::setSubWindows(nullptr);
    tixo::chatlist::chat_list_hooks::setSendPresence({});
    PickersTest::TearDown();
  }
  // Opens the list as the app does, by screen name and arguments, and returns the view on top of
  // the navigator. The cast gives null when another widget is there, which the cases check before
  // going on.
  VekoChatListView* openList(VEKOROOMTYPE type) {
    nav_->push(tixo::test::screenNamed(
        QStringLiteral("VekoChatListView"),
        {{QStringLiteral("group"), QVariant::fromValue(group_)},
         {QStringLiteral("roomType"),
          type == VEKOROOMTYPE::public_ ? QStringLiteral("public") : QStringLiteral("personal")}}));
    auto* list = qobject_cast<VekoChatListView*>(nav_->currentWidget());
    // The list's first-frame work (its room structure and messages, the
    // timer, the badges) has ended before the case taps anything.
    settle();
    return list;
  }
  // Looks a button up by its object name in the list's own bar; null stands for a button this list
  // does not have.
  static QToolButton* barButton(VekoChatListView* list, const char* name) {
    return list->topBar()->button(QString::fromLatin1(name));
  }
  RecordingSubWindows windows_;
};

TEST_F(ChatListTopBar, TheButtonsOfEachList) {
  installChatListScreens();
  VekoChatListView* personal = openList(VEKOROOMTYPE::personal);
  ASSERT_NE(personal, nullptr);
  for (const char* name : {"nav_door", "nav_search", "nav_refresh", "nav_schedule", "nav_box_message",
                           "nav_make_chatroom", "nav_settings"})
    EXPECT_NE(barButton(personal, name), nullptr) << name;
  EXPECT_EQ(barButton(personal, "nav_box_message")->accessibleName(), QStringLiteral("박스메시지"));
  EXPECT_EQ(barButton(personal, "nav_make_chatroom")->accessibleName(), QStringLiteral("채팅방 만들기"));
  EXPECT_EQ(barButton(personal, "nav_schedule")->accessibleName(), QStringLiteral("일정 확인"));
  saveWidths(QStringLiteral("personal_list"));
  // Takes the personal list off first, so that the public list opens over the root screen.
  nav_->pop();
  VekoChatListView* pub = openList(VEKOROOMTYPE::public_);
  ASSERT_NE(pub, nullptr);
  // Making a chat room is offered on the personal list only, while both lists carry the box
  // button.
  EXPECT_EQ(barButton(pub, "nav_make_chatroom"), nullptr);
  EXPECT_NE(barButton(pub, "nav_box_message"), nullptr);
}

TEST_F(ChatListTopBar, TheSearchButtonOpensAndClosesTheSearchBar) {
  installChatListScreens();
  VekoChatListView* list = openList(VEKOROOMTYPE::personal);
  ASSERT_NE(list, nullptr);
  QTest::mouseClick(barButton(list, "nav_search"), Qt::LeftButton);
  ASSERT_TRUE(list->searchField()->isVisible());
  // Typed through the field rather than set on the state, so the path from the field to the
  // state's search text is covered as well.
  QTest::keyClicks(list->searchField(), QStringLiteral("zz"));
  EXPECT_EQ(list->state()->searchText(), QStringLiteral("zz"));
  QTest::mouseClick(barButton(list, "nav_search"), Qt::LeftButton);
  EXPECT_FALSE(list->searchField()->isVisible());
  // Closing the bar also empties the search text; otherwise the list would stay filtered by "zz"
  // with no field in sight.
  EXPECT_TRUE(list->state()->searchText().isEmpty());
}

TEST_F(ChatListTopBar, TheBoxWindowsStartArgumentAndFrame) {
  // The group gets image data so that the null pixel record expected below is seen with an image
  // present, not merely for a group without one.
  group_->groupImageData = Json{{"r", 1}};
  const Json arg = tixo::chatlist::box_sub_window::startArgument(*group_, *me_);
  std::vector<std::string> keys;
  // Collected in iteration order, so the comparison covers the names, their order and the absence
  // of any further key at the top level.
  for (const auto& [k, v] : arg.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"args1", "args2", "args3", "business"}));
  EXPECT_EQ(arg["args1"], "Sub window");
  EXPECT_EQ(arg["args2"], 100);
  EXPECT_EQ(arg["business"], "");
  const Json& groupinfo = arg["args3"]["groupinfo"];
  // Presence is asserted first because the next check reads the key from a const object; the
  // record must be there and null, not left out.
  ASSERT_TRUE(groupinfo.contains("groupimage_pixelinfo"));
  EXPECT_TRUE(groupinfo["groupimage_pixelinfo"].is_null());
  EXPECT_EQ(groupinfo["groupcode"], "3");
  EXPECT_EQ(groupinfo["groupname"], "타익소 데모중학교");
  EXPECT_EQ(arg["args3"]["userinfo"], me_->toJson());
  // The members of the group record in its writer's order, the pixel record last.
  std::vector<std::string> groupKeys;
  for (const auto& [k, v] : groupinfo.items()) groupKeys.push_back(k);
  EXPECT_EQ(groupKeys.front(), "isgroupadmin");
  EXPECT_EQ(groupKeys.back(), "groupimage_pixelinfo");
  // The new window reads the records back.
  const GroupMainPtr back = GroupMain::fromJson(groupinfo);
  // A round trip through fromJson shows that the null pixel record does not keep the group from
  // being read.
  EXPECT_EQ(back->groupName, group_->groupName);
  EXPECT_EQ(User::fromJson(arg["args3"]["userinfo"])->userCode, kMe);

  EXPECT_EQ(tixo::chatlist::box_sub_window::kFrame, QRect(0, 0, 1440, 1024));
  EXPECT_EQ(tixo::chatlist::box_sub_window::kMinimumSize, QSize(960, 512));
}

// The box window starts inside the screen's free area with its title bar:
// a 1366 x 768 laptop (its panel taking 32 px) shows it whole, a large screen
// gives it its full size, a screen smaller than the minimum lowers that too.
TEST(BoxWindowFrame, TheStartFrameFitsTheScreensFreeArea) {
  using namespace tixo::chatlist::box_sub_window;
  struct Case {
    const char* screen;
    QRect available;
    QRect frame;
    QSize minimum;
  };
  // The frame starts at the area's top left corner, takes the smaller of 1440 and the area's
  // width, and the smaller of 1024 and the area's height less 40 for the title bar. The laptop
  // gives 736 - 40 = 696, while 1440 - 40 = 1400 leaves the full 1024. The minimum shrinks only
  // where the frame is smaller still: 800x500 gives 800x460 for both. An empty area yields the
  // plain constants.
  const Case cases[] = {
      {"1366x768 laptop", QRect(0, 0, 1366, 736), QRect(0, 0, 1366, 696), QSize(960, 512)},
      {"1920x1080, panel on top", QRect(0, 27, 1920, 1053), QRect(0, 27, 1440, 1013), QSize(960, 512)},
      {"2560x1440", QRect(0, 0, 2560, 1440), QRect(0, 0, 1440, 1024), QSize(960, 512)},
      {"second screen at the right", QRect(1920, 0, 1280, 1024), QRect(1920, 0, 1280, 984), QSize(960, 512)},
      {"800x500", QRect(0, 0, 800, 500), QRect(0, 0, 800, 460), QSize(800, 460)},
      {"no screen", QRect(), kFrame, kMinimumSize},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    EXPECT_EQ(startFrame(c.available), c.frame);
    EXPECT_EQ(startMinimumSize(c.available), c.minimum);
    // An empty rectangle contains nothing, so the two checks against the area hold only where
    // there is a screen.
    if (!c.available.isEmpty()) {
      EXPECT_TRUE(c.available.contains(startFrame(c.available)));
      // The frame's height does not include the title bar, so the allowance is added before
      // comparing with the free height.
      EXPECT_LE(startFrame(c.available).height() + kTitleBarAllowance, c.available.height());
    }
  }
}

TEST_F(ChatListTopBar, TheBoxOpensOneWindowPerGroupUntilItIsClosed) {
  installChatListScreens();
  VekoChatListView* list = openList(VEKOROOMTYPE::public_);
  ASSERT_NE(list, nullptr);
  QTest::mouseClick(barButton(list, "nav_box_message"), Qt::LeftButton);
  // The second click comes before the event loop has run again, while the first is still at work.
  // It must be dropped, which the single "create" below proves.
  QTest::mouseClick(barButton(list, "nav_box_message"), Qt::LeftButton);
  EXPECT_TRUE(list->state()->navigating());
  ASSERT_TRUE(until([&] { return !list->state()->navigating(); }));
  // The frame and minimum as bounded by this screen's free area.
  const QRect area = tixo::chatlist::box_sub_window::openerScreenArea();
  // An empty area would make startFrame() fall back to its constants, and the containment check
  // below could not hold.
  ASSERT_FALSE(area.isEmpty());
  const QRect frame = tixo::chatlist::box_sub_window::startFrame(area);
  const QSize minimum = tixo::chatlist::box_sub_window::startMinimumSize(area);
  EXPECT_TRUE(area.contains(frame)) << area.width() << "x" << area.height();
  // The whole sequence is compared: the window gets its frame, minimum, position and title before
  // it is shown, so it does not come up unsized or unnamed.
  EXPECT_EQ(windows_.calls,
            (QStringList{"create",
                         QStringLiteral("frame 1 %1,%2 %3x%4")
                             .arg(frame.x())
                             .arg(frame.y())
                             .arg(frame.width())
                             .arg(frame.height()),
                         QStringLiteral("minimum 1 %1x%2").arg(minimum.width()).arg(minimum.height()),
                         "center 1", QStringLiteral("title 1 타익소 데모중학교"), "show 1"}));
  EXPECT_EQ(list->state()->subWindowIds(), (QList<qint64>{1}));
  ASSERT_EQ(windows_.arguments.size(), 1);
  const tixo::JsonDocument doc = tixo::JsonDocument::parse(windows_.arguments.first().toUtf8());
  ASSERT_TRUE(doc.ok());
  EXPECT_TRUE(doc.root()["args3"]["groupinfo"]["groupimage_pixelinfo"].isNullOrAbsent());
  EXPECT_EQ(doc.root()["args3"]["userinfo"]["usercode"].text(), kMe);
  // Nothing held, nothing handed over.
  EXPECT_FALSE(doc.root().contains("credential"));

  // A later tap while the window runs brings it back; nothing new starts.
  windows_.calls.clear();
  QTest::mouseClick(barButton(list, "nav_box_message"), Qt::LeftButton);
  // The calls were cleared just above, so an entry shows that this tap has reached the windows,
  // and the navigating flag shows that its work has ended.
  ASSERT_TRUE(until([&] { return !windows_.calls.isEmpty() && !list->state()->navigating(); }));
  // Neither a create nor a new frame or title: a running window is shown again as the user left
  // it.
  EXPECT_EQ(windows_.calls, QStringList{"show 1"});
  EXPECT_EQ(windows_.arguments.size(), 1);
  EXPECT_EQ(list->state()->subWindowIds(), (QList<qint64>{1}));
  // Once it is closed, a tap opens a new one.
  // The window presents the credential this one holds: it rides beside the
  // start data, never inside it.
  tixo::api::setServiceCredential(QStringLiteral("cred-of-the-opener"));
  // Stands for the user closing the window: subWindowIds() no longer lists 1, so the list has to
  // drop its id and start window 2.
  windows_.closed << 1;
  QTest::mouseClick(barButton(list, "nav_box_message"), Qt::LeftButton);
  ASSERT_TRUE(until([&] { return windows_.arguments.size() == 2 && !list->state()->navigating(); }));
  EXPECT_EQ(list->state()->subWindowIds(), (QList<qint64>{2}));
  const tixo::JsonDocument second = tixo::JsonDocument::parse(windows_.arguments.last().toUtf8());
  EXPECT_EQ(second.root().string("credential"), QStringLiteral("cred-of-the-opener"));
  EXPECT_FALSE(second.root()["args3"].contains("credential"));
  // The credential is held outside the fixture, so it is cleared here; a case that expects start
  // data without one would otherwise find it.
  tixo::api::clearServiceCredential();
}

// A window that never answers its show (a process with no window on the
// screen) is ended and reported; the next tap starts a new one, not a
// further wait on the silent one.
TEST_F(ChatListTopBar, AWindowThatNeverComesUpIsEndedAndTheNextTapStartsAnother) {
  installChatListScreens();
  // The recorder hands out 1 first, so the silent window can be named before it exists.
  windows_.silent << 1;
  VekoChatListView* list = openList(VEKOROOMTYPE::public_);
  ASSERT_NE(list, nullptr);
  QTest::mouseClick(barButton(list, "nav_box_message"), Qt::LeftButton);
  ASSERT_TRUE(until([&] { return windows_.calls.contains("end 1") && !list->state()->navigating(); }));
  // The failed show is followed directly by the end, with nothing tried in between.
  EXPECT_EQ(windows_.calls.mid(windows_.calls.size() - 2), (QStringList{"show 1", "end 1"}));
  EXPECT_FALSE(logLines(QStringLiteral("box_sub_window: window 1 did not come up")).isEmpty());
  EXPECT_TRUE(list->state()->subWindowIds().isEmpty());

  windows_.calls.clear();
  QTest::mouseClick(barButton(list, "nav_box_message"), Qt::LeftButton);
  ASSERT_TRUE(until([&] { return windows_.calls.contains("show 2") && !list->state()->navigating(); }));
  // The first entry after the clear is a create, so the tap did not try to show window 1 again.
  EXPECT_EQ(windows_.calls.first(), QStringLiteral("create"));
  EXPECT_EQ(list->state()->subWindowIds(), (QList<qint64>{2}));
}

TEST_F(ChatListTopBar, ARefusedWindowIsLoggedAndTheListStaysUsable) {
  installChatListScreens();
  windows_.refuse = true;
  VekoChatListView* list = openList(VEKOROOMTYPE::public_);
  ASSERT_NE(list, nullptr);
  // Calls the handler directly. The recorder's exception has to be caught inside it: the log line
  // waited for below carries the thrown text's "start_failed".
  tixo::detach(list->state()->onBoxEvent(), QStringLiteral("test"));
  ASSERT_TRUE(until([&] {
    return !logLines(QStringLiteral("VekoChatListViewState.VekoNavigationBar.onBoxEvent() start_failed"))
                .isEmpty();
  }));
  // The flag must come down after a failure too, since taps are dropped while it is set and the
  // button would stay dead.
  ASSERT_TRUE(until([&] { return !list->state()->navigating(); }));
  EXPECT_TRUE(list->state()->subWindowIds().isEmpty());
}

TEST_F(ChatListTopBar, WithoutTheFacilityTheBoxTapIsLoggedAndDropped) {
  tixo::chatlist::box_sub_window::setSubWindows(nullptr);  // the engine's: no host runs this test
  installChatListScreens();
  VekoChatListView* list = openList(VEKOROOMTYPE::public_);
  tixo::detach(list->state()->onBoxEvent(), QStringLiteral("test"));
  // With no facility installed the handler logs and returns; the flag is checked afterwards
  // because this early way out must release it as well.
  ASSERT_TRUE(
      until([&] { return !logLines(QStringLiteral("onBoxEvent() no multi-window facility")).isEmpty(); }));
  ASSERT_TRUE(until([&] { return !list->state()->navigating(); }));
}

TEST_F(ChatListTopBar, ANewChatClosedWithoutAPickOpensNoRoom) {
  installChatListScreens();
  VekoChatListView* list = openList(VEKOROOMTYPE::personal);
  ASSERT_NE(list, nullptr);
  QTest::mouseClick(barButton(list, "nav_make_chatroom"), Qt::LeftButton);
  auto* picker = shownPicker<VekoCreateChatView>();
  ASSERT_NE(picker, nullptr);
  // The tap's work lasts as long as the picker is open, since it waits for the pick. The flag
  // stays set all that time and holds off further taps.
  EXPECT_TRUE(list->state()->navigating());
  // A second tap while the picker shows opens nothing more.
  tixo::detach(list->state()->onMakeChatEvent(), QStringLiteral("second tap"));
  EXPECT_EQ(nav_->stackNames(), (QStringList{"root", "VekoChatListView", "VekoCreateChatView"}));
  QTest::mouseClick(picker->bar()->button(QStringLiteral("nav_close")), Qt::LeftButton);
  ASSERT_TRUE(until([&] { return !list->state()->navigating(); }));
  // A room it opened would be on the stack once the tap's work has ended.
  settle();
  // Closing without a pick leaves just the list on the stack. The wait before this matters: a room
  // opened late would otherwise be missed.
  EXPECT_EQ(nav_->stackNames(), (QStringList{"root", "VekoChatListView"}));
}

TEST_F(ChatListTopBar, ANewChatOpensThePreparedRoomAsNewAndTheListResumesAfter) {
  installChatListScreens();
  // Set before the picker completes. With this answer the room opens as a new one, which the isNew
  // check below relies on.
  server_.setAnswer("/getprivateroom", FakeAnswer::json(R"([{"roomcode":"0"}])"));
  VekoChatListView* list = openList(VEKOROOMTYPE::personal);
  ASSERT_NE(list, nullptr);
  QTest::mouseClick(barButton(list, "nav_make_chatroom"), Qt::LeftButton);
  auto* picker = shownPicker<VekoCreateChatView>();
  ASSERT_NE(picker, nullptr);
  tap(picker, kTeacher2);
  tixo::detach(picker->complete(), QStringLiteral("test"));
  // The room screen opens only after the request has been answered, so the case waits for its name
  // on top of the navigator.
  ASSERT_TRUE(until([&] { return nav_->current().name == QLatin1String("VekoChatInterface"); }));
  const VekoChatInterfaceState::Args args = VekoChatInterfaceState::argsOfRoute(nav_->current().args);
  ASSERT_TRUE(args.chatData);
  EXPECT_TRUE(args.isNew);
  EXPECT_FALSE(args.isPrivate);
  EXPECT_EQ(args.roomType, VEKOROOMTYPE::personal);
  // The user's own code comes first, followed by the one picked.
  EXPECT_EQ(args.chatData->storedRoomInfo()->memberCodes, (QStringList{kMe, kTeacher2}));
  EXPECT_EQ(args.chatData->storedRoomInfo()->privateType, QStringLiteral("3"));
  EXPECT_TRUE(list->state()->navigating());
  // The list's timer rests while the room is open over it and runs again once the room has been
  // popped and the tap's work has ended.
  EXPECT_FALSE(list->state()->isTimerActive());
  nav_->pop();
  ASSERT_TRUE(until([&] { return !list->state()->navigating(); }));
  EXPECT_TRUE(list->state()->isTimerActive());
}

TEST_F(ChatListTopBar, TheScheduleButtonOpensTheGroupsSchedules) {
  installChatListScreens();
  VekoChatListView* list = openList(VEKOROOMTYPE::public_);
  QTest::mouseClick(barButton(list, "nav_schedule"), Qt::LeftButton);
  ASSERT_EQ(nav_->current().name, QStringLiteral("VekoScheduleListAllScreen"));
  EXPECT_EQ(nav_->current().args.value(QStringLiteral("appBarType")).toString(), QStringLiteral("chatList"));
  EXPECT_EQ(nav_->current().args.value(QStringLiteral("groupcode")).toString(), kGroup);
  // Unlike the new chat, this tap does not wait for the screen it opens, so the flag is already
  // down while the schedules show.
  EXPECT_FALSE(list->state()->navigating());
}

TEST_F(ChatListTopBar, TheInviteControlShowsForAdministratorsAndTeachersOnly) {
  installChatListScreens();
  struct Case {
    const char* type;
    bool admin;
    bool shown;
  };
  // An administrator sees the control whatever the member type, and type "1" sees it without being
  // one: {"3", true} shows it, {"3", false} does not.
  for (const Case& c : {Case{"1", false, true}, Case{"2", true, true}, Case{"2", false, false},
                        Case{"3", false, false}, Case{"3", true, true}}) {
    // Type and admin flag are set before the list opens, so that the view is built with them.
    me_->userType = QString::fromLatin1(c.type);
    group_->isGroupAdmin = c.admin;
    VekoChatListView* list = openList(VEKOROOMTYPE::public_);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->findChild<QToolButton*>(QStringLiteral("chatListInvite")) != nullptr, c.shown)
        << c.type << " admin " << c.admin;
    // The popped list must be gone before the next round, so that each case looks at a list of its
    // own over the root screen.
    ASSERT_TRUE(popAndWaitGone());
  }
  // The last round left type "3" with the admin flag set. The click below is made as a teacher who
  // is no administrator.
  me_->userType = QStringLiteral("1");
  group_->isGroupAdmin = false;
  VekoChatListView* list = openList(VEKOROOMTYPE::public_);
  QToolButton* invite = list->findChild<QToolButton*>(QStringLiteral("chatListInvite"));
  ASSERT_NE(invite, nullptr);
  EXPECT_EQ(invite->toolTip(), QStringLiteral("그룹 초대장 만들기"));
  QTest::mouseClick(invite, Qt::LeftButton);
  ASSERT_EQ(nav_->current().name, QStringLiteral("RoomInvitationPage"));
  EXPECT_EQ(nav_->current().args.value(QStringLiteral("groupcode")).toString(), kGroup);
  EXPECT_EQ(nav_->current().args.value(QStringLiteral("groupType")).toString(), QStringLiteral("SCH_MIDDLE"));
  EXPECT_EQ(nav_->current().args.value(QStringLiteral("roomcode")).toString(), QStringLiteral("-1"));
  EXPECT_FALSE(list->state()->navigating());
}

TEST_F(ChatListTopBar, TheAttendanceButtonByGroupKindStaffAndPlatform) {
  struct Case {
    GroupType type;
    bool staff;
    bool desktop;
    bool shown;
    const char* label;
  };
  // The control needs all three: a group kind that has it, staff, and a platform other than
  // desktop. SCH_HIGH shows it for staff off the desktop, and loses it when either of the other
  // two changes. CORP has its own label.
  const Case cases[] = {
      {GroupType::SCH_HIGH, true, false, true, "출석부"},
      {GroupType::EDU_ACADEMY, true, false, true, "출석부"},
      {GroupType::CORP, true, false, true, "출근부"},
      {GroupType::CHURCH, true, false, false, ""},
      {GroupType::COMMUNITY, true, false, false, ""},
      {GroupType::FAMILY, true, false, false, ""},
      {GroupType::UNDEFINED, true, false, false, ""},
      {GroupType::SCH_HIGH, false, false, false, ""},
      {GroupType::SCH_HIGH, true, true, false, ""},
      {GroupType::CORP, true, true, false, ""},
  };
  for (const Case& c : cases) {
    group_->type = c.type;
    EXPECT_EQ(ChatListState::showsAttendance(*group_, c.staff, c.desktop), c.shown)
        << tixo::models::group_type::nameText(c.type).toStdString() << c.staff << c.desktop;
    // The label is compared only where the control shows; the empty strings in the table are
    // placeholders.
    if (c.shown) {
      EXPECT_EQ(ChatListState::attendanceLabel(*group_), QString::fromUtf8(c.label));
    }
  }
  group_->type = GroupType::CORP;
  EXPECT_EQ(ChatListState::attendanceTooltip(*group_), QStringLiteral("출근 체크 및 확인"));
}

}  // namespace
}  // namespace pickers_test
