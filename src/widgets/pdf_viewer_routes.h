#pragma once
// The PDF viewer page as other screens open it: its typed arguments
// (widgets/screen_args.h). Callers include this header, not the page's.

#include "api/download_files.h"
#include "widgets/screen_args.h"

#include <QByteArray>
#include <QString>

namespace tixo::routes {

// A download's bytes, path and status, and the file name the bar shows.
struct PdfViewerArgs {
  static constexpr char kScreen[] = "pdf_viewer";
  QByteArray data{};
  QString requestPath{};
  int statusCode = 200;
  QString filename{};
  static constexpr auto fields() {
    return std::tuple{tixo::shell::arg("data", &PdfViewerArgs::data),
                      tixo::shell::arg("requestPath", &PdfViewerArgs::requestPath),
                      tixo::shell::arg("statusCode", &PdfViewerArgs::statusCode),
                      tixo::shell::arg("filename", &PdfViewerArgs::filename)};
  }
};

}  // namespace tixo::routes

// The page's arguments for a download and the name it is shown under.
tixo::routes::PdfViewerArgs pdfViewerArgs(const tixo::api::dio_helper::DownloadResponse& response,
                                          const QString& fileName);
