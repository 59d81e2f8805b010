// The two box screens as widgets: registered with the navigator by name and
// chosen by the box's type, their page frame over a loaded PDF (the fit
// recomputed only when the area changes), the panels, the pointer menu's
// entries, the window's key events reaching the shortcut table once, and
// pictures of both screens at 390, 700, 1000 and 1440 pixels (screens/
// beside the test program).

#include "box/editor/view/attribute_box.h"
#include "box/editor/view/box_editor_screens.h"
#include "box/editor/view/box_information_panels.h"
#include "box/editor/view/box_page_frame.h"
#include "box/editor/view/layout_box_edit_view.h"
#include "box/editor/view/layout_box_form_view.h"
#include "box/lists/box_friend_list.h"
#include "foundation/debug_channels.h"
#include "foundation/labels_locale.h"
#include "support/screen_check.h"
#include "view_support.h"
#include "widgets/snack_bar.h"
#include "widgets/veko_tab_bar.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QStackedWidget>
#include <QTest>
#include <QWindow>

using namespace box_view_test;

namespace {

// Pending events run first so that the grab shows the widget's latest state. The result is false
// when the file can't be written, so callers wrap the call in EXPECT_TRUE. A name used twice
// replaces the earlier picture, which is why the parameterised tests put the width into it.
bool savePng(QWidget* widget, const QString& name) {
  QApplication::processEvents();
  const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screens");
  QDir().mkpath(dir);
  return widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Waits until the view's page is rendered and drawn.
bool settle(BoxWorkView& view) {
  // hasPage() is asked first, so a rendering is looked up only once the session has a page; page 1
  // stands in while no page number is set. A rendering wider than zero counts as ready. Events are
  // pumped inside the condition because loading and drawing go on in the event loop.
  const bool rendered = tixo::test::waitUntil([&] {
    QApplication::processEvents();
    return view.session().hasPage() &&
           view.session().pdf().rendered(view.session().shownPageNumber().value_or(1)).width() > 0;
  });
  // The view draws its state once per pass of the event loop.
  tixo::test::processReadyEvents();
  // This is the outcome of the wait alone: after a timeout it is false even though the drawing
  // pass above has run. Callers use ASSERT_TRUE, since measuring a page that was never drawn would
  // say nothing.
  return rendered;
}

// Fills the shared boxes() directly, without going through a view: four items and two marks, six
// entries in all, with index 0 left selected. Tests that count entries or cards rely on these
// numbers, so a new item here changes their expectations too.
void addSampleItems(int page) {
  const auto add = [page](QRectF at, const QString& type, const QString& name) {
    MovableBoxDataPtr item = boxes().addBox(page);
    item->px = at.x();
    item->py = at.y();
    item->width = at.width();
    item->height = at.height();
    item->type = type;
    item->name = name;
    return item;
  };
  add(QRectF(120, 360, 420, 60), QStringLiteral("text"), QStringLiteral("학생 이름"));
  add(QRectF(640, 360, 420, 60), QStringLiteral("date"), QStringLiteral("체험 날짜"));
  const MovableBoxDataPtr group =
      add(QRectF(120, 560, 700, 90), QStringLiteral("radio"), QStringLiteral("참가 여부"));
  // Each option is an entry in the group's radioItems plus a checkbox box tied to the group by
  // parentIndex, both made in the same order. The marks start at x 40 and 280 and y 27; with a
  // size of 36 they end at 316 and 63, which fits the group's 700 by 90 when counted from its
  // corner.
  for (int k = 0; k < 2; ++k) {
    group->radioItems.append(tixo::Json{{"name", k == 0 ? "참가" : "불참"}, {"value", false}});
    MovableBoxDataPtr mark = boxes().addBox(page);
    mark->type = QStringLiteral("checkbox");
    mark->parentIndex = group->index;
    mark->px = 40 + 240 * k;
    mark->py = 27;
    mark->width = mark->height = 36;
  }
  add(QRectF(120, 760, 960, 140), QStringLiteral("text"), QStringLiteral("체험 내용"));
  boxes().addSelection(0);
}

}  // namespace

TEST(BoxScreens, AreRegisteredByNameAndChosenByTheBoxType) {
  // Static because the lambda below captures nothing, and because the hook stays installed after
  // this test body has ended.
  static UserPtr me = member(kMe, QStringLiteral("나"));
  tixo::models::model_hooks::setLoggedInUser([] { return me; });
  tixo::box::box_editor_screens::installBoxEditorScreens();
  EXPECT_TRUE(tixo::shell::hasScreen(LayoutBoxEditView::kScreenName));
  EXPECT_TRUE(tixo::shell::hasScreen(LayoutBoxFormView::kScreenName));
  std::unique_ptr<QWidget> fresh(tixo::shell::makeScreen(tixo::routes::BoxEditArgs{}));
  EXPECT_NE(qobject_cast<LayoutBoxEditView*>(fresh.get()), nullptr);
  // Each screen is destroyed before the next one is made, so two views never work on the shared
  // boxes() at the same time.
  fresh.reset();
  auto form = BoxMain::reset(kGroup, QStringLiteral("88"));
  form->type = QStringLiteral("PRIVATE_FORM");
  form->title = QStringLiteral("동의서");
  // The form travels through the route as JSON text, so this also proves that type and title
  // survive the round trip.
  std::unique_ptr<QWidget> writing(tixo::shell::makeScreen(
      tixo::routes::BoxFormArgs{.box = QString::fromStdString(tixo::jsonText(form->toJson()))}));
  ASSERT_NE(qobject_cast<LayoutBoxFormView*>(writing.get()), nullptr);
  // The screen puts a prefix ending in "]" before the title. Only the end is compared, so the test
  // doesn't depend on what the brackets hold.
  EXPECT_TRUE(boxes().boxDocument->title.endsWith(QStringLiteral("]동의서")));
  writing.reset();
  // The same document goes through makeBoxScreen twice with only its type changed, so the type
  // alone decides: PRIVATE_FORM gives the form view, PRIVATE the edit view.
  std::unique_ptr<QWidget> chosen(tixo::box::box_editor_screens::makeBoxScreen(form, {}));
  EXPECT_NE(qobject_cast<LayoutBoxFormView*>(chosen.get()), nullptr);
  chosen.reset();
  form->type = QStringLiteral("PRIVATE");
  chosen.reset(tixo::box::box_editor_screens::makeBoxScreen(form, {}));
  EXPECT_NE(qobject_cast<LayoutBoxEditView*>(chosen.get()), nullptr);
}

// Adds nothing to the shared fixture; it only gives these tests a suite name of their own.
class EditViewTest : public BoxScreenTest {};

TEST_F(EditViewTest, WithoutABackgroundThePageShowsThePlaceholderAndNoNavigation) {
  LayoutBoxEditView view(nullptr, {});
  view.resize(1000, 760);
  view.show();
  tixo::test::processReadyEvents();  // laid out and drawn
  EXPECT_FALSE(view.session().pdf().isOpen());
  EXPECT_FALSE(view.pageIndicator()->isVisible());
  EXPECT_FALSE(view.menuButton(QStringLiteral("input_add"))->isAvailable());
  EXPECT_TRUE(view.menuButton(QStringLiteral("load"))->isAvailable());
  EXPECT_TRUE(view.menuButton(QStringLiteral("send"))->isFaded());
  EXPECT_FALSE(view.undoButton()->isVisible());
  EXPECT_TRUE(view.propertiesPanel()->isVisible());
  EXPECT_TRUE(savePng(&view, QStringLiteral("box_edit_empty_1000")));
}

TEST_F(EditViewTest, TheMenuButtonsAreSixtyWideTenApart) {
  LayoutBoxEditView view(nullptr, {});
  view.resize(1000, 760);
  view.show();
  tixo::test::processReadyEvents();  // laid out
  const QStringList keys{QStringLiteral("load"),    QStringLiteral("image"), QStringLiteral("input_add"),
                         QStringLiteral("preview"), QStringLiteral("save"),  QStringLiteral("send")};
  // Negative until the first button is measured, as that one has no left neighbour. Afterwards it
  // holds the first pixel past the previous button, so the difference is the bare gap: a button at
  // x 0 ends at 60, and the next has to start at 70.
  int lastRight = -1;
  for (const QString& key : keys) {
    SCOPED_TRACE(key.toStdString());
    BoxMenuButton* b = view.menuButton(key);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->width(), 60);
    if (lastRight >= 0) {
      EXPECT_EQ(b->x() - lastRight, 10);
    }
    lastRight = b->x() + b->width();
  }
  // At 390 wide they narrow, every one and the close button still inside.
  view.resize(390, 760);
  tixo::test::processReadyEvents();  // laid out again
  for (const QString& key : keys) {
    BoxMenuButton* b = view.menuButton(key);
    EXPECT_GE(b->width(), 44);
    // The right edge is mapped into the view because x() counts from the button's parent. The
    // mapped point is one past the last pixel, so exactly 390 is still inside.
    EXPECT_LE(b->mapTo(&view, QPoint(b->width(), 0)).x(), 390);
  }
  EXPECT_TRUE(savePng(&view, QStringLiteral("box_edit_bar_390")));
  // A layout can force a top-level widget to its minimum size, so a menu that refuses to narrow
  // would show up here as a view wider than 390.
  EXPECT_EQ(view.width(), 390) << "the view stays as narrow as its window";
}

