/*
 * Draws the editor's small icons from lines and curves instead of image files. Every glyph is
 * written in coordinates of a 24 by 24 grid, and paint() maps that grid onto the wanted rectangle
 * before it picks the shape. icon() runs the same drawing into a transparent pixmap, so a glyph
 * looks alike whether painted directly or set on a button.
 */
#include "box/editor/view/box_editor_glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace tixo::box::box_editor_glyphs {

namespace {

// Two separate strokes around c, reaching half to each side: c = (12, 12) with half 4 runs from
// (8, 8) to (16, 16) and from (16, 8) to (8, 16).
QPainterPath crossPath(QPointF c, double half) {
  QPainterPath p;
  p.moveTo(c + QPointF(-half, -half));
  p.lineTo(c + QPointF(half, half));
  p.moveTo(c + QPointF(half, -half));
  p.lineTo(c + QPointF(-half, half));
  return p;
}

}  // namespace

void paint(QPainter& painter, Glyph glyph, const QRectF& rect, const QColor& color) {
  // An empty rectangle would give a zero scale; leaving before save() keeps save and restore
  // paired.
  if (rect.isEmpty()) return;
  // The cases below change pen, brush and font freely, and the restore at the end gives the
  // caller's state back. A case must therefore leave with break, not return.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(rect.topLeft());
  // The pen is scaled too: in a 48 by 48 rectangle the width 2 becomes 4 pixels. A rectangle that
  // is not square stretches the glyph.
  painter.scale(rect.width() / 24.0, rect.height() / 24.0);
  QPen pen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  switch (glyph) {
    case Glyph::cancel:
      painter.setPen(Qt::NoPen);
      painter.setBrush(color);
      painter.drawEllipse(QPointF(12, 12), 10, 10);
      // The cross is white whatever the colour asked for, so it stands out from the filled disc.
      painter.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
      painter.drawPath(crossPath(QPointF(12, 12), 4));
      break;
    case Glyph::copyAll:
      painter.drawRoundedRect(QRectF(8, 3, 13, 14), 2, 2);
      // Only the left and bottom edges of the rear sheet are drawn, as the front one would cover
      // the rest.
      painter.drawPolyline(QPolygonF({QPointF(5, 7), QPointF(5, 21), QPointF(17, 21)}));
      break;
    case Glyph::add:
      painter.drawLine(QPointF(12, 5), QPointF(12, 19));
      painter.drawLine(QPointF(5, 12), QPointF(19, 12));
      break;
    case Glyph::remove:
      painter.drawEllipse(QPointF(12, 12), 9, 9);
      painter.drawLine(QPointF(7.5, 12), QPointF(16.5, 12));
      break;
    case Glyph::close:
      painter.drawPath(crossPath(QPointF(12, 12), 6));
      break;
    case Glyph::pdfFile: {
      QPainterPath page;
      page.moveTo(6, 2.5);
      page.lineTo(14.5, 2.5);
      page.lineTo(19, 7);
      page.lineTo(19, 21.5);
      page.lineTo(6, 21.5);
      page.closeSubpath();
      painter.drawPath(page);
      painter.drawPolyline(QPolygonF({QPointF(14.5, 2.5), QPointF(14.5, 7), QPointF(19, 7)}));
      painter.setPen(Qt::NoPen);
      painter.setBrush(color);
      // Drawn after the page so that the label covers its left outline: it starts at x = 3, three
      // units outside the page edge at 6.
      painter.drawRoundedRect(QRectF(3, 11, 14, 7), 1.5, 1.5);
      QFont f;
      // Grid units as well, so the letters grow with the glyph: 5 becomes 10 pixels in a 48 pixel
      // rectangle.
      f.setPixelSize(5);
      f.setBold(true);
      painter.setFont(f);
      painter.setPen(Qt::white);
      painter.drawText(QRectF(3, 11, 14, 7), Qt::AlignCenter, QStringLiteral("PDF"));
      break;
    }
    case Glyph::picture:
      painter.drawRoundedRect(QRectF(3, 4, 18, 16), 2, 2);
      painter.drawPolyline(QPolygonF(
          {QPointF(4, 18), QPointF(9.5, 12), QPointF(13, 15.5), QPointF(15.5, 13), QPointF(20, 18)}));
      painter.drawEllipse(QPointF(15.5, 8.5), 1.6, 1.6);
      break;
    case Glyph::libraryAdd:
      painter.drawRoundedRect(QRectF(7, 2.5, 14.5, 14.5), 2, 2);
      painter.drawPolyline(QPolygonF({QPointF(3, 6.5), QPointF(3, 21), QPointF(17.5, 21)}));
      // The plus is centred in the front sheet: 7 + 14.5 / 2 = 14.25 across and 2.5 + 14.5 / 2 =
      // 9.75 down.
      painter.drawLine(QPointF(14.25, 6), QPointF(14.25, 13.5));
      painter.drawLine(QPointF(10.5, 9.75), QPointF(18, 9.75));
      break;
    case Glyph::slideshow:
      painter.drawRoundedRect(QRectF(3, 4, 18, 16), 2, 2);
      painter.setPen(Qt::NoPen);
      painter.setBrush(color);
      painter.drawPolygon(QPolygonF({QPointF(10, 8.5), QPointF(10, 15.5), QPointF(15.5, 12)}));
      break;
    case Glyph::cloudUpload: {
      // The outline stays open at the bottom, between x = 7 and 17.5, to let the arrow's shaft
      // pass at x = 12.
      QPainterPath cloud;
      cloud.moveTo(7, 18.5);
      cloud.cubicTo(2.5, 18.5, 2.5, 11.5, 7, 11.5);
      cloud.cubicTo(7.5, 6, 15.5, 5, 17, 10);
      cloud.cubicTo(22, 10, 22, 18.5, 17.5, 18.5);
      painter.drawPath(cloud);
      painter.drawLine(QPointF(12, 20.5), QPointF(12, 12.5));
      painter.drawPolyline(QPolygonF({QPointF(9, 15), QPointF(12, 12), QPointF(15, 15)}));
      break;
    }
    case Glyph::cube:
      painter.drawPolygon(QPolygonF({QPointF(12, 2.5), QPointF(20.5, 7), QPointF(20.5, 17), QPointF(12, 21.5),
                                     QPointF(3.5, 17), QPointF(3.5, 7)}));
      // The inner edges meet at (12, 11.5), which makes the hexagon read as a top and two sides.
      painter.drawPolyline(QPolygonF({QPointF(3.5, 7), QPointF(12, 11.5), QPointF(20.5, 7)}));
      painter.drawLine(QPointF(12, 11.5), QPointF(12, 21.5));
      break;
    case Glyph::undo: {
      QPainterPath arc;
      arc.moveTo(5, 10);
      arc.lineTo(14.5, 10);
      arc.cubicTo(21, 10, 21, 19.5, 14.5, 19.5);
      arc.lineTo(9, 19.5);
      painter.drawPath(arc);
      painter.drawPolyline(QPolygonF({QPointF(9, 6), QPointF(5, 10), QPointF(9, 14)}));
      break;
    }
    case Glyph::redo: {
      QPainterPath arc;
      // Mirror image of undo, each x replaced by 24 - x (5 becomes 19, 14.5 becomes 9.5); change
      // the two together.
      arc.moveTo(19, 10);
      arc.lineTo(9.5, 10);
      arc.cubicTo(3, 10, 3, 19.5, 9.5, 19.5);
      arc.lineTo(15, 19.5);
      painter.drawPath(arc);
      painter.drawPolyline(QPolygonF({QPointF(15, 6), QPointF(19, 10), QPointF(15, 14)}));
      break;
    }
    case Glyph::chevronLeft:
      painter.drawPolyline(QPolygonF({QPointF(15, 5), QPointF(8, 12), QPointF(15, 19)}));
      break;
    case Glyph::chevronRight:
      painter.drawPolyline(QPolygonF({QPointF(9, 5), QPointF(16, 12), QPointF(9, 19)}));
      break;
    case Glyph::arrowLeft:
      // The arrows are filled without an outline, which would widen them and round their corners;
      // the chevrons above are open strokes.
      painter.setPen(Qt::NoPen);
      painter.setBrush(color);
      painter.drawPolygon(QPolygonF({QPointF(15, 6), QPointF(8, 12), QPointF(15, 18)}));
      break;
    case Glyph::arrowRight:
      painter.setPen(Qt::NoPen);
      painter.setBrush(color);
      painter.drawPolygon(QPolygonF({QPointF(9, 6), QPointF(16, 12), QPointF(9, 18)}));
      break;
  }
  painter.restore();
}

// Renders at double density: size 24 gives 48 by 48 pixels that still count as 24 by 24 in layout.
QIcon icon(Glyph glyph, const QColor& color, int size) {
  QPixmap pixmap(size * 2, size * 2);
  // A new pixmap holds undefined pixels, so it is cleared before drawing.
  pixmap.fill(Qt::transparent);
  // Must be set before the painter opens, so that the rectangle of size by size units fills the
  // whole pixmap.
  pixmap.setDevicePixelRatio(2);
  QPainter p(&pixmap);
  paint(p, glyph, QRectF(0, 0, size, size), color);
  // Painting has to end before the icon takes its copy of the pixmap.
  p.end();
  return QIcon(pixmap);
}

}  // namespace tixo::box::box_editor_glyphs
