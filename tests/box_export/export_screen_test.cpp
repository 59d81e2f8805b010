// The check screen's exports on the screen: a batch of answers packed into
// one archive (two authors of one name give two entries), the spreadsheet
// of the submitted answers read back with openpyxl, a cancelled dialog, a
// failure that says so, the refusal of another member's answer, and the
// sketch capture into painting mode.

#include "box_export_support.h"

#include "box/answer/sketch_painter_layer.h"
#include "box/editor/box_painting_provider.h"
#include "box/export/box_response_export.h"
#include "box/export/box_sketch_capture.h"
#include "foundation/folders.h"
#include "support/screen_check.h"
#include "support/work_in_flight.h"
#include "widgets/navigator.h"

#include <QAbstractButton>
#include <QDate>
#include <QDir>
#include <QImageReader>
#include <QLabel>

using namespace box_export_test;
using tixo::box::box_check::ContentTab;
using tixo::box::box_export::ResponseExport;

namespace {

// The fixture puts one consent box with four answers on the check screen: students 21 and 24 have
// submitted, 22 is still working and 23 has not read it. Dialogs, snacks, alerts and opened files
// go into `recorded` instead of the desktop. A test sets `recorded->answer` to the path the save
// dialog shall give back, gets a view from show(), drives ResponseExport or sketchSwitch() through
// its state, then checks `recorded`, the state's flags and the files written.
class ExportScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(data.isValid());
    qputenv("TIXO_DATA_DIR", data.path().toUtf8());
    installPool(teacher());
    // A second student of the same name as student 21.
    pool().users.insert(QStringLiteral("24"), student(QStringLiteral("24"), QStringLiteral("김하늘")));
    installBackground();
    installExportHooks(recorded);
    auto group = std::make_shared<GroupMain>(kGroup, QStringLiteral("새빛초등학교"), QString(), QString(),
                                             false, false);
    VEKO_INTERFACE_INSTANCE().userGroups = {group};
    VEKO_INTERFACE_INSTANCE().setCurrentGroupInfo(group);
    box = consentBox();
    // Student 24 has to be a receiver as well as a user of the pool, and both have to be in place
    // before getTargetUserList() below works on the receivers.
    box->receivers.userCodeList << QStringLiteral("24");
    first = consentAnswer(box, QStringLiteral("21"), QStringLiteral("DONE"), QStringLiteral("김하늘"));
    // The author's name equals student 21's, but the text in the answer differs. File names are
    // built from the author and so collide, while the sheet shows the answer's text and so tells
    // the two rows apart.
    second = consentAnswer(box, QStringLiteral("24"), QStringLiteral("DONE"), QStringLiteral("김하늘 (24)"));
    working = consentAnswer(box, QStringLiteral("22"), QStringLiteral("WORKING"), QStringLiteral("이서준"));
    unread = consentAnswer(box, QStringLiteral("23"), QStringLiteral("UNREAD"), QStringLiteral("최유나"));
    // The two submitted answers stand first and last, with the unsubmitted ones between them, so
    // an export has to pick by status and not by position.
    poolAnswers(box, {first, working, unread, second});
    box->receivers.getTargetUserList();
  }
  void TearDown() override {
    // The screens' requests and detached work end before the hooks go: a
    // connection still being set up at the exit was reported as a leak.
    EXPECT_TRUE(tixo::test::waitForBackgroundWorkToEnd());
    tixo::box::box_export_hooks::resetHooks();
    tixo::box::box_check_hooks::setDownloadBackground({});
    tixo::box::box_check_hooks::setFetchResponses({});
    tixo::box::box_check_hooks::setSyncBoxPools({});
    tixo::box::box_check_hooks::setMarkResponseStatus({});
    qunsetenv("TIXO_DATA_DIR");
  }

  // Builds the screen for the box and returns it ready for an export. The caller owns the view and
  // must keep it while it uses the state pointer taken from it. The height stays 800; tests of the
  // layout vary the width.
  std::unique_ptr<LayoutBoxResponseCheckView> show(bool allowResponseList = false, int width = 1000) {
    ResponseCheckState::Params p;
    p.boxMain = box;
    p.treeTabs = {QStringLiteral("친구")};
    p.allowResponseList = allowResponseList;
    auto view = std::make_unique<LayoutBoxResponseCheckView>(p);
    view->resize(width, 800);
    view->show();
    // The document loads in the background, and exports and page tests need it. EXPECT is used
    // because ASSERT needs a function that returns void, so after a timeout the test goes on and
    // shows further failures.
    EXPECT_TRUE(tixo::test::waitUntil([&] { return view->state()->pdfDocument() != nullptr; },
                                      tixo::test::kWaitBound));
    settle();
    // Set once here, after the view exists: the tests fetch the export again with of(s) and pass
    // no context of their own.
    ResponseExport::of(view->state()).setContext(view.get());
    return view;
  }
  // Handling one event can post another, such as a layout after a rebuild, so several rounds are
  // run. The rounds do not wait for time to pass: background work needs waitUntil() or run()
  // instead.
  static void settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }
  // Looks the tab up by its role, so that a test does not depend on the order or number of tabs. A
  // role without a tab gives -1.
  static int tabOf(ResponseCheckState* s, ContentTab role) { return int(s->contentTabs.indexOf(role)); }
  QString documents(const QString& name) const { return tixo::platform::documentsDir() + u'/' + name; }

  // Removed with its files when the fixture is destroyed, which comes after TearDown() has waited
  // for the background work.
  QTemporaryDir data;
  // Shared with the installed hooks, so what a hook records during an export can be read here
  // afterwards.
  std::shared_ptr<Recorded> recorded = std::make_shared<Recorded>();
  BoxMainPtr box;
  BoxUserResponsePtr first, second, working, unread;
};

