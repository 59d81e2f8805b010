#pragma once
// The admin manager's line icons (the SVG drawings under :/admin_icons/),
// tinted at draw time. The grid and the tree paint the same few icons in
// every row, so each (icon, colour, size) is rendered once and kept.

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace tixo::admin {

// The icon at size logical pixels in colour; null when there is no such
// drawing.
QPixmap adminGlyph(const QString& name, const QColor& color, const QSize& size);
inline QPixmap adminGlyph(const QString& name, const QColor& color, int side) {
  return adminGlyph(name, color, QSize(side, side));
}
// A menu entry's icon (24 x 24).
QIcon adminMenuIcon(const QString& name, QRgb color = 0xFF5B5B5Bu);

}  // namespace tixo::admin
