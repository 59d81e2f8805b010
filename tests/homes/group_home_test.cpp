// The group home: which tabs a group shows, the public-room count, the tab
// selection and its presence announcements, the group switch on opening,
// and the more page of the shopping tab.

#include "homes_fixture.h"
#include "support/screen_check.h"

#include "foundation/json_view.h"
#include "foundation/json_write.h"
#include "foundation/labels.h"
#include "foundation/socket_framing.h"
#include "platform/connectivity.h"
#include "shell/group_home.h"
#include "shell/group_home_nav.h"
#include "shell/main_home.h"
#include "shell/more_page.h"
#include "socket/veko_socketservice_provider.h"
#include "state/badge_provider.h"
#include "support/fake_clock.h"
#include "support/fake_tcp_server.h"
#include "support/screens.h"
#include "support/socket_marker.h"
#include "support/test_connectivity.h"
#include "widgets/list_card_panels.h"
#include "widgets/notifications_provider.h"
#include "widgets/veko_nav_bar.h"

#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace homes_test {
namespace {

using namespace std::chrono_literals;

QStringList names(const QList<TabKind>& tabs) {
  QStringList out;
  for (TabKind kind : tabs) out << tixo::widgets::group_home::toString(kind);
  return out;
}

// Stand-ins for the tab screens of other subsystems: they record the
// arguments they were made with in their object name.
void registerStandIns() {
  // The group code, room type and initial signal end up in the name, for example
  // "VekoChatListView:G2:public:signal", so a test can check the arguments by reading the body's
  // objectName.
  tixo::test::registerScreenNamed(
      QStringLiteral("VekoChatListView"), [](const QVariantMap& args) -> QWidget* {
        auto* label = new QLabel(QStringLiteral("chat list"));
        label->setObjectName(QStringLiteral("VekoChatListView:%1:%2:%3")
                                 .arg(args.value(QStringLiteral("groupcode")).toString(),
                                      args.value(QStringLiteral("roomType")).toString(),
                                      args.value(QStringLiteral("sendInitialSignal")).toBool()
                                          ? QStringLiteral("signal")
                                          : QStringLiteral("quiet")));
        return label;
      });
}

// Reads the presence map that the home and the socket service share. A missing or non-text
// roomcode reads as empty, which matches none of the tab codes.
QString reportedRoomCode() {
  const tixo::Json& presence = *VEKO_SOCKETSERVICE_INSTANCE().presenceMap;
  const auto it = presence.find("roomcode");
  return it != presence.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// Records the roomcode each presence send carried.
QCoro::Task<bool> recordPresence(QStringList* sent) {
  sent->append(reportedRoomCode());
  co_return true;
}

// Holds the send for a second of the (fake) clock.
QCoro::Task<bool> slowPresence(QStringList* sent) {
  sent->append(reportedRoomCode());
  co_await tixo::sleepFor(1s);
  co_return false;  // a failed send still switches the tab
}

// A send that succeeds at once.
QCoro::Task<bool> sentPresence() { co_return true; }

// Clicks the real bar at the centre of an item, so the bar's own hit testing is part of the check;
// the tests that need the returned task call _onTap directly.
void tap(Veko_GroupHome& home, int index) {
  GroupHomeNavBar* bar = home.navigationBar();
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->itemRect(index).center());
}

// Each test starts with two groups of the user, G1 a company and G2 a high school, and with an
// empty roomcode. The presence map belongs to the one socket service, so a code left by an earlier
// test would otherwise count as already reported and suppress a send.
class GroupHomeTest : public HomesTest {
 protected:
  void SetUp() override {
    HomesTest::SetUp();
    registerStandIns();
    holder().userGroups = {group("G1", "CORP", "회사"), group("G2", "SCH_HIGH", "고등학교")};
    (*VEKO_SOCKETSERVICE_INSTANCE().presenceMap)["roomcode"] = "";
  }
  void TearDown() override {
    // The hooks are global and may hold lambdas that refer to locals of the test, so they must be
    // gone before the next test runs.
    tixo::widgets::group_home::resetHooks();
    HomesTest::TearDown();
  }

