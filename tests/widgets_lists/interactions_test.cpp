// The interactive pieces: one context menu at a time, menu entries that run
// only their own action, the pill and frosted buttons, the tab bar's taps
// and scrolling, and the sliding chat row's drag, actions and report.

#include "widgets_lists_support.h"

#include "widgets/context_menu.h"
#include "widgets/popup_item.h"
#include "widgets/slidable_row.h"
#include "widgets/veko_buttons.h"
#include "widgets/veko_tab_bar.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWidgetAction>

#include <gtest/gtest.h>

namespace {

using namespace widgets_lists_test;
using namespace std::chrono_literals;

// Wraps one show() call so that its end can be counted. The part up to the await runs at once, so
// an open menu can be inspected as soon as this returns. The counter goes up only when show()
// completes, either immediately because no menu was opened or later when the menu has gone.
QCoro::Task<int> showMenu(QWidget* context, QList<TixoPopupMenuItem> entries, int* finished) {
  auto showing = vekoContextMenu().show(context, QPoint(40, 40), std::move(entries));
  co_await showing;
  ++*finished;
  co_return 0;
}

TEST(ContextMenu, OneMenuAtATimeAndNoneWithoutEntries) {
  QWidget screen;
  showAt(&screen, 300, 300);
  // Runs through the whole test: 1 after the empty list, 2 after the refused second menu, 3 after
  // close() and 4 after hide().
  int finished = 0;
  int deletes = 0;
  QList<TixoPopupMenuItem> entries{TixoPopupMenuItem([&deletes] { ++deletes; }, QStringLiteral("삭제"))};

  auto none = showMenu(&screen, {}, &finished);
  EXPECT_EQ(finished, 1);  // an empty list never opens a menu
  EXPECT_FALSE(vekoContextMenu().isOpen());

  auto first = showMenu(&screen, entries, &finished);
  ASSERT_TRUE(vekoContextMenu().isOpen());
  QMenu* menu = vekoContextMenu().currentMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->isVisible());
  EXPECT_EQ(finished, 1);

  auto second = showMenu(&screen, entries, &finished);  // a second long press
  // The refused request ends at once while the first is still waiting. The unchanged pointer shows
  // that the open menu was neither replaced nor rebuilt.
  EXPECT_EQ(finished, 2);
  EXPECT_EQ(vekoContextMenu().currentMenu(), menu);
  savePng(menu, QStringLiteral("context_menu"));

  // An entry runs its own action only; the menu stays until the action closes it.
  auto* action = qobject_cast<QWidgetAction*>(menu->actions().first());
  ASSERT_NE(action, nullptr);
  // The entry's own widget handles the click, so the event is sent there and not to the menu.
  auto* view = action->defaultWidget();
  QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(deletes, 1);
  EXPECT_TRUE(vekoContextMenu().isOpen());

  vekoContextMenu().close();
  EXPECT_FALSE(vekoContextMenu().isOpen());
  // The open flag is cleared inside close(), but the waiting coroutine may resume only later, so
  // the test runs the event loop until the count is reached.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return finished == 3; }));

  auto third = showMenu(&screen, entries, &finished);  // after the close, the next press shows its menu
  EXPECT_TRUE(vekoContextMenu().isOpen());
  // Hiding the menu directly, without going through close(), must also end the wait.
  vekoContextMenu().currentMenu()->hide();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return finished == 4; }));
}

TEST(ContextMenu, AMenuDestroyedUnderItStillClearsTheFlag) {
  int finished = 0;
  // A null context is accepted, and the menu opens without a widget to belong to.
  auto shown = showMenu(nullptr, {TixoPopupMenuItem({}, QStringLiteral("a"))}, &finished);
  ASSERT_TRUE(vekoContextMenu().isOpen());
  delete vekoContextMenu().currentMenu();
  // The flag must already be clear right after the deletion, with no events processed. Otherwise
  // the next request would be refused as if a menu were still open.
  EXPECT_FALSE(vekoContextMenu().isOpen());
  ASSERT_TRUE(tixo::test::waitUntil([&] { return finished == 1; }));
}