TEST_F(EditViewTest, ALoadedPdfFitsThePageAndTheFitFollowsOnlySizeChanges) {
  LayoutBoxEditView view(nullptr, {});
  view.resize(1000, 760);
  view.show();
  runToEnd(view.session().openPickedPdf(makePdf(dir.filePath(QStringLiteral("신청서.pdf")))));
  ASSERT_TRUE(settle(view));
  BoxPageFrame* frame = view.pageFrame();
  const QSizeF area = frame->pageArea().size();
  // The expectation comes from the frame's own area at this moment, not from a fixed scale, so a
  // change of margins or bars doesn't break the test while the frame keeps using fitPage.
  const tixo::box::box_page::PageFit expected = tixo::box::box_page::fitPage(area, QSizeF(595, 842));
  EXPECT_NEAR(frame->fit().scale, expected.scale, 1e-9);
  EXPECT_EQ(view.pageIndicator()->text(), QStringLiteral("1 / 2"));
  // Read after settle(), when the fits caused by showing the view and loading the document are
  // done. Taken earlier, a late one could be mistaken for a refit by the rebuilds below.
  const int fits = frame->fitCount();
  view.rebuildNow();
  view.rebuildNow();
  EXPECT_EQ(frame->fitCount(), fits) << "a rebuild without a size change refits nothing";
  // One pixel is enough to count as a new area. The wait ends at the first additional fit, and the
  // exact comparison after the extra event pass catches a second one.
  view.resize(1001, 760);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return frame->fitCount() > fits; }));
  tixo::test::processReadyEvents();  // a second fit of the same change would have run by now
  EXPECT_EQ(frame->fitCount(), fits + 1);
  EXPECT_TRUE(view.undoButton()->isVisible());
  EXPECT_TRUE(view.menuButton(QStringLiteral("input_add"))->isAvailable());
  // The layer takes the fit (and the zoom) of the frame.
  EXPECT_NEAR(view.pageLayer()->scale(), frame->fit().scale, 1e-9);
  // Zoom multiplies the fit and leaves the fit itself alone: a fit of 0.8 gives the layer 1.6, and
  // fitTPDFView() brings it back to 0.8.
  frame->zoomAt(QPointF(300, 300), 2);
  EXPECT_NEAR(view.pageLayer()->scale(), frame->fit().scale * 2, 1e-9);
  frame->fitTPDFView();
  EXPECT_NEAR(view.pageLayer()->scale(), frame->fit().scale, 1e-9);
}