  // Gives the group a live public room in its chat data.
  static void addPublicRoom(const char* groupCode, const char* roomCode = "R1") {
    // The room count is taken when the home is built, so this has to be called before that to have
    // any effect on its tabs.
    holder().chatDataPublic.append(chat(room(roomCode, groupCode)));
  }
};

// --- which tabs a group shows ---

struct TabCase {
  const char* name;
  const char* groupType;
  bool publicRooms;
  bool staff;
  QStringList tabs;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TabCase; without it a failure would print raw bytes.
void PrintTo(const TabCase& c, std::ostream* os) { *os << c.name; }

class GroupHomeTabs : public GroupHomeTest, public ::testing::WithParamInterface<TabCase> {};

TEST_P(GroupHomeTabs, ShowsTheGroupsTabs) {
  const TabCase& c = GetParam();
  setStaff(c.staff);
  GroupMainPtr g = group("G9", c.groupType);
  if (c.publicRooms) addPublicRoom("G9");
  // The home is not shown in this test, so isVisible() would be false in any case; isVisibleTo
  // asks whether the bar would appear with it.
  Veko_GroupHome home(g);
  EXPECT_EQ(names(home.tabs()), c.tabs);
  // One tab has no bottom bar; more have one item each.
  EXPECT_EQ(home.navigationBar()->isVisibleTo(&home), c.tabs.size() >= 2);
  EXPECT_EQ(home.navigationBar()->items(), home.tabs());
  EXPECT_EQ(home.selectedIndex(), 0);
}

// The rules behind the table: personal is there in each case, public needs a live public room,
// announce and schoolLife need a type name containing "SCH", and shopping needs staff. The order
// is fixed, so SCH_ELEMENTARY with both flags set gives all five, and FAMILY with neither gives
// one. The last argument names each case; GoogleTest accepts letters and digits there and wants
// the names to be unique.
INSTANTIATE_TEST_SUITE_P(
    Cases, GroupHomeTabs,
    ::testing::Values(
        TabCase{"SchoolWithoutPublicRooms",
                "SCH_HIGH",
                false,
                false,
                {"TabKind.personal", "TabKind.announce", "TabKind.schoolLife"}},
        TabCase{"FamilyWithoutPublicRooms", "FAMILY", false, false, {"TabKind.personal"}},
        TabCase{"CompanyWithPublicRoomsForStaff",
                "CORP",
                true,
                true,
                {"TabKind.public", "TabKind.personal", "TabKind.shopping"}},
        TabCase{"SchoolWithEverything",
                "SCH_ELEMENTARY",
                true,
                true,
                {"TabKind.public", "TabKind.personal", "TabKind.announce", "TabKind.schoolLife",
                 "TabKind.shopping"}},
        TabCase{"UniversityIsASchool",
                "SCH_UNIVERSITY",
                false,
                false,
                {"TabKind.personal", "TabKind.announce", "TabKind.schoolLife"}},
        // "SCH_ACADEMY" reads as EDU_ACADEMY, whose name has no "SCH".
        TabCase{"AcademyIsNoSchool", "SCH_ACADEMY", true, false, {"TabKind.public", "TabKind.personal"}},
        TabCase{"StaffInAFamily", "FAMILY", false, true, {"TabKind.personal", "TabKind.shopping"}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(GroupHomeTest, TabsShowTheirScreens) {
  setStaff(true);
  addPublicRoom("G2");
  Veko_GroupHome home(group("G2", "SCH_HIGH"), 0, true);
  ASSERT_EQ(home.tabs().size(), 5);
  EXPECT_EQ(home.body()->objectName(), QStringLiteral("VekoChatListView:G2:public:signal"));
  // screenOf hands a widget to the caller, so each one is held by a unique_ptr, unlike body(),
  // which stays with the home.
  std::unique_ptr<QWidget> personal(home.screenOf(TabKind::personal));
  EXPECT_EQ(personal->objectName(), QStringLiteral("VekoChatListView:G2:personal:signal"));
  std::unique_ptr<QWidget> announce(home.screenOf(TabKind::announce));
  EXPECT_EQ(announce->objectName(), QStringLiteral("Announcement_Collection_View"));
  std::unique_ptr<QWidget> life(home.screenOf(TabKind::schoolLife));
  EXPECT_EQ(life->objectName(), QStringLiteral("SchoolLifeView"));
  std::unique_ptr<QWidget> shopping(home.screenOf(TabKind::shopping));
  EXPECT_NE(qobject_cast<MoreView*>(shopping.get()), nullptr);
}

// These strings go out as "roomcode" in the presence message, and the socket tests below look for
// them on the wire, so a change here changes the protocol.
TEST_F(GroupHomeTest, PresenceRoomCodesOfTheTabs) {
  EXPECT_EQ(tixo::widgets::group_home::presenceRoomCode(TabKind::public_), QStringLiteral("public_chatlist"));
  EXPECT_EQ(tixo::widgets::group_home::presenceRoomCode(TabKind::personal),
            QStringLiteral("personal_chatlist"));
  EXPECT_EQ(tixo::widgets::group_home::presenceRoomCode(TabKind::announce),
            QStringLiteral("announcements_collection"));
  EXPECT_EQ(tixo::widgets::group_home::presenceRoomCode(TabKind::schoolLife), QStringLiteral("school_life"));
  EXPECT_EQ(tixo::widgets::group_home::presenceRoomCode(TabKind::shopping), QStringLiteral("shopping_life"));
}

// --- the public room count ---

TEST_F(GroupHomeTest, PublicRoomsIgnoreDeletedRoomsAndOtherGroups) {
  holder().chatDataPublic.append(chat(room("R1", "G1")));
  holder().chatDataPublic.append(chat(room("R2", "G1", "1", true)));
  holder().chatDataPublic.append(chat(room("R3", "G2")));
  // The room lists are not asked while the chat data has rooms of the group.
  holder().roomStructure.publicRooms->append(room("R4", "G1"));
  EXPECT_EQ(tixo::widgets::group_home::countPublicRooms(holder(), QStringLiteral("G1")), 1);
}

TEST_F(GroupHomeTest, PublicRoomsFallBackToTheRoomLists) {
  holder().chatDataPublic.append(chat(room("R1", "G1", "1", true)));  // only a deleted one
  // The chat data holds no live room of G1, so the lists decide: R4 and R5 count, R6 is deleted
  // and R7 belongs to G2, which gives 2.
  holder().roomStructure.publicRooms->append(room("R4", "G1"));
  holder().roomStructure.publicRooms->append(room("R5", "G1"));
  holder().roomStructure.publicRooms->append(room("R6", "G1", "1", true));
  holder().roomStructure.publicRooms->append(room("R7", "G2"));
  EXPECT_EQ(tixo::widgets::group_home::countPublicRooms(holder(), QStringLiteral("G1")), 2);
  Veko_GroupHome home(group("G1", "CORP"));
  EXPECT_EQ(home.publicRoomCount(), 2);
  EXPECT_EQ(home.tabs().first(), TabKind::public_);
}

TEST_F(GroupHomeTest, PublicRoomsAreCountedOnlyWhenTheScreenOpens) {
  Veko_GroupHome home(group("G1", "CORP"));
  EXPECT_EQ(names(home.tabs()), QStringList{"TabKind.personal"});
  // The rebuild does run, but it works with the count taken at construction, here 0; the staff
  // flag, in contrast, is read again on a rebuild (see AVanishedTabFallsBackToTheFirst).
  addPublicRoom("G1");
  holder().setUpdateState(1);  // a notification rebuilds the screen
  EXPECT_EQ(names(home.tabs()), QStringList{"TabKind.personal"});
}

// --- selection and presence ---

TEST_F(GroupHomeTest, StartsOnThePersonalTabWhenAsked) {
  // Index 1 is personal because the public room puts the public tab before it; without one the
  // list would hold personal alone, at index 0.
  addPublicRoom("G1");
  Veko_GroupHome home(group("G1", "CORP"), 1);
  EXPECT_EQ(home.selectedKind(), TabKind::personal);
  EXPECT_EQ(home.body()->objectName(), QStringLiteral("VekoChatListView:G1:personal:quiet"));
  EXPECT_EQ(home.navigationBar()->currentIndex(), 1);
}

TEST_F(GroupHomeTest, EachTabChangeAnnouncesPresenceOnce) {
  QStringList sent;
  // This lambda is no coroutine: it just returns the task, and recordPresence keeps the pointer it
  // was given, so sent has to outlive the send.
  tixo::widgets::group_home::hooks().sendPresence = [&sent] { return recordPresence(&sent); };
  addPublicRoom("G1");
  Veko_GroupHome home(group("G1", "CORP"));
  home.resize(390, 700);
  home.show();
  tixo::test::spinEventLoop();
  // The first tab shown sends nothing of its own.
  EXPECT_TRUE(sent.isEmpty());

  tap(home, 1);
  tixo::test::spinEventLoop();
  // The tab is already selected and its code reported, so this tap adds nothing.
  tap(home, 1);
  tixo::test::spinEventLoop();
  EXPECT_EQ(sent, QStringList{"personal_chatlist"});
  EXPECT_EQ(home.selectedKind(), TabKind::personal);
  EXPECT_EQ(home.body()->objectName(), QStringLiteral("VekoChatListView:G1:personal:quiet"));

  tap(home, 0);
  tixo::test::spinEventLoop();
  EXPECT_EQ(sent, (QStringList{"personal_chatlist", "public_chatlist"}));
  EXPECT_EQ(reportedRoomCode(), QStringLiteral("public_chatlist"));
}

TEST_F(GroupHomeTest, ATabAlreadyReportedSendsNothing) {
  QStringList sent;
  tixo::widgets::group_home::hooks().sendPresence = [&sent] { return recordPresence(&sent); };
  addPublicRoom("G1");
  // The chat list of the first tab reported itself already.
  (*VEKO_SOCKETSERVICE_INSTANCE().presenceMap)["roomcode"] = "personal_chatlist";
  Veko_GroupHome home(group("G1", "CORP"));
  tixo::test::spinEventLoop();
  // The home opens on the public tab, yet the map says personal_chatlist. The tap compares the
  // target's code with the map and not with the selected tab, so it switches without a send.
  auto tapping = home._onTap(1, home.tabs());
  tixo::test::waitUntil([&] { return tapping.isReady(); });
  EXPECT_TRUE(sent.isEmpty());
  EXPECT_EQ(home.selectedKind(), TabKind::personal);
}

TEST_F(GroupHomeTest, TheTabSwitchesAtOnceWhileTheSendIsOut) {
  // Time stands still until advance(), so the one-second send cannot finish by itself on a slow
  // machine.
  tixo::test::FakeClock clock;
  QStringList sent;
  int sendsDone = 0;
  tixo::widgets::group_home::hooks().sendPresence = [&sent, &sendsDone]() -> QCoro::Task<bool> {
    // The inner lambda is the coroutine and gets pointers as parameters, since these are copied
    // into its frame. Captures would live in the lambda object, which is destroyed at the end of
    // this statement while the send is still waiting.
    return [](QStringList* s, int* done) -> QCoro::Task<bool> {
      auto slow = slowPresence(s);
      const bool ok = co_await slow;
      ++*done;
      co_return ok;
    }(&sent, &sendsDone);
  };
  addPublicRoom("G1");
  Veko_GroupHome home(group("G1", "CORP"));
  auto tapping = home._onTap(1, home.tabs());
  // Ready without a turn of the event loop: the tap's task does not include the send.
  EXPECT_TRUE(tapping.isReady());
  EXPECT_EQ(home.selectedKind(), TabKind::personal);  // the send is still out
  EXPECT_EQ(home.body()->objectName(), QStringLiteral("VekoChatListView:G1:personal:quiet"));
  tixo::test::spinEventLoop();
  EXPECT_EQ(sent, QStringList{"personal_chatlist"});
  EXPECT_EQ(sendsDone, 0);
  // The next tap does not wait for the first send either (which fails).
  auto back = home._onTap(0, home.tabs());
  EXPECT_TRUE(back.isReady());
  EXPECT_EQ(home.selectedKind(), TabKind::public_);
  // Both sends began at the same fake time, so one second ends both. Each reports failure, and the
  // selection must not return to the tab it was sent for.
  clock.advance(1s);
  EXPECT_TRUE(tixo::test::waitUntil([&] { return sendsDone == 2; }));
  EXPECT_EQ(home.selectedKind(), TabKind::public_);  // a late answer moves nothing
}

TEST_F(GroupHomeTest, ClosingWhileTheSendIsOutIsSafe) {
  tixo::test::FakeClock clock;
  QStringList sent;
  tixo::widgets::group_home::hooks().sendPresence = [&sent] { return slowPresence(&sent); };
  addPublicRoom("G1");
  auto home = std::make_unique<Veko_GroupHome>(group("G1", "CORP"));
  auto tapping = home->_onTap(1, home->tabs());
  tixo::test::spinEventLoop();
  // The send is suspended here and its sleep ends after the home is gone, so whatever runs on its
  // completion must not touch the home. sent and clock are declared earlier and outlive it.
  home.reset();
  clock.advance(1s);
  EXPECT_TRUE(tixo::test::waitUntil([&] { return tapping.isReady(); }));
  tixo::test::spinEventLoop();
  EXPECT_FALSE(holder().groupHomeKey.hasLiveState());
}

TEST_F(GroupHomeTest, AVanishedTabFallsBackToTheFirst) {
  setStaff(true);
  tixo::widgets::group_home::hooks().sendPresence = &sentPresence;
  addPublicRoom("G1");
  Veko_GroupHome home(group("G1", "CORP"));
  ASSERT_EQ(names(home.tabs()), (QStringList{"TabKind.public", "TabKind.personal", "TabKind.shopping"}));
  auto tapping = home._onTap(2, home.tabs());
  ASSERT_TRUE(tixo::test::waitUntil([&] { return tapping.isReady(); }));
  EXPECT_NE(qobject_cast<MoreView*>(home.body()), nullptr);

  setStaff(false);
  holder().setUpdateState(2);  // the next notification rebuilds
  // Index 2 no longer exists in a list of two, so the selection goes to 0 instead of pointing past
  // the end.
  EXPECT_EQ(names(home.tabs()), (QStringList{"TabKind.public", "TabKind.personal"}));
  EXPECT_EQ(home.selectedIndex(), 0);
  EXPECT_EQ(home.body()->objectName(), QStringLiteral("VekoChatListView:G1:public:quiet"));
}

TEST_F(GroupHomeTest, BadgesShowTheUnreadCounts) {
  addPublicRoom("G1");
  Veko_GroupHome home(group("G1", "CORP"));
  EXPECT_EQ(home.navigationBar()->itemIcon(0)->count(), 0);
  // The home is already open, so the icons have to follow the provider's change. Index 0 is the
  // public tab and index 1 the personal one.
  BADGE_INTERFACE_INSTANCE().updateBadgeCountFunction(
      GroupBadgeInfo{.publicUnread = 3, .personalUnread = 12});
  EXPECT_EQ(home.navigationBar()->itemIcon(0)->count(), 3);
  EXPECT_EQ(home.navigationBar()->itemIcon(1)->count(), 12);
}

// The presence message on the wire: a fake socket server sees one message
// per tab change.
TEST_F(GroupHomeTest, TabPresenceReachesTheSocketServerOncePerChange) {
  tixo::test::FakeTcpServer server;
  tixo::platform::FakeConnectivity connectivity{{tixo::platform::ConnectivityKind::ethernet}};
  // The fake is a local handed over by address, so restoreTestConnectivity() has to run before
  // this test returns. It reports ethernet so that the service takes the network as present.
  tixo::platform::setConnectivity(&connectivity);
  qputenv("TIXO_SOCKET_HOST", "127.0.0.1");
  qputenv("TIXO_SOCKET_PORT", QByteArray::number(server.port()));
  // The host and port are picked up from the environment by this call, so it has to follow both
  // qputenv lines and precede the first connect.
  tixo::settings().reload();
  VEKO_SOCKETSERVICE_PROVIDER& socket = VEKO_SOCKETSERVICE_INSTANCE();
  (*socket.presenceMap)["groupcode"] = "G1";

  addPublicRoom("G1");
  Veko_GroupHome home(group("G1", "CORP"));
  auto first = home._onTap(1, home.tabs());
  ASSERT_TRUE(tixo::test::waitUntil([&] { return first.isReady(); }));
  auto second = home._onTap(1, home.tabs());
  ASSERT_TRUE(tixo::test::waitUntil([&] { return second.isReady(); }));
  ASSERT_TRUE(server.waitForReceived("personal_chatlist"));
  // An empty queue says that nothing is left to write, and the extra turn of the loop lets bytes
  // under way reach the server; a second message would otherwise be missed.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return socket.sendQueue().isEmpty(); }));
  tixo::test::spinEventLoop(20);
  // The socket service may write a message twice under one qid (the server
  // drops the repeat): count the distinct messages.
  QSet<std::string> personal;
  tixo::socket::SocketFrameSplitter splitter;
  for (const auto& frame : splitter.feed(server.received()).frames) {
    if (frame.isControlWord()) continue;
    const tixo::Json message = tixo::parseJson(frame.bytes.toStdString());
    // value() with a default covers messages that lack the key. The whole text goes into the set:
    // a repeat under the same qid is equal and collapses, while a second announcement with its own
    // qid would make the size 2.
    if (message.value("connectionCode", std::string()) == "msc" &&
        message.value("roomcode", std::string()) == "personal_chatlist")
      personal.insert(tixo::jsonText(message));
  }
  EXPECT_EQ(personal.size(), 1) << server.received().toStdString();
  EXPECT_EQ(home.selectedKind(), TabKind::personal);

  // The service is stopped while the server and the fake connectivity still exist, as both are
  // locals of this test.
  socket.dispose();
  tixo::test::spinEventLoop();
  tixo::test::restoreTestConnectivity();
  qunsetenv("TIXO_SOCKET_HOST");
  qunsetenv("TIXO_SOCKET_PORT");
}

// The relay away: every tap switches its tab at once, and when the relay
// returns the presence of the latest tab goes out once, and none of the tabs
// passed on the way.
TEST_F(GroupHomeTest, WithTheRelayAwayTabsSwitchAtOnceAndOnlyTheLatestPresenceGoesOutOnItsReturn) {
  tixo::test::FakeTcpServer server;
  tixo::platform::FakeConnectivity connectivity{{tixo::platform::ConnectivityKind::ethernet}};
  tixo::platform::setConnectivity(&connectivity);
  qputenv("TIXO_SOCKET_HOST", "127.0.0.1");
  qputenv("TIXO_SOCKET_PORT", QByteArray::number(server.port()));
  tixo::settings().reload();
  VEKO_SOCKETSERVICE_PROVIDER& socket = VEKO_SOCKETSERVICE_INSTANCE();
  (*socket.presenceMap)["groupcode"] = "G2";

  // The user is on the school's home with the relay there (the shown window
  // connects and announces itself), then the relay goes away.
  addPublicRoom("G2");
  Veko_GroupHome home(group("G2", "SCH_HIGH"));
  home.resize(390, 700);
  home.show();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return socket.hasSocket() && socket.sendQueue().isEmpty(); }));
  // Once the marker is there, everything sent before it has arrived too, so the first presence
  // cannot turn up later among the ones counted.
  ASSERT_TRUE(tixo::test::socketMarkerArrives(server));
  server.stop();
  // The service learns of the closed connection through the event loop; tapping earlier could
  // still write to the old socket.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !socket.hasSocket(); }));
  // Connections with a lower index than this belong to the time before the relay went away and are
  // left out of the count below.
  const int before = server.connectionCount();
  ASSERT_EQ(names(home.tabs()),
            (QStringList{"TabKind.public", "TabKind.personal", "TabKind.announce", "TabKind.schoolLife"}));
  const QStringList tabCodes{"public_chatlist", "personal_chatlist", "announcements_collection",
                             "school_life"};
  // No index follows itself, and the home starts at 0, so each tap is a real change. The last one
  // is 3, whose code is the one expected on the wire.
  for (int index : {1, 2, 1, 3, 2, 3}) {
    tap(home, index);
    // The tap's own events only: nothing of the connect attempts is awaited.
    tixo::test::processReadyEvents();
    EXPECT_EQ(home.selectedIndex(), index);
    EXPECT_EQ(home.navigationBar()->currentIndex(), index);
    EXPECT_EQ(reportedRoomCode(), tabCodes.at(index));
  }
  EXPECT_FALSE(socket.hasSocket());

  ASSERT_TRUE(server.restart());
  ASSERT_TRUE(server.waitForReceived("school_life"));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return socket.sendQueue().isEmpty(); }));
  ASSERT_TRUE(tixo::test::socketMarkerArrives(server));  // a repeat would come before it
  QStringList presences;
  tixo::socket::SocketFrameSplitter splitter;
  ASSERT_GT(server.connectionCount(), before);
  for (int connection = before; connection < server.connectionCount(); ++connection) {
    // A frame cut off at the end of one connection must not be joined to the first bytes of the
    // next.
    splitter.reset();
    for (const auto& frame : splitter.feed(server.received(connection)).frames) {
      if (frame.isControlWord()) continue;
      const tixo::Json message = tixo::parseJson(frame.bytes.toStdString());
      const QString code = QString::fromStdString(message.value("roomcode", std::string()));
      if (message.value("connectionCode", std::string()) == "msc" && tabCodes.contains(code))
        presences << code;
    }
  }
  // A list and not a set: here a repeated school_life would fail as well as any passed tab.
  EXPECT_EQ(presences, QStringList{"school_life"}) << server.received().toStdString();
  EXPECT_EQ(home.selectedKind(), TabKind::schoolLife);

  socket.dispose();
  tixo::test::spinEventLoop();
  tixo::test::restoreTestConnectivity();
  qunsetenv("TIXO_SOCKET_HOST");
  qunsetenv("TIXO_SOCKET_PORT");
}

