// PDF page texts and the schedule pre-check, on documents written here with
// QPdfWriter, and the extraction of a PDF message.

#include "extract_fixture.h"

#include "schedule/schedule_list_screen.h"
#include "schedule/schedule_pdf.h"
#include "widgets/lib_veko_ui.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

namespace schedule_extract_test {
namespace {

// A document with one page per entry, each line of an entry on its own row.
QByteArray writePdf(const QList<QStringList>& pages) {
  QByteArray bytes;
  QBuffer out(&bytes);
  out.open(QIODevice::WriteOnly);
  QPdfWriter writer(&out);
  // At 72 dots per inch one painter unit is one point, so the text positions below are in points.
  writer.setResolution(72);
  QPainter painter(&writer);
  painter.setFont(tixo::widgets::lib_veko_ui::vekoFont(14));
  for (qsizetype p = 0; p < pages.size(); ++p) {
    // The writer starts on a first page by itself, so a new one is needed only from the second
    // entry on. For the same reason an empty list would still give one page, and zeroPagePdf()
    // writes its document by hand.
    if (p > 0) writer.newPage();
    int y = 80;
    for (const QString& line : pages[p]) {
      painter.drawText(60, y, line);
      y += 30;
    }
  }
  // Ending the painter completes the document in the buffer. It must happen before the return,
  // since the painter's destructor would run only after the result is formed.
  painter.end();
  return bytes;
}

// A well-formed document without a single page.
QByteArray zeroPagePdf() {
  QByteArray pdf = "%PDF-1.4\n";
  // Each offset is noted just before its object is appended, because the cross-reference table
  // needs exact byte positions. The header is 9 bytes long, so the first entry reads 0000000009.
  // Changing any text here is fine as long as that order stays.
  QList<qsizetype> offsets;
  offsets << pdf.size();
  pdf += "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
  offsets << pdf.size();
  pdf += "2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n";
  const qsizetype xref = pdf.size();
  pdf += "xref\n0 3\n0000000000 65535 f \n";
  // Table entries have a fixed length of 20 bytes, hence the padding to ten digits and the space
  // before the line break.
  for (qsizetype o : offsets) pdf += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
  pdf += "trailer\n<< /Size 3 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
  return pdf;
}

// Only the last page carries a date, so a hit proves that all three pages were read, and a failure
// at index 2 hides exactly that date.
const QList<QStringList> kLetter = {
    {QStringLiteral("가정통신문"), QStringLiteral("학부모님께 드리는 글")},
    {QStringLiteral("학교 행사 안내"), QStringLiteral("준비물은 따로 알려 드립니다")},
    {QStringLiteral("학부모 총회"), QStringLiteral("3월 12일 오후 3시 학부모 총회"),
     QStringLiteral("장소: 강당")},
};

// Pages whose reading fails from `failAt` on.
class FailingPages : public tixo::schedule::schedule_pdf::PdfPages {
 public:
  // failAt is a zero-based page index; a value at or past the page count means that no page fails.
  FailingPages(QList<QStringList> pages, int failAt) : pages_(std::move(pages)), failAt_(failAt) {}
  int pageCount() const override { return int(pages_.size()); }
  std::optional<QStringList> pageLines(int page) override {
    // Counted before the failure test, so a failed read counts as well.
    ++reads;
    if (page >= failAt_) return std::nullopt;
    return pages_.value(page);
  }
  int reads = 0;