TEST_F(ExportScreen, TwoAnswersOfOneAuthorNameGiveTwoEntriesInTheArchive) {
  auto view = show();
  ResponseCheckState* s = view->state();
  recorded->answer = data.path() + QStringLiteral("/picked/answers.zip");
  // Both answers give the base name "[김하늘]수련회 참가 동의서", so the second entry must get " (2)" before
  // its extension; otherwise one entry would hide the other when unpacked.
  std::optional<QString> chosen = run(ResponseExport::of(s).exportSelectedBoxToZip({first, second}));
  ASSERT_TRUE(chosen);
  EXPECT_EQ(*chosen, *recorded->answer);
  EXPECT_FALSE(s->isExporting);
  EXPECT_EQ(recorded->progressSnacks, 1);
  const QString name = QStringLiteral("수련회 참가 동의서_") +
                       QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".zip");
  // A recorded dialog reads "title | suggested name". The whole batch asks once, not once for each
  // answer.
  EXPECT_EQ(recorded->dialogs, QStringList{QStringLiteral("선택된 응답 저장하기 | ") + name});
  EXPECT_EQ(recorded->opened, QStringList{*chosen});
  EXPECT_TRUE(recorded->snacks.isEmpty()) << recorded->snacks.join(u',').toStdString();

  // The archive is written twice: to the picked path and, under the suggested name, to the
  // documents folder. Both copies must hold the same entries.
  for (const QString& path : {*chosen, documents(name)}) {
    SCOPED_TRACE(path.toStdString());
    const ZipRead zip = readZip(path);
    ASSERT_TRUE(zip.ok);
    EXPECT_EQ(zip.names, (QStringList{QStringLiteral("[김하늘]수련회 참가 동의서.pdf"),
                                      QStringLiteral("[김하늘]수련회 참가 동의서 (2).pdf")}));
    ASSERT_EQ(zip.contents.size(), 2);
    for (const QByteArray& pdf : zip.contents) EXPECT_TRUE(pdf.startsWith("%PDF-"));
    EXPECT_NE(zip.contents[0], zip.contents[1]);  // each carries its own answers
  }
  // The batch showed each answer in turn and ends on the last one.
  EXPECT_EQ(s->selectedResponseUser->userCode, QStringLiteral("24"));
  EXPECT_EQ(s->pageTabLabel, QStringLiteral("김하늘"));
}

TEST_F(ExportScreen, AnAnswerNotSubmittedShowsNothingOfTheOneBefore) {
  auto view = show();
  ResponseCheckState* s = view->state();
  // Gives one file for each answer passed, in the order passed, whatever the answer's status. The
  // batch draws both through the same state, so the values of `first` have to be cleared before
  // `working` is drawn.
  const QStringList files = run(ResponseExport::of(s).exportSelectedBoxToPdf({first, working}));
  ASSERT_EQ(files.size(), 2);
  // The working answer's page shows no values: none of the first answer's.
  for (const MovableBoxDataPtr& item : s->boxInterface().boxes) EXPECT_TRUE(item->value.is_null());
  QFile written(files[1]);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll(), s->pdfFileData);  // the background alone
}

