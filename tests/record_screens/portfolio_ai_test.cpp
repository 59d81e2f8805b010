// The portfolio's two AI analyses against a loopback server: the export,
// the upload (with the per-answer hash for the image analysis), the codes
// sent to "/pdfextract" and "/pdfpagestoimages", the caches, the busy flag
// and what is left in the documents folder.

#include "foundation/async.h"
#include "foundation/labels_locale.h"
#include "holders_fixture.h"
#include "records/portfolio/portfolio_ai_analysis.h"
#include "records/portfolio/portfolio_pdf_export.h"
#include "state/box_interface_provider.h"
#include "support/dialogs.h"
#include "widgets/snack_bar.h"

#include <QBuffer>
#include <QDialog>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

namespace holders_test {
namespace {

using tixo::records::portfolio::PortfolioAiAnalysis;
namespace ai = tixo::records::portfolio::portfolio_ai;

constexpr char kUpload[] = "/upload_multiple_content";
constexpr char kExtract[] = "/pdfextract";
constexpr char kImages[] = "/pdfpagestoimages";

// The PDF is drawn at run time, so the test needs no sample file on disk. At 72 dots per inch one
// device unit is one point, which keeps the line from 40 to 555 within an A4 page about 595 points
// wide.
QByteArray onePagePdf() {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  {
    // The inner scope matters: the painter is destroyed first, then the writer, and that completes
    // the PDF in the buffer. Reading buffer.data() while either still lived could give a cut-off
    // document.
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(72);
    QPainter p(&writer);
    p.drawLine(40, 60, 555, 60);
  }
  return buffer.data();
}

// Fixture with one box, B1, and one answer, R5 of user 20, whose source PDF is held in memory and
// handed to the analysis directly. A test sets the server's answers, calls analysis() for a fresh
// object and then drives one of its two entry coroutines.
class PortfolioAi : public HoldersTest {
 protected:
  void SetUp() override {
    HoldersTest::SetUp();
    tixo::app_locale::set(tixo::AppLocale{QStringLiteral("ko"), QStringLiteral("KR")});
    tixo::widgets::snackBarTexts().clear();
    ASSERT_TRUE(data_.isValid());
    // Set before documentsPath() is asked further down, so that exported_ and the export made by
    // the analysis agree on the folder.
    qputenv("TIXO_DATA_DIR", data_.path().toUtf8());
    box_ = std::make_shared<BoxMain>();
    box_->boxCode = QStringLiteral("B1");
    box_->groupCode = kGroup;
    box_->userCode = kMe;
    box_->type = QStringLiteral("FORM_BOXMESSAGE");
    box_->title = QStringLiteral("수련회 참가 동의서");
    response_ = std::make_shared<BoxUserResponse>();
    response_->resCode = QStringLiteral("R5");
    response_->groupCode = kGroup;
    response_->boxCode = QStringLiteral("B1");
    response_->userCode = QStringLiteral("20");
    response_->tComment = QStringLiteral("처음 메모");
    tixo::api::dio_helper::TixoFileData source;
    // The response is optional and must be given a value before its data is written through the
    // arrow on the next line.
    source.response = tixo::api::dio_helper::DownloadResponse{};
    source.response->data = onePagePdf();
    source_ = source;
    // The path is built from the box's export name with the same functions the product offers, so
    // the tests follow a change of the naming rule by themselves.
    exported_ = tixo::box::exportBoxToPdf::documentsPath(tixo::box::exportBoxToPdf::boxExportName(*box_));
    // A leftover export would make the later exists() checks speak about an earlier run.
    QFile::remove(exported_);
    window_.resize(1000, 700);
    window_.show();
  }
  // Dialogs are closed while the window and the fixture's server are still there; the base class
  // is torn down last.
  void TearDown() override {
    for (QDialog* d : tixo::test::openDialogs()) d->close();
    QFile::remove(exported_);
    HoldersTest::TearDown();
  }
  // The name is pasted into the JSON as it is, so it must hold no quotes or backslashes.
  // "code.pdf" gives [{"filename": "code.pdf"}].
  void answerUpload(const char* stored) {
    server_.setAnswer(kUpload, FakeAnswer::json(QByteArray("[{\"filename\": \"") + stored + "\"}]"));
  }
  // The window owns the returned object through Qt's parent rule, so tests don't delete it.
  PortfolioAiAnalysis* analysis() {
    auto* a = new PortfolioAiAnalysis(&window_);
    a->setSource(source_);
    return a;
  }

