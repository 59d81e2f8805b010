/*
 * Finds, opens and reads stored PDF files within fixed bounds. A caller turns a request's code
 * into a path with storedPdfPath(), passes it to open(), and hands the opened document to
 * pageTexts().
 */
#include "families/pdf_reads.h"

#include <QDir>
#include <QFileInfo>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QRegularExpression>

namespace tixo::service::pdf_reads {

// Only the captured name goes into the path, so "a1" and "a1.pdf" both give a1.pdf in filesDir.
// The name's pattern admits no slash or dot.
std::optional<QString> storedPdfPath(const QString& filesDir, const QString& code) {
  static const QRegularExpression plain(QStringLiteral("^([A-Za-z0-9_-]{1,128})(\\.pdf)?$"));
  const QRegularExpressionMatch m = plain.match(code);
  if (!m.hasMatch()) return std::nullopt;
  return QDir(filesDir).filePath(m.captured(1) + QStringLiteral(".pdf"));
}

Opened open(const QString& path) {
  Opened out;
  const QFileInfo file(path);
  if (!file.isFile()) {
    out.refusal = {404, "no such PDF"};
    return out;
  }
  // The size is known before anything is parsed.
  if (file.size() > kMaxPdfBytes) {
    out.refusal = {413, "the PDF is larger than the service reads"};
    return out;
  }
  auto document = std::make_unique<QPdfDocument>();
  if (document->load(path) != QPdfDocument::Error::None || document->pageCount() < 1) {
    out.refusal = {422, "not a readable PDF"};
    return out;
  }
  if (document->pageCount() > kMaxPdfPages) {
    out.refusal = {413, "the PDF has more pages than the service reads"};
    return out;
  }
  // A set document means success; on each refusal above it stays null.
  out.document = std::move(document);
  return out;
}

QStringList pageTexts(QPdfDocument& document) {
  QStringList pages;
  qsizetype total = 0;
  for (int i = 0; i < document.pageCount() && total < kMaxPdfTextChars; ++i) {
    QString text = document.getAllText(i).text().trimmed();
    // Cuts the page to what is left: with 1,048,000 characters taken, 576 remain. A blank page
    // stays as an empty entry, so list positions still match page numbers.
    if (total + text.size() > kMaxPdfTextChars) text.truncate(kMaxPdfTextChars - total);
    total += text.size();
    pages << text;
  }
  return pages;
}

}  // namespace tixo::service::pdf_reads
