/*
 * Wraps bytes already in memory in a hand-made successful download response, the form
 * pdfViewerArgs takes, and pushes the resulting route on the shell's navigator.
 */
#include "records/portfolio/portfolio_pdf_viewer.h"

#include "api/download_files.h"
#include "widgets/navigator.h"
#include "widgets/pdf_viewer_routes.h"

namespace tixo::records::portfolio {

void pushPdfViewer(const QByteArray& bytes, const QString& path, const QString& fileName) {
  api::dio_helper::DownloadResponse response;
  response.statusCode = 200;
  response.statusMessage = QStringLiteral("OK");
  response.data = bytes;
  response.requestPath = path;
  tixo::shell::navigator().push(pdfViewerArgs(response, fileName));
}

}  // namespace tixo::records::portfolio
