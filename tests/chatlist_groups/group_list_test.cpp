// The group list: order by newest message, the grid card width, opening a
// group, the first presence, the refresh timer, a tap on the own card that
// outlasts a rebuild, and a rendered list.

#include "chatlist/group_card.h"
#include "chatlist/group_list_rules.h"
#include "foundation/json.h"
#include "group_list_fixture.h"
#include "models/model_chat_message.h"
#include "models/model_group.h"
#include "models/model_room_main.h"
#include "models/model_user.h"
#include "models/model_veko_chat_data.h"
#include "platform/connectivity.h"
#include "socket/veko_socketservice_provider.h"
#include "state/veko_interface_provider.h"
#include "support/fake_clock.h"
#include "support/wait.h"
#include "widgets/list_card_text.h"
#include "widgets/navigator.h"
#include "widgets/profile_card.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace group_list_test;
using namespace std::chrono_literals;

QCoro::Task<QMap<QString, QColor>> failSample() {
  throw std::runtime_error("Failed to get image data");
  // Never reached, but this co_return is what makes the function a coroutine. The throw above is
  // therefore kept in the returned task and surfaces where the task is awaited; without this line
  // it would escape straight from the call.
  co_return QMap<QString, QColor>{};
}

// Builds a chat of one room whose message list holds at most one message. The group code and room
// type are read back from the parsed RoomMain, so the chat and its room cannot disagree on them.
VekoChatDataPtr roomWithLast(const char* room, const char* group, const char* lastCode) {
  auto r = RoomMain::fromJson(tixo::Json{{"roomcode", room},
                                         {"roomtype", "1"},
                                         {"groupcode", group},
                                         {"lastread", "0"},
                                         {"modifydate", "2024-01-01T00:00:00Z"},
                                         {"del_yn", "N"}});
  ChatMessageList messages;
  // A null code means a room without messages, which is a different case from a message whose code
  // does not parse as a number.
  if (lastCode) {
    messages << std::make_shared<ChatMessage>(ChatMessage::Init{.code = QString::fromLatin1(lastCode)});
  }
  return std::make_shared<VekoChatData>(VekoChatData::Init{
      .groupCode = r->groupCode, .messages = messages, .roomInfo = r, .roomType = r->roomType});
}

// Reduces groups to their codes, so a comparison checks order and content together and a failure
// prints readable lists instead of pointers.
QStringList codes(const QList<GroupMainPtr>& groups) {
  QStringList out;
  for (const auto& g : groups) out << g->groupCode;
  return out;
}

// D leads with 900 and B follows on its rooms' 500 and 20, although the input has B before D.
// Group "0" stands in the middle of the input and must be missing from the result.
TEST(GroupOrder, NewestMessageFirstStableAndWithoutGroupZero) {
  const QList<GroupMainPtr> groups = {group("A", "a"), group("B", "b"), group("0", "none"), group("C", "c"),
                                      group("D", "d")};
  const QList<VekoChatDataPtr> rooms = {roomWithLast("r1", "B", "500"), roomWithLast("r2", "B", "20"),
                                        roomWithLast("r3", "D", "900"), roomWithLast("r4", "C", nullptr),
                                        roomWithLast("r5", "A", "temporary_code1")};
  // A (unparsable code) and C (no messages) both count 0 and keep their order.
  EXPECT_EQ(codes(tixo::chatlist::group_list::orderGroups(groups, rooms)), (QStringList{"D", "B", "A", "C"}));
}

TEST(GroupOrder, CardWidthFormula) {
  struct Case {
    qreal width;
    // The width before any shortfall is (width - m) / c: (390 - 42) / 2 = 174, (700 - 52) / 3 =
    // 216 and (1000 - 62) / 5 = 187.6. A negative shortfall is shared by the columns, so -2 / 2
    // takes 1 off 174. The comparison needs a tolerance because 187.6 has no exact binary form.
    qreal expected;
  };
  // 390: c = 2, m = 42 -> 174, shortfall 390 - 10 - 32 - 350 = -2 -> 173.
  // 700: c = 3, m = 52 -> 216, no shortfall.
  // 1000: c = 5, m = 62 -> 187.6, shortfall 1000 - 40 - 32 - 875 = 53 -> none.
  for (const Case& c : {Case{390, 173}, Case{700, 216}, Case{1000, 187.6}})
    EXPECT_NEAR(tixo::chatlist::group_list::nominalCardWidth(c.width), c.expected, 1e-9) << c.width;
}

