// The page item layer on its own: the movable items' drags (clamped to the
// page, the axis lock, the copy-drag), resizing, taps, the two icons, the
// selection cage and the transform drag, preview and approval layers, and
// the corner marker.

#include "box/answer/box_input_item.h"
#include "page_support.h"

#include <QDialog>
#include <QImage>

using namespace box_page_test;
using tixo::box::box_keys::controlLeft;
using tixo::box::box_keys::shiftLeft;

namespace {

// Exercises the page layer with simulated pointer input and checks positions, sizes, selection and
// undo codes in the holder. Each case puts items into the holder in page units, shows them through
// a PageHarness with a scale and an offset, then drags or taps at screen points. Modifier keys are
// held on the harness before the gesture begins. Undo entries are counted by code, because a
// gesture of many moves should leave a single one. The later cases cover the selection frame, the
// static layers for preview and approval, and painting.
int count(const QStringList& codes, const QString& code) { return int(codes.count(code)); }

}  // namespace

TEST(PageLayer, ADragPastTheRightEdgeStopsAtTheEdgeAndAboveTheTopAtZero) {
  signInMember();
  const MovableBoxDataPtr box = item(QRectF(1000, 100, 200, 100));
  PageHarness page(0.5, QPointF(10, 20));
  // The item's middle on screen: (10 + 1100 * 0.5, 20 + 150 * 0.5).
  const QPointF middle(560, 95);
  // At scale 0.5 the 400 screen pixels are 800 page units, which would put px at 1800; the page is
  // 1280 wide and the item 200, so it stops at 1080.
  page.drag({middle, middle + QPointF(5, 0), middle + QPointF(400, 0)});
  EXPECT_DOUBLE_EQ(holder().boxes.at(0)->px, 1280 - 200);
  EXPECT_DOUBLE_EQ(holder().boxes.at(0)->py, 100);
  EXPECT_TRUE(holder().boxes.at(0)->isSelected);  // a drag selects what it moves
  // The item has moved, so its middle is worked out anew from px 1080: 10 + 1180 * 0.5 = 600 on
  // screen.
  const QPointF now(10 + (1080 + 100) * 0.5, 95);
  page.drag({now, now + QPointF(0, -5), now + QPointF(0, -300)});
  EXPECT_DOUBLE_EQ(holder().boxes.at(0)->py, 0);
  // One entry for each of the two drags, however many moves a drag had.
  EXPECT_EQ(count(undoCodes(), MovableBoxScreen::kMoveUndoCode), 2);
}

TEST(PageLayer, AnItemWiderThanThePageEndsAtANegativeX) {
  signInMember();
  item(QRectF(0, 100, 1300, 100));
  PageHarness page;
  page.drag({QPointF(600, 150), QPointF(605, 150), QPointF(700, 150)});
  // The right edge wins over the left: 1280 - 1300 = -20, so the item ends flush with the right
  // side and sticks out on the left.
  EXPECT_DOUBLE_EQ(holder().boxes.at(0)->px, -20);
}

TEST(PageLayer, ControlLocksTheAxisThePointerMovedFurtherAlong) {
  signInMember();
  item(QRectF(100, 100, 100, 100));
  holder().addSelection(0);
  PageHarness page;
  page.hold(controlLeft());
  // The pointer goes 50 across and 10 down in all, so only px changes, from 100 to 150.
  page.drag({QPointF(150, 150), QPointF(160, 152), QPointF(200, 160)});
  EXPECT_DOUBLE_EQ(holder().boxes.at(0)->px, 150);
  EXPECT_DOUBLE_EQ(holder().boxes.at(0)->py, 100);  // the saved y
  // Further down than across: the vertical axis.
  page.drag({QPointF(200, 150), QPointF(201, 160), QPointF(205, 230)});
  EXPECT_DOUBLE_EQ(holder().boxes.at(0)->px, 150);
  EXPECT_DOUBLE_EQ(holder().boxes.at(0)->py, 180);
}

