// The PDF viewer page: the page counter and navigation on a PDF made here,
// the bar in portrait and landscape, an unreadable document, and the safe
// share on the desktop and on phones.

#include "api/download_files.h"
#include "foundation/folders.h"
#include "misc_fixture.h"
#include "support/screens.h"
#include "support/wait.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/navigator.h"
#include "widgets/pdf_viewer_page.h"
#include "widgets/pdf_viewer_page_share.h"
#include "widgets/pdf_viewer_page_view.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// A small A4 document of `pages` pages, each with its number in large type.
QByteArray makePdf(int pages) {
  // The bytes are collected in memory. The inner block ends the painter and the writer before
  // data() is read, because the closing part of a PDF is written only when painting ends.
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // At 72 dots per inch one unit is one point, so an A4 page is about 595 by 842 units and the
    // 500 by 740 frame fits on it.
    writer.setResolution(72);
    // Declared after the writer, so it is destroyed first, while its paint device still exists.
    QPainter p(&writer);
    for (int i = 0; i < pages; ++i) {
      // The writer starts with its first page open. Calling newPage() for page 0 as well would put
      // a blank page in front and make the page count one too high.
      if (i > 0) writer.newPage();
      p.setPen(QPen(Qt::darkBlue, 4));
      p.drawRect(40, 40, 500, 740);
      QFont f = p.font();
      f.setPixelSize(96);
      p.setFont(f);
      p.drawText(QRect(40, 40, 500, 740), Qt::AlignCenter, QString::number(i + 1));
    }
  }
  return buffer.data();
}

// Creates missing folders, replaces an existing file and returns the path, so a call can stand
// directly as an argument of responseFor(). The open is checked with EXPECT because ASSERT needs a
// function that returns void.
QString writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
  return path;
}

// Tests that need no file on disk pass an empty savedPath; the pages then come from the bytes
// alone.
tixo::api::dio_helper::DownloadResponse responseFor(const QByteArray& bytes, const QString& savedPath) {
  return tixo::api::dio_helper::syntheticDownloadResponse(bytes, savedPath);
}

tixo::Json attachmentNamed(const QString& name) {
  tixo::Json info = tixo::Json::object();
  info["filename"] = name.toStdString();
  tixo::Json a = tixo::Json::object();
  // The key is spelled "infomation" in the data itself; the attachment made by
  // pdfAttachmentForTitle() is read with the same spelling in the last test.
  a["infomation"] = info;
  return a;
}

// Loading finishes in the event loop, so tests call this before they read page counts or texts. A
// timeout ends this helper only; the test that called it carries on.
void waitLoaded(pdf_viewer& page) {
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !page.isLoading(); }));
}

// Replaces the platform's opening and sharing of files with recorders, so a test can tell which of
// the two ways a share took and with which path.
class PdfViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tixo::api::dio_helper::DownloadPlatform platform;
    // The answer is read when the launch happens, so a test can change launchAnswer_ between two
    // shares. The path is recorded even when the answer is false.
    platform.openWithDefaultApp = [this](QString path) {
      launched_ << path;
      return launchAnswer_;
    };
    platform.shareFile = [this](QByteArray, QString, QString path) { shared_ << path; };
    tixo::api::dio_helper::setDownloadPlatform(platform);
  }
  void TearDown() override {
    // The recorders hold a pointer to this fixture, so they must be gone before it is destroyed.
    tixo::api::dio_helper::setDownloadPlatform({});
    // Some tests choose a platform through this variable. Removing it here also covers tests that
    // stopped early at an ASSERT.
    qunsetenv("TIXO_PLATFORM");
  }

  QString docs() const { return tixo::platform::documentsDir(); }

  QStringList launched_;
  QStringList shared_;
  bool launchAnswer_ = true;
};

