// The portfolio response view over a seeded box pool and a loopback server
// that serves a three-page source PDF: the page bar, the zoom reset, a
// reported page beyond the count, answers laid on a cleared copy when
// stepping from one answer to the next, the sketch controls, the read mark
// and the side panel.

#include "box/answer/box_response_rules.h"
#include "box/model/movable_box_model.h"
#include "foundation/folders.h"
#include "foundation/labels_locale.h"
#include "holders_fixture.h"
#include "records/portfolio/portfolio_ai_analysis.h"
#include "records/portfolio/portfolio_page_items.h"
#include "records/portfolio/portfolio_response_view.h"
#include "records/portfolio/tcomment_wrapper.h"
#include "state/box_interface_provider.h"
#include "support/dialogs.h"
#include "support/screen_check.h"

#include <QBuffer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPageSize>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace holders_test {
namespace {

using tixo::records::portfolio::BoxResponseViewForPortfolio;

// Three pages are the least that tell wrapping back (1 to 3) from stepping forward (1 to 2). The
// inner scope ends the painter and the writer before the buffer is read, because only then is the
// PDF complete.
QByteArray threePagePdf() {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(72);
    QPainter p(&writer);
    for (int page = 1; page <= 3; ++page) {
      // The writer starts with a page of its own, so a new one is asked for from the second on;
      // three calls would give four pages.
      if (page > 1) writer.newPage();
      p.setPen(QColor(0, 0, 0, 60));
      for (int y = 60; y < 800; y += 40) p.drawLine(40, y, 555, y);
      p.drawText(QPointF(40, 40), QStringLiteral("page %1").arg(page));
    }
  }
  return buffer.data();
}

// Built through the model's own toJson(), so the box holds items in the form the model writes. The
// value stays null: it is to come from an answer's entry, not from the box.
tixo::Json itemMap(int page, int index, const char* name, double py) {
  MovableBoxData d;
  d.type = QStringLiteral("text");
  d.name = QString::fromUtf8(name);
  d.pageIndex = page;
  d.index = index;
  d.parentIndex = -1;
  d.px = 160;
  d.py = py;
  d.width = 420;
  d.height = 64;
  d.value = nullptr;
  return d.toJson();
}
// An entry carries the matching keys and the value only. It belongs to the itemMap() item with the
// same page and index, whose parent index is -1 too.
tixo::Json entry(int page, int index, const char* value) {
  return tixo::Json{{"pageindex", page}, {"index", index}, {"parentindex", -1}, {"value", value}};
}
// One user's sketch, a single image on page 1. The file name is what the tests look for in the
// view's sketch address.
tixo::Json sketchOf(const char* user, const char* file) {
  return tixo::Json{
      {"usercode", user},
      {"content_data",
       tixo::Json::array({tixo::Json{
           {"pageindex", 1}, {"content_type", "IMAGE"}, {"filename", file}, {"extension", ".PNG"}}})}};
}