TEST_F(EditViewTest, ImageOverALoadedPdfShowsThePhotoAndSaveStoresIt) {
  answerServer();
  LayoutBoxEditView view(nullptr, {});
  view.resize(1000, 760);
  view.show();
  runToEnd(view.session().openPickedPdf(makePdf(dir.filePath(QStringLiteral("신청서.pdf")))));
  ASSERT_TRUE(settle(view));
  BoxPageFrame* frame = view.pageFrame();
  // Takes a new picture of the frame and reads the current fit on each call, so it stays right
  // when another document changes the page's size. For an area starting at (10, 10), an offset of
  // (20, 0) and a fitted page of 400 by 600, the sampled point is (230, 310).
  const auto centreOfPage = [&] {
    const tixo::box::box_page::PageFit& fit = frame->fit();
    const QPointF centre = frame->pageArea().topLeft() + fit.offset + QPointF(fit.width / 2, fit.height / 2);
    return frame->grab().toImage().pixelColor(centre.toPoint());
  };
  // Green tells the two pages apart. Red is high on white paper as well as on the red photo, so it
  // couldn't do so alone.
  EXPECT_GT(centreOfPage().green(), 200) << "the form's page is white in the middle";

  // "Image" with one red photo: the page becomes the photo.
  const QString photo = makePicture(dir.filePath(QStringLiteral("운동회.png")), QSize(1000, 500));
  // The file dialog's answer has to be in place before loadImages() runs, as the session asks for
  // the files there.
  dialogs.answerer.files = {photo};
  runToEnd(view.session().loadImages());
  ASSERT_EQ(view.session().pdf().pageCount(), 1);
  EXPECT_TRUE(tixo::test::waitUntil([&] { return view.pageIndicator()->text() == QStringLiteral("1 / 1"); }))
      << view.pageIndicator()->text().toStdString();
  EXPECT_TRUE(tixo::test::waitUntil([&] {
    QApplication::processEvents();
    const QColor c = centreOfPage();
    return c.red() > 150 && c.green() < 100;
  })) << "the page still shows the form: "
      << centreOfPage().name().toStdString();
  EXPECT_TRUE(savePng(&view, QStringLiteral("box_edit_image_1000")));
  const QString made = view.session().pdf().filePath();
  EXPECT_EQ(QFileInfo(made).fileName(), QStringLiteral("사진.pdf"));
  // Masks out the owner's bits and expects nothing to remain: mode 0600 leaves an empty set, while
  // 0640 would leave ReadGroup and fail.
  EXPECT_EQ(QFileInfo(made).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                             QFileDevice::WriteGroup | QFileDevice::WriteOther),
            QFileDevice::Permissions{})
      << "the photos' PDF is the owner's alone";

  // Save stores the document the page shows.
  view.session().addItem();
  runToEnd(view.session().saveBox());
  const QList<RecordedRequest> uploads = http.requestsTo("/upload_multiple_content");
  ASSERT_EQ(uploads.size(), 1);
  QFile shown(made);
  ASSERT_TRUE(shown.open(QIODevice::ReadOnly));
  // The request body may hold other parts around the file, so the test looks for the file's exact
  // bytes inside it instead of comparing the whole.
  EXPECT_TRUE(uploads.first().readBody().contains(shown.readAll())) << "another file went up";
}