TEST_F(ExportScreen, TheSpreadsheetHoldsTheSubmittedAnswers) {
  auto view = show();
  ResponseCheckState* s = view->state();
  s->toggleStatusView();  // from the receivers' status to the answers
  s->setContentTabIndex(tabOf(s, ContentTab::DataSheet));
  settle();
  recorded->answer = data.path() + QStringLiteral("/picked/answers.xlsx");
  // download() chooses the export by what is on the screen: the data sheet tab gives the workbook,
  // while a single ticked entry in the response list gives that answer's PDF.
  run(ResponseExport::of(s).download());
  EXPECT_FALSE(s->isExporting);
  ASSERT_EQ(recorded->dialogs, QStringList{QStringLiteral("엑셀로 저장하기 | 수련회 참가 동의서.xlsx")});
  ASSERT_TRUE(QFile::exists(*recorded->answer));
  EXPECT_TRUE(QFile::exists(documents(QStringLiteral("수련회 참가 동의서.xlsx"))));

  const QStringList facts = readWorkbook(*recorded->answer);
  EXPECT_TRUE(facts.contains(QStringLiteral("active=DATA")));
  // The data is not on the first sheet: DATA follows Sheet1 and is made the active one, so a
  // spreadsheet program opens on it.
  EXPECT_TRUE(facts.contains(QStringLiteral("sheets=Sheet1,DATA")));
  EXPECT_TRUE(facts.contains(QStringLiteral("cell A1=이름")));
  // H is the eighth and last column; its item lies on page 3 and so carries the suffix, which
  // keeps it apart from the "이름" in A1.
  EXPECT_TRUE(facts.contains(QStringLiteral("cell H1=이름.p3")));
  // Only the two submitted answers have rows.
  EXPECT_TRUE(facts.contains(QStringLiteral("cell A2=김하늘")));
  // Rows follow the box's order of answers: `first` in row 2, then `second` in row 3, with no gap
  // for the two skipped between them.
  EXPECT_TRUE(facts.contains(QStringLiteral("cell A3=김하늘 (24)")));
  EXPECT_FALSE(facts.join(u'\n').contains(QStringLiteral("이서준")));
  EXPECT_FALSE(facts.join(u'\n').contains(QStringLiteral("cell A4=")));
  EXPECT_TRUE(facts.contains(QStringLiteral("cell B2=2024년 3월 5일")));
  EXPECT_TRUE(facts.contains(QStringLiteral("cell C2=V")));
  EXPECT_TRUE(facts.contains(QStringLiteral("cell D2=완료")));
  // Colours are ARGB with the opacity first: FF, then 505050 for a dark grey fill, and white for
  // the text.
  EXPECT_TRUE(facts.contains(QStringLiteral("fill A1=FF505050")));
  EXPECT_TRUE(facts.contains(QStringLiteral("font A1=FFFFFFFF True")));
}

TEST_F(ExportScreen, ACancelledDialogWritesNothingThereAndClearsTheBusyFlag) {
  auto view = show();
  ResponseCheckState* s = view->state();
  // No answer stands for a dialog closed without a choice.
  recorded->answer.reset();
  EXPECT_FALSE(run(ResponseExport::of(s).esportBoxToExcel(box)));
  // Running a second export right after the first cancelled one also shows that the busy flag was
  // cleared, for an export started while it is set opens no dialog. Hence the two dialogs expected
  // below.
  EXPECT_FALSE(run(ResponseExport::of(s).exportSelectedBoxToZip({first, second})));
  EXPECT_FALSE(s->isExporting);
  EXPECT_EQ(recorded->dialogs.size(), 2);
  EXPECT_TRUE(recorded->opened.isEmpty());
  // Cancelling is the user's choice and not a failure, so no failure message appears.
  EXPECT_TRUE(recorded->snacks.isEmpty());
  // Nothing of the cancelled exports is left in the documents folder.
  EXPECT_TRUE(QDir(tixo::platform::documentsDir()).entryList(QDir::Files).isEmpty())
      << QDir(tixo::platform::documentsDir()).entryList(QDir::Files).join(u',').toStdString();
  // The flag is cleared at once, but the busy mark is a widget that goes with a later rebuild, so
  // its end is waited for.
  EXPECT_TRUE(tixo::test::waitUntil([&] {
    return !view->findChild<QWidget*>(QStringLiteral("box_check_busy"));
  })) << "the busy mark stayed";
}