 private:
  QList<QStringList> pages_;
  int failAt_;
};

// Runs the asynchronous pre-check to its end for a message of 1 March 2025, 10:00. The result has
// three states: true, false, and no value when the document can't be opened.
std::optional<bool> check(const QByteArray& bytes) {
  return QCoro::waitFor(tixo::schedule::schedule_pdf::quickPdfScheduleChecker(
      bytes, local(2025, 3, 1, 10), *tixo::schedule::schedule_extraction::sharedParser(),
      QStringLiteral("101")));
}

TEST_F(ExtractTest, ThePreCheckFindsADateOnTheLastPageAndNoneInEmptyDocuments) {
  // The clock stands before 12 March.
  const QByteArray letter = writePdf(kLetter);
  const std::unique_ptr<tixo::schedule::schedule_pdf::PdfPages> pages =
      tixo::schedule::schedule_pdf::openPdf(letter);
  // Makes sure the writer really produced three pages, so that the hit below has to come from the
  // third.
  ASSERT_EQ(pages->pageCount(), 3);
  EXPECT_EQ(check(letter), std::optional<bool>(true));
  // A date already gone by the message's time is none.
  EXPECT_EQ(check(writePdf({{QStringLiteral("2월 12일 오후 3시 학부모 총회")}})), std::optional<bool>(false));
  // Questions count here.
  EXPECT_EQ(check(writePdf({{QStringLiteral("3월 12일 오후 3시에 만날까요?")}})), std::optional<bool>(true));
  // A document without pages can still be opened, so the answer is a definite false, unlike the
  // unreadable bytes below.
  EXPECT_EQ(check(zeroPagePdf()), std::optional<bool>(false));
  // Not a PDF: no answer, the hint stays unset.
  EXPECT_EQ(check(QByteArray("this is no pdf")), std::nullopt);
  EXPECT_EQ(check(QByteArray()), std::nullopt);
}

// Covers both ways of reading pages: collecting their texts, where each drawn line ends in a line
// break, and scanning them for a date. Bytes that are no PDF throw here, while the pre-check turns
// them into a missing value.
TEST_F(ExtractTest, PageTextsAndAPageThatCannotBeRead) {
  const QStringList texts = tixo::schedule::schedule_pdf::quickExtractTextFromPDFByteData(writePdf(kLetter));
  ASSERT_EQ(texts.size(), 3);
  EXPECT_TRUE(texts[2].contains(QStringLiteral("3월 12일 오후 3시 학부모 총회\n")));
  EXPECT_TRUE(texts[0].endsWith(QLatin1Char('\n')));
  EXPECT_TRUE(tixo::schedule::schedule_pdf::quickExtractTextFromPDFByteData(zeroPagePdf()).isEmpty());
  EXPECT_THROW(tixo::schedule::schedule_pdf::quickExtractTextFromPDFByteData("junk"),
               tixo::schedule::schedule_pdf::PdfOpenError);

  // The reader keeps the pages before a failing one; the pre-check stops
  // with no hit there.
  FailingPages third(kLetter, 2);
  // With failAt 2, pages 0 and 1 are read and kept, and the failure at page 2 ends the reading
  // without an exception.
  EXPECT_EQ(tixo::schedule::schedule_pdf::pageTexts(third).size(), 2);
  FailingPages again(kLetter, 2);
  const tixo::schedule::schedule_pdf::PreCheck scan = tixo::schedule::schedule_pdf::scanForSchedule(
      again, *tixo::schedule::schedule_extraction::sharedParser(), local(2025, 3, 1, 10));
  EXPECT_FALSE(scan.hasSchedule);
  // The page count is that of the whole document, not of the pages read before the failure.
  EXPECT_EQ(scan.pageCount, 3);
  // The first hit ends the scan.
  FailingPages early({{QStringLiteral("3월 12일 오후 3시")}, {QStringLiteral("x")}}, 5);
  EXPECT_TRUE(tixo::schedule::schedule_pdf::scanForSchedule(
                  early, *tixo::schedule::schedule_extraction::sharedParser(), local(2025, 3, 1, 10))
                  .hasSchedule);
  // Page 1 could have been read too, as failAt 5 lies past the end, so only the hit on page 0
  // explains a single read.
  EXPECT_EQ(early.reads, 1);
}

TEST_F(ExtractTest, TheBubblesPreCheckReadsTheLocalCopyOfAnOwnPdf) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("letter.PDF"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(writePdf(kLetter));
  // Closing flushes the data, so the pre-check finds the complete file under this path.
  file.close();
  ChatMessagePtr m = message(QStringLiteral("가정통신문입니다"));
  m->editExtras().attachedDocuments.push_back(Json{{"infomation", Json{{"extension", "pdf"}}}});
  m->editExtras().cachedFilePath = path;
  EXPECT_EQ(tixo::schedule::schedule_extraction::pdfForPreCheck(*m), std::optional<QString>(path));
  QCoro::waitFor(tixo::schedule::schedule_extraction::runPdfPreCheck(m, nullptr));
  EXPECT_EQ(m->hasSchedule, std::optional<bool>(true));
  // The hint now has a value, which alone stops a second pre-check of the same message.
  EXPECT_FALSE(tixo::schedule::schedule_extraction::pdfForPreCheck(*m));  // decided already
  ChatMessagePtr others = message(QStringLiteral("가정통신문입니다"), QStringLiteral("8"));
  others->editExtras().attachedDocuments.push_back(Json{{"infomation", Json{{"extension", "pdf"}}}});
  others->editExtras().cachedFilePath = path;
  // Attachment and cached path equal those of the first message; the sender differs, so another
  // user's PDF is not pre-checked.
  EXPECT_FALSE(tixo::schedule::schedule_extraction::pdfForPreCheck(*others));
}

// Follows the fallback path: the server's extraction comes back empty, the file is fetched and its
// pages read here, and their text goes into the completion request. The message's own text must
// stay the same throughout.
TEST_F(ExtractTest, APdfMessageKeepsItsTextWhileItsPagesFeedTheRequest) {
  const QByteArray letter = writePdf(kLetter);
  // The server reads no text out of it, so the pages are read here.
  http.setAnswer("/pdfextract", FakeAnswer::json(R"({"result": {"result": ""}})"));
  http.setAnswer("/getfile", FakeAnswer::text(letter, 200, "application/pdf"));
  http.setAnswer(kCompletions, completion(QStringLiteral(
                                   "[{\"title\": \"학부모 총회\", \"start\": \"2025-03-12T15:00:00\", "
                                   "\"textrange\": {\"text\": \"3월 12일 오후 3시 학부모 총회\"}}]")));
  const QString own = QStringLiteral("가정통신문 보냅니다");
  ChatMessagePtr m = message(own);
  m->editExtras().attachedDocuments.push_back(
      Json{{"content_type", "DOCUMENT"},
           {"file", http.url(QStringLiteral("/getfile?type=attachment&content_type=DOCUMENT&code=letter.pdf"))
                        .toString()
                        .toStdString()},
           {"infomation", Json{{"extension", "PDF"}, {"filename", "letter.pdf"}}}});
  extract(m);
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] { return topNames().last() == tixo::schedule::schedule_screens::kListScreen; }));

  EXPECT_EQ(m->message, own);
  // The second message of the request holds the user's part. Its text shows only the third page,
  // so pages without a date are left out, and the double space after "Message:" comes from the
  // empty server text joined with a space.
  const QString prompt = QString::fromStdString(
      lastCompletionBody(http)["messages"][1]["content"][0]["text"].get<std::string>());
  // The server's text is empty, so the body is " " + the pages' contexts.
  EXPECT_TRUE(prompt.contains(QStringLiteral(
      "- Message:  학부모 총회\n3월 12일 오후 3시 학부모 총회\n장소: 강당 \n\n📌 Output format:")))
      << prompt.left(400).toStdString();
  ASSERT_EQ(m->extras().vekoSchedule.size(), 1);
  // Its range points into the PDF's text, which the list shows.
  const std::optional<QString> source = tixo::schedule::schedule_extraction::sourceTextOf(kRoom, m->code);
  ASSERT_TRUE(source);
  ASSERT_TRUE(m->extras().vekoSchedule[0]->textRange);
  const VekoSchedule::TextRange range = *m->extras().vekoSchedule[0]->textRange;
  // The end is exclusive, so end - start is the length: the matched text has 19 UTF-16 units, and
  // a start of s gives an end of s + 19. Offsets into the message's own text would cut out
  // something else.
  EXPECT_EQ(source->mid(range.start, range.end - range.start),
            QStringLiteral("3월 12일 오후 3시 학부모 총회"));
  auto* list = qobject_cast<VekoScheduleListScreen*>(nav->currentWidget());
  ASSERT_TRUE(list);
  EXPECT_EQ(list->shownText(), *source);
  closeTop();
  ASSERT_TRUE(waitDone());
  // Checked again after the extraction is done, since the first check ran while the list was still
  // open.
  EXPECT_EQ(m->message, own);
}