TEST_F(EditViewTest, ThePointerMenuOffersWhatTheSelectionAllows) {
  LayoutBoxEditView view(nullptr, {});
  view.resize(1000, 760);
  view.show();
  runToEnd(view.session().openPickedPdf(makePdf(dir.filePath(QStringLiteral("a.pdf")))));
  // Whole lists are compared, so order and number of entries count too. With nothing selected,
  // adding an input is offered; once an item is selected, that entry gives way to inverting the
  // selection and the transform mode.
  EXPECT_EQ(view.contextMenuLabels(), (QStringList{QStringLiteral("입력 추가"), QStringLiteral("선택 모드"),
                                                   QStringLiteral("모두 선택")}));
  view.session().addItem();
  boxes().addSelection(0);
  EXPECT_EQ(view.contextMenuLabels(),
            (QStringList{QStringLiteral("선택 반전"), QStringLiteral("선택 모드"),
                         QStringLiteral("변형 모드"), QStringLiteral("모두 선택")}));
}

TEST_F(EditViewTest, TheReceiverPanelForgetsItsPicksAndRenamesTheTitleStrip) {
  LayoutBoxEditView view(nullptr, {});
  view.resize(1200, 760);
  view.show();
  runToEnd(view.session().openPickedPdf(makePdf(dir.filePath(QStringLiteral("통신문.pdf")))));
  // The view rebuilds on the event loop after the document changed.
  EXPECT_TRUE(tixo::test::waitUntil([&] { return view.titleStrip()->heading() == QStringLiteral("통신문"); }))
      << view.titleStrip()->heading().toStdString();
  pickFriend();
  view.togglePanel();
  EXPECT_TRUE(ADMIN_CENTRAL_INSTANCE().currentSelectionRTreeNodes.isEmpty());
  EXPECT_TRUE(view.receiverPanel()->isVisible());
  EXPECT_EQ(view.titleStrip()->heading(), QStringLiteral("문서 정보"));
  EXPECT_EQ(view.receiverPages()->count(), 3);
  // Opening the panel has already emptied the selection, so it must be filled again; otherwise the
  // check after the tab change would pass without the tab change doing anything.
  pickFriend();
  view.receiverTabs()->setIndex(2);
  EXPECT_TRUE(ADMIN_CENTRAL_INSTANCE().currentSelectionRTreeNodes.isEmpty())
      << "a tab change forgets them too";
}