// Fixture for the whole view. SetUp() puts a box and two of its answers into the provider's pools
// and lets the server give out the PDF; open() then builds the view for one answer and waits until
// it is ready. The pools are shared by the whole process, which is why they are emptied both
// before and after a test.
class PortfolioView : public HoldersTest {
 protected:
  void SetUp() override {
    HoldersTest::SetUp();
    tixo::app_locale::set(tixo::AppLocale{QStringLiteral("ko"), QStringLiteral("KR")});
    BOX_INTERFACE_PROVIDER::instance().install();  // the answers find their box in the pool
    BOX_INTERFACE_PROVIDER::instance().clearPools();
    // The file cache and the documents folder in a folder of this test.
    ASSERT_TRUE(data_.isValid());
    // The folder and the host must be set before a view is opened, because opening one already
    // downloads the source and writes its copy.
    qputenv("TIXO_DATA_DIR", data_.path().toUtf8());
    qputenv("TIXO_API_HOST", "127.0.0.1");
    qputenv("TIXO_API_PORT", QByteArray::number(server_.port()));
    server_.setAnswer("/getfile", FakeAnswer::text(threePagePdf(), 200, "application/pdf"));
    box_ = std::make_shared<BoxMain>();
    box_->boxCode = QStringLiteral("B1");
    box_->groupCode = kGroup;
    box_->userCode = kMe;
    box_->type = QStringLiteral("BOXMESSAGE");
    box_->title = QStringLiteral("수련회 참가 동의서");
    // Two items on page 1 and one on page 2. The view's box thus has three, while the first page
    // lists two.
    box_->contents = {itemMap(1, 0, "이름", 180), itemMap(1, 1, "날짜", 300), itemMap(2, 2, "메모", 180)};
    BoxCanvasObject canvas;
    canvas.hashcode = QStringLiteral("H1");
    canvas.filename = QStringLiteral("동의서.pdf");
    canvas.extension = QStringLiteral(".pdf");
    box_->canvas = canvas;
    // The first answer fills both items of page 1, the second only the first of them. Stepping
    // from one to the other would show a date left behind.
    a_ = answer(QStringLiteral("20"), {entry(1, 0, "김하늘"), entry(1, 1, "2024-03-05")});
    a_->sketch = {sketchOf("7", "s1.png"), sketchOf("8", "s2.png")};
    b_ = answer(QStringLiteral("21"), {entry(1, 0, "이바다")});
    // The answers name their box by its code only, so the box has to be in the pool before a view
    // is opened.
    BOX_INTERFACE_PROVIDER::instance().userBoxPool.replaceAll({box_});
    BOX_INTERFACE_PROVIDER::instance().userRCVBoxPool.replaceAll({a_, b_});
    window_.resize(1000, 700);
    window_.show();
  }
  void TearDown() override {
    // The view goes before the pools it reads from. Deleting is also right when a test opened no
    // view or has deleted it itself, since the QPointer is null then.
    delete view_;
    BOX_INTERFACE_PROVIDER::instance().clearPools();
    BOX_INTERFACE_PROVIDER::instance().boxes.clear();
    HoldersTest::TearDown();
  }
  // The answer's code is made from the user: user 20 gets "R20". The status is "DONE", so opening
  // such an answer sends no read mark.
  BoxUserResponsePtr answer(const QString& user, QList<tixo::Json> entries) {
    auto r = std::make_shared<BoxUserResponse>();
    r->resCode = QStringLiteral("R") + user;
    r->groupCode = kGroup;
    r->boxCode = QStringLiteral("B1");
    r->senderCode = kMe;
    r->userCode = user;
    r->response = std::move(entries);
    r->status = QStringLiteral("DONE");
    r->modifyDate = *tixo::DateTime::utc(2024, 5, 3, 1, 30);
    return r;
  }
  // Opens the view over the full window and returns once it is ready. The counter is optional;
  // when given, it must outlive the clicks on the close button. A test that opens a second view
  // deletes the first, because view_ remembers one only.
  BoxResponseViewForPortfolio* open(const BoxUserResponsePtr& r, int* closed = nullptr) {
    view_ = new BoxResponseViewForPortfolio(
        r,
        [closed] {
          if (closed) ++*closed;
        },
        &window_);
    view_->setGeometry(window_.rect());
    view_->show();
    // EXPECT and not ASSERT, as ASSERT can be used only in functions that return nothing.
    EXPECT_TRUE(tixo::test::waitUntil([&] { return view_->isReady(); }));
    tixo::test::spinEventLoop();
    return view_;
  }
  // The values of the items listed on the current page, in their order. A value that is not text,
  // such as the null of an unanswered item, becomes an empty string, so the list keeps one entry
  // for each item.
  QStringList shownValues() const {
    QStringList out;
    for (const MovableBoxDataPtr& item : view_->pageItems()->listedItems())
      out << (item->value.is_string() ? QString::fromStdString(item->value.get<std::string>()) : QString());
    return out;
  }
  QPushButton* button(const char* name) { return view_->findChild<QPushButton*>(QString::fromLatin1(name)); }

  QTemporaryDir data_;
  QWidget window_;
  BoxMainPtr box_;
  BoxUserResponsePtr a_, b_;
  // The window is the view's parent, and the QPointer turns null when the view is deleted.
  QPointer<BoxResponseViewForPortfolio> view_;
};

