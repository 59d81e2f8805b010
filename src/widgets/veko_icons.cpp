/*
 * Renders SVG icons from the application's resources into pixmaps at screen resolution, either
 * filled with one colour or in their own colours. If an icon cannot be read, the result is a null
 * pixmap.
 */
#include "widgets/veko_icons.h"

#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Falls back to 1 without a GUI application, and never returns less than 1.
qreal pixelRatio() {
  const qreal r =
      qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? qGuiApp->devicePixelRatio() : 1.0;
  return std::max<qreal>(1.0, r);
}

QImage readAt(const QString& path, const QSize& pixels) {
  QImageReader reader(path, "svg");
  // The size is set before reading, so the SVG is drawn at that size, not scaled afterwards as a
  // bitmap.
  if (pixels.isValid()) reader.setScaledSize(pixels);
  QImage image = reader.read();
  return image.isNull() ? image : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

QString VekoIcons::resourcePath(const QString& name) {
  return QStringLiteral(":/veko_icons/") + name + QStringLiteral(".svg");
}

QPixmap VekoIcons::tinted(const QString& name, const QColor& color, const QSize& size) {
  return tintedAt(resourcePath(name), color, size);
}

QPixmap VekoIcons::tintedAt(const QString& path, const QColor& color, const QSize& size) {
  const qreal dpr = pixelRatio();
  const QSize pixels(int(std::ceil(size.width() * dpr)), int(std::ceil(size.height() * dpr)));
  QImage image = readAt(path, pixels);
  if (image.isNull()) return {};
  {
    QPainter p(&image);
    // SourceIn keeps the icon's alpha and replaces its colours, so soft edges stay soft. The inner
    // block ends the painter before the image is converted.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(image.rect(), color);
  }
  QPixmap pixmap = QPixmap::fromImage(image);
  pixmap.setDevicePixelRatio(dpr);
  return pixmap;
}

QPixmap VekoIcons::original(const QString& name, int height) {
  const QString path = resourcePath(name);
  const QSize natural = QImageReader(path, "svg").size();
  // The height check also guards the division below.
  if (!natural.isValid() || natural.height() <= 0) return {};
  const qreal dpr = pixelRatio();
  const int h = int(std::ceil(height * dpr));
  // The width follows the natural proportions: a 100 by 40 icon asked for at height 20 and ratio 2
  // becomes 100 by 40 pixels.
  const int w = int(std::ceil(double(natural.width()) * h / natural.height()));
  const QImage image = readAt(path, QSize(w, h));
  if (image.isNull()) return {};
  QPixmap pixmap = QPixmap::fromImage(image);
  pixmap.setDevicePixelRatio(dpr);
  return pixmap;
}

QPixmap VekoIcons::box_message(const QColor& color, const QSize& size) {
  return tinted(QStringLiteral("veko_box_message"), color, size);
}

QPixmap VekoIcons::make_chatroom(const QColor& color) {
  return tinted(QStringLiteral("veko_make_chatroom"), color, QSize(24, 24));
}