TEST_F(PdfViewerTest, CounterFollowsTheArrowsInLandscape) {
  const QByteArray pdf = makePdf(3);
  pdf_viewer page(responseFor(pdf, writeFile(docs() + QStringLiteral("/가정통신문.pdf"), pdf)),
                  attachmentNamed(QStringLiteral("가정통신문.pdf")));
  // Wider than high, which is what makes the page landscape and brings up the arrows.
  page.resize(1000, 640);
  page.show();
  waitLoaded(page);
  EXPECT_TRUE(page.errorText().isEmpty());
  EXPECT_EQ(page.document()->pageCount(), 3);
  EXPECT_EQ(page.pageCounterLabel()->text(), QStringLiteral("1/3"));
  ASSERT_TRUE(page.isLandscape());
  EXPECT_TRUE(page.nextButton()->isVisible());
  EXPECT_TRUE(page.previousButton()->isVisible());

  QTest::mouseClick(page.nextButton(), Qt::LeftButton);
  EXPECT_EQ(page.pageCounterLabel()->text(), QStringLiteral("2/3"));
  // The counter already stands at 2, so the first of the five clicks reaches the last page and the
  // other four must neither pass it nor wrap round to page 1.
  for (int i = 0; i < 5; ++i) QTest::mouseClick(page.nextButton(), Qt::LeftButton);
  EXPECT_EQ(page.pageCounterLabel()->text(), QStringLiteral("3/3"));
  QTest::mouseClick(page.previousButton(), Qt::LeftButton);
  EXPECT_EQ(page.pageCounterLabel()->text(), QStringLiteral("2/3"));
  // For the picture alone: the pages fade in.
  tixo::test::runEventLoopFor(std::chrono::milliseconds(pdf_viewer::kFadeMs + 200));
  misc_test::saveScreen(page, QStringLiteral("pdf_viewer_landscape_page2"));
}

TEST_F(PdfViewerTest, PortraitShowsOnlyTheCounterAndShare) {
  const QByteArray pdf = makePdf(2);
  pdf_viewer page(responseFor(pdf, writeFile(docs() + QStringLiteral("/a.pdf"), pdf)),
                  attachmentNamed(QStringLiteral("a.pdf")));
  page.resize(420, 800);
  page.show();
  waitLoaded(page);
  EXPECT_FALSE(page.previousButton()->isVisible());
  EXPECT_FALSE(page.nextButton()->isVisible());
  EXPECT_TRUE(page.shareButton()->isVisible());
  EXPECT_TRUE(page.pageCounterLabel()->isVisible());
  EXPECT_EQ(page.pageCounterLabel()->text(), QStringLiteral("1/2"));
  // For the picture alone: the pages fade in.
  tixo::test::runEventLoopFor(std::chrono::milliseconds(pdf_viewer::kFadeMs + 200));
  misc_test::saveScreen(page, QStringLiteral("pdf_viewer_portrait"));
  page.resize(420, 420);  // height >= width is still portrait
  EXPECT_FALSE(page.nextButton()->isVisible());
  // The same open page turns to landscape on a resize alone, without loading the document again.
  page.resize(900, 420);
  EXPECT_TRUE(page.previousButton()->isVisible());
  EXPECT_TRUE(page.nextButton()->isVisible());
}

TEST_F(PdfViewerTest, ScrollingAndZoomMoveTheCounter) {
  const QByteArray pdf = makePdf(4);
  pdf_viewer page(responseFor(pdf, QString()), attachmentNamed(QStringLiteral("z.pdf")));
  page.resize(500, 700);
  page.show();
  waitLoaded(page);
  PdfPagesView* view = page.pagesView();
  // A copy of the rectangle at the starting zoom, kept as the reference for the width at zoom 3
  // below.
  const QRectF first = view->pageRect(0);
  EXPECT_NEAR(first.left(), 10, 0.5);
  // The page is fitted to the viewport less 10 on either side. A viewport 500 wide would give a
  // page 480 wide and, by the A4 ratio, about 679 high.
  EXPECT_NEAR(first.width(), view->viewport()->width() - 20, 0.5);
  EXPECT_NEAR(first.height(), first.width() * 842.0 / 595.0, 2);  // A4 aspect
  EXPECT_NEAR(view->pageRect(1).top() - first.bottom(), 10, 0.5);
  // pageRect() counts pages from 0 and the counter from 1, so scrolling to the top of index 2 must
  // show 3.
  view->verticalScrollBar()->setValue(int(view->pageRect(2).top()));
  EXPECT_EQ(page.pageCounterText(), QStringLiteral("3/4"));
  // Zoom factors outside the bounds are pulled to the nearest one, not ignored: 50 gives the
  // maximum and 0.2 the minimum.
  view->setZoom(50);
  EXPECT_DOUBLE_EQ(view->zoom(), PdfPagesView::kMaxZoom);
  view->setZoom(0.2);
  EXPECT_DOUBLE_EQ(view->zoom(), PdfPagesView::kMinZoom);
  view->setZoom(3);
  EXPECT_NEAR(view->pageRect(0).width(), first.width() * 3, 1);
  // repaint() paints before it returns, so the drawing code runs inside this test. Nothing is
  // compared; the call only has to complete.
  view->viewport()->repaint();  // renders only the visible part at 3x
}

