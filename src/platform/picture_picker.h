#pragma once
// Choosing a picture file on the desktop: an interface with the desktop
// implementation (the installed open-file dialog of platform/file_picker.h,
// opened without blocking the event loop) and a test double
// (picture_picker_fake.h).

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <stdexcept>

class QWidget;

namespace tixo::platform {

// The platform cannot show a file dialog here.
class PickerUnsupportedError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class PicturePicker {
 public:
  virtual ~PicturePicker() = default;
  // Opens a dialog for one existing picture file; the chosen path, or an
  // empty list when the dialog was cancelled or closed. May throw
  // PickerUnsupportedError.
  virtual QCoro::Task<QStringList> pickPictureFiles() = 0;
};

// The file name filter of the picture dialogs.
inline constexpr char kPictureNameFilter[] = "Images (*.bmp *.gif *.jpeg *.jpg *.png *.webp)";

class DesktopPicturePicker final : public PicturePicker {
 public:
  // The dialog opens over `parent` (the active window when null); without
  // an installed file dialog the pick throws PickerUnsupportedError.
  explicit DesktopPicturePicker(QWidget* parent = nullptr) : parent_(parent) {}
  QCoro::Task<QStringList> pickPictureFiles() override;

 private:
  QWidget* parent_;
};

// The picker the application uses: the desktop one unless another was set.
PicturePicker& picturePicker();
// Installs a picker (tests); nullptr restores the desktop one. The caller
// keeps ownership.
void setPicturePicker(PicturePicker* picker);

}  // namespace tixo::platform