TEST_F(GroupListScreen, SendsGroupListPresenceOnShow) {
  // The description names the last lifecycle state (the value), which the
  // window events' text can leave behind.
  VEKO_SOCKETSERVICE_INSTANCE().appLifecycleState = AppLifecycleState::inactive;
  VEKO_SOCKETSERVICE_INSTANCE().strAppLifecycleState = QStringLiteral("resumed");
  VekoGroupListView view;
  // Building the view is enough to send the presence; show() is not called here. The assertion has
  // to stop the test on a timeout, since front() on an empty container is undefined.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !sent.empty(); }));
  const tixo::Json& m = sent.front();
  EXPECT_EQ(m["connectionCode"], "msc");
  EXPECT_EQ(m["groupcode"], "grouplist");
  EXPECT_EQ(m["roomcode"], "");
  EXPECT_TRUE(m["receivers"].is_array());
  EXPECT_EQ(m["description"], "group list init_[ethernet, inactive]");
  // While the list is open the current group is the one with code "0", the same code that
  // orderGroups leaves out of the cards.
  EXPECT_EQ(holder().fnCurrentGroupInfo()->groupCode, "0");
  EXPECT_FALSE(view.showsSplash());
  // The card for adding a group comes after the user's own groups.
  EXPECT_EQ(codes(view.groupList()), (QStringList{"G1", "G2", "add_group"}));
}

TEST_F(GroupListScreen, MoveToGroupSetsCurrentGroupAndOpensHome) {
  VekoGroupListView view;
  auto task = view.moveToGroup(holder().userGroups[1]);
  // moveToGroup is a coroutine, so the stack and the current group are checked once its task has
  // finished.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return task.isReady(); }));
  EXPECT_EQ(holder().fnCurrentGroupInfo()->groupCode, "G2");
  // The exact list also shows that nothing else was pushed. It is asserted because current() is
  // read next.
  ASSERT_EQ(nav.stackNames(), QStringList{"Veko_GroupHome"});
  EXPECT_EQ(nav.current().args.value("groupcode").toString(), "G2");
  EXPECT_EQ(nav.current().args.value("initialTab").toInt(), 0);
  // After the move both the moving flag and the refresh timer must be off, so the list does not
  // keep refreshing beneath the group's home.
  EXPECT_FALSE(view.isMovingToGroup());
  EXPECT_FALSE(view.isTimerRunning());
}

TEST_F(GroupListScreen, AddGroupCardOpensSearchAndUnknownGroupNothing) {
  VekoGroupListView view;
  // "ZZ" is not among the user's groups. The task must still finish, just without pushing a
  // screen.
  auto unknown = view.moveToGroup(group("ZZ", "gone"));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return unknown.isReady(); }));
  // Checked before the second move, so the single entry found at the end can come only from the
  // add card.
  EXPECT_TRUE(nav.stackNames().isEmpty());
  auto add = view.moveToGroup(tixo::chatlist::group_list::makeAddGroupCard());
  ASSERT_TRUE(tixo::test::waitUntil([&] { return add.isReady(); }));
  EXPECT_EQ(nav.stackNames(), QStringList{"SearchVekoScreen"});
}

TEST_F(GroupListScreen, ReturnSendsOutOfChatlistAndTimerRefreshes) {
  // Declared before the view and so destroyed after it; the view does not outlive the clock its
  // timer runs on.
  tixo::test::FakeClock clock;
  VekoGroupListView view;
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !sent.empty(); }));
  EXPECT_FALSE(view.isTimerRunning());  // not started by the screen itself
  // The first presence leaves group "0" current. A named group is set here because its name goes
  // into the description, while the groupcode sent stays "grouplist".
  holder().setCurrentGroupInfo(holder().userGroups[0]);
  // Drops the first presence; otherwise the wait below would end at once on the old message.
  sent.clear();
  view.onPushedScreenClosed();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !sent.empty(); }));
  EXPECT_EQ(sent.front()["description"], "out of chatlist from (한빛중학교)");
  EXPECT_EQ(sent.front()["groupcode"], "grouplist");
  ASSERT_TRUE(view.isTimerRunning());
  // Lets recomputes already queued run first, so that the count taken next changes through the
  // timer alone.
  tixo::test::spinEventLoop();
  const int before = view.computeCount();
  // The period is pinned from both sides: nothing at 59 s, one recompute at 59 + 1 = 60 s, and a
  // second one 60 s later, which shows that the timer repeats.
  clock.advance(59s);
  EXPECT_EQ(view.computeCount(), before);
  clock.advance(1s);
  EXPECT_EQ(view.computeCount(), before + 1);
  clock.advance(60s);
  EXPECT_EQ(view.computeCount(), before + 2);
}