TEST_F(PdfViewerTest, UnreadableDocumentShowsTheErrorAndKeepsTheBar) {
  const QByteArray junk("this is not a PDF at all");
  // Loading has to end for such bytes too, since waitLoaded() waits for isLoading() to turn false
  // whether or not there is a document.
  pdf_viewer page(responseFor(junk, QString()), attachmentNamed(QStringLiteral("broken.pdf")));
  page.resize(420, 600);
  page.show();
  waitLoaded(page);
  EXPECT_FALSE(page.errorText().isEmpty());
  EXPECT_TRUE(page.findChild<QLabel*>(QStringLiteral("errorText"))->isVisible());
  EXPECT_FALSE(page.pagesView()->isVisible());
  EXPECT_TRUE(page.shareButton()->isVisible());
  EXPECT_TRUE(page.backButton()->isVisible());
  // The current page starts at 1 even when the document has no pages, hence one of zero.
  EXPECT_EQ(page.pageCounterText(), QStringLiteral("1/0"));
  misc_test::saveScreen(page, QStringLiteral("pdf_viewer_error"));
}

TEST_F(PdfViewerTest, DesktopShareOpensOnlyASavedPdfUnderAPdfName) {
  qputenv("TIXO_PLATFORM", "windows");
  const QByteArray pdf = makePdf(1);
  // The files kept here lack a name ending in .pdf, so the share opens a copy named after the
  // attachment instead of the file itself.
  const QString cache = tixo::platform::tempDir() + QStringLiteral("/cache");

  struct Row {
    const char* what;
    QString savedPath;  // written unless empty content
    // Empty content means that no file is written, which is how the "missing copy" row gets its
    // path to nothing.
    QByteArray content;
    // What the launcher answers when it is asked to open the file.
    bool launchAnswer;
    bool ok;
    QString error;         // expected error ("" when ok)
    QString openedSuffix;  // what the opened file's name ends with
  };
  const QString plain = docs() + QStringLiteral("/notice.pdf");
  const QString disguised = cache + QStringLiteral("/notice.pdf.exe");
  const QString noExtension = cache + QStringLiteral("/3f2a9c");
  const QString notPdf = docs() + QStringLiteral("/fake.pdf");
  const QString refused = docs() + QStringLiteral("/refused.pdf");
  const QString missing = docs() + QStringLiteral("/deleted.pdf");
  // Error texts name the file as a URL, so the expected ones are built with the same conversion.
  auto uri = [](const QString& p) { return QUrl::fromLocalFile(p).toString(); };
  // The order of the rows matters. The disguised file leaves a copy named after the attachment,
  // and the next row finds that name taken, so its own copy gets " (1)".
  const Row rows[] = {
      {"safe pdf name", plain, pdf, true, true, {}, QStringLiteral("/notice.pdf")},
      {"disguised name", disguised, pdf, true, true, {}, QStringLiteral("/공지.pdf")},
      // a second copy is numbered, never written over the first
      {"cache name", noExtension, pdf, true, true, {}, QStringLiteral("/공지 (1).pdf")},
      {"not a pdf",
       notPdf,
       QByteArray("MZ\x90\x00 program"),
       true,
       false,
       QStringLiteral("Could not launch ") + uri(notPdf),
       {}},
      {"launch refused", refused, pdf, false, false, QStringLiteral("Could not launch ") + uri(refused), {}},
      {"missing copy", missing, {}, true, false, uri(missing) + QStringLiteral(" does not exist!"), {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    if (!r.content.isEmpty()) writeFile(r.savedPath, r.content);
    launched_.clear();
    launchAnswer_ = r.launchAnswer;
    // The response carries real PDF bytes in every row, even where the file on disk holds
    // something else. The "not a pdf" row can therefore fail only if the share judges the saved
    // file and not the bytes in memory.
    pdf_viewer page(responseFor(pdf, r.savedPath), attachmentNamed(QStringLiteral("공지")));
    const tixo::widgets::pdf_viewer_share::Outcome outcome = misc_test::run(page.shareDocument());
    EXPECT_EQ(outcome.ok, r.ok);
    EXPECT_EQ(outcome.error, r.error);
    if (r.ok) {
      ASSERT_EQ(launched_.size(), 1);
      EXPECT_TRUE(launched_.first().endsWith(r.openedSuffix)) << launched_.first().toStdString();
      EXPECT_EQ(outcome.openedPath, launched_.first());
      QFile opened(launched_.first());
      ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
      // Reads the file that was handed to the launcher, so a copy under a new name is checked for
      // its content too.
      EXPECT_TRUE(opened.read(5) == "%PDF-");
    } else if (r.launchAnswer) {
      // The row whose launch is refused is left out, because the recorder notes its path before
      // refusing. The others must fail before the launcher is asked at all.
      EXPECT_TRUE(launched_.isEmpty());
    }
  }
}

TEST_F(PdfViewerTest, DeletedCopyFailsTheShareWhileThePagesStillShow) {
  qputenv("TIXO_PLATFORM", "linux");
  const QByteArray pdf = makePdf(2);
  const QString saved = writeFile(docs() + QStringLiteral("/gone.pdf"), pdf);
  pdf_viewer page(responseFor(pdf, saved), attachmentNamed(QStringLiteral("gone.pdf")));
  page.resize(420, 700);
  page.show();
  waitLoaded(page);
  // Removed after loading and before the share: the pages are already in memory, while the share
  // needs the file.
  QFile::remove(saved);
  // The share ends some time after the click, so the spy has to be in place before it.
  QSignalSpy finished(&page, &pdf_viewer::shareFinished);
  QTest::mouseClick(page.shareButton(), Qt::LeftButton);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return finished.count() == 1; }));
  ASSERT_TRUE(page.lastShareOutcome().has_value());
  EXPECT_EQ(page.lastShareOutcome()->error,
            QUrl::fromLocalFile(saved).toString() + QStringLiteral(" does not exist!"));
  EXPECT_TRUE(launched_.isEmpty());
  EXPECT_EQ(page.pageCounterText(), QStringLiteral("1/2"));
  EXPECT_TRUE(page.pagesView()->isVisible());
}

