// The portfolio's PDF exports read back with poppler: where the answers
// land, what is left out, the file names, and what follows the writing on
// the desktop and on a phone.

#include "box/export/box_export_hooks.h"
#include "foundation/folders.h"
#include "portfolio_support.h"
#include "records/portfolio/portfolio_pdf_export.h"
#include "support/dialogs.h"
#include "support/wait.h"
#include "widgets/navigator.h"

#include <QBuffer>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace portfolio_test;

namespace {

// The view box is 500 x 200, so a picture 320 pixels wide comes out 128 high. The signature test
// relies on this ratio.
const char* kSignature =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 500 200\">"
    "<path d=\"M20 180 C 120 20, 240 20, 480 180\" stroke=\"black\" fill=\"none\" stroke-width=\"8\"/></svg>";

// Makes a PDF in memory with pages of the given size in points. With a printed text, each page
// carries it followed by its number from 1, so "원본" on two pages gives "원본1" and "원본2". Without
// one the pages stay blank, and each word found later comes from the export.
QByteArray sourcePdf(QSizeF points, int pages = 1, const QString& printed = QString()) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  writer.setPageSize(QPageSize(points, QPageSize::Point));
  writer.setPageMargins(QMarginsF(0, 0, 0, 0));
  QPainter p(&writer);
  for (int i = 0; i < pages; ++i) {
    // A writer begins with its first page open, so a new one is started from the second round on.
    if (i) writer.newPage();
    if (!printed.isEmpty()) p.drawText(QPointF(400, 400), printed + QString::number(i + 1));
  }
  // Ending the painter completes the PDF, which has to happen before the bytes are returned.
  p.end();
  return bytes;
}

// One word as pdftotext reports it, in points from the top left corner of the page. The order of
// the fields is the order of the pattern's captures in wordsOf().
struct Word {
  double xMin, yMin, xMax, yMax;
  QString text;
};

// Runs a poppler program and returns what it prints. A program that does not start or takes over
// 30 seconds fails the test, but the caller goes on with whatever output there is.
QString tool(const QString& program, QStringList args) {
  QProcess run;
  run.start(program, args);
  EXPECT_TRUE(run.waitForFinished(30000));
  return QString::fromUtf8(run.readAllStandardOutput());
}

