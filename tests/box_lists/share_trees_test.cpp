// The share trees of the editor's receiver panel over a seeded school: row
// texts, the selection entries each page writes, and that ticks on several
// tabs all become receivers.

#include "box_lists_support.h"

#include "box/lists/box_share_trees.h"
#include "domain/display_names.h"

#include <QLineEdit>

using namespace box_lists_test;

namespace {

// Ticks rows on the receiver panel's pages through changeCheck and reads the outcome from the one
// selection list that ADMIN_CENTRAL_INSTANCE shares between the pages. A room with ticked members
// has its own entry in that list and the members page has another; getCurrentBoxReciversObject
// folds the entries into room codes and user codes. The room pages may not have their tree when
// the constructor returns, so the tests wait for tree() before they use nodes, while the members
// page has its tree at once.
class ShareTrees : public SchoolFixture {};

// Nodes that carry no room are passed over. An unknown code gives a null node, which is why tests
// assert on the result before they read its children.
RTreeNodePtr nodeOfRoom(const QList<RTreeNodePtr>& nodes, const QString& code) {
  for (const auto& n : nodes)
    if (n->room() && n->room()->roomCode == code) return n;
  return {};
}

TEST_F(ShareTrees, MemberRowsByUserType) {
  const UserPtr guardian = app().PickUserFromPool(kGroup, QStringLiteral("30"));
  EXPECT_EQ(tixo::box::share_trees::memberTitle(*guardian), QStringLiteral("보호자박 (일반)"));
  const QString students =
      getUserNameFromInfomation(app().PickUserFromPool(kGroup, QStringLiteral("20"))) + "," +
      getUserNameFromInfomation(app().PickUserFromPool(kGroup, QStringLiteral("21"))) + "," +
      getUserNameFromInfomation(app().PickUserFromPool(kGroup, QStringLiteral("22")));
  // The names are joined by a bare comma with no space, in the order 20, 21, 22, and the suffix
  // follows the last name once.
  EXPECT_EQ(tixo::box::share_trees::memberSubtitle(*guardian), students + QStringLiteral(" 의 보호자"));
  // Related to a staff member as well: the family of that staff member.
  guardian->relationUserCodes << QStringLiteral("8");
  // The three students are still among the relations, but the staff relation takes precedence and
  // their names drop out of the text.
  EXPECT_EQ(tixo::box::share_trees::memberSubtitle(*guardian),
            getUserNameFromInfomation(app().PickUserFromPool(kGroup, QStringLiteral("8"))) +
                QStringLiteral(" 의 가족"));

  EXPECT_EQ(tixo::box::share_trees::memberTitle(*me), QStringLiteral("나선생 국어"));
  EXPECT_EQ(tixo::box::share_trees::memberSubtitle(*me), QStringLiteral("교무부"));
  const UserPtr student = app().PickUserFromPool(kGroup, QStringLiteral("23"));
  EXPECT_EQ(tixo::box::share_trees::memberTitle(*student), QStringLiteral("라온"));
  EXPECT_EQ(tixo::box::share_trees::memberSubtitle(*student), QStringLiteral("2-3-23"));
  User other(User::Init{.userName = QStringLiteral("봇"), .userType = QStringLiteral("9")});
  EXPECT_EQ(tixo::box::share_trees::memberTitle(other), QStringLiteral("봇 (기타))"));
}

TEST_F(ShareTrees, CheckingTwoMembersOfARoomGivesOneEntry) {
  BoxShareToRoomMemberTreeView page(VEKOROOMTYPE::public_);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return page.tree() != nullptr; }));
  const RTreeNodePtr room = nodeOfRoom(page.nodes(), QStringLiteral("101"));
  ASSERT_TRUE(room);
  ASSERT_EQ(room->children.size(), 3);
  QList<RTreeNodePtr> students;
  // Leaving out the signed-in user makes the two ticks fall on members 20 and 21, so the room of
  // three is only partly ticked.
  for (const auto& m : room->children)
    if (m->user()->userCode != kMe) students << m;
  page.tree()->changeCheck(students[0], true);
  page.tree()->changeCheck(students[1], true);
  const auto& selection = ADMIN_CENTRAL_INSTANCE().currentSelectionRTreeNodes;
  ASSERT_EQ(selection.size(), 1);
  // A member key is the group code, an underscore and the user code. "checked" tells whether the
  // room itself was ticked, so it stays false while members are ticked one by one.
  EXPECT_EQ(text(selection[0]).toStdString(), R"({"groupcode":"G1","roomcode":"101","checked":false,)"
                                              R"("userlist":["G1_20","G1_21"]})");
  // Checking the room checks every member and the room.
  page.tree()->changeCheck(room, true);
  // Every member's key, in the room's member order.
  tixo::Json everyone = tixo::Json::array();
  for (const auto& m : room->children) everyone.push_back(("G1_" + m->user()->userCode).toStdString());
  const tixo::Json& entry = ADMIN_CENTRAL_INSTANCE().currentSelectionRTreeNodes[0];
  EXPECT_EQ(entry["checked"], true);
  // Comparing arrays compares their order too: the keys must follow the room's children, although
  // 20 and 21 were ticked before the rest.
  EXPECT_EQ(entry["userlist"], everyone);
  EXPECT_EQ(everyone.size(), 3u);
}

