#include "bubble/bubble_style.h"

#include "widgets/lib_veko_ui.h"

#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tixo::bubble {

namespace {

qreal pixelRatio() {
  const qreal r =
      qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? qGuiApp->devicePixelRatio() : 1.0;
  return std::max<qreal>(1.0, r);
}

// Icons are drawn often (every visible row, every frame): each tint and size
// is read once.
QHash<QString, QImage>& iconCache() {
  static QHash<QString, QImage> cache;
  return cache;
}

}  // namespace

QFont bubbleFont(qreal pixelSize, QFont::Weight weight) {
  QFont f;
  f.setFamilies({widgets::lib_veko_ui::vekoFontFamily(), QStringLiteral("Noto Color Emoji")});
  f.setPixelSize(std::max(1, int(std::lround(pixelSize))));
  f.setWeight(weight);
  return f;
}

QImage bubbleIconImage(const QString& name, const QColor& color, int pixels) {
  const QString key = name + u'|' + QString::number(color.rgba(), 16) + u'|' + QString::number(pixels);
  auto it = iconCache().constFind(key);
  if (it != iconCache().cend()) return *it;
  QImageReader reader(QStringLiteral(":/bubble_icons/") + name + QStringLiteral(".svg"), "svg");
  reader.setScaledSize(QSize(pixels, pixels));
  QImage image = reader.read();
  if (!image.isNull()) image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  // An invalid colour keeps the drawing's own colours.
  if (!image.isNull() && color.isValid()) {
    QPainter p(&image);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(image.rect(), color);
  }
  // The set of names, colours and sizes is small and fixed by the code.
  iconCache().insert(key, image);
  return image;
}

QPixmap bubbleIcon(const QString& name, const QColor& color, qreal side) {
  const qreal dpr = pixelRatio();
  const QImage image = bubbleIconImage(name, color, int(std::ceil(side * dpr)));
  if (image.isNull()) return {};
  QPixmap pixmap = QPixmap::fromImage(image);
  pixmap.setDevicePixelRatio(dpr);
  return pixmap;
}

}  // namespace tixo::bubble
