#pragma once
// The line glyphs of the box cards, lists and the navigation frame (the SVG
// drawings under :/box_list_icons/), tinted at draw time. Cards paint many
// copies of the same few glyphs, so each (glyph, colour, size) is rendered
// once per process and kept.

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace tixo::box::box_list_glyphs {

// The glyph at size logical pixels in colour; null when there is no such
// drawing.
QPixmap glyph(const QString& name, const QColor& color, const QSize& size);
inline QPixmap glyph(const QString& name, const QColor& color, int side) {
  return glyph(name, color, QSize(side, side));
}
// The glyph as a menu icon (grey, 24 x 24).
QIcon menuIcon(const QString& name);

}  // namespace tixo::box::box_list_glyphs
