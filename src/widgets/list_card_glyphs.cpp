#include "widgets/list_card_glyphs.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>
#include <numbers>

namespace tixo::widgets {

namespace {

// Glyphs are designed in a 24-unit box like the platform's icon fonts.
constexpr double kDesign = 24.0;
// Stroke width of line glyphs in design units.
constexpr double kStroke = 2.0;

QPainterPath bellPath() {
  QPainterPath p;
  p.moveTo(6, 17);
  p.lineTo(6, 11);
  p.cubicTo(6, 7.5, 8.5, 5, 12, 5);
  p.cubicTo(15.5, 5, 18, 7.5, 18, 11);
  p.lineTo(18, 17);
  p.lineTo(20, 19);
  p.lineTo(4, 19);
  p.closeSubpath();
  p.addEllipse(QPointF(12, 20.5), 2, 1.8);
  p.addRect(QRectF(11, 2.5, 2, 2.5));
  return p;
}

QPainterPath pinPath() {
  QPainterPath p;
  p.moveTo(8, 3);
  p.lineTo(16, 3);
  p.lineTo(16, 5);
  p.lineTo(15, 5);
  p.lineTo(15, 11);
  p.lineTo(18, 14);
  p.lineTo(18, 15.5);
  p.lineTo(13, 15.5);
  p.lineTo(12.6, 21.5);
  p.lineTo(11.4, 21.5);
  p.lineTo(11, 15.5);
  p.lineTo(6, 15.5);
  p.lineTo(6, 14);
  p.lineTo(9, 11);
  p.lineTo(9, 5);
  p.lineTo(8, 5);
  p.closeSubpath();
  return p;
}

QPainterPath starPath() {
  QPainterPath p;
  constexpr int kPoints = 5;
  for (int i = 0; i < 2 * kPoints; ++i) {
    const double r = (i % 2 == 0) ? 10.0 : 4.2;
    const double a = -std::numbers::pi / 2 + i * std::numbers::pi / kPoints;
    const QPointF pt(12 + r * std::cos(a), 12.5 + r * std::sin(a));
    if (i == 0) {
      p.moveTo(pt);
    } else {
      p.lineTo(pt);
    }
  }
  p.closeSubpath();
  return p;
}

QPainterPath heartPath() {
  QPainterPath p;
  p.moveTo(12, 21);
  p.cubicTo(5, 15.5, 2, 12.5, 2, 8.5);
  p.cubicTo(2, 5.5, 4.5, 3, 7.5, 3);
  p.cubicTo(9.3, 3, 11, 4, 12, 5.5);
  p.cubicTo(13, 4, 14.7, 3, 16.5, 3);
  p.cubicTo(19.5, 3, 22, 5.5, 22, 8.5);
  p.cubicTo(22, 12.5, 19, 15.5, 12, 21);
  p.closeSubpath();
  return p;
}

// One person: head and shoulders, centred at cx, scaled by s.
void addPerson(QPainterPath& p, double cx, double top, double s) {
  p.addEllipse(QPointF(cx, top + 4 * s), 3.6 * s, 3.6 * s);
  QPainterPath body;
  body.moveTo(cx - 7 * s, top + 17 * s);
  body.cubicTo(cx - 7 * s, top + 11.5 * s, cx + 7 * s, top + 11.5 * s, cx + 7 * s, top + 17 * s);
  body.closeSubpath();
  p.addPath(body);
}

void strokeDesign(QPainter& painter, const QPainterPath& path, const QColor& color) {
  QPen pen(color, kStroke);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(path);
}

void fillDesign(QPainter& painter, const QPainterPath& path, const QColor& color) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  painter.drawPath(path);
}

}  // namespace