TEST_F(EditViewTest, KeyPressesOfTheWindowReachTheShortcutTableOnce) {
  LayoutBoxEditView view(nullptr, {});
  view.resize(1000, 760);
  view.show();
  // windowHandle() gives a window only once the native one exists, and key events need it to be
  // ready to receive them.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  runToEnd(view.session().openPickedPdf(makePdf(dir.filePath(QStringLiteral("a.pdf")))));
  boxes().setWorkSpaceOn(true);
  QWindow* window = view.windowHandle();
  ASSERT_NE(window, nullptr);
  // The key goes to the QWindow, not to a widget, so it takes the same way through Qt as a real
  // key press. Each press must add exactly one box; if two handlers both saw the event, the first
  // count would already be 2.
  QTest::keyClick(window, Qt::Key_A);
  EXPECT_EQ(boxes().boxes.size(), 1);
  QTest::keyClick(window, Qt::Key_A);
  EXPECT_EQ(boxes().boxes.size(), 2);
}

TEST_F(EditViewTest, TheAttributeColumnListsThePagesItemsAndIsGoneOnNarrowScreens) {
  LayoutBoxEditView view(nullptr, {});
  view.resize(1200, 760);
  view.show();
  runToEnd(view.session().openPickedPdf(makePdf(dir.filePath(QStringLiteral("a.pdf")))));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return view.titleStrip()->heading() == QStringLiteral("a"); }));
  addSampleItems(1);
  // Called directly so that the cards can be counted at once. Six boxes were added, and the two
  // marks with a parent are left out, which gives four.
  view.attributeScreen()->rebuild();
  EXPECT_EQ(view.attributeScreen()->cards().size(), 4) << "the marks of the group get no card";
  // The column is visible at 1000 in the empty-page test and must be gone at 720. rebuildNow()
  // applies the new width without waiting for the event loop.
  view.resize(720, 760);
  view.rebuildNow();
  EXPECT_FALSE(view.propertiesPanel()->isVisible());
}

TEST_F(EditViewTest, AFormWhoseApprovalDoesNotReadSaysSoWhenItsPickerOpens) {
  // An approval form whose approval item has no readable index.
  auto form = BoxMain::reset(kGroup, QStringLiteral("88"));
  form->type = QStringLiteral("PRIVATE_FORM");
  form->title = QStringLiteral("결재 신청서");
  form->hasApproval = true;
  form->approvalSequence = {QStringLiteral("UNDEFINED")};
  // The index is the word "first" where a number is expected, which is what makes the approval
  // unreadable. The signature below has a numeric index, so the failure comes from this item.
  form->contents << tixo::Json{{"type", "approval"}, {"index", "first"}, {"parentindex", -1}};
  form->contents << tixo::Json{{"type", "signature"}, {"index", 1}, {"parentindex", 0}};
  DEBUGFLAG = true;  // the report keeps the log lines
  // Both lists are shared by the whole program. The snack bar texts are compared as a complete
  // list further down, so a message left by an earlier test would fail this one.
  debugReportsNotifier().clear();
  tixo::widgets::snackBarTexts().clear();
  LayoutBoxFormView view(form, {});
  view.resize(1000, 760);
  view.show();
  tixo::test::processReadyEvents();
  view.togglePanel();
  ASSERT_NE(view.friendPicker(), nullptr) << "the picker opens all the same";
  EXPECT_EQ(tixo::widgets::snackBarTexts(), QStringList{QStringLiteral("결재 정보를 읽을 수 없습니다.")});
  const QStringList lines = debugReportsNotifier().lines();
  // Searches for one matching line, since other code may log as well while the view is built and
  // the panel opens.
  EXPECT_TRUE(std::any_of(lines.cbegin(), lines.cend(), [](const QString& line) {
    return line.contains(QStringLiteral("LayoutBoxFormView getApprovalInfo: "));
  })) << lines.join(QLatin1Char('\n')).toStdString();
  // Still an approval form: the signed-in user is not offered as its receiver.
  EXPECT_EQ(view.excludedUserCodes(), QStringList{kMe});
}