// --- opening ---

TEST_F(GroupHomeTest, OpeningAnotherGroupMakesItCurrent) {
  holder().setCurrentGroupInfo(holder().userGroups.first());
  holder().userPool.append(member(QStringLiteral("G2"), kMe));
  Veko_GroupHome home(holder().userGroups.at(1));
  EXPECT_EQ(holder().currentGroupInfo->groupCode, QStringLiteral("G2"));
  // userinfo may follow later than currentGroupInfo, which is already set when the constructor
  // returns, so it is waited for.
  ASSERT_TRUE(tixo::test::waitUntil([] { return holder().userinfo->groupCode == QLatin1String("G2"); }));
  EXPECT_EQ(holder().groupHomeKey.currentState(), &home);
}

TEST_F(GroupHomeTest, AGroupNotOfTheUserLeavesTheCurrentGroup) {
  holder().setCurrentGroupInfo(holder().userGroups.first());
  // G5 is missing from userGroups, so neither the current group nor userinfo may move; the loop is
  // turned first to give a late switch its chance.
  Veko_GroupHome home(group("G5", "SCH_MIDDLE"));
  tixo::test::spinEventLoop();
  EXPECT_EQ(holder().currentGroupInfo->groupCode, QStringLiteral("G1"));
  EXPECT_EQ(holder().userinfo->groupCode, QStringLiteral("G1"));
  // The screen still shows the group's own tabs.
  EXPECT_EQ(names(home.tabs()), (QStringList{"TabKind.personal", "TabKind.announce", "TabKind.schoolLife"}));
}

