/*
 * Lets the user choose a picture through the installed file dialog, or through a picker set in its
 * place. As pickPictureFiles() is a coroutine, its errors reach the caller at the co_await, not at
 * the call.
 */
#include "platform/picture_picker.h"

#include "platform/file_picker.h"

#include <QApplication>
#include <QStandardPaths>

namespace tixo::platform {

namespace {

// Returns a reference to the pointer, so the getter and the setter share this one slot.
PicturePicker*& installedPicker() {
  static PicturePicker* picker = nullptr;
  return picker;
}

}  // namespace

QCoro::Task<QStringList> DesktopPicturePicker::pickPictureFiles() {
  // The cast fails without an application object and also for a plain QCoreApplication, which
  // cannot show widgets.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
    throw PickerUnsupportedError("no widget application to show a file dialog in");
  }
  const FileDialogs& dialogs = fileDialogs();
  if (!dialogs.open) throw PickerUnsupportedError("no file dialog installed");
  auto choosing = dialogs.open(parent_, QString(), QString::fromLatin1(kPictureNameFilter),
                               QStandardPaths::writableLocation(QStandardPaths::PicturesLocation), false);
  QStringList files = co_await choosing;
  co_return files;
}

PicturePicker& picturePicker() {
  if (PicturePicker* picker = installedPicker()) return *picker;
  static DesktopPicturePicker desktop;
  return desktop;
}

void setPicturePicker(PicturePicker* picker) { installedPicker() = picker; }

}  // namespace tixo::platform