TEST_F(ShareTrees, TicksOnSeveralTabsAreAllKept) {
  BoxShareToRoomMemberTreeView publicPage(VEKOROOMTYPE::public_);
  BoxShareToRoomMemberTreeView personalPage(VEKOROOMTYPE::personal);
  BoxShareToFriendTreeView friends;
  ASSERT_TRUE(tixo::test::waitUntil([&] { return publicPage.tree() && personalPage.tree(); }));
  ASSERT_TRUE(friends.tree());

  publicPage.tree()->changeCheck(nodeOfRoom(publicPage.nodes(), QStringLiteral("101")), true);
  const RTreeNodePtr counsel = nodeOfRoom(personalPage.nodes(), QStringLiteral("201"));
  ASSERT_TRUE(counsel);
  // Ticking one member instead of room 201 itself adds a user but no room, so 201 must be missing
  // from roomCodeList below.
  personalPage.tree()->changeCheck(counsel->children.last(), true);
  RTreeNodePtr lastStudent;
  for (const auto& n : friends.tree()->nodes())
    if (n->user()->userCode == QLatin1String("23")) lastStudent = n;
  ASSERT_TRUE(lastStudent);
  friends.tree()->changeCheck(lastStudent, true);
  // Changing the public page again replaces only its own entry; the room
  // itself stays chosen.
  for (const auto& m : nodeOfRoom(publicPage.nodes(), QStringLiteral("101"))->children)
    if (m->user()->userCode == QLatin1String("20")) publicPage.tree()->changeCheck(m, false);

  const auto& selection = ADMIN_CENTRAL_INSTANCE().currentSelectionRTreeNodes;
  // One entry for room 101, one for room 201 and one for the members page. The second change to
  // room 101 added no fourth.
  ASSERT_EQ(selection.size(), 3);
  const BoxReciversObject receivers = ADMIN_CENTRAL_INSTANCE().getCurrentBoxReciversObject(kGroup);
  // Room 101 was ticked as a whole, and unticking member 20 afterwards does not take the room out
  // of the receivers.
  EXPECT_EQ(receivers.roomCodeList, QStringList{"101"});
  QStringList users = receivers.userCodeList;
  users.sort();
  // The remaining members of the ticked room count as users as well, next to the ticks from the
  // other two pages, and 20 is gone. The codes sort as text, so "7" comes after "30".
  EXPECT_EQ(users, (QStringList{"21", "23", "30", "7"}));
  // A report of the members page keeps the rooms' entries.
  friends.tree()->changeCheck(lastStudent, false);
  EXPECT_EQ(ADMIN_CENTRAL_INSTANCE().currentSelectionRTreeNodes.size(), 3);
  // Unticking the last chosen member leaves an entry with an empty userlist instead of removing
  // it, so the length of the selection list does not tell how many receivers there are.
  EXPECT_EQ(ADMIN_CENTRAL_INSTANCE().currentSelectionRTreeNodes.last()["userlist"].size(), 0u);
}

TEST_F(ShareTrees, RoomPagesComeBackWithTheirStatesAfterTheAdminHolderChanges) {
  BoxShareToRoomMemberTreeView page(VEKOROOMTYPE::public_);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return page.tree() != nullptr; }));
  RTreeNodePtr room = nodeOfRoom(page.nodes(), QStringLiteral("101"));
  // The tap expands the room. Together with the tick on the next line it gives the page two kinds
  // of state to carry over to the new tree.
  page.tree()->tapRow(room);
  page.tree()->changeCheck(room->children[1], true);
  TixoRTreeView* before = page.tree();
  Q_EMIT ADMIN_CENTRAL_INSTANCE().changed();
  // tree() can be null while the page reloads, so the wait needs both conditions: a tree exists,
  // and it is not the old one. The old pointer is compared but not dereferenced.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return page.tree() && page.tree() != before; }));
  // The node must be looked up again: the handle taken before the signal would still show the old
  // expanded and checked flags, and the checks below would pass without proving anything.
  room = nodeOfRoom(page.nodes(), QStringLiteral("101"));
  EXPECT_TRUE(room->isExpanded);
  EXPECT_TRUE(room->children[1]->isChecked);
  EXPECT_FALSE(room->hasCheckedChild);  // the partial mark returns with the next change
}

TEST_F(ShareTrees, TheMembersPageListsTheGroupInMemberOrder) {
  BoxShareToFriendTreeView friends;
  ASSERT_TRUE(friends.tree());
  EXPECT_EQ(friends.tree()->nodes().size(), 7);
  // The group's own member list now starts with the signed-in user.
  EXPECT_EQ(group->groupMembers.first()->userCode, kMe);
  // The page reorders the list of the group object itself, the same object the application holds
  // as its current group, so other users of that group see the new order too.
  EXPECT_EQ(app().currentGroupInfo, group);
  EXPECT_EQ(friends.tree()->searchField()->placeholderText(), QStringLiteral("이름 및 기타 사용자 정보"));
}

}  // namespace
