/*
 * Shares by filling the clipboard and opening a folder, unless another sheet has been installed.
 */
#include "platform/share_sheet.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QUrl>

namespace tixo::platform {

namespace {

ShareSheet*& installedSheet() {
  static ShareSheet* sheet = nullptr;
  return sheet;
}

}  // namespace

// Only the first file decides which folder opens. An empty text leaves the clipboard as it was.
QCoro::Task<> DesktopShareSheet::share(ShareRequest request) {
  if (auto* clipboard = QGuiApplication::clipboard(); clipboard && !request.text.isEmpty())
    clipboard->setText(request.text);
  // The folder is opened, not the file: nothing written here is ever run.
  if (!request.files.isEmpty())
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(request.files.first()).absolutePath()));
  co_return;
}

QCoro::Task<bool> DesktopShareSheet::saveToGallery(QByteArray, QString) { co_return false; }

ShareSheet& shareSheet() {
  static DesktopShareSheet desktop;
  return installedSheet() ? *installedSheet() : desktop;
}

// Only the pointer is kept, so the sheet must stay alive until it is replaced.
void setShareSheet(ShareSheet* sheet) { installedSheet() = sheet; }

}  // namespace tixo::platform
