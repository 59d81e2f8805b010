#pragma once
// The line icons of the box editor screens (menu buttons, item icons, page
// navigation, the panel handle), drawn with paths in a 24 x 24 design box
// scaled to the rectangle they are given, in one colour.

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

namespace tixo::box::box_editor_glyphs {

enum class Glyph {
  cancel,       // a cross in a circle (delete an item)
  copyAll,      // two stacked sheets (copy an item)
  add,          // plus
  remove,       // minus in a circle
  close,        // a small cross
  pdfFile,      // a page with "PDF"
  picture,      // a landscape picture
  libraryAdd,   // stacked sheets with a plus
  slideshow,    // a frame with a play triangle
  cloudUpload,  // a cloud with an arrow
  cube,         // a box in three dimensions
  undo,
  redo,
  chevronLeft,
  chevronRight,
  arrowLeft,
  arrowRight,
};

void paint(QPainter& painter, Glyph glyph, const QRectF& rect, const QColor& color);
QIcon icon(Glyph glyph, const QColor& color, int size = 24);

}  // namespace tixo::box::box_editor_glyphs