TEST_F(GroupHomeTest, ScreenArgumentsFindTheGroup) {
  tixo::shell::installHomeScreens();
  std::unique_ptr<QWidget> screen(
      tixo::shell::makeScreen(NotificationsProvider::groupHomeArgs(QStringLiteral("G2"), 0)));
  auto* home = qobject_cast<Veko_GroupHome*>(screen.get());
  ASSERT_NE(home, nullptr);
  // The arguments carry a code, and the screen resolves it to the group object held in userGroups.
  EXPECT_EQ(home->group(), holder().userGroups.at(1));
  EXPECT_FALSE(home->sendInitialSignal());

  std::unique_ptr<QWidget> fromList(tixo::shell::makeScreen(
      tixo::widgets::group_home::groupHomeArgs(holder().userGroups.first(), 0, true)));
  auto* listHome = qobject_cast<Veko_GroupHome*>(fromList.get());
  ASSERT_NE(listHome, nullptr);
  EXPECT_EQ(listHome->group(), holder().userGroups.first());
  EXPECT_TRUE(listHome->sendInitialSignal());
}

TEST_F(GroupHomeTest, BecomesTheScreenContextAfterItsFirstFrame) {
  Veko_GroupHome home(group("G1", "CORP"));
  // Asks hasContext() first so that getContext() is called only when there is one; null stands for
  // none.
  EXPECT_NE(NotificationsProvider::hasContext() ? NotificationsProvider::getContext() : nullptr, &home);
  home.show();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return NotificationsProvider::hasContext(); }));
  EXPECT_EQ(NotificationsProvider::getContext(), &home);
  EXPECT_EQ(home.navigationBarColor(), QColor::fromRgba(tixo::widgets::group_home::kNavBarShownColor));
}