// Neither the server nor the page reader yields text, so the extraction stops before any
// completion request. It settles the hint to false and shows no notice.
TEST_F(ExtractTest, APdfWithoutAnyTextEndsSilently) {
  http.setAnswer("/pdfextract", FakeAnswer::json(R"({"result": {"result": ""}})"));
  http.setAnswer("/getfile", FakeAnswer::text(zeroPagePdf(), 200, "application/pdf"));
  ChatMessagePtr m = message(QStringLiteral("빈 문서"));
  m->editExtras().attachedDocuments.push_back(
      Json{{"file", http.url(QStringLiteral("/getfile?code=empty.pdf")).toString().toStdString()},
           {"infomation", Json{{"extension", "pdf"}, {"filename", "empty.pdf"}}}});
  extract(m);
  ASSERT_TRUE(waitDone());
  EXPECT_TRUE(http.requestsTo(kCompletions).isEmpty());
  EXPECT_EQ(m->hasSchedule, std::optional<bool>(false));
  EXPECT_FALSE(m->isProcessing);
  EXPECT_TRUE(tixo::schedule::schedule_extraction::shownNotices().isEmpty());
  EXPECT_EQ(m->message, QStringLiteral("빈 문서"));
}

}  // namespace
}  // namespace schedule_extract_test
