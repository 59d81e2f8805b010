/*
 * Reads PDF bytes page by page as text lines and builds two coroutines on top of that.
 * quickPdfScheduleChecker() opens and scans the document on a worker thread and gets a small
 * struct back, while extractPDFAllPageTexts() downloads first and then reads the pages within the
 * coroutine itself. Both open through openPdf(), which returns an open document or throws
 * PdfOpenError; the checker turns that exception into an empty answer, the reader lets it reach
 * its caller.
 */
#include "schedule/schedule_pdf.h"

#include "api/download_cached.h"
#include "foundation/clock.h"
#include "foundation/debug_channels.h"
#include "foundation/schedule_parser.h"

#include <QBuffer>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace tixo::schedule::schedule_pdf {

namespace {

// QtPdf over bytes held by the object itself (the document reads its device
// lazily, so both live as long as it does).
class QtPdfPages final : public PdfPages {
 public:
  explicit QtPdfPages(const QByteArray& bytes) : bytes_(bytes), buffer_(&bytes_) {
    buffer_.open(QIODevice::ReadOnly);
    document_.load(&buffer_);
  }
  ~QtPdfPages() override { document_.close(); }

  // Ready, or the empty document: QtPdf reports a well-formed file without
  // pages as an error state that names no error.
  bool isOpen() const {
    const QPdfDocument::Status status = document_.status();
    if (status == QPdfDocument::Status::Ready) return true;
    return status == QPdfDocument::Status::Error && document_.error() == QPdfDocument::Error::None &&
           document_.pageCount() == 0;
  }
  QString failure() const { return QStringLiteral("PDF error ") + QString::number(int(document_.error())); }

  int pageCount() const override { return document_.pageCount(); }
  std::optional<QStringList> pageLines(int page) override {
    if (page < 0 || page >= document_.pageCount()) return std::nullopt;
    // The two-character break comes first so that "a\r\nb" splits into two lines, not three. A
    // page without text yields one empty line.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    return document_.getAllText(page).text().split(lineBreak);
  }

 private:
  // Declaration order matters: buffer_ is built on the address of bytes_, and members are
  // destroyed in reverse, so the document goes before the buffer and the buffer before the bytes.
  QByteArray bytes_;
  QBuffer buffer_;
  QPdfDocument document_;
};

}  // namespace

std::unique_ptr<PdfPages> openPdf(const QByteArray& bytes) {
  auto pages = std::make_unique<QtPdfPages>(bytes);
  if (!pages->isOpen()) throw PdfOpenError(pages->failure().toStdString());
  return pages;
}

QStringList pageTexts(PdfPages& pages) {
  QStringList texts;
  const int count = pages.pageCount();
  for (int page = 0; page < count; ++page) {
    const std::optional<QStringList> lines = pages.pageLines(page);
    // Stops rather than skips, so an index in the list is also the page's index.
    if (!lines) break;
    QString text;
    for (const QString& line : *lines) text += line + QLatin1Char('\n');
    texts << text;
  }
  return texts;
}

QStringList quickExtractTextFromPDFByteData(const QByteArray& bytes) {
  std::unique_ptr<PdfPages> pages = openPdf(bytes);
  return pageTexts(*pages);
}

PreCheck scanForSchedule(PdfPages& pages, const ScheduleParser& parser, const tixo::DateTime& reference) {
  PreCheck check;
  // The whole document's count, even when the scan below ends early: a hit on the second of 10
  // pages still reports 10.
  check.pageCount = pages.pageCount();
  for (int page = 0; page < check.pageCount; ++page) {
    const std::optional<QStringList> lines = pages.pageLines(page);
    if (!lines) return check;
    for (const QString& line : *lines) {
      // Each line is parsed alone, so a date broken over two lines is not put together.
      if (!parser.parse(line, reference, false).isEmpty()) {
        check.hasSchedule = true;
        return check;
      }
    }
  }
  return check;
}

// The parser is held by reference across the suspension and on the worker, so it must outlive the
// task; the other arguments are taken by value.
QCoro::Task<std::optional<bool>> quickPdfScheduleChecker(QByteArray bytes, tixo::DateTime messageDateTime,
                                                         const ScheduleParser& parser, QString msgCode) {
  const qint64 startedMs = tixo::clock::monotonicMs();
  // Opening and reading the pages takes long for a large document: a worker
  // thread does it (QtPdf serialises its own library calls), the answer
  // comes back to the caller's loop. The parser holds only fixed patterns.
  struct Scan {
    // Empty when the document did not open, which keeps that case apart from one that opened and
    // held no schedule.
    std::optional<PreCheck> check;
    QString failure;
  };
  auto scanning = QtConcurrent::run([bytes = std::move(bytes), &parser, messageDateTime]() -> Scan {
    Scan scan;
    try {
      std::unique_ptr<PdfPages> pages = openPdf(bytes);
      scan.check = scanForSchedule(*pages, parser, messageDateTime);
    } catch (const PdfOpenError& e) {
      scan.failure = QString::fromUtf8(e.what());
    }
    return scan;
  });
  const Scan scan = co_await scanning;
  if (!scan.check) {
    tixoDebugSCHEDULE(QStringLiteral("quickPdfScheduleChecker() #msgCode: ") + msgCode +
                      QStringLiteral(", error: ") + scan.failure);
    co_return std::nullopt;
  }
  const PreCheck& check = *scan.check;
  tixoDebugSCHEDULE(QStringLiteral("quickPdfScheduleChecker() #msgCode: ") + msgCode +
                    QStringLiteral(", pageCount:") + QString::number(check.pageCount) +
                    QStringLiteral(", hasSchedule: ") + tixo::debug::text(check.hasSchedule) +
                    QStringLiteral(" 실행시간: ") + QString::number(tixo::clock::monotonicMs() - startedMs) +
                    QStringLiteral("ms"));
  co_return check.hasSchedule;
}

QCoro::Task<QStringList> extractPDFAllPageTexts(QString address, QString fileName) {
  auto fetching = api::dio_helper::downloadAndSaveFile_with_Caching2(std::move(address), std::move(fileName));
  const std::optional<api::dio_helper::TixoFileData> file = co_await fetching;
  QStringList texts;
  // A missing file or response leaves the list empty. A PdfOpenError thrown here is kept by the
  // task and rethrown to whoever awaits it.
  if (file && file->response) texts = quickExtractTextFromPDFByteData(file->response->data);
  tixoDebugCHATMSG(QStringLiteral("extractPDFAllPageTexts pages: ") + QString::number(texts.size()) +
                   QStringLiteral(" [") + texts.join(QStringLiteral(", ")) + QLatin1Char(']'));
  co_return texts;
}

}  // namespace tixo::schedule::schedule_pdf