// Combines the fixture with a window width as parameter; each test below runs once per width.
class ScreenPictures : public BoxScreenTest, public ::testing::WithParamInterface<int> {};

TEST_P(ScreenPictures, TheEditViewWithItsPageItemsAndPanels) {
  LayoutBoxEditView view(nullptr, {});
  const int width = GetParam();
  view.resize(width, width < 700 ? 844 : 820);
  view.show();
  runToEnd(view.session().openPickedPdf(makePdf(dir.filePath(QStringLiteral("현장체험학습 신청서.pdf")))));
  addSampleItems(1);
  view.session().pdf();
  ASSERT_TRUE(settle(view));
  EXPECT_TRUE(savePng(&view, QStringLiteral("box_edit_%1").arg(width)));
  EXPECT_EQ(view.width(), width);  // the menu fits: nothing wider than the window
  // The document's first page, whole inside its frame, with its title and
  // page count; the items are laid on the page.
  EXPECT_EQ(view.titleStrip()->heading(), QStringLiteral("현장체험학습 신청서"));
  EXPECT_EQ(view.pageIndicator()->text(), QStringLiteral("1 / 2"));
  BoxPageFrame* frame = view.pageFrame();
  ASSERT_TRUE(frame);
  EXPECT_TRUE(frame->isVisible());
  // Both rectangles are in the frame's own coordinates, so this holds only if no part of the page
  // area is cut off by the frame.
  EXPECT_TRUE(QRectF(frame->rect()).contains(frame->pageArea()));
  EXPECT_EQ(boxes().boxes.size(), 6u);  // four items and the group's two marks
  TIXO_EXPECT_ALL_SHOWN(&view, "the edit view at " + std::to_string(width));
  view.togglePanel();
  ASSERT_TRUE(
      tixo::test::waitUntil([&] { return view.receiverPanel() && view.receiverPanel()->isVisible(); }));
  EXPECT_TRUE(savePng(&view, QStringLiteral("box_edit_receivers_%1").arg(width)));
  EXPECT_TRUE(view.isPanelOpen());
  ASSERT_TRUE(view.receiverPanel());
  EXPECT_TRUE(view.receiverPanel()->isVisible());
  if (width == 390) TIXO_EXPECT_ALL_SHOWN(&view, "the edit view with its receivers at 390");
  EXPECT_EQ(view.width(), width) << "the open panel keeps the view inside its window";
}

TEST_P(ScreenPictures, TheOpenedDocumentInformationInEnglishIsWholeAndFreeOfTheUndoButtons) {
  // The undo and redo buttons once floated over the title field of the
  // opened information, and "Description" read "Descripti...".
  tixo::app_locale::set(tixo::AppLocale{QStringLiteral("en"), QStringLiteral("US")});
  LayoutBoxEditView view(nullptr, {});
  const int width = GetParam();
  view.resize(width, 844);
  view.show();
  runToEnd(view.session().openPickedPdf(makePdf(dir.filePath(QStringLiteral("Field trip.pdf")))));
  ASSERT_TRUE(settle(view));
  view.titleStrip()->setExpanded(true);
  tixo::test::processReadyEvents();
  view.rebuildNow();
  // Expanding the strip and rebuilding change the layout, so the page has to be settled a second
  // time before the picture is taken.
  ASSERT_TRUE(settle(view));
  EXPECT_TRUE(savePng(&view, QStringLiteral("box_edit_info_en_%1").arg(width)));
  // Put back before the checks below, because a failing ASSERT leaves the test at once and would
  // otherwise keep English for the tests that follow. The strip is still expected to show the
  // English text it was built with.
  tixo::app_locale::set(tixo::AppLocale{QStringLiteral("ko"), QStringLiteral("KR")});
  ASSERT_TRUE(view.undoButton()->isVisible());
  // Strip and buttons are mapped into the view so that they can be compared whatever their parents
  // are. Touching is allowed: a strip covering rows 0 to 99 and a button starting at row 100 don't
  // intersect.
  const QRect strip(view.titleStrip()->mapTo(&view, QPoint(0, 0)), view.titleStrip()->size());
  for (QWidget* button : {view.undoButton(), view.redoButton()}) {
    const QRect r(button->mapTo(&view, QPoint(0, 0)), button->size());
    EXPECT_FALSE(r.intersects(strip)) << "a button at " << r.y() << ", the information to " << strip.bottom();
  }
  EXPECT_TRUE(tixo::test::showsText(view.titleStrip(), QStringLiteral("Description")));
  EXPECT_TRUE(tixo::test::cutOffTexts(view.titleStrip()).isEmpty())
      << tixo::test::cutOffTexts(view.titleStrip()).join(QLatin1Char('\n')).toStdString();
}

