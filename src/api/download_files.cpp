#include "api/download_files.h"

#include "platform/system_launcher.h"

#include "api/download_names.h"
#include "api/download_to_file.h"
#include "api/http_client_with_timeout.h"
#include "api/upload_paths.h"
#include "api/upload_progress.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/folders.h"
#include "foundation/labels.h"
#include "foundation/own_files.h"
#include "foundation/text_helpers.h"
#include "platform/file_manager.h"
#include "platform/file_picker.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace tixo::api::dio_helper {

namespace transfer_snack = tixo::api::transfer_snack;

namespace {

// The pause after a download's snack appears, in the units of
// lib_veko_data_foundation::sleep: lets the overlay draw first.
constexpr double kSnackSettle = 128;

// The platform's save dialog over the window in front.
QCoro::Task<std::optional<QString>> qtSaveDialog(QString title, QString suggestedName) {
  auto choosing = tixo::platform::chooseSavePath(nullptr, std::move(title), std::move(suggestedName));
  std::optional<QString> chosen = co_await choosing;
  if (chosen && chosen->isEmpty()) chosen.reset();
  co_return chosen;
}

bool desktopOpen(QString path) {
  return tixo::platform::hasDefaultApplication(path) && QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

// The platform's file manager shows the file selected in its folder; the
// request runs on without blocking the caller.
bool desktopReveal(QString path) {
  if (!QFileInfo::exists(path)) return false;
  tixo::detach(tixo::platform::fileManager().revealInFolder(std::move(path)),
               QStringLiteral("show the saved file in its folder"));
  return true;
}

void noShareSheet(QByteArray, QString mimeType, QString name) {
  tixoDebugDIO(QStringLiteral("share sheet unavailable: ") + name + QStringLiteral(" ") + mimeType);
}

DownloadPlatform& platformHooks() {
  static DownloadPlatform hooks{qtSaveDialog, desktopOpen, desktopReveal, noShareSheet};
  return hooks;
}

}  // namespace

DownloadResponse syntheticDownloadResponse(QByteArray data, QString savedPath) {
  DownloadResponse r;
  r.data = std::move(data);
  r.requestPath = std::move(savedPath);
  return r;
}

void setDownloadPlatform(DownloadPlatform platform) {
  DownloadPlatform& hooks = platformHooks();
  hooks.saveFileDialog = platform.saveFileDialog ? std::move(platform.saveFileDialog) : qtSaveDialog;
  hooks.openWithDefaultApp =
      platform.openWithDefaultApp ? std::move(platform.openWithDefaultApp) : desktopOpen;
  hooks.revealInFolder = platform.revealInFolder ? std::move(platform.revealInFolder) : desktopReveal;
  hooks.shareFile = platform.shareFile ? std::move(platform.shareFile) : noShareSheet;
}

const DownloadPlatform& downloadPlatform() { return platformHooks(); }

bool isLaunchRefused(const QString& path, const QString& contentKind) {
  if (contentKind == QLatin1String("EXECUTEABLE")) return true;
  // Programs, installers, scripts and shortcuts of Windows, Java and Unix
  // desktops: opening any of them runs code.
  static const QSet<QString> refused = {
      QStringLiteral("exe"), QStringLiteral("msi"),    QStringLiteral("bat"),     QStringLiteral("cmd"),
      QStringLiteral("ps1"), QStringLiteral("vbs"),    QStringLiteral("vbe"),     QStringLiteral("js"),
      QStringLiteral("jse"), QStringLiteral("wsf"),    QStringLiteral("wsh"),     QStringLiteral("scr"),
      QStringLiteral("lnk"), QStringLiteral("com"),    QStringLiteral("hta"),     QStringLiteral("jar"),
      QStringLiteral("sh"),  QStringLiteral("pif"),    QStringLiteral("cpl"),     QStringLiteral("msc"),
      QStringLiteral("reg"), QStringLiteral("url"),    QStringLiteral("desktop"), QStringLiteral("appimage"),
      QStringLiteral("run"), QStringLiteral("command")};
  const QString extension = fileExtension(path).mid(1).toLower();
  return refused.contains(extension);
}

bool openSavedFile(const QString& path, const QString& contentKind) {
  const QString address = QUrl::fromLocalFile(path).toString();
  if (!QFileInfo::exists(path)) {
    tixoDebugDIO(address + QStringLiteral(" does not exist!"));
    return false;
  }
  bool handed = false;
  if (isLaunchRefused(path, contentKind)) {
    tixoDebugDIO(QStringLiteral("not launched (executable kind), shown in its folder: ") + address);
    handed = platformHooks().revealInFolder(path);
  } else {
    handed = platformHooks().openWithDefaultApp(path);
  }
  if (!handed) tixoDebugDIO(QStringLiteral("Could not launch ") + address);
  return handed;
}

QCoro::Task<bool> copyFileReplacing(QString from, QString to, QString* error) {
  auto copying = QtConcurrent::run([from, to]() -> QString {
    QFile source(from);
    if (!source.exists()) return QStringLiteral("no such file: ") + from;
    if (QFileInfo::exists(to) && !QFile::remove(to)) return QStringLiteral("cannot replace ") + to;
    if (!source.copy(to)) return source.errorString();
    return {};
  });
  const QString failure = co_await copying;
  // A copy into the program's folders is its own (a save dialog's target is
  // noted as the user's when chosen, and stays).
  if (failure.isEmpty()) tixo::platform::noteOwnFile(to);
  if (!failure.isEmpty() && error) *error = failure;
  co_return failure.isEmpty();
}

QCoro::Task<std::optional<QByteArray>> readWholeFile(QString path) {
  auto reading = QtConcurrent::run([path]() -> std::optional<QByteArray> {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
  });
  std::optional<QByteArray> bytes = co_await reading;
  co_return bytes;
}

QCoro::Task<std::optional<QString>> downloadAndSaveFile(QString address, QString fileName) {
  const QString folder = tixo::platform::documentsDir();
  auto progress = tixo::api::makeTransferProgress(getLocalizedLabel(QStringLiteral("downloading")));
  transfer_snack::show(progress.get());
  auto settling = foundation::lib_veko_data_foundation::sleep(kSnackSettle);
  co_await settling;

  QPointer<tixo::api::TransferProgress> holder = progress.get();
  const auto onProgress = [holder](qint64 received, qint64 total) {
    if (holder && total > 0) holder->setFraction(received, total);
  };
  tixo::api::DownloadOptions options;
  options.headTimeout = tixo::api::kRequestTimeout;
  options.maxRedirects = 0;  // a redirect is not followed: it is not the picture
  auto downloading = tixo::api::downloadToTemporaryFile(QUrl(address), folder, onProgress, options);
  const tixo::api::FileDownload download = co_await downloading;

  std::optional<QString> saved;
  QString error = download.error;
  if (download.ok) {
    const QString path = commitDownloadedFile(download.temporaryPath, folder, fileName, &error);
    if (path.isEmpty()) {
      QFile::remove(download.temporaryPath);
    } else {
      saved = tixo::platform::noteOwnFile(path);
    }
  }
  progress->release();
  if (saved) {
    tixoDebugDIO(QStringLiteral("다운로드 완료"));
  } else {
    tixoDebugDIO(QStringLiteral("다운로드 실패: ") + error);
  }
  progress->complete();
  transfer_snack::remove();
  co_return saved;
}

}  // namespace tixo::api::dio_helper
