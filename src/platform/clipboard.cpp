/*
 * Answers the paste with local paths or picture bytes taken from QClipboard, and hands out the
 * clipboard in use. Both readers start from systemMimeData() and treat its null as an empty
 * clipboard. Neither awaits anything, so the borrowed QMimeData pointer is not held across a
 * suspension.
 */
#include "platform/clipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>

namespace tixo::platform {

namespace {

Clipboard*& installed() {
  static Clipboard* clipboard = nullptr;
  return clipboard;
}

const QMimeData* systemMimeData() {
  // QClipboard needs a GUI application. With a plain QCoreApplication, or none at all, the cast
  // gives null.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return nullptr;
  QClipboard* system = QGuiApplication::clipboard();
  return system ? system->mimeData() : nullptr;
}

}  // namespace

QCoro::Task<QStringList> DesktopClipboard::files() {
  QStringList paths;
  if (const QMimeData* data = systemMimeData(); data && data->hasUrls()) {
    for (const QUrl& url : data->urls()) {
      // A copied web link is a URL too, but has no local path.
      if (url.isLocalFile()) paths.append(url.toLocalFile());
    }
  }
  co_return paths;
}

QCoro::Task<std::optional<QByteArray>> DesktopClipboard::imageData() {
  const QMimeData* data = systemMimeData();
  if (!data) co_return std::nullopt;
  // The bytes as copied keep their own kind; a bare picture becomes a PNG.
  for (const char* type : {"image/png", "image/jpeg", "image/gif", "image/bmp", "image/tiff"}) {
    if (data->hasFormat(QLatin1String(type))) {
      QByteArray bytes = data->data(QLatin1String(type));
      // A format listed without bytes is passed over, so a later one or the decoded picture can
      // still answer.
      if (!bytes.isEmpty()) co_return bytes;
    }
  }
  if (!data->hasImage()) co_return std::nullopt;
  const QImage image = qvariant_cast<QImage>(data->imageData());
  if (image.isNull()) co_return std::nullopt;
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) co_return std::nullopt;
  co_return png;
}

Clipboard& clipboard() {
  if (installed()) return *installed();
  static DesktopClipboard desktop;
  return desktop;
}

void setClipboard(Clipboard* clipboard) { installed() = clipboard; }

}  // namespace tixo::platform