// Reads the words of a single page, counted from 1, by giving the same number as first and last
// page. The closing "-" sends the result to standard output, where the pattern picks out each box
// and its text.
QList<Word> wordsOf(const QString& path, int page = 1) {
  const QString html = tool(QStringLiteral("pdftotext"),
                            {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page),
                             QStringLiteral("-l"), QString::number(page), path, QStringLiteral("-")});
  static const QRegularExpression word(QStringLiteral(
      R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
  QList<Word> out;
  for (auto it = word.globalMatch(html); it.hasNext();) {
    const auto m = it.next();
    out << Word{m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                m.captured(4).toDouble(), m.captured(5)};
  }
  return out;
}

// The text of all pages in their layout, for comparing two documents as a whole.
QString plainText(const QString& path) {
  return tool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
}

// A box of user 9, whom the fixture's user lookup answers with owner(). That is where the "[박선생]"
// in the export names comes from.
BoxMainPtr boxOf(const QString& type, const QString& title) {
  auto box = std::make_shared<BoxMain>();
  box->boxCode = QStringLiteral("601");
  box->groupCode = QStringLiteral("3");
  box->userCode = QStringLiteral("9");
  box->type = type;
  box->title = title;
  return box;
}

// The source as a finished download held in memory, where cachedSource() gives a file on disk
// instead.
std::optional<tixo::api::dio_helper::TixoFileData> bytesSource(const QByteArray& pdf) {
  tixo::api::dio_helper::TixoFileData data;
  data.response = tixo::api::dio_helper::DownloadResponse{200, QStringLiteral("OK"), pdf, QString()};
  return data;
}

// Runs a task to its end from a plain test body by turning the event loop until the result is in.
// On a timeout the test fails and gets an empty T.
template <typename T>
T run(QCoro::Task<T> task) {
  auto out = std::make_shared<std::optional<T>>();
  // The task and the result are passed as parameters, so they live in the coroutine's frame and
  // not in the lambda, which is gone after this statement. The shared result also stays valid if
  // the task ends after the wait has given up.
  [[maybe_unused]] auto running = [](QCoro::Task<T> t, std::shared_ptr<std::optional<T>> o) -> QCoro::Task<> {
    *o = co_await std::move(t);
  }(std::move(task), out);
  EXPECT_TRUE(tixo::test::waitUntil([&] { return out->has_value(); }));
  return out->has_value() ? std::move(**out) : T{};
}

UserPtr owner() {
  static UserPtr u = std::make_shared<User>(User::Init{.groupCode = QStringLiteral("3"),
                                                       .userCode = QStringLiteral("9"),
                                                       .userName = QStringLiteral("박선생")});
  return u;
}

// Replaces what an export does outside its own code: opening, sharing, snacks, page changes and
// the user lookup. The first four are recorded in members, so a test can check what followed the
// writing and also what did not.
class PortfolioPdfExport : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    qputenv("TIXO_DATA_DIR", dir.path().toUtf8());
    signIn(QStringLiteral("21"), QStringLiteral("김하늘"));
    // User 9 is the box's owner, and every other code gives "김하늘", the name put in front of an
    // exported response.
    tixo::models::model_hooks::setPickUserFromPool([](const QString&, const QString& code, bool) -> UserPtr {
      if (code == QStringLiteral("9")) return owner();
      return std::make_shared<User>(User::Init{
          .groupCode = QStringLiteral("3"), .userCode = code, .userName = QStringLiteral("김하늘")});
    });
    tixo::box::box_export_hooks::Hooks& h = tixo::box::box_export_hooks::hooks();
    // The hooks hold this, and the navigator below is a member, so TearDown() must take both out
    // before the fixture goes.
    h.openFile = [this](QString path) -> QCoro::Task<bool> {
      opened << path;
      co_return true;
    };
    h.shareFile = [this](QString path, QString, QString) -> QCoro::Task<> {
      shared << path;
      co_return;
    };
    h.showTextSnack = [this](QWidget*, QString text) -> QCoro::Task<> {
      snacks << text;
      co_return;
    };
    tixo::shell::setNavigator(&nav);
  }
  void TearDown() override {
    tixo::shell::setNavigator(nullptr);
    tixo::box::box_export_hooks::resetHooks();
    qunsetenv("TIXO_PLATFORM");
  }

  // A response to the box, held as its parent's.
  BoxUserResponsePtr responseTo(const BoxMainPtr& box) {
    auto r = std::make_shared<BoxUserResponse>();
    r->groupCode = QStringLiteral("3");
    r->userCode = QStringLiteral("21");
    r->boxCode = box->boxCode;
    r->setParentBox(box);
    return r;
  }
  // The source as the portfolio view holds it: a cached file.
  std::optional<tixo::api::dio_helper::TixoFileData> cachedSource(const QByteArray& pdf) {
    // The path is the same for each call, so a second source in one test would overwrite the
    // first.
    const QString path = dir.path() + QStringLiteral("/source.pdf");
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(pdf);
    f.close();
    tixo::api::dio_helper::TixoFileData data;
    data.file = path;
    return data;
  }

  QTemporaryDir dir;
  QStringList opened;
  QStringList shared;
  QStringList snacks;
  tixo::shell::RecordingNavigator nav;
};

}  // namespace

TEST_F(PortfolioPdfExport, CenterLeftTextStartsOneUnitInsideItsItem) {
  MovableBoxDataPtr it = item(QStringLiteral("text"), QRectF(640, 200, 300, 40));
  it->align = QStringLiteral("CENTER_LEFT");
  it->value = "참가합니다";
  const tixo::box::exportBoxToPdf::ExportOutcome out = run(tixo::box::exportBoxToPdf::exportBoxToPdf(
      boxOf(QStringLiteral("FORM_BOXMESSAGE"), QStringLiteral("수련회 참가 동의서")),
      bytesSource(sourcePdf(QSizeF(595, 842)))));
  ASSERT_TRUE(out.file) << out.error.toStdString();
  EXPECT_TRUE(out.file->endsWith(QStringLiteral("/수련회 참가 동의서.pdf"))) << out.file->toStdString();
  const QList<Word> words = wordsOf(*out.file);
  ASSERT_EQ(words.size(), 1);
  EXPECT_EQ(words[0].text, QStringLiteral("참가합니다"));
  // Items are placed on a page 1280 units wide. On 595 points, unit 641 lands at 641 x 595 / 1280,
  // about 298.0.
  EXPECT_NEAR(words[0].xMin, 641 * 595.0 / 1280, 0.6);
  // Texts of this export are 18 x f points.
  EXPECT_NEAR(words[0].yMax - words[0].yMin, 18 * 595.0 / 1280, 2.5);
}

