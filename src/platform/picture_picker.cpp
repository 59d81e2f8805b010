#include "platform/picture_picker.h"

#include <QApplication>
#include <QFileDialog>
#include <QPointer>
#include <QStandardPaths>

#include <coroutine>
#include <memory>

namespace tixo::platform {

namespace {

PicturePicker*& installedPicker() {
  static PicturePicker* picker = nullptr;
  return picker;
}

// The dialog's outcome and the coroutine waiting for it; settled once, by the
// dialog finishing or by the dialog going away first.
struct DialogWait {
  std::coroutine_handle<> waiter;
  bool settled = false;
  QStringList files;
  void settle(QStringList chosen) {
    if (settled) return;
    settled = true;
    files = std::move(chosen);
    if (waiter) {
      const auto h = std::exchange(waiter, nullptr);
      // Resumed from the event loop, never inside the dialog's own signal.
      QMetaObject::invokeMethod(
          QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
    }
  }
};

struct DialogAwaiter {
  std::shared_ptr<DialogWait> wait;
  bool await_ready() const noexcept { return wait->settled; }
  void await_suspend(std::coroutine_handle<> h) noexcept { wait->waiter = h; }
  void await_resume() const noexcept {}
};

}  // namespace

QCoro::Task<QStringList> DesktopPicturePicker::pickPictureFiles() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
    throw PickerUnsupportedError("no widget application to show a file dialog in");
  }
  QWidget* parent = parent_ ? parent_ : QApplication::activeWindow();
  auto* dialog =
      new QFileDialog(parent, QString(), QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
                      QString::fromLatin1(kPictureNameFilter));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);

  auto wait = std::make_shared<DialogWait>();
  QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, wait](int result) {
    wait->settle(result == QDialog::Accepted ? dialog->selectedFiles() : QStringList());
  });
  QObject::connect(dialog, &QObject::destroyed, [wait] { wait->settle({}); });
  dialog->open();

  DialogAwaiter finished{wait};
  co_await finished;
  co_return wait->files;
}

PicturePicker& picturePicker() {
  if (PicturePicker* picker = installedPicker()) return *picker;
  static DesktopPicturePicker desktop;
  return desktop;
}

void setPicturePicker(PicturePicker* picker) { installedPicker() = picker; }

}  // namespace tixo::platform