TEST_F(ExportScreen, AFailedDrawingSaysSoAndWritesNoArchive) {
  auto view = show();
  ResponseCheckState* s = view->state();
  // A signature that is no picture cannot be drawn.
  second->response[3]["value"] = "not a picture";
  recorded->answer = data.path() + QStringLiteral("/picked/answers.zip");
  // `first` can be drawn and `second` cannot. One failure ends the whole batch, so no archive with
  // part of the answers is left.
  EXPECT_FALSE(run(ResponseExport::of(s).exportSelectedBoxToZip({first, second})));
  EXPECT_FALSE(s->isExporting);
  EXPECT_EQ(recorded->snacks, QStringList{QStringLiteral("내려받기 실패!")});
  // The drawing comes before the dialog, so the user is not asked for a place for a file that
  // cannot be made.
  EXPECT_TRUE(recorded->dialogs.isEmpty());
  EXPECT_FALSE(QFile::exists(*recorded->answer));
}

TEST_F(ExportScreen, OneExportAtATime) {
  auto view = show();
  ResponseCheckState* s = view->state();
  recorded->answer = data.path() + QStringLiteral("/picked/answers.zip");
  // The call runs up to its first suspension before it returns, which sets isExporting; the rest
  // waits until run() below. That leaves a fixed moment in which to look at the busy screen.
  auto running = ResponseExport::of(s).exportSelectedBoxToZip({first, second});
  EXPECT_TRUE(s->isExporting);
  // The busy indicator, looked at before the export goes on.
  view->rebuild();
  EXPECT_TRUE(view->findChild<QWidget*>(QStringLiteral("box_check_busy")));
  EXPECT_TRUE(view->grab().save(screenDir() + QStringLiteral("/export_busy_1000.png")));
  // A second export while the first runs starts nothing.
  EXPECT_FALSE(run(ResponseExport::of(s).esportBoxToExcel(box)));
  // The task can be moved but not copied, so it is handed over to run().
  const std::optional<QString> zip = run(std::move(running));
  EXPECT_TRUE(zip);
  EXPECT_EQ(recorded->dialogs.size(), 1);
}

TEST_F(ExportScreen, AStudentMayNotDownloadAnotherStudentsAnswer) {
  // Replaces the teacher set up by SetUp(). It has to happen before show(), so that the screen is
  // built for the student.
  installPool(student(QStringLiteral("21"), QStringLiteral("김하늘")));
  auto view = show(/*allowResponseList=*/true);
  ResponseCheckState* s = view->state();
  ASSERT_EQ(s->selectedContentRole(), ContentTab::ResponseList);
  s->isStatusView = false;
  // The middle part of an entry is the user code: "3_21_601" is the student's own answer and
  // "3_22_601" another's. One foreign entry is enough to refuse the whole download, the own answer
  // included.
  ADMIN_CENTRAL_PROVIDER::instance().currentSelectionBoxResponseRTreeNodes = {
      tixo::Json{{"groupcode", kGroup.toStdString()},
                 {"boxcode", nullptr},
                 {"checked", false},
                 {"responselist", tixo::Json::array({"3_21_601", "3_22_601"})}}};
  recorded->answer = data.path() + QStringLiteral("/picked/answers.zip");
  run(ResponseExport::of(s).download());
  EXPECT_EQ(recorded->alerts,
            QStringList{QStringLiteral(
                "다른 사람의 응답은 내려받을 수 없습니다. 선택을 해제하고 다시 시도해주세요.")});
  EXPECT_TRUE(recorded->dialogs.isEmpty());
}

// The capture is 2048 pixels wide whatever the area's size, and its height keeps the page's
// proportions: 2048 * 842 / 595 = 2898.2, cut to 2898.
TEST(SketchCapture, AnA4PageInA1000By800AreaIs2048By2898) {
  QWidget area;
  area.resize(1000, 800);
  const std::optional<tixo::box::box_check::PageFit> fit = tixo::box::box_check::fitPage(1000, 800, 595, 842);
  ASSERT_TRUE(fit);
  const QImage shot = tixo::box::box_export::capturePageArea(
      &area, QRectF(fit->offset, QSizeF(fit->pageWidth, fit->pageHeight)), QSizeF(595, 842));
  EXPECT_EQ(shot.size(), QSize(2048, 2898));
}

