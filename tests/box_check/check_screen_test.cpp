// The check screen as a widget: the teacher opens her sent box, sees who
// answered in the receiver tiles and the chart, opens one student's answers
// over the page, reads the response list and the data sheet, and closes;
// each state is saved as a picture at a phone's, a tablet's and a
// desktop's width (screens/ beside the test program).

#include "box_check_support.h"

#include <QDialog>

#include "box/answer/box_input_item.h"
#include "box/check/check_install.h"
#include "box/check/check_panels.h"
#include "box/check/response_check_view.h"
#include "box/lists/tixo_rtree_view.h"
#include "foundation/labels_locale.h"
#include "models/model_group.h"
#include "state/veko_interface_provider.h"
#include "support/screen_check.h"
#include "support/screens.h"
#include "widgets/navigator.h"

#include <QAbstractButton>
#include <QTableWidget>

using namespace box_check_test;
using tixo::box::box_check::ContentTab;

namespace {

// Runs its tests once per window width, which GetParam() returns. SetUp fills the singletons and
// hooks the screen reads; TearDown empties the hooks but leaves the singletons, whose box, answers
// and group the next SetUp replaces.
class CheckScreen : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    // Comes before the answers are made: answer() looks names up in this pool and would otherwise
    // call all three students 김하늘.
    installPool(teacher());
    installBackground();
    auto group = std::make_shared<GroupMain>(kGroup, QStringLiteral("새빛초등학교"), QString(), QString(),
                                             false, false);
    VEKO_INTERFACE_INSTANCE().userGroups = {group};
    VEKO_INTERFACE_INSTANCE().setCurrentGroupInfo(group);
    box = messageBox();
    poolAnswers(box, {answer(box, QStringLiteral("21"), QStringLiteral("DONE")),
                      answer(box, QStringLiteral("22"), QStringLiteral("WORKING")),
                      answer(box, QStringLiteral("23"), QStringLiteral("UNREAD"))});
    box->receivers.getTargetUserList();
  }
  void TearDown() override {
    // The hooks are shared by the whole program; left in place they would still answer for tests
    // that run later.
    tixo::box::box_check_hooks::setDownloadBackground({});
    tixo::box::box_check_hooks::setFetchResponses({});
    tixo::box::box_check_hooks::setSyncBoxPools({});
    tixo::box::box_check_hooks::setMarkResponseStatus({});
  }

  // The caller owns the view. Its onClose holds a pointer to this fixture, so the view must not
  // outlive the test; as a local of the test body it does not.
  std::unique_ptr<LayoutBoxResponseCheckView> show() {
    ResponseCheckState::Params p;
    p.boxMain = box;
    p.treeTabs = {QStringLiteral("우리의 방"), QStringLiteral("나만의 방"), QStringLiteral("친구")};
    p.onClose = [this] { ++closes; };
    auto view = std::make_unique<LayoutBoxResponseCheckView>(p);
    view->resize(GetParam(), 800);
    view->show();
    // The background is loaded asynchronously, so the event loop has to run until the document is
    // there. This is EXPECT because ASSERT returns without a value and cannot be used in a
    // function that returns one; after a timeout the view still comes back, without a document.
    EXPECT_TRUE(tixo::test::waitUntil([&] { return view->state()->pdfDocument() != nullptr; },
                                      tixo::test::kWaitBound));
    QApplication::processEvents();
    return view;
  }

  // Handling one event can post others, such as a layout request after a resize, so a single round
  // may leave the widgets half arranged.
  void settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }

  BoxMainPtr box;
  // The screen's alerts, closed through their button.
  tixo::test::DialogAnswerer alerts;
  // Counts the onClose calls, so a test can tell one close from two.
  int closes = 0;
};