// With three pages, back from page 1 leads to 3 and forward from 3 to 1. Each jump is made from a
// zoomed page, so the return to 1.0 is a real change.
TEST_F(PortfolioView, ThePageBarWrapsAroundAndEveryJumpResetsTheZoom) {
  open(a_);
  ASSERT_TRUE(view_->pdfDocument());
  EXPECT_EQ(server_.requestsTo("/getfile").size(), 1);
  EXPECT_EQ(view_->pageCount(), 3);
  EXPECT_EQ(view_->currentPage(), 1);
  view_->pageZoom().zoomAt(QPointF(100, 100), 3, QSizeF(600, 600));
  // Without this guard the reset check below would also pass if zoomAt() had done nothing.
  ASSERT_NE(view_->zoom(), 1.0);
  QTest::mouseClick(view_->findChild<QToolButton*>(QStringLiteral("page_previous")), Qt::LeftButton);
  EXPECT_EQ(view_->currentPage(), 3);
  EXPECT_EQ(view_->zoom(), 1.0);
  EXPECT_TRUE(tixo::test::showsText(view_, QStringLiteral("3 / 3")));
  view_->pageZoom().zoomAt(QPointF(100, 100), 2, QSizeF(600, 600));
  QTest::mouseClick(view_->findChild<QToolButton*>(QStringLiteral("page_next")), Qt::LeftButton);
  EXPECT_EQ(view_->currentPage(), 1);
  EXPECT_EQ(view_->zoom(), 1.0);
  // Page 7 of 3 is beyond the count, so the view has to show page 1 rather than 7 or 3.
  view_->onPdfPageChanged(7);
  EXPECT_EQ(view_->currentPage(), 1);
  // Pages are rendered once each, 2048 pixels wide.
  EXPECT_EQ(view_->renderedPage(1).width(), 2048);
  // Page 1 has been rendered by now. Going forward and back again may not raise the count above
  // its value here, or above 2 if it was lower; rendering page 1 anew on the return would.
  const int rendered = view_->renderedPages();
  view_->nextPage();
  view_->previousPage();
  EXPECT_EQ(view_->renderedPages(), std::max(rendered, 2));
}

// At 1000 by 500 the height limits the page: it is 500 * 595 / 842, about 353.3 wide, so 323.3 are
// left on either side and nothing above. At 640 by 2000 the width limits it, and the page takes
// all 640.
TEST_F(PortfolioView, AWiderAreaCentresThePageAndA640UnitPageHasScaleOneHalf) {
  const QSizeF a4(595, 842);
  const double ratio = a4.width() / a4.height();
  const tixo::box::box_response::PageFit wide = tixo::box::box_response::fitPage(QSizeF(1000, 500), a4);
  EXPECT_NEAR(wide.offset.x(), (1000 - 500 * ratio) / 2, 1e-9);
  EXPECT_EQ(wide.offset.y(), 0);
  const tixo::box::box_response::PageFit narrow = tixo::box::box_response::fitPage(QSizeF(640, 2000), a4);
  EXPECT_EQ(narrow.width, 640);
  EXPECT_DOUBLE_EQ(narrow.scale, 0.5);
}

TEST_F(PortfolioView, SteppingToAnAnswerWithoutAnEntryShowsTheItemEmptyAndLeavesThePoolAlone) {
  const QList<tixo::Json> pooledBefore = box_->contents;
  open(a_);
  ASSERT_TRUE(view_->shownBox());
  EXPECT_EQ(view_->shownBox()->contents.size(), 3);
  // The provider gets the items of all pages, while pageItems() below lists only those of page 1.
  EXPECT_EQ(BOX_INTERFACE_PROVIDER::instance().boxes.size(), 3);
  EXPECT_EQ(view_->pageItems()->options().pageNumber, 1);
  EXPECT_EQ(shownValues(), (QStringList{QStringLiteral("김하늘"), QStringLiteral("2024-03-05")}));
  // The second answer has no entry for the date. The item must turn empty instead of keeping
  // "2024-03-05" from the answer before.
  view_->showResponse(b_);
  EXPECT_EQ(shownValues(), (QStringList{QStringLiteral("이바다"), QString()}));
  EXPECT_EQ(box_->contents, pooledBefore);
  // The view works on a copy, so filling in answers can't reach the box that others share through
  // the pool.
  EXPECT_NE(view_->shownBox().get(), box_.get());
}