TEST_F(ExportScreen, ASecondQuickTapStartsNoSecondCapture) {
  auto view = show();
  ResponseCheckState* s = view->state();
  run(s->openBoxUserResponse({first}));
  settle();
  ASSERT_TRUE(view->pageView());
  ASSERT_TRUE(s->isPageTabSelected());
  // Does what the sketch button does. The page area is fetched anew at each tap, because entering
  // or leaving painting mode replaces the widgets and an older pointer may be gone.
  auto tap = [&] {
    // In painting mode there is no page area; the button only leaves it.
    tixo::box::box_check::CheckPageView* area = view->pageView();
    return tixo::box::box_export::sketchSwitch(s, area, area ? area->shownPage() : QRectF(), view.get());
  };
  auto one = tap();
  auto two = tap();  // while the first capture runs
  EXPECT_TRUE(s->isProcessing);
  // The second tap is finished first, while the capture of the first is still marked as
  // processing. Had it been taken as a switch of its own, there would be two snacks, or painting
  // mode would be off again.
  run(std::move(two));
  run(std::move(one));
  EXPECT_EQ(recorded->snacks, QStringList{QStringLiteral("준비 중···")});
  EXPECT_FALSE(s->isProcessing);
  EXPECT_TRUE(s->boxInterface().isPaintingMode());
  EXPECT_FALSE(s->boxInterface().isCapturing());
  const QString file = documents(QStringLiteral("temp_boxsketch_1.png"));
  ASSERT_TRUE(QFile::exists(file));
  // The reader takes the size from the file's header without decoding the picture.
  QImageReader png(file);
  EXPECT_EQ(png.size().width(), 2048);
  ASSERT_TRUE(BOX_PAINTING_PROVIDER::instance().backgroundImage);
  EXPECT_EQ(BOX_PAINTING_PROVIDER::instance().backgroundImage->width(), 2048);
  // Painting mode shows the sketch layer in place of the work area.
  view->rebuild();
  settle();
  EXPECT_TRUE(view->findChild<SketchPainterLayer*>());
  EXPECT_TRUE(savePng(view.get(), QStringLiteral("export_sketch_painting_1000")));
  // The same button leaves painting mode.
  run(tap());
  EXPECT_FALSE(s->boxInterface().isPaintingMode());
  view->rebuild();
  settle();
  EXPECT_FALSE(view->findChild<SketchPainterLayer*>());
}

TEST_F(ExportScreen, PaintingModeFitsTheCapturedPageIntoTheWorkArea) {
  // The captured page was once drawn larger than the work area, its bottom
  // cut off by the window's edge.
  for (int width : {390, 480, 720, 1000, 1070}) {
    SCOPED_TRACE(width);
    auto view = show(false, width);
    ResponseCheckState* s = view->state();
    run(s->openBoxUserResponse({first}));
    settle();
    tixo::box::box_check::CheckPageView* area = view->pageView();
    ASSERT_TRUE(area);
    run(tixo::box::box_export::sketchSwitch(s, area, area->shownPage(), view.get()));
    view->rebuild();
    settle();
    auto* layer = view->findChild<SketchPainterLayer*>();
    ASSERT_TRUE(layer);
    SketchCanvas* canvas = layer->canvas();
    ASSERT_TRUE(canvas->background());
    EXPECT_TRUE(savePng(view.get(), QStringLiteral("export_sketch_painting_fit_%1").arg(width)));
    // The view must keep its size: a layer that forced the window to grow would otherwise pass the
    // check below, since the larger page would lie within the larger view.
    EXPECT_EQ(view->size(), QSize(width, 800));
    // fittedRect() is in the canvas's coordinates, so it is moved into the view's before the two
    // are compared.
    const QRectF page = canvas->fittedRect().translated(canvas->mapTo(view.get(), QPoint(0, 0)));
    // Half a pixel is allowed on each side, since the fitted rectangle has fractional edges.
    EXPECT_TRUE(QRectF(view->rect()).adjusted(-0.5, -0.5, 0.5, 0.5).contains(page))
        << "the page " << page.top() << ".." << page.bottom() << " in a view " << view->height() << " high";
    // Leaves painting mode before the view goes. No page area is needed for that, hence the null
    // and the empty rectangle. The painting provider is a single instance that outlives the view
    // of this width.
    run(tixo::box::box_export::sketchSwitch(s, nullptr, QRectF(), view.get()));
    settle();
  }
}

