// The room tree: its root row's counts, the rooms' member counts and
// participation rates, the members' lines, the node numbering that keeps
// the open rooms, and the panel menu's "모두 접기" and "모두 펴기".

#include "admin_fixture.h"

#include "admin/admin_manager_state.h"
#include "admin/admin_room_tree.h"
#include "admin/admin_tree_rules.h"
#include "models/model_user_hooks.h"
#include "state/model_user_pool.h"

#include <gtest/gtest.h>

namespace {

using namespace tixo::admin;

// The first `temporary` members get the marker and the rest keep the message the fixture gave
// them, so (7, 3) gives three marked and four plain. The codes are the indexes "0" to n - 1,
// distinct within one list.
QList<UserPtr> membersWith(int n, int temporary) {
  QList<UserPtr> out;
  for (int i = 0; i < n; ++i) {
    UserPtr u = admin_test::user(QString::number(i), QStringLiteral("학생%1").arg(i), QStringLiteral("2"));
    if (i < temporary) u->resultMessage = QString::fromLatin1(tixo::models::model_user::kTemporaryUserMarker);
    out << u;
  }
  return out;
}

// A contains test, so the marker counts wherever it stands in the message.
bool byMessage(const User& u) {
  return u.resultMessage.contains(QLatin1String(tixo::models::model_user::kTemporaryUserMarker));
}

struct RateCase {
  int members;
  int temporary;
  int rate;
  const char* text;
  QRgb colour;
};

TEST(AdminTree, TheParticipationRateIsTheShareThatJoinedRoundedUp) {
  // The share is members less temporary ones over members: 7 with 3 temporary is 4/7, or 57.14,
  // which rounds up to 58. Two cases have no text for different reasons: with 12 and 0 all have
  // joined and the rate is 100, while with no members at all there is nothing to divide and the
  // rate is 0. The colours pin red at 50, 58 and 60, blue from 70 up, and pink at 0.
  const RateCase cases[] = {
      {25, 4, 84, " 84%", tree::kRateBlue}, {25, 1, 96, " 96%", tree::kRateBlue},
      {7, 3, 58, " 58%", tree::kRateRed},   {1, 1, 0, " 0%", tree::kRatePink},
      {10, 5, 50, " 50%", tree::kRateRed},  {10, 4, 60, " 60%", tree::kRateRed},
      {10, 3, 70, " 70%", tree::kRateBlue}, {12, 0, 100, "", tree::kRateBlue},
      {0, 0, 0, "", tree::kRatePink},
  };
  for (const RateCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.members) + "/" + std::to_string(c.temporary));
    const tree::ParticipationRate rate =
        tree::involvement_rate_widgt(membersWith(c.members, c.temporary), byMessage);
    EXPECT_EQ(rate.rate, c.rate);
    EXPECT_EQ(rate.text, QString::fromUtf8(c.text));
    EXPECT_EQ(rate.colour.rgba(), c.colour);
  }
}

TEST(AdminTree, TheRootRowCountsTheMemberRowsAndTheRooms) {
  EXPECT_EQ(tree::rootText(120, 5), QStringLiteral("전체 구성원 (120명, 방 5개 )"));
  EXPECT_EQ(tree::rootText(0, 0), QStringLiteral("전체 구성원 (0명, 방 0개 )"));
}

struct LinesCase {
  UserPtr member;
  const char* name;
  const char* sub;
};

TEST(AdminTree, AMembersLinesFollowItsType) {
  using admin_test::user;
  UserPtr temporary = user("t", "서민재", "1", "", "", "", "체육부", "", "체육");
  temporary->resultMessage = QString::fromLatin1(tixo::models::model_user::kTemporaryUserMarker);
  // Type "1" shows the subject after the name, and the blank between them stays when the subject
  // is empty. Its second line joins department and duty with " / " only when both are there, and
  // leaves out the class numbers the first case carries. Type "2" has the numbers joined by dashes
  // instead.
  const LinesCase cases[] = {
      {user("1", "김하늘", "1", "2", "3", "", "교무부", "담임", "국어"), "김하늘 국어", "교무부 / 담임"},
      {user("2", "박지훈", "1", "", "", "", "", "담임", "과학"), "박지훈 과학", "담임"},
      {user("3", "정하윤", "1", "", "", "", "행정실", "", ""), "정하윤 ", "행정실"},
      {user("4", "이서준", "2", "2", "3", "1"), "이서준", "2-3-1"},
      {user("5", "보호자", "3"), "보호자 (일반)", ""},
      {user("6", "손님", "4", "1", "2", "3"), "손님 (기타))", "1-2-3"},
      // 21 characters: the first 20 and "...".
      {user("7", "긴부서", "1", "", "", "", "가나다라마바사아자차카타파하가나다라마바사", "", ""), "긴부서 ",
       "가나다라마바사아자차카타파하가나다라마바..."},
      {temporary, "서민재 체육", "체육부"},
  };
  for (const LinesCase& c : cases) {
    SCOPED_TRACE(c.name);
    const tree::MemberLines lines = tree::memberLines(*c.member);
    EXPECT_EQ(lines.name, QString::fromUtf8(c.name));
    EXPECT_EQ(lines.sub, QString::fromUtf8(c.sub));
    // This compares pointers, not contents: the last case holds the same object as the local, so
    // the flag is expected there and nowhere else.
    EXPECT_EQ(lines.temporary, c.member == temporary);
  }
  // Exactly 20 characters stay whole; the cut with "..." begins at the 21st.
  EXPECT_EQ(tree::cutSubLine(QStringLiteral("가나다라마바사아자차카타파하가나다라마바")),
            QStringLiteral("가나다라마바사아자차카타파하가나다라마바"));
}

