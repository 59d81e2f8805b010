/*
 * Renders the SVG drawings in one colour and keeps the results in a table for the whole process.
 * glyph() turns the logical size into device pixels, looks up name, colour and pixel size, and on
 * a miss draws, tints and stores the pixmap; menuIcon() goes through the same table. The table has
 * no lock, so calls belong on the GUI thread.
 */
#include "box/lists/box_list_glyphs.h"

#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tixo::box::box_list_glyphs {

namespace {

qreal pixelRatio() {
  const qreal r =
      qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? qGuiApp->devicePixelRatio() : 1.0;
  return std::max<qreal>(1.0, r);
}

// Cards ask for a handful of glyphs in a handful of sizes: the table stays
// small, and it is bounded all the same.
constexpr qsizetype kMaxKept = 512;

}  // namespace

QPixmap glyph(const QString& name, const QColor& color, const QSize& size) {
  static QHash<QString, QPixmap> kept;
  const qreal dpr = pixelRatio();
  // Rounded up so that a fractional ratio cuts nothing off: 19 logical pixels at 1.25 are 23.75,
  // hence 24.
  const QSize pixels(int(std::ceil(size.width() * dpr)), int(std::ceil(size.height() * dpr)));
  if (pixels.isEmpty()) return {};
  const QString key = name + QLatin1Char('|') + QString::number(color.rgba(), 16) + QLatin1Char('|') +
                      QString::number(pixels.width()) + QLatin1Char('x') + QString::number(pixels.height());
  if (const auto it = kept.constFind(key); it != kept.cend()) return *it;
  QImageReader reader(QStringLiteral(":/box_list_icons/") + name + QStringLiteral(".svg"), "svg");
  reader.setScaledSize(pixels);
  QImage image = reader.read();
  if (image.isNull()) return {};
  image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  {
    QPainter p(&image);
    // SourceIn keeps the drawing's alpha and replaces its colours, so soft edges survive the tint.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(image.rect(), color);
  }
  QPixmap pixmap = QPixmap::fromImage(image);
  pixmap.setDevicePixelRatio(dpr);
  if (kept.size() >= kMaxKept) kept.clear();
  kept.insert(key, pixmap);
  return pixmap;
}

QIcon menuIcon(const QString& name) { return QIcon(glyph(name, QColor::fromRgba(0xFF5B5B5Bu), 24)); }

}  // namespace tixo::box::box_list_glyphs