// The first answer carries two sketches, so the number button is there and leads from 1 to 2 and
// back to 1. Hiding also takes away the sketch's address, not just the controls.
TEST_F(PortfolioView, TwoSketchesCycleThroughTheNumberAndHidingLeavesOnlyTheShowButton) {
  open(a_);
  QPushButton* number = button("sketch_number");
  QPushButton* toggle = button("sketch_toggle");
  ASSERT_TRUE(number && toggle);
  EXPECT_TRUE(number->isVisible());
  EXPECT_EQ(number->text(), QStringLiteral("스케치 1"));
  EXPECT_EQ(toggle->text(), QStringLiteral("가리기"));
  EXPECT_TRUE(view_->sketchUrl().contains(QStringLiteral("s1.png")));
  QTest::mouseClick(number, Qt::LeftButton);
  EXPECT_EQ(number->text(), QStringLiteral("스케치 2"));
  EXPECT_TRUE(view_->sketchUrl().contains(QStringLiteral("s2.png")));
  QTest::mouseClick(number, Qt::LeftButton);
  EXPECT_EQ(number->text(), QStringLiteral("스케치 1"));
  QTest::mouseClick(toggle, Qt::LeftButton);
  EXPECT_EQ(toggle->text(), QStringLiteral("첨삭 보기"));
  EXPECT_FALSE(number->isVisible());
  EXPECT_FALSE(view_->findChild<QLabel*>(QStringLiteral("sketch_author"))->isVisible());
  EXPECT_TRUE(view_->sketchUrl().isEmpty());
}

TEST_F(PortfolioView, AnUnreadAnswerIsMarkedReadAndOthersAreLeftAlone) {
  server_.setAnswer("/updateuserboxresponses", FakeAnswer::json(R"([{"result": "updated"}])"));
  // Changed before opening, because it is the opening that looks at the status and marks the
  // answer.
  a_->status = QStringLiteral("UNREAD");
  open(a_);
  // The mark goes through the server, so the status changes some time after the view is ready.
  ASSERT_TRUE(tixo::test::waitUntil([&] { return a_->status == QLatin1String("READ"); }));
  delete view_;
  // The first answer's request is dropped, so the check at the end sees only what the second one
  // causes.
  server_.clearRequests();
  open(b_);
  // Gives a wrongly sent request time to arrive; checking at once could miss it.
  tixo::test::spinEventLoop();
  EXPECT_TRUE(server_.requestsTo("/updateuserboxresponses").isEmpty());
}

// The window is 1000 wide at first, which leaves room for the memo panel; at 700, just under the
// limit of 720, it must go. Closing has to reset the provider's shared state as well, since it
// outlives the view.
TEST_F(PortfolioView, CloseSwitchesTheModesOffAndRunsTheCloseActionAndThePanelNeeds720Units) {
  int closed = 0;
  open(a_, &closed);
  EXPECT_TRUE(BOX_INTERFACE_PROVIDER::instance().previewMode);
  ASSERT_TRUE(view_->memoPanel());
  EXPECT_TRUE(view_->memoPanel()->isVisible());
  view_->resize(700, 700);
  tixo::test::spinEventLoop();
  EXPECT_FALSE(view_->memoPanel()->isVisible());
  QTest::mouseClick(button("portfolio_close"), Qt::LeftButton);
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(BOX_INTERFACE_PROVIDER::instance().previewMode);
  EXPECT_TRUE(BOX_INTERFACE_PROVIDER::instance().boxes.isEmpty());
}

TEST_F(PortfolioView, OpeningAnAnswerAgainUsesItsSourcesCopyInTheDocumentsFolder) {
  const QDir documents(tixo::platform::documentsDir());
  // Three openings of two answers, all with the box's one source document. A copy for each opening
  // or each answer would show up as more than one file.
  for (int i = 0; i < 3; ++i) {
    open(i == 1 ? b_ : a_);
    ASSERT_TRUE(view_->pdfDocument()) << i;
    delete view_;
  }
  EXPECT_EQ(documents.entryList(QDir::Files), QStringList{QStringLiteral("동의서.pdf")});
  QFile copy(documents.filePath(QStringLiteral("동의서.pdf")));
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  EXPECT_TRUE(copy.readAll().startsWith("%PDF-"));
  // Another document under the same name gets a copy of its own.
  QByteArray other = threePagePdf();
  // In a PDF "%" starts a comment, so the added line changes the bytes but not the pages, and the
  // document still opens.
  other.append("% another version\n");
  server_.setAnswer("/getfile", FakeAnswer::text(other, 200, "application/pdf"));
  // The new hash makes it another document, while the file name stays. The box is the one in the
  // pool, so the next view reads the new hash.
  box_->canvas->hashcode = QStringLiteral("H2");
  open(a_);
  ASSERT_TRUE(view_->pdfDocument());
  QStringList files = documents.entryList(QDir::Files);
  // Both lists are sorted, so the order in which the folder lists the two names does not matter.
  files.sort();
  QStringList expected{QStringLiteral("동의서.pdf"), QStringLiteral("동의서 (1).pdf")};
  expected.sort();
  EXPECT_EQ(files, expected);
}