  // Declared before the window, and so destroyed after it: widgets and analyses are gone by the
  // time the folder is removed.
  QTemporaryDir data_;
  QWidget window_;
  BoxMainPtr box_;
  BoxUserResponsePtr response_;
  std::optional<tixo::api::dio_helper::TixoFileData> source_;
  QString exported_;
};

// The text analysis sends the part after "code=", or the whole name when there is none. The image
// analysis cuts at the first dot, not the last: "code.tar.pdf" becomes "code", and a name without
// a dot stays whole.
TEST(PortfolioAiRules, TheCodesSentAreCutFromTheStoredName) {
  EXPECT_EQ(ai::extractCode(QStringLiteral("code.pdf")), QStringLiteral("code.pdf"));
  EXPECT_EQ(ai::extractCode(QStringLiteral("getfile?type=x&code=abc.pdf")), QStringLiteral("abc.pdf"));
  EXPECT_EQ(ai::imagesCode(QStringLiteral("code.pdf")), QStringLiteral("code"));
  EXPECT_EQ(ai::imagesCode(QStringLiteral("code.tar.pdf")), QStringLiteral("code"));
  EXPECT_EQ(ai::imagesCode(QStringLiteral("code")), QStringLiteral("code"));
  // Three different numbers make a swapped order visible: the hash joins box, answer and user,
  // here 11, 22 and 33.
  BoxUserResponse r;
  r.boxCode = QStringLiteral("11");
  r.resCode = QStringLiteral("22");
  r.userCode = QStringLiteral("33");
  EXPECT_EQ(ai::temporaryHash(r), QStringLiteral("box_portfolio_temp_11_22_33"));
}

TEST_F(PortfolioAi, TwoQuickPressesExportAndUploadOnceAndTheTrimmedTextIsKept) {
  answerUpload("code.pdf");
  server_.setAnswer(kExtract, FakeAnswer::json(R"({"result": {"result": "  이름: 김하늘 \n"}})"));
  PortfolioAiAnalysis* a = analysis();
  // Shared with the coroutine, so the flag lives as long as the later of the two needs it.
  auto first = std::make_shared<bool>(false);
  // Everything the coroutine needs comes as a parameter, not as a capture. Parameters are copied
  // into the coroutine's frame, while captures would die with the temporary lambda at the first
  // suspension.
  tixo::detach(
      [](PortfolioAiAnalysis* on, BoxMainPtr b, BoxUserResponsePtr r,
         std::shared_ptr<bool> done) -> QCoro::Task<> {
        auto running = on->getAIAnalysisResponse(b, r, {});
        co_await running;
        *done = true;
      }(a, box_, response_, first),
      QStringLiteral("first press"));
  // The task runs at once up to its first suspension, so the busy flag is already set when
  // detach() returns. The second press below depends on that.
  EXPECT_TRUE(a->isAnalyzing());
  run(a->getAIAnalysisResponse(box_, response_, {}));  // ignored: one is being prepared
  ASSERT_TRUE(tixo::test::waitUntil([&] { return *first; }));
  EXPECT_FALSE(a->isAnalyzing());
  EXPECT_EQ(server_.requestsTo(kUpload).size(), 1);
  const QList<RecordedRequest> extract = server_.requestsTo(kExtract);
  // Asserted, not expected, because first() on an empty list is undefined.
  ASSERT_EQ(extract.size(), 1);
  EXPECT_EQ(jsonOf(extract.first()).value("code", Json()), Json("code.pdf"));
  EXPECT_EQ(jsonOf(extract.first()).value("usercode", Json()), Json(kMe.toStdString()));
  EXPECT_EQ(a->extractedPdfText(), QStringLiteral("이름: 김하늘"));
  // The modal is up; the memo is untouched.
  ASSERT_TRUE(tixo::test::waitForDialog());
  EXPECT_EQ(response_->tComment, QStringLiteral("처음 메모"));
  // The export stays in the documents folder after the text analysis.
  EXPECT_TRUE(QFile::exists(exported_)) << exported_.toStdString();
  // A later press opens at once with the kept text.
  for (QDialog* d : tixo::test::openDialogs()) d->close();
  run(a->getAIAnalysisResponse(box_, response_, {}));
  // Still one upload, so the second modal came from the kept text. The dialogs were closed before
  // this press, which means the wait below can only find a new one.
  EXPECT_EQ(server_.requestsTo(kUpload).size(), 1);
  EXPECT_TRUE(tixo::test::waitForDialog());
}

// Unlike the text analysis, this path names its upload after the answer, sends the code without
// its extension and removes the export once it is done.
TEST_F(PortfolioAi, TheImageAnalysisUploadsUnderTheAnswersHashAndDeletesTheExport) {
  answerUpload("code.pdf");
  server_.setAnswer(kImages,
                    FakeAnswer::json(R"({"result": {"result": ["https://h/p1.jpg", "https://h/p2.jpg"]}})"));
  PortfolioAiAnalysis* a = analysis();
  run(a->getAIAnalysisResponseWithImg(box_, response_, {}));
  EXPECT_FALSE(a->isAnalyzing());
  const QList<RecordedRequest> uploads = server_.requestsTo(kUpload);
  ASSERT_EQ(uploads.size(), 1);
  // The hash is looked for in the raw request body: box B1, answer R5 and user 20, joined as
  // temporaryHash() does.
  EXPECT_TRUE(uploads.first().body.contains("box_portfolio_temp_B1_R5_20"));
  const QList<RecordedRequest> images = server_.requestsTo(kImages);
  ASSERT_EQ(images.size(), 1);
  EXPECT_EQ(jsonOf(images.first()).value("code", Json()), Json("code"));
  EXPECT_EQ(a->imgUrls(),
            (QStringList{QStringLiteral("https://h/p1.jpg"), QStringLiteral("https://h/p2.jpg")}));
  EXPECT_FALSE(QFile::exists(exported_));
  EXPECT_TRUE(tixo::test::waitForDialog());
}

TEST_F(PortfolioAi, AnEmptyResultIsNotKeptAndAFailedUploadStillOpensTheModalWithNothing) {
  // The upload gives nothing: no server call, the modal with empty material.
  server_.setAnswer(kUpload, FakeAnswer::json("{}", 500));
  PortfolioAiAnalysis* a = analysis();
  run(a->getAIAnalysisResponse(box_, response_, {}));
  EXPECT_TRUE(server_.requestsTo(kExtract).isEmpty());
  EXPECT_TRUE(a->extractedPdfText().isEmpty());
  EXPECT_FALSE(a->isAnalyzing());
  ASSERT_TRUE(tixo::test::waitForDialog());
  for (QDialog* d : tixo::test::openDialogs()) d->close();
  // The next press tries again from the export.
  answerUpload("code.pdf");
  server_.setAnswer(kExtract, FakeAnswer::json(R"({"result": {"result": "본문"}})"));
  run(a->getAIAnalysisResponse(box_, response_, {}));
  // This is the first extract request of the test. Had the empty result of the failed press been
  // kept, the second press would have opened from it and the count would be 0.
  EXPECT_EQ(server_.requestsTo(kExtract).size(), 1);
  EXPECT_EQ(a->extractedPdfText(), QStringLiteral("본문"));
  EXPECT_EQ(response_->tComment, QStringLiteral("처음 메모"));
}

// The bytes are no PDF, so preparing the export fails before anything reaches the server. The flag
// has to be cleared on this path too, or later presses would be ignored as busy.
TEST_F(PortfolioAi, AnUnreadableSourceShowsTheFailureAndClearsTheFlag) {
  tixo::api::dio_helper::TixoFileData broken;
  broken.response = tixo::api::dio_helper::DownloadResponse{};
  broken.response->data = QByteArray("not a pdf");
  PortfolioAiAnalysis* a = analysis();
  // Replaces the good source that analysis() has just set.
  a->setSource(broken);
  run(a->getAIAnalysisResponseWithImg(box_, response_, {}));
  EXPECT_FALSE(a->isAnalyzing());
  EXPECT_TRUE(server_.requestsTo(kUpload).isEmpty());
  EXPECT_TRUE(tixo::test::openDialogs().isEmpty());
  // Comparing the whole list also proves that the message came once; SetUp() emptied it.
  EXPECT_EQ(tixo::widgets::snackBarTexts(), QStringList{QString::fromUtf8(ai::kPrepareFailed)});
}

}  // namespace
}  // namespace holders_test