TEST_F(PortfolioPdfExport, ItemsOffThePagesAreNotDrawn) {
  // Item pages count from 1 and the source has a single page, so 0 lies before it and 2 behind it.
  // Each item carries its page in its text, which shows which one was drawn.
  for (const int page : {0, 1, 2}) {
    MovableBoxDataPtr it = item(QStringLiteral("text"), QRectF(100, 100, 300, 40), -1, page);
    it->value = QStringLiteral("쪽%1").arg(page).toStdString();
  }
  const tixo::box::exportBoxToPdf::ExportOutcome out = run(tixo::box::exportBoxToPdf::exportBoxToPdf(
      boxOf(QStringLiteral("FORM_BOXMESSAGE"), QStringLiteral("한 쪽")),
      bytesSource(sourcePdf(QSizeF(595, 842)))));
  ASSERT_TRUE(out.file);
  const QList<Word> words = wordsOf(*out.file);
  ASSERT_EQ(words.size(), 1);
  EXPECT_EQ(words[0].text, QStringLiteral("쪽1"));
}

// A plain box gets its owner's name in brackets unless the title already starts with it, and a
// form keeps its bare title. Slashes become underscores, so "../a/b" turns into ".._a_b" and stays
// a single file name instead of a path.
TEST_F(PortfolioPdfExport, OwnersNameGoesInFrontOnceExceptForForms) {
  struct Case {
    QString type;
    QString title;
    QString name;
  };
  const QList<Case> cases = {
      {QStringLiteral("FORM_BOXMESSAGE"), QStringLiteral("동의서"), QStringLiteral("동의서")},
      {QStringLiteral("BOXMESSAGE"), QStringLiteral("동의서"), QStringLiteral("[박선생]동의서")},
      {QStringLiteral("BOXMESSAGE"), QStringLiteral("[박선생]동의서"), QStringLiteral("[박선생]동의서")},
      {QStringLiteral("BOXMESSAGE"), QStringLiteral("../a/b"), QStringLiteral("[박선생].._a_b")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tixo::box::exportBoxToPdf::boxExportName(*boxOf(c.type, c.title)), c.name)
        << c.title.toStdString();
  }
  // A response's name is put in front without looking, so a title that already has it carries it
  // twice.
  EXPECT_EQ(
      tixo::box::exportBoxToPdf::responseExportName(QStringLiteral("김하늘"), QStringLiteral("[김하늘]x")),
      QStringLiteral("[김하늘][김하늘]x"));
}

TEST_F(PortfolioPdfExport, EmptyItemListWritesTheSourcePagesUnchanged) {
  // Two pages, so that an export that stopped after the first would be noticed by the missing
  // "원본2".
  const QByteArray source = sourcePdf(QSizeF(595, 842), 2, QStringLiteral("원본"));
  const QString sourcePath = dir.path() + QStringLiteral("/in.pdf");
  QFile f(sourcePath);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(source);
  f.close();
  const tixo::box::exportBoxToPdf::ExportOutcome out = run(tixo::box::exportBoxToPdf::exportBoxToPdf(
      boxOf(QStringLiteral("FORM_BOXMESSAGE"), QStringLiteral("빈 상자")), bytesSource(source)));
  ASSERT_TRUE(out.file);
  // Compares the text and not the bytes, as the export writes a document of its own.
  EXPECT_EQ(plainText(*out.file), plainText(sourcePath));
  EXPECT_TRUE(plainText(*out.file).contains(QStringLiteral("원본2")));
}