TEST_F(ExportScreen, ASavedSketchShowsOnThePageAfterPaintingModeInsideThePageAtEachWidth) {
  // At 480 the "가리기" pill and the author line were once cut at the
  // page's right edge.
  for (int width : {390, 480, 720, 1070}) {
    SCOPED_TRACE(width);
    auto view = show(false, width);
    ResponseCheckState* s = view->state();
    run(s->openBoxUserResponse({first}));
    settle();
    auto tap = [&] {
      tixo::box::box_check::CheckPageView* area = view->pageView();
      return tixo::box::box_export::sketchSwitch(s, area, area ? area->shownPage() : QRectF(), view.get());
    };
    run(tap());
    view->rebuild();
    settle();
    auto* layer = view->findChild<SketchPainterLayer*>();
    ASSERT_TRUE(layer);
    // The layer's save ends with the reviewer's sketch in the answer's
    // sketch list, as the server stored it.
    const QString me = tixo::models::model_hooks::loggedInUser()->userCode;
    ASSERT_TRUE(s->selectedResponse);
    // Stands in for the server's reply: one sketch by the logged-in user on page 1, the page index
    // being a text here.
    const QList<tixo::Json> stored{tixo::Json{
        {"usercode", me.toStdString()},
        {"content_data", tixo::Json::array({tixo::Json{{"filename", "sketch_1.png"}, {"pageindex", "1"}}})}}};
    s->selectedResponse->sketch = stored;
    // The answer on the screen and the one in the box's pool may be separate objects. Both get the
    // sketch, so it is found whichever one the page reads.
    if (BoxUserResponsePtr pooled = s->boxMain()->getResponseByresCode(s->selectedResponse->resCode))
      pooled->sketch = stored;
    // The signal is sent by hand, so the screen reacts as after a finished save without a request
    // being made.
    Q_EMIT layer->sketchSaved();
    run(tap());  // back to the page
    view->rebuild();
    settle();
    // The stored list has one entry, the reviewer's own, so the sketch chosen for showing is at
    // index 0.
    EXPECT_EQ(s->sketchIndex, 0);
    EXPECT_TRUE(s->isSketchShow);
    ASSERT_TRUE(view->pageView());
    QWidget* controls = view->pageView()->sketchControls();
    ASSERT_TRUE(controls) << "the saved sketch shows with its controls";
    QStringList texts;
    for (QAbstractButton* b : controls->findChildren<QAbstractButton*>()) texts << b->text();
    for (QLabel* l : controls->findChildren<QLabel*>()) texts << l->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("가리기"))) << texts.join(u',').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("나의 스케치"))) << texts.join(u',').toStdString();
    // Inside the page as shown, whole.
    const QRectF page = view->pageView()->shownPage();
    // The nearer edge counts: a page that reaches beyond its widget is cut at the widget's width.
    EXPECT_LE(controls->geometry().right(), std::min(page.right(), double(view->pageView()->width())));
    EXPECT_GE(controls->x(), page.left());
    // The frame lying inside the page is not enough; a button or label reaching out of the frame
    // would still be cut.
    EXPECT_TRUE(controls->rect().contains(controls->childrenRect()));
    TIXO_EXPECT_ALL_SHOWN(controls, "the sketch controls at " + std::to_string(width));
    EXPECT_TRUE(savePng(view.get(), QStringLiteral("export_sketch_saved_%1").arg(width)));
  }
}

}  // namespace

