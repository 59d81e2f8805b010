#include "media/media_helpers_picker.h"

#include "foundation/debug_channels.h"
#include "platform/picture_picker.h"

#include <exception>

namespace tixo::media::lib_desktop_imagepicker {

QCoro::Task<std::optional<QString>> desktop_imagePicker() {
  try {
    auto picking = tixo::platform::picturePicker().pickPictureFiles();
    const QStringList files = co_await picking;
    if (files.isEmpty()) co_return std::nullopt;
    co_return files.first();
  } catch (const tixo::platform::PickerUnsupportedError& e) {
    tixoDebugPrint(QStringLiteral("Unsupported operation") + QString::fromUtf8(e.what()));
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("desktop_imagePicker() ") + QString::fromUtf8(e.what()));
  }
  co_return std::nullopt;
}

}  // namespace tixo::media::lib_desktop_imagepicker
