// The checkable tree's rules and view, and the generic tree's keys.

#include "box/lists/rtree_node.h"
#include "box/lists/tixo_rtree_view.h"
#include "box/lists/tree_view.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Checks the tree's rules on small hand-made forests: how checks spread, what gets reported, how a
// search narrows the tree, and how the generic tree keys its nodes. Nodes are shared pointers, so
// a view works directly on the fixture's own nodes; tests act through the view and then read the
// nodes. Two views built in one test therefore see each other's checks and expansions. The generic
// tree is separate, copying plain value nodes and keeping expansion in a controller.
RTreeNodePtr leaf(const QString& title, const QString& search = QString()) {
  auto n = std::make_shared<RTreeNode>();
  n->title = title;
  if (!search.isEmpty()) n->searchText = search;
  n->isCheckable = true;
  return n;
}

// Marked both as a parent and as checkable: a room can be checked itself, while a tap on its row
// is for opening it.
RTreeNodePtr parentOf(const QString& title, QList<RTreeNodePtr> children) {
  auto n = std::make_shared<RTreeNode>();
  n->title = title;
  n->isParent = true;
  n->isCheckable = true;
  n->children = std::move(children);
  return n;
}

// Reduces nodes to their titles, so reports and search results compare by content even where the
// node is a copy.
QStringList titles(const QList<RTreeNodePtr>& nodes) {
  QStringList out;
  for (const auto& n : nodes) out << n->title;
  return out;
}

// SetUp builds the rooms anew for every test, which matters because the views write checks and
// expansion into them.
class RTree : public ::testing::Test {
 protected:
  void SetUp() override {
    roomA = parentOf(QStringLiteral("A반"), {leaf(QStringLiteral("김가온")), leaf(QStringLiteral("이나래"))});
    // This leaf has a search text different from its title, so a match on "보호" can come from the
    // search text alone.
    roomB = parentOf(QStringLiteral("B반"), {leaf(QStringLiteral("박다솔"), QStringLiteral("보호자"))});
    nodes = {roomA, roomB};
  }
  RTreeNodePtr roomA;
  RTreeNodePtr roomB;
  QList<RTreeNodePtr> nodes;
};

TEST_F(RTree, ChecksPropagateDownAndMarkPartialParents) {
  TixoRTreeView::Options options;
  QList<QStringList> reports;
  // Each report is kept as titles at the moment it arrives. Keeping the nodes would show their
  // later state instead, as they are shared.
  TixoRTreeView view([&](const QList<RTreeNodePtr>& r) { reports << titles(r); }, QString(), nodes,
                     RTreeViewType::chatroommembers, options);
  // One of two members checked: the room is marked partial, not checked, and is still the node
  // reported.
  view.changeCheck(roomA->children[0], true);
  EXPECT_TRUE(roomA->hasCheckedChild);
  EXPECT_FALSE(roomA->isChecked);
  EXPECT_EQ(reports.last(), QStringList{"A반"});
  // Checking a room checks its members. The report names the two rooms and not the members beneath
  // them.
  view.changeCheck(roomB, true);
  EXPECT_TRUE(roomB->children[0]->isChecked);
  EXPECT_EQ(reports.last(), (QStringList{"A반", "B반"}));
  // Every member unchecked one by one: the room itself stays checked.
  view.changeCheck(roomB->children[0], false);
  EXPECT_TRUE(roomB->isChecked);
  EXPECT_FALSE(roomB->hasCheckedChild);

  // A tap on a room row expands it and never checks it.
  int taps = 0;
  TixoRTreeView::Options tapping;
  tapping.onInputTab = [&](const RTreeData&) { ++taps; };
  TixoRTreeView other([](const QList<RTreeNodePtr>&) {}, QString(), nodes, RTreeViewType::chatroommembers,
                      tapping);
  // Taken before the tap because the first view has already changed these nodes; the tap must
  // leave the room's check as it was.
  const bool before = roomA->isChecked;
  other.tapRow(roomA);
  EXPECT_TRUE(roomA->isExpanded);
  EXPECT_EQ(roomA->isChecked, before);
  EXPECT_EQ(taps, 1);
  other.tapRow(roomA->children[1]);  // a checkable leaf: its check flips
  EXPECT_TRUE(roomA->children[1]->isChecked);
}