TEST(AdminTree, AGuardianNamesTheStudentsAndAFamilyMemberTheStaff) {
  QHash<QString, UserPtr> pool;
  pool.insert(QStringLiteral("s1"), admin_test::user("s1", "이서준", "2"));
  pool.insert(QStringLiteral("s2"), admin_test::user("s2", "최지우", "2"));
  pool.insert(QStringLiteral("t1"), admin_test::user("t1", "김하늘", "1"));
  // The labels hold codes only and get their names through this hook, so it must be set before the
  // first relationLabel call. The lambda keeps its own copy of the pool, and a code the pool lacks
  // yields a placeholder user.
  tixo::models::model_hooks::setPickUserFromPool([pool](const QString& group, const QString& code, bool) {
    const UserPtr found = pool.value(code);
    return found ? found : tixo::models::model_hooks::placeholderUser(group, code);
  });
  UserPtr guardian = admin_test::user("g", "보호자", "3");
  // The codes go in as s2, s1 and the label still names s1 first, so it does not simply follow the
  // order of this list.
  guardian->relationUserCodes = {QStringLiteral("s2"), QStringLiteral("s1")};
  EXPECT_EQ(tree::relationLabel(*guardian), QStringLiteral("이서준,최지우 의 보호자"));
  EXPECT_EQ(tree::memberLines(*guardian).sub, QStringLiteral("이서준,최지우 의 보호자"));
  UserPtr family = admin_test::user("f", "가족", "3");
  // One student and one staff member: the staff member decides the wording, "의 가족" in place of "의
  // 보호자", and the student's name drops out.
  family->relationUserCodes = {QStringLiteral("s1"), QStringLiteral("t1")};
  EXPECT_EQ(tree::relationLabel(*family), QStringLiteral("김하늘 의 가족"));
  UserPtr alone = admin_test::user("a", "혼자", "3");
  EXPECT_TRUE(tree::relationLabel(*alone).isEmpty());
  // The hook is shared by the whole process, so it is emptied here to keep this pool out of the
  // tests that run later. The checks above are all EXPECTs, which do not return on failure, so
  // this line is still reached.
  tixo::models::model_hooks::setPickUserFromPool({});
}

// Three rooms of 2, 0 and 3 members.
QList<RoomMainPtr> threeRooms() {
  QList<RoomMainPtr> rooms;
  for (int r = 0; r < 3; ++r) {
    RoomMainPtr room = RoomMain::fromJson(tixo::Json{
        {"roomcode", std::to_string(10 + r)}, {"roomname", "방" + std::to_string(r)}, {"roomtype", "1"}});
    const int n = r == 0 ? 2 : r == 1 ? 0 : 3;
    for (int i = 0; i < n; ++i)
      room->members << admin_test::user(QStringLiteral("m%1%2").arg(r).arg(i), QStringLiteral("회원"),
                                        QStringLiteral("2"));
    rooms << room;
  }
  return rooms;
}

