// The trees and the picker drawn at a phone's and a desktop's width, saved
// as pictures to look at (screens/ beside the test program), with the rows,
// marks and texts they show checked, and all of it inside the window.

#include "box_lists_support.h"

#include "box/lists/box_friend_list.h"
#include "box/lists/box_share_trees.h"
#include "support/screen_check.h"

#include <QLineEdit>
#include <QPushButton>

using namespace box_lists_test;

namespace {

class ListsRender : public SchoolFixture, public ::testing::WithParamInterface<int> {};

void showAt(QWidget* w, int width, int height) {
  w->resize(width, height);
  w->show();
  tixo::test::processReadyEvents();  // laid out, its lists built
}

TEST_P(ListsRender, TheRoomPageWithAPartlyCheckedRoom) {
  BoxShareToRoomMemberTreeView page(VEKOROOMTYPE::public_);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return page.tree() != nullptr; }));
  const RTreeNodePtr room = page.nodes().first();
  page.tree()->tapRow(room);
  page.tree()->changeCheck(room->children[0], true);
  showAt(&page, GetParam(), 420);
  EXPECT_TRUE(savePng(&page, QStringLiteral("share_rooms_%1").arg(GetParam())));
  // The room open with one member picked: partly checked, not all.
  EXPECT_TRUE(room->isExpanded);
  EXPECT_TRUE(room->children[0]->isChecked);
  EXPECT_TRUE(room->hasCheckedChild);
  EXPECT_FALSE(room->isChecked);
  EXPECT_GT(page.tree()->rowCount(), 1);
  EXPECT_TRUE(tixo::test::showsText(&page, room->title));
  TIXO_EXPECT_ALL_SHOWN(&page, "the room tree at " + std::to_string(GetParam()));
}

TEST_P(ListsRender, TheMembersPage) {
  BoxShareToFriendTreeView page;
  ASSERT_TRUE(page.tree());
  page.tree()->changeCheck(page.tree()->nodes()[1], true);
  showAt(&page, GetParam(), 520);
  EXPECT_TRUE(savePng(&page, QStringLiteral("share_members_%1").arg(GetParam())));
  EXPECT_TRUE(page.tree()->nodes()[1]->isChecked);
  EXPECT_TRUE(tixo::test::showsText(&page, page.tree()->nodes()[1]->title));
  TIXO_EXPECT_ALL_SHOWN(&page, "the members tree at " + std::to_string(GetParam()));
}

TEST_P(ListsRender, MembersAsTiles) {
  QList<RTreeNodePtr> nodes;
  for (const UserPtr& u : app().userPool.list()) nodes << tixo::box::share_trees::memberNode(*group, u);
  nodes[2]->isChecked = true;
  TixoRTreeView::Options grid;
  grid.isGridType = true;
  TixoRTreeView view([](const QList<RTreeNodePtr>&) {}, QString(), nodes, RTreeViewType::members, grid);
  showAt(&view, GetParam(), 360);
  EXPECT_TRUE(savePng(&view, QStringLiteral("rtree_tiles_%1").arg(GetParam())));
  // One tile a member, in rows as many as the width takes.
  EXPECT_TRUE(view.isGrid());
  EXPECT_EQ(view.rowCount(), int(nodes.size()));
  EXPECT_TRUE(tixo::test::showsText(&view, nodes[0]->title.left(3)));
  TIXO_EXPECT_ALL_SHOWN(&view, "the member tiles at " + std::to_string(GetParam()));
}

TEST_P(ListsRender, AnEmptyTree) {
  TixoRTreeView view([](const QList<RTreeNodePtr>&) {}, QString(), {}, RTreeViewType::boxresponse);
  showAt(&view, GetParam(), 360);
  EXPECT_TRUE(savePng(&view, QStringLiteral("rtree_empty_%1").arg(GetParam())));
  // No rows: the placeholder fills the list.
  EXPECT_EQ(view.rowCount(), 0);
  EXPECT_TRUE(view.nodes().isEmpty());
  TIXO_EXPECT_ALL_SHOWN(&view, "the empty tree at " + std::to_string(GetParam()));
}

TEST_P(ListsRender, TheFriendPickerSheet) {
  VekoListCardModel checks;
  BoxShareToFriendView::Options options;
  options.checkModel = &checks;
  BoxShareToFriendView picker(
      false, {}, [](const tixo::Json&) {}, QStringLiteral("결재대상 선택"), true, false, options);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return picker.isStarted(); }));
  picker.pick(picker.wholeData()[3]);
  showAt(&picker, GetParam(), 620);
  EXPECT_TRUE(savePng(&picker, QStringLiteral("friend_picker_%1").arg(GetParam())));
  // The title in the bar, a row a member, the one picked counted.
  ASSERT_TRUE(picker.bar());
  EXPECT_EQ(picker.bar()->title(), QStringLiteral("결재대상 선택"));
  EXPECT_EQ(picker.rows().size(), picker.searchedData().size());
  EXPECT_EQ(picker.selectedCount(), 1);
  // The picker keys what it selects by the member's group and user code.
  const UserPtr& picked = picker.wholeData()[3];
  EXPECT_EQ(picker.selectionCodes(), QStringList{picked->groupCode + QLatin1Char('_') + picked->userCode});
  EXPECT_TRUE(picker.searchField()->isVisible());
  TIXO_EXPECT_ALL_SHOWN(&picker, "the friend picker at " + std::to_string(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Widths, ListsRender, ::testing::Values(390, 1000));

}  // namespace
