#pragma once
// The portfolio's PDF viewer: off the desktop, a PDF the record screens have
// just written is shown in the viewer page (widgets/pdf_viewer_page.h, the
// one page every screen uses: title bar with the file name, page counter,
// page arrows in landscape, share) as a new page over the current one.

#include <QByteArray>
#include <QString>

namespace tixo::records::portfolio {

// Pushes the viewer page with the bytes as a download (status 200, "OK")
// of the file at path, titled with fileName.
void pushPdfViewer(const QByteArray& bytes, const QString& path, const QString& fileName);

}  // namespace tixo::records::portfolio