TEST_F(PdfViewerTest, PhoneShareSavesUnderAPdfNameAndShowsTheCheck) {
  qputenv("TIXO_PLATFORM", "android");
  const QByteArray pdf = makePdf(1);
  // There is no saved copy, and the name has a folder part and no extension. The share must drop
  // "../" and add ".pdf", so that the file lands in the documents folder itself.
  pdf_viewer page(responseFor(pdf, QString()), attachmentNamed(QStringLiteral("../학급 일정")));
  page.resize(390, 800);
  page.show();
  waitLoaded(page);
  QSignalSpy finished(&page, &pdf_viewer::shareFinished);
  QTest::mouseClick(page.shareButton(), Qt::LeftButton);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return finished.count() == 1; }));
  EXPECT_TRUE(page.lastShareOutcome()->ok);
  EXPECT_TRUE(QFileInfo::exists(docs() + QStringLiteral("/학급 일정.pdf")));
  // A phone passes the file to the share recorder; the launcher used on the desktop must stay
  // untouched, as checked below.
  ASSERT_EQ(shared_.size(), 1);
  EXPECT_EQ(QFileInfo(shared_.first()).fileName(), QStringLiteral("학급 일정.pdf"));
  EXPECT_NE(tixo::widgets::lib_veko_ui::currentVekoSnack(), nullptr);
  EXPECT_TRUE(launched_.isEmpty());
}