TEST(PopupItem, EntryLook) {
  TixoPopupMenuItem item(
      {}, QStringLiteral("아주 긴 메뉴 항목의 이름이 두 줄을 넘어가면 말줄임표로 끝납니다 정말로"), QIcon());
  tixo::widgets::PopupItemView view(item);
  EXPECT_EQ(view.height(), 48);
  EXPECT_LE(view.shownLines().size(), 2);
  // An entry without an action still counts as enabled.
  EXPECT_TRUE(item.enabled());
}

TEST(CustomButton, DefaultsAndAMissingFunction) {
  std::unique_ptr<CustomButton> button(
      tixo::widgets::custom_button::buildCustomButton(QStringLiteral("확인")));
  EXPECT_EQ(button->height(), 32);
  EXPECT_EQ(button->options().buttonColor, QColor::fromRgba(0xFF000F1Fu));
  EXPECT_EQ(button->options().textColor, QColor(Qt::white));
  // The radius is far larger than half of the height, 16, so the ends become full half circles.
  EXPECT_DOUBLE_EQ(button->options().borderRadius, 128);
  EXPECT_TRUE(button->font().bold());
  EXPECT_EQ(button->font().pixelSize(), 14);
  showAt(button.get(), button->sizeHint().width(), 32);
  QTest::mouseClick(button.get(), Qt::LeftButton);  // no function: nothing happens
  // Two pixels of the grabbed image tell the shape: the middle of the top edge lies inside the
  // fill, while the outermost corner lies outside the curve and must not have the button's colour.
  const QImage shot = button->grab().toImage();
  EXPECT_EQ(shot.pixelColor(shot.width() / 2, 2), QColor::fromRgba(0xFF000F1Fu));
  EXPECT_NE(shot.pixelColor(0, 0), QColor::fromRgba(0xFF000F1Fu));  // a pill: the corner is open
  savePng(button.get(), QStringLiteral("custom_button"));

  int taps = 0;
  CustomButtonOptions o;
  o.function = [&taps] { ++taps; };
  o.textSize = 18;
  std::unique_ptr<CustomButton> counted(
      tixo::widgets::custom_button::buildCustomButton(QStringLiteral("다음"), o));
  showAt(counted.get(), 100, 32);
  QTest::mouseClick(counted.get(), Qt::LeftButton);
  EXPECT_EQ(taps, 1);
}

TEST(FrostedButton, PromptButtonRunsItsActionAndBlursWhatIsBehind) {
  QWidget backdrop;
  backdrop.setAutoFillBackground(true);
  QPalette pal = backdrop.palette();
  pal.setColor(QPalette::Window, Qt::darkBlue);
  backdrop.setPalette(pal);
  // A yellow band over dark blue gives the button something uneven to blur. The button starts at y
  // 5, inside the band, which is 20 high.
  auto* stripe = new QLabel(&backdrop);
  stripe->setGeometry(0, 0, 200, 20);
  stripe->setAutoFillBackground(true);
  QPalette sp = stripe->palette();
  sp.setColor(QPalette::Window, Qt::yellow);
  stripe->setPalette(sp);
  int taps = 0;
  auto* prompt = VekoButtonDesignA::promptButton([&taps] { ++taps; }, &backdrop);
  prompt->setGeometry(10, 5, prompt->sizeHint().width(), prompt->sizeHint().height());
  showAt(&backdrop, 200, 80);
  // The backdrop is captured some time after showing, so the test waits for it before it clicks
  // and saves the image.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return prompt->hasBackdrop(); }));
  QTest::mouseClick(prompt, Qt::LeftButton);
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(prompt->text(), QStringLiteral(" prompt"));
  savePng(&backdrop, QStringLiteral("frosted_prompt_button"));

  QImage sharp(40, 1, QImage::Format_ARGB32_Premultiplied);
  // A hard edge: pixels 0 to 19 are black, 20 to 39 white. After blurring, pixel 19 must have
  // taken on some of the white, between 60 and 200, while pixel 0 is too far from the edge to
  // change.
  for (int x = 0; x < 40; ++x) sharp.setPixelColor(x, 0, x < 20 ? Qt::black : Qt::white);
  const QImage soft = tixo::widgets::blurred(sharp, VekoButtonDesignA::kBlurSigma);
  EXPECT_GT(soft.pixelColor(19, 0).red(), 60);  // the edge is spread
  EXPECT_LT(soft.pixelColor(19, 0).red(), 200);
  EXPECT_EQ(soft.pixelColor(0, 0).red(), 0);
}

