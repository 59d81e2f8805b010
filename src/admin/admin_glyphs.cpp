#include "admin/admin_glyphs.h"

#include "widgets/veko_icons.h"

#include <QHash>

namespace tixo::admin {

namespace {

// A handful of icons in a handful of sizes and colours: small, and bounded
// all the same.
constexpr qsizetype kMaxKept = 256;

}  // namespace

QPixmap adminGlyph(const QString& name, const QColor& color, const QSize& size) {
  static QHash<QString, QPixmap> kept;
  if (size.isEmpty()) return {};
  const QString key = name + QLatin1Char('|') + QString::number(color.rgba(), 16) + QLatin1Char('|') +
                      QString::number(size.width()) + QLatin1Char('x') + QString::number(size.height());
  if (const auto it = kept.constFind(key); it != kept.cend()) return *it;
  QPixmap pixmap =
      VekoIcons::tintedAt(QStringLiteral(":/admin_icons/") + name + QStringLiteral(".svg"), color, size);
  if (pixmap.isNull()) return pixmap;
  if (kept.size() >= kMaxKept) kept.clear();
  kept.insert(key, pixmap);
  return pixmap;
}

QIcon adminMenuIcon(const QString& name, QRgb color) {
  return QIcon(adminGlyph(name, QColor::fromRgba(color), 24));
}

}  // namespace tixo::admin