// --- the more page ---

TEST_F(GroupHomeTest, MorePageOpensTheSettingsAndClosesTheGroupHome) {
  QVariantMap shoppingArgs;
  tixo::test::registerScreenNamed(QStringLiteral("ShoppingHomePage"),
                                  [&shoppingArgs](const QVariantMap& args) {
                                    shoppingArgs = args;
                                    return new QLabel(QStringLiteral("shopping"));
                                  });
  nav.push(tixo::test::screenNamed(QStringLiteral("Veko_Home")));
  nav.push(tixo::test::screenNamed(QStringLiteral("Veko_GroupHome")));
  MoreView more;
  EXPECT_EQ(shoppingArgs.value(QStringLiteral("number")).toInt(), 2);
  EXPECT_EQ(more.navigationBar()->type(), VekoAppBarType::shopping);
  EXPECT_EQ(more.navigationBar()->title(), getLocalizedLabel(QStringLiteral("shopping")));
  EXPECT_EQ(more.searchField()->placeholderText(), getLocalizedLabel(QStringLiteral("search_input_hint")));
  EXPECT_EQ(more.searchField()->height(), MoreView::kSearchHeight);

  more.navigationBar()->button(QStringLiteral("nav_settings"))->click();
  ASSERT_EQ(nav.stackNames().last(), QStringLiteral("SettingScreen"));
  EXPECT_EQ(nav.current().args.value(QStringLiteral("caller")).toString(), QStringLiteral("shopping"));

  // Back to Veko_GroupHome, so that the door button has the group home on top to close.
  nav.pop();
  more.navigationBar()->button(QStringLiteral("nav_door"))->click();
  EXPECT_EQ(nav.stackNames(), QStringList{"Veko_Home"});
}

