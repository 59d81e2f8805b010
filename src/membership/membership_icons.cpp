/*
 * Draws named SVG resources into pixmaps sized for the screen's pixel density. Every request goes
 * through one rasteriser, and a null image from it ends as a null pixmap. The tinted path then
 * repaints the image in one colour before the pixel ratio is set.
 */
#include "membership/membership_icons.h"

#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tixo::membership {

namespace {

qreal pixelRatio() {
  const qreal r =
      qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? qGuiApp->devicePixelRatio() : 1.0;
  return std::max<qreal>(1.0, r);
}

QImage render(const QString& name, int width, int height, qreal dpr) {
  QImageReader reader(QStringLiteral(":/membership_icons/") + name + QStringLiteral(".svg"), "svg");
  // Rounded up to whole device pixels: 15 logical pixels at ratio 1.5 give 22.5, so 23 are drawn.
  reader.setScaledSize(QSize(int(std::ceil(width * dpr)), int(std::ceil(height * dpr))));
  QImage image = reader.read();
  return image.isNull() ? image : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

QPixmap tintedIcon(const QString& name, const QColor& color, int size) {
  const qreal dpr = pixelRatio();
  QImage image = render(name, size, size, dpr);
  if (image.isNull()) return {};
  {
    QPainter p(&image);
    // SourceIn keeps the drawing's alpha and takes only the colour from the fill, so soft edges
    // stay soft.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(image.rect(), color);
  }
  QPixmap pixmap = QPixmap::fromImage(image);
  pixmap.setDevicePixelRatio(dpr);
  return pixmap;
}

QPixmap originalIcon(const QString& name, int width, int height) {
  const qreal dpr = pixelRatio();
  const QImage image = render(name, width, height, dpr);
  if (image.isNull()) return {};
  QPixmap pixmap = QPixmap::fromImage(image);
  pixmap.setDevicePixelRatio(dpr);
  return pixmap;
}

QIcon iconOf(const QString& name, const QColor& color, int size) {
  return QIcon(tintedIcon(name, color, size));
}

}  // namespace tixo::membership