TEST(PageLayer, ShiftDragCopiesTheSelectionOnceAndDragsTheCopies) {
  signInMember();
  item(QRectF(100, 100, 100, 80), QStringLiteral("text"), QStringLiteral("가"));
  item(QRectF(300, 100, 100, 80), QStringLiteral("text"), QStringLiteral("나"));
  item(QRectF(500, 100, 100, 80), QStringLiteral("text"), QStringLiteral("다"));
  for (int i = 0; i < 3; ++i) holder().addSelection(i);
  PageHarness page;
  page.hold(shiftLeft());
  // The copies are made once although the drag has several moves. The whole way is (60, 40), so
  // the first copy ends at 160, 140.
  page.drag({QPointF(150, 140), QPointF(155, 143), QPointF(180, 160), QPointF(210, 180)});
  ASSERT_EQ(holder().boxes.size(), 6);
  for (int i = 0; i < 3; ++i) {
    EXPECT_DOUBLE_EQ(holder().boxes.at(i)->px, 100 + 200 * i) << "the source " << i << " stays";
    EXPECT_DOUBLE_EQ(holder().boxes.at(i)->py, 100);
    EXPECT_DOUBLE_EQ(holder().boxes.at(3 + i)->px, 160 + 200 * i) << "the copy " << i << " follows";
    EXPECT_DOUBLE_EQ(holder().boxes.at(3 + i)->py, 140);
  }
  ASSERT_EQ(holder().selectedBoxes.size(), 3);
  // The selection passes from the sources to the copies, which are appended as items 3 to 5; that
  // is what lets the rest of the drag move them and not the originals.
  for (const auto& s : holder().selectedBoxes) EXPECT_GE(s->index, 3);
  EXPECT_EQ(count(undoCodes(), MovableBoxScreen::kMoveUndoCode), 1);
}

TEST(PageLayer, ShiftWithControlMovesWithTheAxisLockAndCopiesNothing) {
  signInMember();
  item(QRectF(100, 100, 100, 80));
  holder().addSelection(0);
  PageHarness page;
  page.hold(shiftLeft());
  page.hold(controlLeft());
  // With both keys down the lock wins over the copy: the pointer moves (40, 5), px becomes 140 and
  // py stays.
  page.drag({QPointF(150, 140), QPointF(160, 141), QPointF(190, 145)});
  ASSERT_EQ(holder().boxes.size(), 1);
  EXPECT_DOUBLE_EQ(holder().boxes.at(0)->px, 140);
  EXPECT_DOUBLE_EQ(holder().boxes.at(0)->py, 100);
}

TEST(PageLayer, ADraggedChildStaysInsideItsContainer) {
  signInMember();
  const MovableBoxDataPtr group =
      item(QRectF(200, 200, 300, 100), QStringLiteral("radio"), QStringLiteral("성별"));
  group->radioItems.append(tixo::Json{{"name", "남"}, {"value", false}});
  item(QRectF(10, 10, 36, 36), QStringLiteral("checkbox"), QString(), 1, group->index);
  PageHarness page;
  // The mark's middle: container corner + (28, 28).
  page.drag({QPointF(228, 228), QPointF(232, 228), QPointF(900, 900)});
  // A child's position is relative to its container, so the limits are the container's size less
  // the mark's: 264 across and 64 down.
  EXPECT_DOUBLE_EQ(holder().boxes.at(1)->px, 300 - 36);
  EXPECT_DOUBLE_EQ(holder().boxes.at(1)->py, 100 - 36);
  EXPECT_EQ(holder().boxes.size(), 2);  // a child never copies
}