// The button follows a flag of its own and not the state of the rows. After select-all and one
// uncheck allChecked() is still true, so the next toggle clears the rest instead of checking the
// missing one again.
TEST_F(RTree, SelectAllFlipsAndStaysFlippedAfterOneUncheck) {
  QList<QStringList> reports;
  TixoRTreeView view([&](const QList<RTreeNodePtr>& r) { reports << titles(r); }, QString(), nodes,
                     RTreeViewType::chatroommembers);
  ASSERT_TRUE(view.selectAllButton());
  EXPECT_EQ(view.selectAllButton()->text(), QStringLiteral("전체"));
  view.toggleSelectAll();
  EXPECT_TRUE(roomA->isChecked && roomA->children[1]->isChecked && roomB->children[0]->isChecked);
  EXPECT_EQ(view.selectAllButton()->text(), QStringLiteral("해제"));
  view.changeCheck(roomA->children[0], false);
  EXPECT_TRUE(view.allChecked());
  view.toggleSelectAll();
  EXPECT_FALSE(roomA->children[1]->isChecked);
  EXPECT_TRUE(reports.last().isEmpty());

  // Without a checkable view there is no select-all, and partial marks are
  // not kept: a parent reports only when it is checked itself.
  TixoRTreeView::Options plain;
  plain.isCheckableView = false;
  QList<RTreeNodePtr> last;
  TixoRTreeView flat([&](const QList<RTreeNodePtr>& r) { last = r; }, QString(), nodes,
                     RTreeViewType::chatroommembers, plain);
  EXPECT_FALSE(flat.selectAllButton());
  // The same step that marked the room partial in a checkable view; here the room gets no mark and
  // the reported list is empty.
  flat.changeCheck(roomA->children[0], true);
  EXPECT_FALSE(roomA->hasCheckedChild);
  EXPECT_TRUE(last.isEmpty());
}

// Two outcomes of a search: a match among the members gives a copy of the room holding the
// matches, a match on the room's title gives the room itself.
TEST_F(RTree, SearchShowsMatchingMembersInCopiesOfTheirRooms) {
  const QList<RTreeNodePtr> found = tixo::box::rtree::filterNodes(QStringLiteral("나래"), nodes);
  ASSERT_EQ(found.size(), 1);
  EXPECT_NE(found[0], roomA);  // a copy holding only the match
  EXPECT_EQ(titles(found[0]->children), QStringList{"이나래"});
  EXPECT_EQ(found[0]->children[0], roomA->children[1]);  // the owner's own member node
  EXPECT_TRUE(found[0]->isExpanded);
  // The search text counts; a matching room comes whole and opens itself.
  EXPECT_EQ(titles(tixo::box::rtree::filterNodes(QStringLiteral("보호"), nodes)[0]->children),
            QStringList{"박다솔"});
  // The lower-case "b" finds "B반", so letter case is ignored. The result is the owner's node,
  // which means the search itself leaves that room expanded.
  const QList<RTreeNodePtr> whole = tixo::box::rtree::filterNodes(QStringLiteral("b반"), nodes);
  ASSERT_EQ(whole.size(), 1);
  EXPECT_EQ(whole[0], roomB);
  EXPECT_TRUE(roomB->isExpanded);
  // An empty search hands back the same node pointers, without copies.
  EXPECT_EQ(tixo::box::rtree::filterNodes(QString(), nodes), nodes);

  // In the view: checking the copy checks the shown members, which are the
  // owner's; the owner's room stays unchecked.
  TixoRTreeView view([](const QList<RTreeNodePtr>&) {}, QString(), nodes, RTreeViewType::chatroommembers);
  view.searchField()->setText(QStringLiteral("나래"));
  ASSERT_EQ(view.shownNodes().size(), 1);
  // The shown room is a copy, but its child is shared with the owner. The check passes down to
  // "이나래" and reaches the owner's tree that way, while the owner's room and the hidden member are
  // untouched.
  view.changeCheck(view.shownNodes()[0], true);
  EXPECT_TRUE(roomA->children[1]->isChecked);
  EXPECT_FALSE(roomA->children[0]->isChecked);
  EXPECT_FALSE(roomA->isChecked);
  // No match: every node shows.
  view.searchField()->setText(QStringLiteral("없는이름"));
  EXPECT_EQ(view.shownNodes(), nodes);
}

