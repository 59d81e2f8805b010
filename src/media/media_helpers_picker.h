#pragma once
// The desktop picture chooser of the profile page and the room image item.

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tixo::media::lib_desktop_imagepicker {

// Opens the platform's file-open dialog for one picture file (through
// tixo::platform::picturePicker()). The chosen file, or nothing when the
// dialog was cancelled or the selection is empty. A platform that cannot
// show the dialog is logged as "Unsupported operation..." and any other
// failure as "desktop_imagePicker() ..."; both give nothing. Never throws.
QCoro::Task<std::optional<QString>> desktop_imagePicker();

}  // namespace tixo::media::lib_desktop_imagepicker