// A tap on the user's card runs once the double-tap interval is over. Any
// change of the lists in that time rebuilds them; the tap still opens the
// profile, and the card is the one tapped, until what it shows changes.
TEST_F(GroupListScreen, ATapOnTheOwnCardOutlastsARebuildOfTheList) {
  tixo::test::FakeClock clock;
  int opened = 0;
  tixo::chatlist::group_list::hooks().openOwnProfile = [&opened] { ++opened; };
  VekoGroupListView view;
  view.resize(390, 800);
  view.show();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return view.findChild<VekoUserProfileCard*>() != nullptr; }));
  auto* card = view.findChild<VekoUserProfileCard*>();
  // The click alone opens nothing yet; it starts the wait for a possible second click, and the
  // rebuild below falls inside that wait.
  QTest::mouseClick(card->titleLine(), Qt::LeftButton, {}, card->titleLine()->rect().center());
  const int before = view.computeCount();
  view.build();
  ASSERT_EQ(view.computeCount(), before + 1);
  // Compares pointers: the rebuild must keep this very widget, not put an equal one in its place.
  EXPECT_EQ(view.findChild<VekoUserProfileCard*>(), card);
  // The step is Qt's own interval, so the test holds whatever double-click time the platform sets.
  clock.advance(std::chrono::milliseconds(QApplication::doubleClickInterval()));
  EXPECT_EQ(opened, 1);

  // A new name is a new card.
  holder().userinfo->userName = QStringLiteral("새 이름");
  // The name is written straight into the shared user object, so the rebuild is asked for
  // explicitly. From here on the old card pointer may dangle, which is why the card is looked up
  // again and not reused.
  view.build();
  tixo::test::spinEventLoop();
  auto* renamed = view.findChild<VekoUserProfileCard*>();
  ASSERT_NE(renamed, nullptr);
  EXPECT_EQ(renamed->titleLine()->text(), QStringLiteral("새 이름"));
}

TEST_F(GroupListScreen, RendersDemoLikeList) {
  holder().userGroups = {group("G1", "한빛중학교"), group("G2", "새싹 수학학원"), group("G3", "3학년 2반"),
                         group("G4", "학부모회")};
  // Only the first group carries stored corner colours, and it is the first card whose gradient is
  // checked. As the sampler set below fails on every call, that gradient cannot come from a
  // sampled image.
  holder().userGroups[0]->groupImageData = tixo::Json{{"topleft", "#ff6ea9e6"},
                                                      {"topright", "#ff2c6bb0"},
                                                      {"bottomleft", "#ffd7e8f8"},
                                                      {"bottomright", "#ff8fb8e0"}};
  tixo::chatlist::group_card::cornerSampler() = [](QString) -> QCoro::Task<QMap<QString, QColor>> {
    return failSample();
  };
  VekoGroupListView view;
  view.resize(700, 900);
  view.show();
  tixo::test::waitUntil([&] { return !view.cards().isEmpty(); });
  // Four groups and the add card make 5. The result of the wait is not checked, but a timeout
  // leaves no cards and fails here.
  ASSERT_EQ(view.cards().size(), 5);
  EXPECT_TRUE(view.cards().first()->gradient().has_value());
  const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screens");
  // save() does not create directories, so the folder beside the test program has to exist first;
  // mkpath also succeeds when it is already there.
  QDir().mkpath(dir);
  EXPECT_TRUE(view.grab().save(dir + QStringLiteral("/group_list_grid.png")));
  view.setListMode(true);
  // cards() covers the grid form alone, so it must be empty once the list shows rows.
  EXPECT_TRUE(view.cards().isEmpty());
  EXPECT_TRUE(view.grab().save(dir + QStringLiteral("/group_list_rows.png")));
  // The sampler is replaced through a reference that outlives this test, so it is reset for the
  // tests that follow.
  tixo::chatlist::group_card::resetCornerSampler();
}

}  // namespace