// --- pictures for review ---

TEST_F(GroupHomeTest, RenderedGroupHome) {
  setStaff(true);
  addPublicRoom("G2");
  // Replaces the label registered in SetUp with a page that has a title bar, so the picture and
  // barTitle() below have something to show. It has to happen before the home builds its first
  // body.
  tixo::test::registerScreenNamed(
      QStringLiteral("VekoChatListView"), [](const QVariantMap& args) -> QWidget* {
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        const bool isPublic = args.value(QStringLiteral("roomType")).toString() == QLatin1String("public");
        layout->addWidget(new VekoNavigationBar(
            isPublic ? VekoAppBarType::publicchatlist_home : VekoAppBarType::personalchatlist_home,
            isPublic ? QStringLiteral("우리의 방") : QStringLiteral("나만의 방")));
        layout->addStretch(1);
        return page;
      });
  BADGE_INTERFACE_INSTANCE().updateBadgeCountFunction(
      GroupBadgeInfo{.publicUnread = 4, .personalUnread = 120});
  tixo::widgets::group_home::hooks().sendPresence = &sentPresence;
  Veko_GroupHome home(group("G2", "SCH_HIGH"));
  home.resize(390, 760);
  home.show();
  tixo::test::spinEventLoop(10);
  saveScreen(home, QStringLiteral("group_home_public"));
  // The public rooms first; the bar at the bottom across the whole width,
  // each of its tabs inside it.
  EXPECT_EQ(home.selectedKind(), TabKind::public_);
  // Looks the bar up anew each time, because the body changes with the tab. No bar or a hidden one
  // gives an empty title.
  const auto barTitle = [&home] {
    const auto* bar = home.body()->findChild<VekoNavigationBar*>();
    return bar && bar->isVisible() ? bar->title() : QString();
  };
  EXPECT_EQ(barTitle(), QStringLiteral("우리의 방"));
  GroupHomeNavBar* bar = home.navigationBar();
  ASSERT_TRUE(bar);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->items(), home.tabs());
  EXPECT_EQ(bar->currentIndex(), home.selectedIndex());
  // In the home's coordinates. QRect::bottom() is top plus height minus 1, so a bar flush with the
  // 760 high home ends at 759.
  const QRect barRect(bar->mapTo(&home, QPoint(0, 0)), bar->size());
  EXPECT_EQ(barRect.width(), home.width());
  EXPECT_EQ(barRect.bottom(), home.height() - 1);
  for (int i = 0; i < int(home.tabs().size()); ++i) EXPECT_TRUE(bar->rect().contains(bar->itemRect(i))) << i;
  TIXO_EXPECT_ALL_SHOWN(&home, "the group home at 390");
  auto tapping = home._onTap(4, home.tabs());
  ASSERT_TRUE(tixo::test::waitUntil([&] { return tapping.isReady(); }));
  tixo::test::spinEventLoop(10);
  saveScreen(home, QStringLiteral("group_home_more"));
  EXPECT_EQ(home.selectedIndex(), 4);
  EXPECT_EQ(bar->currentIndex(), 4);
  EXPECT_NE(barTitle(), QStringLiteral("우리의 방"));
  TIXO_EXPECT_ALL_SHOWN(&home, "the group home's fifth tab at 390");
}

}  // namespace
}  // namespace homes_test