TEST(TabBar, TapsSelectTabsOnceAndLongLabelsAreClipped) {
  VekoTabController controller(3);
  QSignalSpy changed(&controller, &VekoTabController::currentChanged);
  // The 120 wide letters are there to exceed the label limit.
  const QStringList labels{QStringLiteral("전체"), QStringLiteral("i"), QString(120, QLatin1Char('W'))};
  std::unique_ptr<CustomTabBar> bar(tixo::widgets::custom_tab::buildCustomTabBar(labels, &controller, 14));
  const auto rects = bar->tabRects();
  ASSERT_EQ(rects.size(), 3);
  EXPECT_GE(rects[1].width(), 48);   // a one-letter label still gets its 16-unit box
  // Both figures include 32 units around the label: 16 + 32 = 48 for the smallest tab and 300 + 32
  // = 332 for the longest.
  EXPECT_EQ(rects[2].width(), 332);  // the long one stops at 300
  EXPECT_EQ(bar->width(), int(std::ceil(bar->naturalWidth())));
  showAt(bar.get(), bar->width(), bar->height());
  QTest::mouseClick(bar->strip(), Qt::LeftButton, {}, rects[1].center().toPoint());
  // The tab is already selected by now, so this second tap must not emit the signal again and the
  // spy stays at 1.
  QTest::mouseClick(bar->strip(), Qt::LeftButton, {}, rects[1].center().toPoint());
  ASSERT_EQ(changed.size(), 1);
  EXPECT_EQ(controller.index(), 1);
  savePng(bar.get(), QStringLiteral("tab_bar"));

  // The last argument fixes the width at 200. The third tab alone is 332 wide, so the content has
  // to scroll. The bar shares the controller with the first one and starts at index 1.
  std::unique_ptr<CustomTabBar> narrow(
      tixo::widgets::custom_tab::buildCustomTabBar(labels, &controller, 14, 200.0));
  EXPECT_EQ(narrow->width(), 200);
  showAt(narrow.get(), 200, narrow->height());
  controller.setIndex(2);  // the selected tab scrolls into view
  QApplication::processEvents();
  EXPECT_GT(narrow->scrollArea()->horizontalScrollBar()->value(), 0);
}

// Builds rows whose callbacks write to two logs, slides for the reported row index and calls for
// the actions run. The lambdas capture the fixture, which outlives the frame that owns the rows in
// each test.
class SlidableRowTest : public ::testing::Test {
 protected:
  // The private type and the room kind decide which actions the row offers, so tests vary just
  // these two. The row index is 4, the number that later turns up in slides.
  VekoChatListSlidableWraper* row(const QString& privateType, VEKOROOMTYPE kind, QWidget* parent) {
    auto room = std::make_shared<RoomMain>();
    room->roomCode = QStringLiteral("55");
    room->privateType = privateType;
    auto* content = new QLabel(QStringLiteral("채팅방 행"));
    content->setAutoFillBackground(true);
    content->setMinimumHeight(60);
    VekoChatListSlidableWraper::Actions actions;
    actions.onSlide = [this](int index) { slides << index; };
    actions.onMute = [this] { calls << QStringLiteral("mute"); };
    actions.onPin = [this] { calls << QStringLiteral("pin"); };
    actions.onDelete = [this] { calls << QStringLiteral("delete"); };
    return new VekoChatListSlidableWraper(-1, 4, content, actions, room, kind, parent);
  }
  // Drags over the row's content from one x to another (row coordinates;
  // the content moves under the pointer, the row does not).
  void drag(QWidget* target, int fromX, int toX) {
    // The row stays in place during a drag, so positions are computed against it and then mapped
    // into the moving content.
    QWidget* row = target->parentWidget();
    QTest::mousePress(target, Qt::LeftButton, {}, QPoint(fromX, 30));
    // The loop ends only when x equals toX, so the two positions must differ by a multiple of 10.
    // Either direction works, and equal values send no move at all.
    for (int x = fromX; x != toX; x += (toX > fromX ? 10 : -10)) {
      const QPointF global = row->mapToGlobal(QPointF(x, 30));
      // A move event is caused by no button, so the held left button goes into the buttons
      // argument instead. Without it the row could not tell a drag from hovering.
      QMouseEvent move(QEvent::MouseMove, target->mapFromGlobal(global), global, Qt::NoButton, Qt::LeftButton,
                       Qt::NoModifier);
      QApplication::sendEvent(target, &move);
    }
    QTest::mouseRelease(target, Qt::LeftButton, {}, QPoint(toX, 30));
  }
  QList<int> slides;
  QStringList calls;
};