namespace {

TEST_F(ExportScreen, TheBatchProgressGoesByAnswer) {
  auto view = show();
  ResponseCheckState* s = view->state();
  auto values = std::make_shared<QList<double>>();
  // Shared, because the hook and the connections made in it hold the list as well as the test.
  tixo::box::box_export_hooks::hooks().showProgressSnack =
      [values](QWidget*, QString, QPointer<tixo::widgets::lib_veko_ui::VekoSnackCompleter> done,
               QPointer<tixo::widgets::lib_veko_ui::VekoProgressNotifier> progress) -> QCoro::Task<> {
    // The starting value is read directly, since valueChanged reports later changes alone.
    values->append(progress->value());
    QObject::connect(progress.data(), &tixo::widgets::lib_veko_ui::VekoProgressNotifier::valueChanged,
                     progress.data(), [values](double v) { values->append(v); });
    // -1 cannot be a progress, which runs from 0 to 1, so in the same list it marks when the snack
    // was closed.
    QObject::connect(done.data(), &tixo::widgets::lib_veko_ui::VekoSnackCompleter::completed, done.data(),
                     [values] { values->append(-1); });
    co_return;
  };
  // The unsubmitted answer counts as a full step too. Three answers give 0, 1/3 and 2/3, and then
  // the snack closes without a step to 1, which makes four entries.
  const QStringList files = run(ResponseExport::of(s).exportSelectedBoxToPdf({first, working, second}));
  EXPECT_EQ(files.size(), 3);
  ASSERT_EQ(values->size(), 4);
  EXPECT_DOUBLE_EQ(values->at(0), 0.0);
  EXPECT_DOUBLE_EQ(values->at(1), 1.0 / 3);
  EXPECT_DOUBLE_EQ(values->at(2), 2.0 / 3);
  EXPECT_EQ(values->at(3), -1);  // the snack closes
}

TEST_F(ExportScreen, OnePickedAnswerIsOpenedAndExportedAsAPdf) {
  auto view = show();
  ResponseCheckState* s = view->state();
  s->toggleStatusView();
  s->setContentTabIndex(tabOf(s, ContentTab::ResponseList));
  // "3_24_601" names user 24, whose answer is `second`. The export must find it by that code, not
  // by the author's name, which student 21 shares.
  ADMIN_CENTRAL_PROVIDER::instance().currentSelectionBoxResponseRTreeNodes = {
      tixo::Json{{"groupcode", kGroup.toStdString()},
                 {"boxcode", nullptr},
                 {"checked", false},
                 {"responselist", tixo::Json::array({"3_24_601"})}}};
  recorded->answer = data.path() + QStringLiteral("/picked/one.pdf");
  run(ResponseExport::of(s).download());
  // A single file needs no number, though another answer in the box would get the same name.
  EXPECT_EQ(recorded->dialogs, QStringList{QStringLiteral("PDF 저장하기 | [김하늘]수련회 참가 동의서.pdf")});
  EXPECT_EQ(s->selectedResponse, second);
  EXPECT_EQ(s->selectedContentRole(), ContentTab::Page);
  QFile pdf(*recorded->answer);
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  EXPECT_TRUE(pdf.readAll().startsWith("%PDF-"));
  EXPECT_FALSE(s->isExporting);
}

// Off the desktop the answer's PDF opens in the viewer page, titled with
// its file name, and the documents-folder copy is opened; an archive is
// only opened.
TEST_F(ExportScreen, OnAPhoneThePdfOpensInTheViewerPage) {
  // Set before show(), so that the screen is built and exports as on a phone.
  qputenv("TIXO_PLATFORM", "android");
  tixo::shell::RecordingNavigator nav;
  tixo::shell::setNavigator(&nav);
  auto view = show(false, 390);
  ResponseCheckState* s = view->state();
  const std::optional<QString> written = run(ResponseExport::of(s).exportBoxToPdf(first));
  ASSERT_TRUE(written);
  // Without a save dialog there is no picked path, so the path returned is that of the copy in the
  // documents folder.
  EXPECT_EQ(*written, documents(QStringLiteral("[김하늘]수련회 참가 동의서.pdf")));
  ASSERT_EQ(nav.entries().size(), 1);
  EXPECT_EQ(nav.entries()[0].name, QStringLiteral("pdf_viewer"));
  EXPECT_EQ(nav.entries()[0].args.value(QStringLiteral("filename")).toString(),
            QStringLiteral("[김하늘]수련회 참가 동의서.pdf"));
  // The viewer is handed the PDF's bytes and a name for its title, not a path to read.
  EXPECT_TRUE(nav.entries()[0].args.value(QStringLiteral("data")).toByteArray().startsWith("%PDF-"));
  EXPECT_EQ(recorded->opened, QStringList{*written});
  EXPECT_TRUE(recorded->dialogs.isEmpty());
  EXPECT_FALSE(s->isExporting);
  const std::optional<QString> zip = run(ResponseExport::of(s).exportSelectedBoxToZip({first, second}));
  ASSERT_TRUE(zip);
  EXPECT_EQ(nav.entries().size(), 1);  // no viewer for an archive
  EXPECT_EQ(recorded->opened.last(), *zip);
  // `nav` is local to this test, so the shared pointer to it is cleared before it goes out of
  // scope.
  tixo::shell::setNavigator(nullptr);
  qunsetenv("TIXO_PLATFORM");
}

}  // namespace