TEST(PageLayer, TheCornerGripAndTheBarsResizeWithTheirMinimums) {
  signInMember();
  item(QRectF(100, 100, 200, 100));
  item(QRectF(100, 400, 200, 30));
  holder().addSelection(0);
  PageHarness page;
  // The grip: the bottom-right 20 x 20 of a focused item.
  page.drag({QPointF(295, 195), QPointF(305, 205), QPointF(345, 225)});
  EXPECT_DOUBLE_EQ(holder().boxes.at(0)->width, 250);
  EXPECT_DOUBLE_EQ(holder().boxes.at(0)->height, 130);
  EXPECT_EQ(undoCodes().last(), MovableBoxScreen::kSizeUndoCode);
  // The corner is at (350, 230) by now, so the grip moved with it. The pull to the far corner
  // would give negative sizes, and both stop at 24.
  page.drag({QPointF(345, 225), QPointF(349, 229), QPointF(5, 5)});
  EXPECT_DOUBLE_EQ(holder().boxes.at(0)->width, 24);
  EXPECT_DOUBLE_EQ(holder().boxes.at(0)->height, 24);

  // Item 0 is unselected first, so that the next drag works on item 1 alone.
  holder().clearSelection(QStringLiteral("test"));
  holder().addSelection(1);
  // A 30-high item has a bottom bar 2 high; one update may shrink it to 10.
  page.drag({QPointF(150, 429), QPointF(150, 329)});
  EXPECT_DOUBLE_EQ(holder().boxes.at(1)->height, 10);
  EXPECT_EQ(undoCodes().last(), MovableBoxScreen::kHeightUndoCode);
  // Below 24 an update only raises it to 24.
  page.drag({QPointF(150, 409), QPointF(150, 300)});
  EXPECT_DOUBLE_EQ(holder().boxes.at(1)->height, 24);
}

TEST(PageLayer, TapsSelectAloneOrWithShiftAndUnselect) {
  signInMember();
  item(QRectF(100, 100, 100, 100));
  item(QRectF(300, 100, 100, 100));
  item(QRectF(500, 100, 100, 100));
  PageHarness page;
  page.tap(QPointF(150, 150));
  // Without Shift a tap replaces the selection, so item 0 is dropped and only item 1 remains.
  page.tap(QPointF(350, 150));
  ASSERT_EQ(holder().selectedBoxes.size(), 1);
  EXPECT_EQ(holder().selectedBoxes.first()->index, 1);
  EXPECT_TRUE(holder().workSpaceOn());
  page.hold(shiftLeft());
  page.tap(QPointF(550, 150));
  // Back on item 0 with Shift still held: it joins items 1 and 2, which makes three.
  page.tap(QPointF(160, 160));
  EXPECT_EQ(holder().selectedBoxes.size(), 3);
  page.tap(QPointF(560, 160));  // Shift on a selected item removes only it
  ASSERT_EQ(holder().selectedBoxes.size(), 2);
  EXPECT_FALSE(holder().boxes.at(2)->isSelected);
  EXPECT_TRUE(holder().boxes.at(0)->isSelected);
}

TEST(PageLayer, TheDeleteIconDeletesWithUndoAndTheCopyIconCopiesBesideWithout) {
  signInMember();
  item(QRectF(100, 100, 200, 100), QStringLiteral("text"), QStringLiteral("이름"));
  item(QRectF(100, 600, 200, 60), QStringLiteral("text"), QStringLiteral("학년"));
  PageHarness page;
  holder().setFocus(1);
  const QStringList before = undoCodes();
  // Copy: 18 x 18 at the top right, 10 in from the edge of a low item.
  page.tap(QPointF(280, 608));
  ASSERT_EQ(holder().boxes.size(), 3);
  // The copy starts where the source ends, at 100 + 200, on the same height.
  EXPECT_DOUBLE_EQ(holder().boxes.at(2)->px, 300);
  EXPECT_DOUBLE_EQ(holder().boxes.at(2)->py, 600);
  // Unlike deleting, copying by the icon leaves the undo list as it was.
  EXPECT_EQ(undoCodes(), before);
  holder().setFocus(0);
  page.tap(QPointF(106, 106));
  ASSERT_EQ(holder().boxes.size(), 2);
  // Item 0 is gone and the rest moved up, so the former item 1 is now at position 0.
  EXPECT_EQ(holder().boxes.at(0)->name, QStringLiteral("학년"));
  EXPECT_EQ(undoCodes().last(), MovableBoxScreen::kDeleteUndoCode);
}

TEST(PageLayer, APressOffTheItemsIsLeftToThePage) {
  signInMember();
  item(QRectF(100, 100, 100, 100));
  PageHarness page;
  // The event is built by hand because its accepted flag has to be read after it was sent; QTest's
  // helpers do not give the event back.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(700, 700), page.layer->mapToGlobal(QPointF(700, 700)),
                    Qt::LeftButton, Qt::LeftButton, {});
  QApplication::sendEvent(page.layer, &press);
  EXPECT_FALSE(press.isAccepted());
  EXPECT_TRUE(page.layer->hitsItem(QPointF(150, 150)));
  EXPECT_FALSE(page.layer->hitsItem(QPointF(250, 150)));
}

