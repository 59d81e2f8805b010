#pragma once
// The stored PDF files the service reads for its answers (a document's
// text for the AI analysis, its pages as pictures) are bounded before and
// while QtPdf reads them: a file above kMaxPdfBytes is not opened, a
// document above kMaxPdfPages is not read, and a document's text stops at
// kMaxPdfTextChars.

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QPdfDocument;

namespace tixo::service::pdf_reads {

inline constexpr qint64 kMaxPdfBytes = 32LL * 1024 * 1024;
inline constexpr int kMaxPdfPages = 100;
inline constexpr qsizetype kMaxPdfTextChars = 1024 * 1024;

// Why a stored PDF was not read, with the status and the word it is
// refused with.
struct Refusal {
  int status = 0;
  const char* error = "";
};

// The stored file a request's code names: "<name>" or "<name>.pdf", the
// name of letters, digits, "-" and "_" (as uploads are stored); nothing
// for any other code.
std::optional<QString> storedPdfPath(const QString& filesDir, const QString& code);

// Opens the file within the bounds; the document, or why it was refused
// (404 missing, 413 too large or too many pages, 422 not a readable PDF).
struct Opened {
  std::unique_ptr<QPdfDocument> document;
  Refusal refusal;
};
Opened open(const QString& path);

// The text of each page, in page order, as QtPdf reads it (each trimmed);
// the pages after the one that reaches kMaxPdfTextChars are left out, that
// page cut there.
QStringList pageTexts(QPdfDocument& document);

}  // namespace tixo::service::pdf_reads