TEST_P(CheckScreen, TheTeacherReviewsHerSentBox) {
  const int width = GetParam();
  auto view = show();
  ResponseCheckState* s = view->state();
  ASSERT_TRUE(s->isStatusView);
  // Who answered: the person tiles with their rings, and the chart.
  auto* persons = view->findChild<BoxReceiversPersonTreeView*>();
  ASSERT_TRUE(persons);
  ASSERT_TRUE(persons->tree());
  const QList<RTreeNodePtr>& tiles = persons->tree()->nodes();
  // The tiles follow the receiver order 21, 22, 23, whose answers are DONE, WORKING and UNREAD.
  // ASSERT stops here if one is missing, since the lines below index the list.
  ASSERT_EQ(tiles.size(), 3);
  EXPECT_EQ(tiles[0]->title, "김하늘");
  EXPECT_EQ(tiles[0]->isUnread, std::nullopt);  // submitted
  EXPECT_EQ(tiles[1]->isUnread, false);         // writing
  EXPECT_EQ(tiles[2]->isUnread, true);          // not opened
  auto* chart = view->findChild<CustomBarChart*>();
  ASSERT_TRUE(chart);
  EXPECT_EQ(chart->data()[1].count, 1);
  settle();
  EXPECT_TRUE(savePng(view.get(), QStringLiteral("check_status_%1").arg(width)));
  TIXO_EXPECT_ALL_SHOWN(view.get(), "the check screen's status at " + std::to_string(width));

  // A double tap on the student who submitted opens her answers.
  persons->onDoubleTabItem(RTreeData(tiles[0]->user()));
  // The answer may arrive after the call has returned, so the test waits for the selection and
  // then lets the page lay itself out before counting items.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return s->selectedResponse != nullptr; }, tixo::test::kWaitBound));
  settle();
  EXPECT_FALSE(s->isStatusView);
  EXPECT_EQ(s->selectedContentRole(), ContentTab::Page);
  ASSERT_TRUE(view->pageView());
  const QList<BoxInputItem_static*>& items = view->pageView()->items();
  ASSERT_EQ(items.size(), 4);  // page 1's items
  // Item 0 is the Name field; its value went from the user pool through answer() into the
  // response.
  EXPECT_EQ(items[0]->item()->value, "김하늘");
  // Fitted and centred: the items sit on the shown page.
  const QRect page(s->pdfOffset.toPoint(), QSize(int(s->pageWidth), int(s->pageHeight)));
  // Two pixels of slack absorb the rounding: toPoint rounds the offset while int() cuts the size.
  // geometry() is relative to the item's parent, so the test relies on pdfOffset being measured
  // from that same origin.
  for (BoxInputItem_static* it : items)
    EXPECT_TRUE(page.adjusted(-2, -2, 2, 2).contains(it->geometry())) << width;
  EXPECT_TRUE(savePng(view.get(), QStringLiteral("check_answer_%1").arg(width)));
  TIXO_EXPECT_ALL_SHOWN(view.get(), "the check screen's answer at " + std::to_string(width));

  // The response list holds the submitted answer only; the data sheet its row.
  s->setContentTabIndex(0);
  settle();
  auto* overview = view->findChild<BoxResponseOverView*>();
  ASSERT_TRUE(overview);
  ASSERT_EQ(overview->nodes().size(), 1);
  EXPECT_EQ(overview->nodes()[0]->title, "[김하늘] 현장체험학습 신청서");
  EXPECT_TRUE(savePng(view.get(), QStringLiteral("check_list_%1").arg(width)));
  TIXO_EXPECT_ALL_SHOWN(view.get(), "the check screen's answer list at " + std::to_string(width));
  // Tab positions follow the owner's order from chooseTabs: 0 is the response list, 1 the data
  // sheet, 2 the page.
  s->setContentTabIndex(1);
  settle();
  auto* sheet = view->findChild<BoxResponseDataOverView*>();
  ASSERT_TRUE(sheet);
  ASSERT_TRUE(sheet->table());
  EXPECT_EQ(sheet->table()->rowCount(), 1);
  // Column 2 is Day: the writer is column 0 and the Name of page 1 is column 1.
  EXPECT_EQ(sheet->table()->item(0, 2)->text(), "2024년 3월 5일");
  EXPECT_TRUE(savePng(view.get(), QStringLiteral("check_sheet_%1").arg(width)));

  // Closing from the menu bar.
  ADMIN_CENTRAL_PROVIDER::instance().currentSelectionRTreeNodes = {tixo::Json{{"userlist", {"3_21"}}}};
  // A selection was stored just before, so finding it empty afterwards shows that closing cleared
  // it. onClose merely counts here, which keeps the view alive for the checks that follow.
  s->exitEditEnvironment();
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(ADMIN_CENTRAL_PROVIDER::instance().currentSelectionRTreeNodes.isEmpty());
  EXPECT_TRUE(BOX_INTERFACE_PROVIDER::instance().sketches.isEmpty());
}