TEST(PdfShareNames, ForcedPdfNames) {
  struct Row {
    const char* given;
    const char* shared;
  };
  // Only the part after the last slash or backslash counts, and characters unfit for a file name
  // become underscores: "a\b:c.pdf" is cut to "b:c.pdf" and then gives "b_c.pdf". An ending of
  // .pdf in either case is left alone, while any other ending gets .pdf added after it. CON is a
  // reserved device name on Windows, so it gets a prefix.
  const Row rows[] = {
      {"a.pdf", "a.pdf"},
      {"A.PDF", "A.PDF"},
      {"report", "report.pdf"},
      {"x.pdf.exe", "x.pdf.exe.pdf"},
      {"../../etc/passwd", "passwd.pdf"},
      {"", "download.pdf"},
      {"CON", "_CON.pdf"},
      {"a\\b:c.pdf", "b_c.pdf"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(tixo::widgets::pdf_viewer_share::forcedPdfName(QString::fromUtf8(r.given)),
              QString::fromUtf8(r.shared))
        << r.given;
  }
  EXPECT_TRUE(tixo::widgets::pdf_viewer_share::looksLikePdf("%PDF-1.7\n"));
  // The dash belongs to the signature, so four matching characters are not enough.
  EXPECT_FALSE(tixo::widgets::pdf_viewer_share::looksLikePdf("%PDF"));
  EXPECT_FALSE(tixo::widgets::pdf_viewer_share::looksLikePdf("MZ"));
  // Unlike looksLikePdf(), this one accepts bytes in front of the header, but only up to a bound
  // that lies between the 1000 and the 2000 spaces tried here.
  EXPECT_TRUE(tixo::widgets::pdf_viewer_share::hasPdfHeader(QByteArray(1000, ' ') + "%PDF-1.4"));
  EXPECT_FALSE(tixo::widgets::pdf_viewer_share::hasPdfHeader(QByteArray(2000, ' ') + "%PDF-1.4"));
  EXPECT_FALSE(tixo::widgets::pdf_viewer_share::hasPdfHeader(QByteArray()));
}

TEST(PdfViewerScreen, OpenedByNameAndClosedByBack) {
  // Registers the screen under its name, which has to happen before hasScreen() and makeScreen()
  // can find it.
  installPdfViewerScreens();
  ASSERT_TRUE(tixo::shell::hasScreen(QStringLiteral("pdf_viewer")));
  const QByteArray pdf = makePdf(2);
  std::unique_ptr<QWidget> screen(
      tixo::shell::makeScreen(pdfViewerArgs(responseFor(pdf, QString()), QStringLiteral("시간표.pdf"))));
  // A view of the widget that the unique_ptr owns; null if the name led to another kind of screen.
  auto* page = qobject_cast<pdf_viewer*>(screen.get());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->fileName(), QStringLiteral("시간표.pdf"));
  waitLoaded(*page);
  EXPECT_EQ(page->pageCounterText(), QStringLiteral("1/2"));

  tixo::shell::RecordingNavigator nav;
  tixo::shell::setNavigator(&nav);
  // The page was made directly and not pushed, so the stack is filled by hand to give the back
  // button an entry to take off.
  nav.push(tixo::test::screenNamed(QStringLiteral("home")));
  nav.push(tixo::test::screenNamed(QStringLiteral("pdf_viewer")));
  page->show();
  QTest::mouseClick(page->backButton(), Qt::LeftButton);
  EXPECT_EQ(nav.stackNames(), QStringList{QStringLiteral("home")});
  // The navigator is a local object, so the global pointer to it must be cleared before the test
  // ends.
  tixo::shell::setNavigator(nullptr);

  EXPECT_EQ(pdfAttachmentForTitle(QStringLiteral("성적표"))["infomation"]["filename"], "성적표.pdf");
}

}  // namespace
