#pragma once
// Downloads through the general file cache: attachments saved or opened,
// documents read without any UI, and pictures shown from their local copy.

#include "api/download_files.h"
#include "foundation/json.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tixo::api::dio_helper {

// The document read's result: the synthetic response (bytes of the file, path
// of the saved copy) and the cached file itself, in this order.
struct TixoFileData {
  std::optional<DownloadResponse> response;
  QString file;
};

// Saves the address's file into the documents folder under the safe form of
// the name (a clash gets " (n)"), with the progress snack. Returns with the
// first file the cache delivers; a later fresh copy replaces the saved one in
// the background. Throws DownloadError with the cache's or the copy's error.
QCoro::Task<DownloadResponse> downloadAndSaveFile_with_Caching(QString address, QString fileName);

// The same without UI, for documents: the cached file and a saved copy, or
// nothing on any failure. A copy saved earlier under the name (or one of its
// numbered forms) with the same bytes is used again instead of a new one.
QCoro::Task<std::optional<TixoFileData>> downloadAndSaveFile_with_Caching2(QString address, QString fileName);

// Desktop: saves to `targetPath`, or where the save dialog says (nothing when
// the user cancels), then opens the saved file with its default application
// when `afterLaunch` (executables are only shown in their folder). Throws
// DownloadError with the cache's or the copy's error, and OpenError when
// the file was saved but nothing opened it (the snack then never shows its
// check mark).
QCoro::Task<std::optional<DownloadResponse>> downloadAndSaveFile_desktop_with_Caching(
    std::optional<QString> targetPath, QString address, QString suggestedFileName, bool afterLaunch = true);

// Opens an attachment map ({"file": address, "infomation": {"filename"}, ...}):
// the desktop download with the dialog and launch, or the documents-folder
// copy on mobile. Throws DownloadError when the map names no file, and what
// the download throws (OpenError when nothing opened the saved file).
QCoro::Task<> CachedDownloadProcessor(tixo::Json attachment);

// Writes the bytes into the documents folder under the safe name and offers
// them to the share sheet; false when they could not be written.
QCoro::Task<bool> SaveFile(QByteArray bytes, QString fileName);

// The general cache's local copy of the address (downloaded when it holds
// none; one more try after a failure), or nothing; the empty address asks
// nothing.
QCoro::Task<std::optional<QString>> getCachedFileFromUrl(QString address);

}  // namespace tixo::api::dio_helper