void paintGlyph(QPainter& painter, Glyph glyph, const QRectF& rect, const QColor& color) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.translate(rect.topLeft());
  painter.scale(rect.width() / kDesign, rect.height() / kDesign);
  QPainterPath p;
  switch (glyph) {
    case Glyph::pushPin:
      fillDesign(painter, pinPath(), color);
      break;
    case Glyph::pushPinOutlined: {
      QPen pen(color, 1.6);
      pen.setJoinStyle(Qt::RoundJoin);
      painter.setPen(pen);
      painter.setBrush(Qt::NoBrush);
      painter.drawPath(pinPath());
      break;
    }
    case Glyph::star:
      fillDesign(painter, starPath(), color);
      break;
    case Glyph::notificationsOff:
      strokeDesign(painter, bellPath(), color);
      p.moveTo(3.5, 3.5);
      p.lineTo(20.5, 20.5);
      strokeDesign(painter, p, color);
      break;
    case Glyph::notificationsActive:
      fillDesign(painter, bellPath(), color);
      p.arcMoveTo(QRectF(1, 3, 8, 12), 110);
      p.arcTo(QRectF(1, 3, 8, 12), 110, 70);
      p.arcMoveTo(QRectF(15, 3, 8, 12), 0);
      p.arcTo(QRectF(15, 3, 8, 12), 0, 70);
      strokeDesign(painter, p, color);
      break;
    case Glyph::checkCircleOutline:
      p.addEllipse(QPointF(12, 12), 9, 9);
      p.moveTo(7.5, 12.2);
      p.lineTo(10.5, 15.2);
      p.lineTo(16.5, 9.2);
      strokeDesign(painter, p, color);
      break;
    case Glyph::radioOff:
      p.addEllipse(QPointF(12, 12), 9, 9);
      strokeDesign(painter, p, color);
      break;
    case Glyph::checkBoxOutlineBlank:
      p.addRoundedRect(QRectF(4, 4, 16, 16), 2, 2);
      strokeDesign(painter, p, color);
      break;
    case Glyph::heart:
      fillDesign(painter, heartPath(), color);
      break;
    case Glyph::person:
      addPerson(p, 12, 3, 1.0);
      fillDesign(painter, p, color);
      break;
    case Glyph::people:
      addPerson(p, 8, 5, 0.8);
      addPerson(p, 16.5, 5, 0.8);
      fillDesign(painter, p, color);
      break;
    case Glyph::group:
      addPerson(p, 5.5, 7, 0.6);
      addPerson(p, 18.5, 7, 0.6);
      addPerson(p, 12, 4, 0.85);
      fillDesign(painter, p, color);
      break;
    case Glyph::gridView:
      p.addRect(QRectF(3, 3, 8, 8));
      p.addRect(QRectF(13, 3, 8, 8));
      p.addRect(QRectF(3, 13, 8, 8));
      p.addRect(QRectF(13, 13, 8, 8));
      fillDesign(painter, p, color);
      break;
    case Glyph::rowsView:
      p.addRect(QRectF(3, 4, 18, 4.5));
      p.addRect(QRectF(3, 10, 18, 4.5));
      p.addRect(QRectF(3, 16, 18, 4.5));
      fillDesign(painter, p, color);
      break;
    case Glyph::expandLess:
      p.moveTo(6, 15);
      p.lineTo(12, 9);
      p.lineTo(18, 15);
      strokeDesign(painter, p, color);
      break;
    case Glyph::expandMore:
      p.moveTo(6, 9);
      p.lineTo(12, 15);
      p.lineTo(18, 9);
      strokeDesign(painter, p, color);
      break;
    case Glyph::deleteBin:
      p.addRect(QRectF(6, 7, 12, 14));
      p.addRect(QRectF(4, 4.5, 16, 2));
      p.addRect(QRectF(9.5, 2.5, 5, 2));
      fillDesign(painter, p, color);
      break;
    case Glyph::commandKey:
      p.addRect(QRectF(9, 9, 6, 6));
      p.addEllipse(QPointF(6.5, 6.5), 2.5, 2.5);
      p.addEllipse(QPointF(17.5, 6.5), 2.5, 2.5);
      p.addEllipse(QPointF(6.5, 17.5), 2.5, 2.5);
      p.addEllipse(QPointF(17.5, 17.5), 2.5, 2.5);
      strokeDesign(painter, p, color);
      break;
    case Glyph::me: {
      QFont font(QStringLiteral("Noto Sans CJK KR"));
      font.setBold(true);
      font.setPixelSize(13);
      painter.setFont(font);
      painter.setPen(color);
      painter.drawText(QRectF(0, 0, kDesign, kDesign), Qt::AlignCenter, QStringLiteral("me"));
      break;
    }
  }
  painter.restore();
}

QIcon glyphIcon(Glyph glyph, const QColor& color, int size) {
  const qreal dpr = qApp ? qApp->devicePixelRatio() : 1.0;
  QPixmap pixmap(QSize(size, size) * dpr);
  pixmap.setDevicePixelRatio(dpr);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  paintGlyph(painter, glyph, QRectF(0, 0, size, size), color);
  painter.end();
  return QIcon(pixmap);
}

}  // namespace tixo::widgets