TEST_P(CheckScreen, TheMenuBarInEnglishKeepsItsCloseButtonInsideTheWindow) {
  // "Close" was once clipped at the right edge at 390 px.
  const int width = GetParam();
  // Set before show() builds the view, so its labels are created in English and the search for
  // "Close" below can match.
  tixo::app_locale::set(tixo::AppLocale{QStringLiteral("en"), QStringLiteral("US")});
  // Covers the status and the answer state in the main window. In the box window the inner loop
  // ends after the status state if no tiles are visible, as there is nothing to tap.
  for (bool subWindow : {false, true}) {
    SCOPED_TRACE(subWindow ? "in the box window" : "in the main window");
    VEKO_INTERFACE_INSTANCE().issubwindow = subWindow;
    // A new view for either window kind, built after issubwindow is set.
    auto view = show();
    ResponseCheckState* s = view->state();
    for (bool answerShown : {false, true}) {
      if (answerShown) {
        auto* persons = view->findChild<BoxReceiversPersonTreeView*>();
        if (!persons || !persons->tree() || !persons->isVisible()) break;  // the box window shows no tiles
        // The first tile is student 21, the one whose answer is DONE.
        persons->onDoubleTabItem(RTreeData(persons->tree()->nodes()[0]->user()));
        ASSERT_TRUE(
            tixo::test::waitUntil([&] { return s->selectedResponse != nullptr; }, tixo::test::kWaitBound));
      }
      settle();
      EXPECT_TRUE(
          savePng(view.get(), QStringLiteral("check_bar_en_%1_%2_%3")
                                  .arg(subWindow ? QStringLiteral("window") : QStringLiteral("main"))
                                  .arg(answerShown ? QStringLiteral("answer") : QStringLiteral("status"))
                                  .arg(width)));
      // Hidden buttons may carry the same text, so only visible ones count; if several match, the
      // last one found is used.
      QAbstractButton* close = nullptr;
      for (auto* b : view->findChildren<QAbstractButton*>())
        if (b->isVisible() && b->text() == QStringLiteral("Close")) close = b;
      ASSERT_TRUE(close);
      // A button's position is relative to its parent, so its corner is mapped into the view
      // before the two rectangles are compared.
      const QRect r(close->mapTo(view.get(), QPoint(0, 0)), close->size());
      EXPECT_TRUE(view->rect().contains(r)) << "Close at " << r.x() << ".." << r.right();
      // Lying inside the window is not enough: a layout can squeeze a button below its size hint,
      // and its text would then be cut.
      EXPECT_GE(close->width(), close->sizeHint().width());
      TIXO_EXPECT_ALL_SHOWN(close->parentWidget(), "the check screen's bar at " + std::to_string(width));
    }
  }
  // Window kind and locale are shared by the whole program, so they are put back for the tests
  // that expect Korean text.
  VEKO_INTERFACE_INSTANCE().issubwindow = false;
  tixo::app_locale::set(tixo::AppLocale{QStringLiteral("ko"), QStringLiteral("KR")});
}

// Both parameterised tests run at each width, which makes twelve runs. 1070 is the last width at
// which menuLeadingGap still gives 16 with its first flag set.
INSTANTIATE_TEST_SUITE_P(Widths, CheckScreen, ::testing::Values(390, 480, 700, 720, 1000, 1070));