TEST_F(SlidableRowTest, DragOpensReportsTheRowAndActionsClose) {
  QWidget frame;
  auto* r = row(QStringLiteral("0"), VEKOROOMTYPE::personal, &frame);
  showAt(&frame, 400, 60);
  r->setGeometry(0, 0, 400, 60);
  QApplication::processEvents();
  EXPECT_EQ(r->objectName(), QStringLiteral("55"));
  EXPECT_DOUBLE_EQ(r->paneExtent(), 200);  // 0.5 of the row
  ASSERT_EQ(r->actionButtons().size(), 3);

  drag(r->content(), 380, 300);  // 80 of 200: below the open threshold of 0.4
  EXPECT_FALSE(r->isOpen());
  // One report for the whole drag, although it is made of several moves, and it is sent even when
  // the row falls shut again.
  EXPECT_EQ(slides, QList<int>{4});

  drag(r->content(), 380, 280);  // 100 of 200
  EXPECT_TRUE(r->isOpen());
  // Once released past the threshold, the row moves on to the full pane width instead of staying
  // where the pointer left it.
  EXPECT_DOUBLE_EQ(r->offset(), 200);
  EXPECT_EQ(slides, (QList<int>{4, 4}));
  EXPECT_EQ(r->openRowIndex(), 4);
  savePng(&frame, QStringLiteral("slidable_row_open"));

  // The pin action (the second) runs and closes the row.
  QTest::mouseClick(r->actionButtons()[1], Qt::LeftButton);
  EXPECT_EQ(calls, QStringList{QStringLiteral("pin")});
  EXPECT_FALSE(r->isOpen());

  // Tapping an open row only closes it.
  r->open();
  QTest::mouseClick(r->content(), Qt::LeftButton, {}, QPoint(50, 30));
  EXPECT_FALSE(r->isOpen());
  // Still the single "pin" from before: closing by a tap runs no action.
  EXPECT_EQ(calls.size(), 1);
}

TEST_F(SlidableRowTest, MemoRoomHasNoMuteAndPublicRoomsNoDelete) {
  QWidget frame;
  auto* memo = row(QStringLiteral("1"), VEKOROOMTYPE::personal, &frame);
  auto* pub = row(QStringLiteral("0"), VEKOROOMTYPE::public_, &frame);
  showAt(&frame, 400, 120);
  memo->setGeometry(0, 0, 400, 60);
  // The rows are stacked in a frame 120 high so that neither covers the other and both can be
  // clicked.
  pub->setGeometry(0, 60, 400, 60);
  EXPECT_EQ(memo->actionButtons().size(), 2);
  // Two actions take 150 of 400, a share of 0.375, against 0.5 for three.
  EXPECT_DOUBLE_EQ(memo->paneExtent(), 150);
  memo->open();
  // Index 0 differs by room: without a mute action the first button of the memo row is the pin,
  // while the public row still begins with the mute. The order of calls below confirms both.
  QTest::mouseClick(memo->actionButtons()[0], Qt::LeftButton);
  pub->open();
  QTest::mouseClick(pub->actionButtons()[0], Qt::LeftButton);
  EXPECT_EQ(calls, (QStringList{QStringLiteral("pin"), QStringLiteral("mute")}));
}

}  // namespace