// Widths of 40, 150 and 390 give 1, 2 and 5 columns; at the narrow end the count stops at one and
// never reaches zero.
TEST_F(RTree, GridsHaveAtLeastOneColumnAndEmptyTreesSayThereIsNothing) {
  EXPECT_EQ(tixo::box::rtree::gridColumns(40), 1);
  EXPECT_EQ(tixo::box::rtree::gridColumns(150), 2);
  EXPECT_EQ(tixo::box::rtree::gridColumns(390), 5);
  TixoRTreeView empty([](const QList<RTreeNodePtr>&) {}, QString(), {}, RTreeViewType::boxresponse);
  EXPECT_EQ(empty.rowCount(), 0);
  EXPECT_EQ(empty.searchField()->placeholderText(), QStringLiteral("검색어 입력"));
  // A grid only for members at the top level.
  TixoRTreeView::Options grid;
  grid.isGridType = true;
  // The grid option alone is not enough: these top-level nodes are rooms with children, so the
  // view stays a list.
  TixoRTreeView rooms([](const QList<RTreeNodePtr>&) {}, QString(), nodes, RTreeViewType::chatroommembers,
                      grid);
  EXPECT_FALSE(rooms.isGrid());
  TixoRTreeView members([](const QList<RTreeNodePtr>&) {}, QString(), roomA->children, RTreeViewType::members,
                        grid);
  EXPECT_TRUE(members.isGrid());
  members.resize(30, 300);  // narrower than one tile: still one column
  members.show();
  // Counts the tiles, one for each of the two members, and not the lines they are laid out in.
  EXPECT_EQ(members.rowCount(), 2);
}

// Nodes without a key get numbers. The first root becomes 0 and its second child 2, while the
// second root keeps the owner's key.
TEST(GenericTree, KeysAreNumberedAndRepeatsRefused) {
  QList<TreeNode> forest(2);
  forest[0].children = QList<TreeNode>(2);
  // An owner's key with the value 0, chosen to meet the first made number. Made and owner keys
  // differ even when their values are equal, so this is no repeat.
  forest[1].key = TreeNodeKey::owner(0);
  const QList<TreeNode> copied = copyTreeNodes(forest);
  ASSERT_EQ(copied.size(), 2);
  EXPECT_TRUE(copied[0].key->made);
  EXPECT_EQ(copied[0].key->value.toInt(), 0);
  EXPECT_EQ((*copied[0].children)[1].key->value.toInt(), 2);
  // The owner's key 0 is not the made key 0.
  EXPECT_FALSE(*copied[1].key == *copied[0].key);

  QList<TreeNode> repeated(1);
  repeated[0].key = TreeNodeKey::owner(QStringLiteral("room"));
  // The repeat sits between a parent and its child, so keys have to be unique across levels and
  // not just among siblings.
  repeated[0].children = QList<TreeNode>(1);
  (*repeated[0].children)[0].key = TreeNodeKey::owner(QStringLiteral("room"));
  try {
    copyTreeNodes(repeated);
    FAIL() << "a repeated key was accepted";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(),
                 "There should not be nodes with the same kays. Duplicate value found: [<'room'>].");
  }

  TreeController controller;
  const TreeNodeKey root = TreeNodeKey::owner(QStringLiteral("tree_main"));
  EXPECT_FALSE(controller.isNodeExpanded(root));
  // The controller was never given any nodes: expansion is kept by key, and an unknown key counts
  // as collapsed.
  controller.expandNode(root);
  EXPECT_TRUE(controller.isNodeExpanded(root));
  controller.collapseAll();
  EXPECT_FALSE(controller.isNodeExpanded(root));
  // After expandAll a key never mentioned before counts as expanded, and the toggle makes the root
  // an exception to that. Collapsing one node thus leaves "other" open.
  controller.expandAll();
  controller.toggleNodeExpanded(root);
  EXPECT_FALSE(controller.isNodeExpanded(root));
  EXPECT_TRUE(controller.isNodeExpanded(TreeNodeKey::owner(QStringLiteral("other"))));
}

}  // namespace