TEST(AdminTree, NodesAreNumberedDepthFirstAndRoomsOpenByTheirNumber) {
  const QList<RoomMainPtr> rooms = threeRooms();
  TreeController controller;
  // Closed by default: the root alone.
  EXPECT_EQ(tree::visibleRows(rooms, controller).size(), 1);
  // The root is keyed by name and not by number, so its open mark does not depend on how many
  // members the rooms have.
  controller.expandNode(TreeNodeKey::owner(QStringLiteral("tree_main")));
  QList<tree::TreeRow> rows = tree::visibleRows(rooms, controller);
  ASSERT_EQ(rows.size(), 4);
  // Room 0 is node 0, its members 1 and 2; room 1 is node 3; room 2 node 4.
  EXPECT_EQ(rows[1].key, TreeNodeKey::numbered(0));
  // Room 0 is closed and its members have no rows, yet they use up the numbers 1 and 2. Numbering
  // therefore depends on the member lists, not on what is visible.
  EXPECT_EQ(rows[2].key, TreeNodeKey::numbered(3));
  EXPECT_EQ(rows[3].key, TreeNodeKey::numbered(4));
  EXPECT_EQ(tree::roomKey(rooms, 2), TreeNodeKey::numbered(4));
  EXPECT_FALSE(rows[2].hasChildren);
  controller.expandNode(TreeNodeKey::numbered(4));
  rows = tree::visibleRows(rooms, controller);
  // Root, three rooms and the three members of room 2, whose nodes are 5, 6 and 7.
  ASSERT_EQ(rows.size(), 7);
  EXPECT_EQ(rows[4].kind, tree::RowKind::member);
  EXPECT_EQ(rows[4].key, TreeNodeKey::numbered(5));
  EXPECT_FALSE(rows[5].isLast);
  EXPECT_TRUE(rows[6].isLast);
  // A member more in the first room shifts the numbers: node 4 is now room 1.
  QList<RoomMainPtr> grown = rooms;
  // Room 0 now takes nodes 0 to 3, which puts room 1 at 4 and room 2 at 5, while the controller
  // still holds 4 as open. Copying the list copied only pointers, so the room in `rooms` gains
  // this member too.
  grown[0]->members << admin_test::user("m09", "새 회원", "2");
  rows = tree::visibleRows(grown, controller);
  ASSERT_EQ(rows.size(), 4);
  EXPECT_EQ(rows[2].key, TreeNodeKey::numbered(4));
  EXPECT_TRUE(rows[2].expanded);   // the open mark went to room 1 (no members to show)
  EXPECT_FALSE(rows[3].expanded);  // and room 2 shows closed
}

TEST(AdminTree, CollapseAllKeepsTheRootOpenAndExpandAllOpensEveryRoom) {
  _LayoutAdminManagerViewState state;
  state.adminRoomList = threeRooms();
  state.treeController.expandNode(TreeNodeKey::owner(QString::fromLatin1(kTreeRootKey)));
  AdminRoomTree panel(state);
  const QList<TixoPopupMenuItem> entries = panel.panelMenuEntries(QPoint(10, 10));
  ASSERT_EQ(entries.size(), 3);
  EXPECT_EQ(entries[0].label(), QStringLiteral("우리의 방 만들기"));
  EXPECT_EQ(entries[1].label(), QStringLiteral("모두 접기"));
  EXPECT_EQ(entries[2].label(), QStringLiteral("모두 펴기"));
  // Expanding comes first so that the collapse below has open rooms to close.
  entries[2].onTap()();
  EXPECT_EQ(panel.rows().size(), 1 + 3 + 5);
  entries[1].onTap()();
  // Four rows mean the root is still open, since a closed root would leave one. The ASSERT also
  // guards the indexing that follows.
  ASSERT_EQ(panel.rows().size(), 4);
  EXPECT_TRUE(panel.rows()[0].expanded);
  for (int i = 1; i < 4; ++i) EXPECT_FALSE(panel.rows()[i].expanded);
}

TEST(AdminTree, AnEmptyRoomShowsOnlyItsNameAndAFullRoomNoRate) {
  _LayoutAdminManagerViewState state;
  state.adminRoomList = threeRooms();
  AdminRoomTree panel(state);
  const AdminRoomTree::RoomTexts empty = panel.roomTexts(state.adminRoomList[1]);
  EXPECT_TRUE(empty.empty);
  EXPECT_TRUE(empty.count.isEmpty());
  EXPECT_TRUE(empty.rate.text.isEmpty());
  EXPECT_EQ(empty.close, QStringLiteral(" "));
  const AdminRoomTree::RoomTexts full = panel.roomTexts(state.adminRoomList[2]);
  // Count, rate and close are pieces of one label: the count opens the bracket and close ends it.
  // A room without members has no bracket, so its close is a single blank.
  EXPECT_EQ(full.count, QStringLiteral(" (3명"));
  EXPECT_TRUE(full.rate.text.isEmpty());
  EXPECT_EQ(full.close, QStringLiteral(") "));
  // A member the temporary list holds counts as temporary, whatever its message.
  state.tempUserList << state.adminRoomList[2]->members[0];
  EXPECT_EQ(panel.roomTexts(state.adminRoomList[2]).rate.text, QStringLiteral(" 67%"));
}

}  // namespace
