#pragma once
// Sharing the PDF that the viewer page shows.
//
// Desktop: the saved copy (the download's request path) is handed to the
// system's PDF application, but only as a PDF: the file must start with
// "%PDF-", and it is opened under a safe base name that ends in ".pdf". A
// saved copy whose own name is not such a name is first copied into the
// documents folder under the shown file name made safe, ".pdf" forced and
// numbered instead of overwriting. So a download named "x.pdf.exe", or a
// saved copy that is not a PDF at all, never reaches a program launcher.
//
// Phones: the bytes are written into the documents folder under the safe
// ".pdf" name and offered to the share sheet.

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

namespace tixo::widgets::pdf_viewer_share {

struct Outcome {
  bool ok = false;
  // The error the share action ended with ("Could not launch file:///…",
  // "file:///… does not exist!", ...); empty on success.
  QString error;
  // The file handed to the system.
  QString openedPath;
};

// The name a shared PDF goes under: the safe base name of fileName, with
// ".pdf" appended unless it already ends so (any case).
QString forcedPdfName(const QString& fileName);

// The first bytes of a PDF file.
bool looksLikePdf(const QByteArray& head);
// Whether a PDF reader would look further: the header within the first
// kHeaderWindow bytes, as readers accept some leading junk.
inline constexpr qsizetype kHeaderWindow = 1024;
bool hasPdfHeader(const QByteArray& bytes);

// The desktop share of the saved copy at requestPath, shown as fileName.
QCoro::Task<Outcome> shareOnDesktop(QString requestPath, QString fileName);

// The phone share: saves the bytes under the forced name and offers them to
// the share sheet; true when they were written.
QCoro::Task<bool> shareOnPhone(QByteArray bytes, QString fileName);

}  // namespace tixo::widgets::pdf_viewer_share
