#pragma once
// Downloads: the direct download of a picture into the documents folder, the
// synthetic download response the cached downloads hand back, and the
// platform services the downloads use (save dialog, opening a saved file,
// the share sheet), which the UI layer may replace and tests do.

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <stdexcept>

namespace tixo::api::dio_helper {

// What the cached downloads hand their callers: status 200, "OK", the file's
// bytes, and the path of the saved copy.
struct DownloadResponse {
  int statusCode = 200;
  QString statusMessage = QStringLiteral("OK");
  QByteArray data;
  QString requestPath;
};
DownloadResponse syntheticDownloadResponse(QByteArray data, QString savedPath);

// The failure of a cached download (the cache's or the copy's error).
class DownloadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A download that was saved but that nothing could open (no application for
// its kind): the user is told it failed; the saved copy stays where it is.
class OpenError : public DownloadError {
 public:
  OpenError(const std::string& what, QString savedPath)
      : DownloadError(what), savedPath_(std::move(savedPath)) {}
  const QString& savedPath() const { return savedPath_; }

 private:
  QString savedPath_;
};

struct DownloadPlatform {
  // The save-file dialog: the chosen path, or nothing when cancelled.
  std::function<QCoro::Task<std::optional<QString>>(QString title, QString suggestedName)> saveFileDialog;
  // Opens a file with its default application; false when refused.
  std::function<bool(QString path)> openWithDefaultApp;
  // Shows the file in its folder (never runs it); false when refused.
  std::function<bool(QString path)> revealInFolder;
  // Offers bytes to the share sheet; not awaited, outcome not observed.
  std::function<void(QByteArray bytes, QString mimeType, QString name)> shareFile;
};
// Members left empty keep their defaults: Qt's file dialog, the desktop's
// URL handler, and no share sheet (desktop platforms have none).
void setDownloadPlatform(DownloadPlatform platform);
const DownloadPlatform& downloadPlatform();

// Kinds that are never launched: the content kind "EXECUTEABLE", or an
// executable or script extension (exe, msi, bat, cmd, ps1, vbs, js, ...).
bool isLaunchRefused(const QString& path, const QString& contentKind = {});

// Opens the saved file, or for refused kinds reveals it in its folder; true
// when a program took it. A missing file and a kind nothing opens are
// logged and answer false.
bool openSavedFile(const QString& path, const QString& contentKind = {});

// Direct download (the media viewer's "save"): GET the address into the
// documents folder under the safe form of the name, with the progress snack.
// Only a whole 2xx answer is saved; the saved path, or nothing on failure.
QCoro::Task<std::optional<QString>> downloadAndSaveFile(QString address, QString fileName);

// Copies a file off the UI thread, replacing `to`; false (and *error) on failure.
QCoro::Task<bool> copyFileReplacing(QString from, QString to, QString* error);
// Reads a whole file off the UI thread; nothing on failure.
QCoro::Task<std::optional<QByteArray>> readWholeFile(QString path);

}  // namespace tixo::api::dio_helper