// Counts how often the waiting panel is shown.
class ShowCounter : public QObject {
 public:
  int shown = 0;
  // Returning false passes the event on, so watching the panel does not change how it behaves.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Show) ++shown;
    return false;
  }
};

// Presses the download first and the text analysis second. Each must show the panel exactly once
// and hide it when done, so the counter goes to 1 and then to 2; a panel that flickers would count
// higher.
TEST_F(PortfolioView, TheDownloadAndTheAnalysisShowTheWaitingPanelWhileTheyWork) {
  server_.setAnswer("/upload_multiple_content", FakeAnswer::json(R"([{"filename": "code.pdf"}])"));
  server_.setAnswer("/pdfextract", FakeAnswer::json(R"({"result": {"result": "이름: 김하늘"}})"));
  open(a_);
  QLabel* waiting = view_->waitingPanel();
  ASSERT_TRUE(waiting);
  EXPECT_FALSE(waiting->isVisible()) << "the document is open: nothing to wait for";
  ShowCounter counter;
  // Installed after the view has opened, so the panel shown during the opening is not counted.
  waiting->installEventFilter(&counter);

  // The download's export.
  QToolButton* download = view_->findChild<QToolButton*>(QStringLiteral("portfolio_download"));
  ASSERT_TRUE(download);
  QTest::mouseClick(download, Qt::LeftButton);
  // Checked straight after the click, with no event loop in between: the panel must be up before
  // the export makes the user wait.
  EXPECT_TRUE(view_->isWaiting());
  EXPECT_TRUE(waiting->isVisible());
  EXPECT_TRUE(
      view_->grab().save(tixo::test::screensDir() + QStringLiteral("portfolio_view_waiting_1000.png")));
  // The export ends in a save dialog. The wait lasts until that is answered, so it is cancelled
  // here.
  ASSERT_TRUE(tixo::test::cancelFileDialog()) << "no save dialog after the export";
  EXPECT_TRUE(tixo::test::waitUntil([&] { return !view_->isWaiting(); }));
  EXPECT_FALSE(waiting->isVisible());
  EXPECT_EQ(counter.shown, 1);

  // The text analysis while it exports, uploads and asks for the text.
  bool shownWhileAnalysing = false;
  // The state is noted at the moment the signal comes, because the panel is hidden again by the
  // time the modal is found. With the counter as context, the connection ends when the counter
  // does.
  QObject::connect(view_->aiAnalysis(), &tixo::records::portfolio::PortfolioAiAnalysis::analyzingChanged,
                   &counter, [&](bool on) {
                     if (on) shownWhileAnalysing = waiting->isVisible();
                   });
  QTest::mouseClick(button("ai_text"), Qt::LeftButton);
  EXPECT_TRUE(view_->isWaiting());
  ASSERT_TRUE(tixo::test::waitForDialog()) << "no analysis modal";
  EXPECT_TRUE(shownWhileAnalysing);
  EXPECT_EQ(counter.shown, 2);
  EXPECT_FALSE(view_->isWaiting());
  EXPECT_FALSE(waiting->isVisible());
  for (QDialog* d : tixo::test::openDialogs()) d->close();
}

// Checks that both widths can be drawn and leaves the pictures in the screens folder. The narrow
// width is below the memo panel's limit, the wide one above it.
TEST_F(PortfolioView, RendersAt390And1000) {
  a_->tComment = QStringLiteral("안전 수칙을 잘 지킴");
  open(a_);
  for (int width : {390, 1000}) {
    window_.resize(width, 760);
    // No layout ties the view to the window, so it has to be resized by hand.
    view_->setGeometry(window_.rect());
    tixo::test::spinEventLoop();
    EXPECT_TRUE(
        view_->grab().save(tixo::test::screensDir() + QStringLiteral("portfolio_view_%1.png").arg(width)));
  }
}

}  // namespace
}  // namespace holders_test