TEST(SelectionFrame, TheCageSelectsWhatItOverlapsInPageUnitsAndEndsSelectMode) {
  signInMember();
  item(QRectF(150, 250, 10, 10), QStringLiteral("text"), QStringLiteral("안"));
  // The cage below covers x 80 to 200 in page units, so this item at 201 is one unit outside, and
  // the next one, ending at exactly 80, only touches the edge. Neither counts as overlapped.
  item(QRectF(201, 250, 10, 10), QStringLiteral("text"), QStringLiteral("밖"));
  item(QRectF(60, 250, 20, 10), QStringLiteral("text"), QStringLiteral("닿음"));
  PageHarness page(0.5);
  holder().setSelectMode(true);
  SelectionShape* shape = page.layer->selectionShape();
  EXPECT_EQ(shape->frameRect(), QRectF(0, 0, 640, 905)) << "the frame covers the page";
  // Drawn from right to left, so the corners must be put in order: screen x 40 to 100 and y 100 to
  // 160 are page x 80 to 200 and y 200 to 320 at scale 0.5.
  page.drag(shape, {QPointF(100, 100), QPointF(70, 130), QPointF(40, 160)});
  ASSERT_EQ(holder().selectedBoxes.size(), 1);
  EXPECT_EQ(holder().selectedBoxes.first()->name, QStringLiteral("안"));
  EXPECT_FALSE(holder().selectMode);
  EXPECT_FALSE(shape->isDragging());
}

TEST(SelectionFrame, AQuarterWidthTransformDragDoublesTheWidthsAndLeavesTransformMode) {
  signInMember();
  item(QRectF(100, 100, 100, 50));
  item(QRectF(300, 200, 50, 40));
  holder().addSelection(0);
  holder().addSelection(1);
  PageHarness page;
  holder().setTransformMode(true);
  SelectionShape* shape = page.layer->selectionShape();
  // The points are given on the layer but QTest wants them in the shape's own coordinates; mapping
  // at each call keeps them right wherever the shape lies at that moment.
  const auto local = [&](QPointF p) { return shape->mapFrom(page.layer, p.toPoint()); };
  QTest::mousePress(shape, Qt::LeftButton, {}, local(QPointF(400, 400)));
  QTest::mouseMove(shape, local(QPointF(560, 400)));
  QTest::mouseMove(shape, local(QPointF(720, 400)));
  // Read before the release, which sets the factors back to 1. The pointer went 320 of the 1280
  // across, which doubles the width, and not down at all, so the height factor is 1.
  EXPECT_EQ(shape->factors(), QPointF(2, 1));
  QTest::mouseRelease(shape, Qt::LeftButton, {}, local(QPointF(720, 400)));
  EXPECT_DOUBLE_EQ(holder().boxes.at(0)->width, 200);
  EXPECT_DOUBLE_EQ(holder().boxes.at(1)->width, 100);
  // Positions stretch from the left edge of the selection at 100: 100 + (300 - 100) * 2 = 500.
  EXPECT_DOUBLE_EQ(holder().boxes.at(1)->px, 500);
  EXPECT_DOUBLE_EQ(holder().boxes.at(1)->height, 40);
  EXPECT_FALSE(holder().transformMode);
  EXPECT_EQ(count(undoCodes(), MovableBoxScreen::kTransformUndoCode), 1);
  EXPECT_EQ(shape->factors(), QPointF(1, 1));
}

TEST(SelectionFrame, ATransformDragWithNothingSelectedChangesNothing) {
  signInMember();
  item(QRectF(100, 100, 100, 50));
  PageHarness page;
  holder().setTransformMode(true);
  SelectionShape* shape = page.layer->selectionShape();
  page.drag(shape, {QPointF(400, 400), QPointF(720, 400)});
  EXPECT_DOUBLE_EQ(holder().boxes.at(0)->width, 100);
  // Only a drag that had something to transform ends the mode, so it stays on here.
  EXPECT_TRUE(holder().transformMode);
  EXPECT_EQ(count(undoCodes(), MovableBoxScreen::kTransformUndoCode), 0);
  EXPECT_EQ(shape->frameRect(), QRectF(0, 0, 1280, 1810)) << "spread over the page again";
}