// The navigator opens the screen by name for a pooled box and closes it
// with the menu bar's close.
TEST(CheckInstall, TheScreenOpensByName) {
  installPool(teacher());
  installBackground();
  auto box = messageBox();
  // The screen gets nothing but a box code below, so the box has to be in the provider's pool
  // before the screen is made.
  poolAnswers(box, {answer(box, QStringLiteral("21"), QStringLiteral("DONE"))});
  tixo::box::box_check::installBoxCheckScreens();
  ASSERT_TRUE(tixo::shell::hasScreen(QStringLiteral("LayoutBoxResponseCheckView")));
  // The unique_ptr owns the screen; the cast pointer below only looks into it and must not be
  // deleted.
  std::unique_ptr<QWidget> screen(tixo::test::makeScreenNamed(QStringLiteral("LayoutBoxResponseCheckView"),
                                                              {{QStringLiteral("boxcode"), box->boxCode}}));
  auto* view = qobject_cast<LayoutBoxResponseCheckView*>(screen.get());
  ASSERT_TRUE(view);
  // Compares pointers: the screen must work on the pooled box itself, not on an equal copy.
  EXPECT_EQ(view->state()->boxMain(), box);
  tixo::box::box_check_hooks::setDownloadBackground({});
  tixo::box::box_check_hooks::setFetchResponses({});
  tixo::box::box_check_hooks::setSyncBoxPools({});
  tixo::box::box_check_hooks::setMarkResponseStatus({});
}

}  // namespace

namespace {

// The page zooms about the pointer between 0.2 and 20 times, the items
// following it, and a page jump starts from the fitted page again.
TEST(CheckZoom, ThePageZoomsWithinItsLimits) {
  installPool(teacher());
  installBackground();
  auto box = messageBox();
  poolAnswers(box, {answer(box, QStringLiteral("21"), QStringLiteral("DONE"))});
  ResponseCheckState::Params p;
  p.boxMain = box;
  LayoutBoxResponseCheckView view(p);
  view.resize(1000, 800);
  view.show();
  ResponseCheckState* s = view.state();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return s->pdfDocument() != nullptr; }, tixo::test::kWaitBound));
  // The task is held but not awaited. The wait below watches for its effect, the items appearing
  // on the page.
  auto opening = s->openBoxUserResponse({box->responseList[0]});
  ASSERT_TRUE(tixo::test::waitUntil([&] { return view.pageView() && !view.pageView()->items().isEmpty(); },
                                    tixo::test::kWaitBound));
  tixo::box::box_check::CheckPageView* page = view.pageView();
  // Measured before the first zoom, as the baseline for the checks that follow.
  const QRectF fitted = page->shownPage();
  const int itemWidth = page->items().first()->width();
  page->zoomAbout(2.0, fitted.center());
  EXPECT_DOUBLE_EQ(page->zoom(), 2.0);
  EXPECT_NEAR(page->shownPage().width(), fitted.width() * 2, 1e-6);
  // The point zoomed about stays where it is; as that is the page's centre, the centre must not
  // move while the width doubles.
  EXPECT_NEAR(page->shownPage().center().x(), fitted.center().x(), 1e-6);
  // Widget widths are whole pixels, so a doubled item may be off by a rounding step.
  EXPECT_NEAR(page->items().first()->width(), itemWidth * 2, 2);
  // A request beyond the range is held at its end, not ignored: 100 moves the zoom from 2 to 20.
  page->zoomAbout(100, fitted.center());
  EXPECT_DOUBLE_EQ(page->zoom(), 20.0);
  page->zoomAbout(0.0001, fitted.center());
  EXPECT_DOUBLE_EQ(page->zoom(), 0.2);
  // The zoom stands at 0.2 here, so finding 1.0 after the jump shows that it was reset.
  s->goNextPage();
  QApplication::processEvents();
  ASSERT_TRUE(view.pageView());
  // The page view is fetched again after the jump instead of reusing the earlier pointer, and laid
  // out at once so the check does not hang on a pending layout event.
  view.pageView()->relayout();
  EXPECT_DOUBLE_EQ(view.pageView()->zoom(), 1.0);
  // This test has no fixture to clean up after it, so it empties the hooks itself.
  tixo::box::box_check_hooks::setDownloadBackground({});
  tixo::box::box_check_hooks::setFetchResponses({});
  tixo::box::box_check_hooks::setSyncBoxPools({});
  tixo::box::box_check_hooks::setMarkResponseStatus({});
}

}  // namespace