TEST_F(PortfolioPdfExport, SignatureIsRasterisedAtLeast320WideAndDrawnInItsSlot) {
  // A page 640 points wide: f = 0.5.
  MovableBoxDataPtr sig = item(QStringLiteral("signature"), QRectF(200, 300, 100, 40));
  sig->value = kSignature;
  const tixo::box::exportBoxToPdf::ExportOutcome out = run(tixo::box::exportBoxToPdf::exportBoxToPdf(
      boxOf(QStringLiteral("FORM_BOXMESSAGE"), QStringLiteral("서명")),
      bytesSource(sourcePdf(QSizeF(640, 900)))));
  ASSERT_TRUE(out.file) << out.error.toStdString();
  // pdfimages lists the picture and its soft mask: 320 x 128 pixels, drawn
  // into 49 x 19 points (x-ppi = 320 / 49 x 72).
  const QStringList lines = tool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), *out.file})
                                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  // The list opens with a header and a ruled line, so the first picture is in the third. Of its
  // columns, 3 and 4 are width and height in pixels, and 12 and 13 the resolution each way.
  ASSERT_GE(lines.size(), 3);
  const QStringList cols = lines[2].simplified().split(QLatin1Char(' '));
  ASSERT_GE(cols.size(), 14);
  EXPECT_EQ(cols[3], QStringLiteral("320"));
  EXPECT_EQ(cols[4], QStringLiteral("128"));
  // 320 pixels over 49 points are about 470 per inch, and 128 over 19 about 485. The two differ
  // because the loss of one point weighs more on the short side.
  EXPECT_NEAR(cols[12].toDouble(), 320 / 49.0 * 72, 2);
  EXPECT_NEAR(cols[13].toDouble(), 128 / 19.0 * 72, 2);
}

TEST_F(PortfolioPdfExport, ZeroWidthSignatureFailsWithoutAFile) {
  // With no width there is no picture to draw. The item stays in the list, so both exports below
  // run into it: the first reports an error text, the second a snack.
  MovableBoxDataPtr sig = item(QStringLiteral("signature"), QRectF(200, 300, 0, 40));
  sig->value = kSignature;
  const BoxMainPtr box = boxOf(QStringLiteral("BOXMESSAGE"), QStringLiteral("깨진 서명"));
  const tixo::box::exportBoxToPdf::ExportOutcome out =
      run(tixo::box::exportBoxToPdf::exportBoxToPdf(box, bytesSource(sourcePdf(QSizeF(595, 842)))));
  EXPECT_FALSE(out.file);
  EXPECT_EQ(out.error, QStringLiteral("Invalid image dimensions."));

  // The portfolio's download says so and leaves no file, busy cleared.
  qputenv("TIXO_PLATFORM", "android");
  tixo::box::exportBoxToPdf::ResponsePdfExport exporter(nullptr);
  exporter.setSource(cachedSource(sourcePdf(QSizeF(595, 842))));
  // An empty result means that nothing was saved, here and for a cancelled dialog alike.
  const std::optional<QString> saved = run(exporter.exportBoxResponseToPdf(responseTo(box)));
  EXPECT_FALSE(saved);
  EXPECT_EQ(snacks, QStringList{QStringLiteral("내려받기 실패!")});
  // The busy state must be cleared on the failure path too, or the exporter would look occupied
  // from then on.
  EXPECT_FALSE(exporter.isBusy());
  EXPECT_FALSE(QFile::exists(tixo::box::exportBoxToPdf::documentsPath(QStringLiteral("[김하늘]깨진 서명"))));
  EXPECT_TRUE(nav.entries().isEmpty());
}

TEST_F(PortfolioPdfExport, NoSourceGivesNothing) {
  EXPECT_FALSE(run(tixo::box::exportBoxToPdf::exportBoxToPdf(
                       boxOf(QStringLiteral("BOXMESSAGE"), QStringLiteral("x")), std::nullopt))
                   .file);
  tixo::box::exportBoxToPdf::ResponsePdfExport exporter(nullptr);
  // No setSource() came before this, so the exporter has nothing to work on and must return
  // without staying busy.
  EXPECT_FALSE(run(
      exporter.exportBoxResponseToPdf(responseTo(boxOf(QStringLiteral("BOXMESSAGE"), QStringLiteral("x"))))));
  EXPECT_FALSE(exporter.isBusy());
  // A cached file that has gone since.
  tixo::api::dio_helper::TixoFileData gone;
  gone.file = dir.path() + QStringLiteral("/gone.pdf");
  // The path is set but no file is there: the result comes without bytes, as if no source had been
  // given.
  EXPECT_FALSE(tixo::box::exportBoxToPdf::sourceBytes(gone).bytes);
}

