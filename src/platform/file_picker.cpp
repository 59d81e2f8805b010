// The desktop file dialog and its test double.

#include "platform/file_picker.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

#include <qcoro/qcorosignal.h>

#include <utility>

namespace tixo::platform {

namespace {

FilePicker* installedPicker = nullptr;

}  // namespace

PickedFile pickedFileOf(const QString& path) {
  const QFileInfo info(path);
  return PickedFile{path, info.fileName(), info.exists() ? info.size() : 0, QString()};
}

QCoro::Task<QList<PickedFile>> DesktopFilePicker::pickFiles(QWidget* parent, bool allowMultiple,
                                                            QString title) {
  // Owned here; a parent closing while the dialog is up takes it along.
  QPointer<QFileDialog> dialog = new QFileDialog(parent, title);
  dialog->setFileMode(allowMultiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  dialog->setAttribute(Qt::WA_DeleteOnClose, false);
  dialog->open();
  auto finishing = qCoro(dialog.data(), &QDialog::finished);
  co_await finishing;
  QList<PickedFile> files;
  if (!dialog) co_return files;
  if (dialog->result() == QDialog::Accepted) {
    for (const QString& path : dialog->selectedFiles()) files.append(pickedFileOf(path));
  }
  dialog->deleteLater();
  co_return files;
}

QCoro::Task<QList<PickedFile>> FakeFilePicker::pickFiles(QWidget* parent, bool allowMultiple, QString title) {
  Q_UNUSED(parent);
  Q_UNUSED(title);
  ++requests_;
  QList<PickedFile> files;
  for (const QString& path : paths_) {
    files.append(pickedFileOf(path));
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
