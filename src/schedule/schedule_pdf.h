#pragma once
// The two PDF services of the chat bubble's schedules, read with QtPdf from
// the document's bytes:
//   - the pre-check (quickPdfScheduleChecker): whether any text line of the
//     PDF an own message carries holds a date the schedule parser accepts;
//     the answer becomes the message's schedule hint, so the bubble offers
//     the extraction only for documents worth it. It stops at the first page
//     with a hit.
//   - the page-text reader (extractPDFAllPageTexts): one text per page, each
//     line followed by "\n"; the extraction uses it when the server's own
//     text extraction of the document gives nothing.
//
// Both walk a PdfPages source: QtPdf for real documents (openPdf), a double
// in tests. Everything runs on the UI thread.

#include "foundation/date_time.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <stdexcept>

class ScheduleParser;

namespace tixo::schedule::schedule_pdf {

// A PDF that could not be opened at all.
class PdfOpenError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An open document's pages.
class PdfPages {
 public:
  virtual ~PdfPages() = default;
  virtual int pageCount() const = 0;
  // The text lines of a page, in reading order; none when the page cannot
  // be read.
  virtual std::optional<QStringList> pageLines(int page) = 0;
};

// Opens the bytes with QtPdf. Throws PdfOpenError when they are no PDF (or
// a damaged or locked one). A well-formed document without pages opens with
// no pages.
std::unique_ptr<PdfPages> openPdf(const QByteArray& bytes);

// The page texts: each page's lines, each followed by "\n", in page order;
// a page that cannot be read ends the list with the pages before it.
QStringList pageTexts(PdfPages& pages);
// The same for bytes; throws PdfOpenError.
QStringList quickExtractTextFromPDFByteData(const QByteArray& bytes);

// Whether a page of the document holds a line in which the parser finds a
// schedule at or after `reference` (questions count); false for no pages
// and when a page cannot be read before a hit.
struct PreCheck {
  bool hasSchedule = false;
  int pageCount = 0;
};
PreCheck scanForSchedule(PdfPages& pages, const ScheduleParser& parser, const tixo::DateTime& reference);

// The pre-check of a PDF's bytes with the message's sending time as the
// reference; none when the bytes cannot be opened (the hint then stays
// unset). Logs the page count, the answer and the time taken with the
// message code.
QCoro::Task<std::optional<bool>> quickPdfScheduleChecker(QByteArray bytes, tixo::DateTime messageDateTime,
                                                         const ScheduleParser& parser, QString msgCode);

// Fetches the document through the file cache (no screen feedback) and
// reads its page texts; an empty list when the download gives nothing.
// Throws PdfOpenError when the downloaded bytes are no PDF.
QCoro::Task<QStringList> extractPDFAllPageTexts(QString address, QString fileName);

}  // namespace tixo::schedule::schedule_pdf