TEST_F(PortfolioPdfExport, OnAPhoneTheViewerPageShowsTheExport) {
  qputenv("TIXO_PLATFORM", "android");
  const BoxMainPtr box = boxOf(QStringLiteral("BOXMESSAGE"), QStringLiteral("수련회 참가 동의서"));
  MovableBoxDataPtr it = item(QStringLiteral("text"), QRectF(100, 100, 300, 40));
  it->value = "김하늘";
  tixo::box::exportBoxToPdf::ResponsePdfExport exporter(nullptr);
  QList<bool> busy;
  // Connected before the export starts, to catch both changes. The exact list also rules out a
  // second switch in between.
  QObject::connect(&exporter, &tixo::box::exportBoxToPdf::ResponsePdfExport::busyChanged,
                   [&](bool on) { busy << on; });
  exporter.setSource(cachedSource(sourcePdf(QSizeF(595, 842))));
  const std::optional<QString> saved = run(exporter.exportBoxResponseToPdf(responseTo(box)));
  ASSERT_TRUE(saved);
  EXPECT_EQ(*saved, tixo::box::exportBoxToPdf::documentsPath(QStringLiteral("[김하늘]수련회 참가 동의서")));
  EXPECT_EQ(busy, (QList<bool>{true, false}));
  ASSERT_EQ(nav.entries().size(), 1);
  EXPECT_EQ(nav.entries()[0].name, QStringLiteral("pdf_viewer"));
  EXPECT_EQ(nav.entries()[0].args.value(QStringLiteral("filename")).toString(),
            QStringLiteral("[김하늘]수련회 참가 동의서.pdf"));
  // The viewer is handed the document's bytes, not its path. The file itself goes to openFile
  // separately.
  EXPECT_TRUE(nav.entries()[0].args.value(QStringLiteral("data")).toByteArray().startsWith("%PDF-"));
  EXPECT_EQ(opened, QStringList{*saved});
  const QList<Word> words = wordsOf(*saved);
  ASSERT_EQ(words.size(), 1);
  EXPECT_EQ(words[0].text, QStringLiteral("김하늘"));
  // Texts of the download are 20 x f points.
  EXPECT_NEAR(words[0].yMax - words[0].yMin, 20 * 595.0 / 1280, 2.5);
}

TEST_F(PortfolioPdfExport, OnTheDesktopTheSaveDialogDecides) {
  qputenv("TIXO_PLATFORM", "linux");
  const BoxMainPtr box = boxOf(QStringLiteral("BOXMESSAGE"), QStringLiteral("동의서"));
  MovableBoxDataPtr it = item(QStringLiteral("checkbox"), QRectF(100, 100, 36, 36));
  it->value = true;
  Page host(390);
  host.show();
  tixo::box::exportBoxToPdf::ResponsePdfExport exporter(&host);
  exporter.setSource(cachedSource(sourcePdf(QSizeF(595, 842))));
  QStringList dialogs;
  // No step of this test makes the folder "내 폴더", so the export has to create it before writing.
  const QString chosen = dir.path() + QStringLiteral("/내 폴더/답.pdf");
  {
    tixo::test::DialogAnswerer answerer;
    answerer.onSeen = [&](const tixo::test::SeenDialog& d) {
      dialogs << d.title + QStringLiteral(" | ") + d.text;
    };
    // An empty path is a cancelled dialog. The first export must end there with nothing saved and
    // the exporter free for a second try.
    answerer.fileFor = [](const tixo::test::SeenDialog&) { return QString(); };
    EXPECT_FALSE(run(exporter.exportBoxResponseToPdf(responseTo(box))));
    EXPECT_FALSE(exporter.isBusy());
    answerer.fileFor = [&](const tixo::test::SeenDialog&) { return chosen; };
    const std::optional<QString> saved = run(exporter.exportBoxResponseToPdf(responseTo(box)));
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, chosen);
  }
  // One dialog for each of the two exports.
  ASSERT_EQ(dialogs.size(), 2);
  EXPECT_TRUE(dialogs[0].startsWith(QStringLiteral("PDF 저장하기 | ")));
  EXPECT_TRUE(dialogs[0].contains(QStringLiteral("[김하늘]동의서.pdf")));
  // Holds the second export's file alone: the cancelled one opened nothing.
  EXPECT_EQ(opened, QStringList{chosen});
  EXPECT_TRUE(nav.entries().isEmpty());
  const QList<Word> words = wordsOf(chosen);
  ASSERT_EQ(words.size(), 1);
  // A ticked checkbox is drawn as the letter "V", so it can be read back as text.
  EXPECT_EQ(words[0].text, QStringLiteral("V"));
}