TEST(PageLayer, PreviewShowsFillInItemsAndTheApprovalLayerOnlyApprovalItems) {
  signInMember();
  item(QRectF(100, 100, 200, 60), QStringLiteral("text"), QStringLiteral("이름"));
  const MovableBoxDataPtr approval =
      item(QRectF(100, 300, 300, 80), QStringLiteral("approval"), QStringLiteral("결재"));
  approval->targetUserCodes = {QStringLiteral("UNDEFINED")};
  item(QRectF(10, 10, 36, 36), QStringLiteral("signature"), QString(), 1, approval->index);
  item(QRectF(100, 100, 50, 50), QStringLiteral("text"), QStringLiteral("다른 쪽"), 2);
  holder().boxDocument = BoxMain::reset(kGroup, kMe);

  PageHarness editing;
  EXPECT_TRUE(editing.layer->staticItems().isEmpty());
  holder().setPreviewMode(true);
  // Lets the layer handle the pending events of the mode change before its static items are
  // counted.
  QApplication::processEvents();
  // The text and the approval item of page 1. The signature belongs to the approval item and is
  // not counted by itself, and the other text is on page 2.
  EXPECT_EQ(editing.layer->staticItems().size(), 2);

  MovableBoxScreen::Options form;
  form.isFormWritingMode = true;
  PageHarness writing(1, QPointF(), form);
  EXPECT_EQ(writing.layer->staticItems().size(), 1) << "form writing leaves the approval item out";

  MovableBoxScreen::Options approvals;
  approvals.isApprovalFlag = true;
  PageHarness approving(1, QPointF(), approvals);
  ASSERT_EQ(approving.layer->staticItems().size(), 1);
  EXPECT_EQ(approving.layer->staticItems().first()->item()->type, QStringLiteral("approval"));
  EXPECT_FALSE(approving.layer->selectionShape()->isVisible());
}

TEST(PageLayer, CheckBoxesAreDrawn36SquareAndGroupsCarryANameTag) {
  signInMember();
  const MovableBoxDataPtr group = item(QRectF(200, 300, 400, 100), QStringLiteral("radio"), QString());
  const MovableBoxDataPtr mark =
      item(QRectF(10, 10, 80, 50), QStringLiteral("checkbox"), QString(), 1, group->index);
  PageHarness page;
  // The mark was stored as 80 x 50; the redraw writes the fixed size back into the item, not just
  // onto the screen.
  holder().boxRedraw();
  EXPECT_DOUBLE_EQ(holder().boxes.at(1)->width, 36);
  EXPECT_DOUBLE_EQ(holder().boxes.at(1)->height, 36);
  const QImage shot = page.host()->grab().toImage();
  // The tag: a black pill 32 high ending one pixel above the group.
  EXPECT_EQ(QColor(shot.pixel(203, 300 - 17)).value(), 0);
  // The group's corner (200, 300) plus the mark's own (10, 10), since a child is placed relative
  // to its parent.
  EXPECT_EQ(page.layer->itemRect(*holder().boxes.at(1)), QRectF(210, 310, 36, 36));
}

TEST(StarMarker, IsTheLowerRightHalfOfItsArea) {
  const QPainterPath path = StarPainter::path(QSizeF(20, 42));
  // A start point, two lines and the line that closes the triangle.
  ASSERT_EQ(path.elementCount(), 4);
  EXPECT_EQ(QPointF(path.elementAt(0)), QPointF(20, 0));
  EXPECT_EQ(QPointF(path.elementAt(1)), QPointF(0, 42));
  EXPECT_EQ(QPointF(path.elementAt(2)), QPointF(20, 42));
  EXPECT_TRUE(path.contains(QPointF(18, 40)));
  EXPECT_FALSE(path.contains(QPointF(2, 2)));
}
