// The desktop file dialog and its test double.

#include "platform/file_picker.h"

#include "foundation/debug_channels.h"
#include "foundation/own_files.h"

#include <QFileInfo>

#include <utility>

namespace tixo::platform {

namespace {

FilePicker* installedPicker = nullptr;

// A function-local static is built on first use, so dialogs can be installed even during static
// initialization; until then both functions are empty.
FileDialogs& installedDialogs() {
  static FileDialogs dialogs;
  return dialogs;
}

}  // namespace

PickedFile pickedFileOf(const QString& path) {
  const QFileInfo info(path);
  return PickedFile{path, info.fileName(), info.exists() ? info.size() : 0, QString()};
}

void setFileDialogs(FileDialogs dialogs) { installedDialogs() = std::move(dialogs); }
const FileDialogs& fileDialogs() { return installedDialogs(); }

QCoro::Task<std::optional<QString>> chooseSavePath(QWidget* parent, QString title, QString suggested) {
  // Calling an empty std::function throws, hence the test before the call.
  if (!installedDialogs().save) {
    tixoDebugPrint(QStringLiteral("no save dialog on this platform: ") + title);
    co_return std::nullopt;
  }
  auto choosing = installedDialogs().save(parent, std::move(title), std::move(suggested));
  std::optional<QString> path = co_await choosing;
  // A cancelled dialog holds no path, so nothing is noted and nullopt is passed on.
  if (path) noteChosenFile(*path);
  co_return path;
}

QCoro::Task<QList<PickedFile>> DesktopFilePicker::pickFiles(QWidget* parent, bool allowMultiple,
                                                            QString title, QString nameFilter) {
  QList<PickedFile> files;
  if (!installedDialogs().open) {
    tixoDebugPrint(QStringLiteral("no file dialog on this platform: ") + title);
    co_return files;
  }
  // The empty directory lets the dialog start in the last one used; allowMultiple comes last here
  // but second in pickFiles.
  auto choosing =
      installedDialogs().open(parent, std::move(title), std::move(nameFilter), QString(), allowMultiple);
  const QStringList paths = co_await choosing;
  for (const QString& path : paths) files.append(pickedFileOf(path));
  co_return files;
}

QCoro::Task<QList<PickedFile>> FakeFilePicker::pickFiles(QWidget* parent, bool allowMultiple, QString title,
                                                         QString nameFilter) {
  Q_UNUSED(parent);
  Q_UNUSED(title);
  ++requests_;
  lastFilter_ = std::move(nameFilter);
  // The test is on the queue, not on the answer taken: an empty queued list yields no files
  // instead of falling back to paths_.
  const QStringList paths = queued_.isEmpty() ? paths_ : queued_.takeFirst();
  QList<PickedFile> files;
  for (const QString& path : paths) {
    files.append(pickedFileOf(path));
    // With paths a and b and allowMultiple false, the result is a alone; b of a queued answer is
    // dropped, not kept for the next request.
    if (!allowMultiple) break;
  }
  co_return files;
}

FilePicker& filePicker() {
  if (installedPicker) return *installedPicker;
  static DesktopFilePicker desktop;
  return desktop;
}

void setFilePicker(FilePicker* picker) { installedPicker = picker; }

}  // namespace tixo::platform