TEST_F(PortfolioPdfExport, WithoutItemsTheSourceItselfIsOfferedUnderTheTitle) {
  const QByteArray source = sourcePdf(QSizeF(595, 842), 1, QStringLiteral("원본"));
  const BoxMainPtr box = boxOf(QStringLiteral("BOXMESSAGE"), QStringLiteral("빈 동의서"));
  // A phone: the viewer shows the source's bytes, the copy is opened.
  qputenv("TIXO_PLATFORM", "android");
  tixo::box::exportBoxToPdf::ResponsePdfExport exporter(nullptr);
  exporter.setSource(cachedSource(source));
  const std::optional<QString> copy = run(exporter.exportBoxResponseToPdf(responseTo(box)));
  ASSERT_TRUE(copy);
  // With no items there are no answers to name, so the copy goes by the title without "[김하늘]" in
  // front.
  EXPECT_EQ(*copy, tixo::box::exportBoxToPdf::documentsPath(QStringLiteral("빈 동의서")));
  QFile written(*copy);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  // Here the bytes are compared, since the source is passed on as it is and not written anew. The
  // viewer must get the same ones.
  EXPECT_EQ(written.readAll(), source);
  ASSERT_EQ(nav.entries().size(), 1);
  EXPECT_EQ(nav.entries()[0].args.value(QStringLiteral("filename")).toString(),
            QStringLiteral("빈 동의서.pdf"));
  EXPECT_EQ(nav.entries()[0].args.value(QStringLiteral("data")).toByteArray(), source);
  EXPECT_EQ(opened, QStringList{*copy});
  EXPECT_FALSE(exporter.isBusy());
}

// On the desktop the dialog offers the bare title; cancelled, nothing is
// written or opened and the busy state is gone.
TEST_F(PortfolioPdfExport, WithoutItemsTheDesktopOffersTheBareTitle) {
  const QByteArray source = sourcePdf(QSizeF(595, 842), 1, QStringLiteral("원본"));
  const BoxMainPtr box = boxOf(QStringLiteral("BOXMESSAGE"), QStringLiteral("빈 동의서"));
  qputenv("TIXO_PLATFORM", "linux");
  Page host(390);
  host.show();
  tixo::box::exportBoxToPdf::ResponsePdfExport desk(&host);
  desk.setSource(cachedSource(source));
  QStringList dialogs;
  tixo::test::DialogAnswerer answerer;
  answerer.onSeen = [&](const tixo::test::SeenDialog& d) {
    dialogs << d.title + QStringLiteral(" | ") + d.text;
  };
  answerer.fileFor = [](const tixo::test::SeenDialog&) { return QString(); };
  EXPECT_FALSE(run(desk.exportBoxResponseToPdf(responseTo(box))));
  // The whole list is compared, so this covers the dialog's title, the name without a prefix and
  // that it was asked once.
  EXPECT_EQ(dialogs, QStringList{QStringLiteral("PDF 저장하기 | 빈 동의서.pdf")});
  EXPECT_FALSE(desk.isBusy());
  EXPECT_TRUE(opened.isEmpty());
  EXPECT_TRUE(nav.entries().isEmpty());
  // A cancelled dialog must not fall back to the place where a phone keeps its copy.
  EXPECT_FALSE(QFile::exists(tixo::box::exportBoxToPdf::documentsPath(QStringLiteral("빈 동의서"))));
}