TEST_P(ScreenPictures, TheEditViewInPreview) {
  LayoutBoxEditView view(nullptr, {});
  const int width = GetParam();
  view.resize(width, 820);
  view.show();
  runToEnd(view.session().openPickedPdf(makePdf(dir.filePath(QStringLiteral("신청서.pdf")))));
  addSampleItems(1);
  // The items are added first, so the preview is drawn with content on the page.
  view.session().togglePreview();
  ASSERT_TRUE(settle(view));
  EXPECT_TRUE(savePng(&view, QStringLiteral("box_edit_preview_%1").arg(width)));
  // In preview the page shows whole, in a view no wider than the window.
  EXPECT_EQ(view.width(), width);
  EXPECT_EQ(view.titleStrip()->heading(), QStringLiteral("신청서"));
  EXPECT_TRUE(view.pageFrame()->isVisible());
  EXPECT_TRUE(QRectF(view.pageFrame()->rect()).contains(view.pageFrame()->pageArea()));
  TIXO_EXPECT_ALL_SHOWN(&view, "the edit view in preview at " + std::to_string(width));
}

TEST_P(ScreenPictures, TheFormWriteViewWithItsFriendPicker) {
  QFile pdf(makePdf(dir.filePath(QStringLiteral("급식.pdf"))));
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  // Has to be set before the view exists, as the view fetches the PDF named by the form's canvas
  // from the server.
  http.setAnswer("/getfile", FakeAnswer::text(pdf.readAll(), 200, "application/pdf"));
  auto form = BoxMain::reset(kGroup, QStringLiteral("88"));
  form->type = QStringLiteral("PRIVATE_FORM");
  form->title = QStringLiteral("급식 신청서");
  BoxCanvasObject canvas;
  canvas.hashcode = QStringLiteral("9a1c.pdf");
  canvas.filename = QStringLiteral("급식.pdf");
  form->canvas = canvas;
  // The shared boxes serve only to produce the form's contents: they are written to JSON and then
  // cleared along with the selection of index 0. Whatever boxes() holds later was therefore loaded
  // by the view, which gives the size comparison below its meaning.
  addSampleItems(1);
  for (const auto& b : boxes().boxes) form->contents << b->toJson();
  boxes().boxes.clear();
  boxes().selectedBoxes.clear();
  LayoutBoxFormView view(form, {});
  const int width = GetParam();
  view.resize(width, 820);
  view.show();
  ASSERT_TRUE(settle(view));
  EXPECT_EQ(boxes().boxes.size(), form->contents.size());
  EXPECT_TRUE(savePng(&view, QStringLiteral("box_form_%1").arg(width)));
  view.togglePanel();
  ASSERT_NE(view.friendPicker(), nullptr);
  // The picker gets going only after it has been created; a picture taken before that could show
  // it unfinished.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return view.friendPicker()->isStarted(); }));
  EXPECT_TRUE(savePng(&view, QStringLiteral("box_form_friends_%1").arg(width)));
}

// Seven widths for four tests make 28 runs. The values include both sides of 700, where the first
// test changes its window height from 844 to 820.
INSTANTIATE_TEST_SUITE_P(Widths, ScreenPictures, ::testing::Values(390, 480, 700, 720, 1000, 1070, 1440));
