/*
 * Draws two answer counts and a two-coloured bar, either as a widget or straight onto another
 * painter. The static geometry function does all the placing, and paint only draws what it
 * returns. The widget keeps just the input numbers and hands them over with its own rectangle, so
 * currentGeometry matches what paintEvent draws.
 */
#include "box/lists/vertical_bar_graph.h"

#include "widgets/lib_veko_ui.h"

#include <QPainter>
#include <QPainterPath>

VerticalBarGraph::VerticalBarGraph(bool labelsFirst, qreal scale, int totalCount, int doneCount,
                                   int unreadCount, QWidget* parent)
    : QWidget(parent),
      labelsFirst_(labelsFirst),
      scale_(scale),
      total_(totalCount),
      done_(doneCount),
      unread_(unreadCount) {
  setObjectName(QStringLiteral("VerticalBarGraph"));
  // Clicks pass through to the widget beneath.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSizeF VerticalBarGraph::naturalSize(qreal scale) {
  return {(kNumberWidth + kGapBeside + kBarWidth) * scale, (kGapAbove + kBarHeight) * scale};
}

VerticalBarGraph::Geometry VerticalBarGraph::geometry(const QRectF& area, bool labelsFirst, qreal scale,
                                                      int totalCount, int doneCount, int unreadCount) {
  const tixo::box::box_card::BarShares shares =
      tixo::box::box_card::barShares(totalCount, doneCount, unreadCount);
  const QSizeF size = naturalSize(scale);
  // Bottom-aligned at the area's right end: the row is as wide as its parts.
  const qreal bottom = area.bottom();
  // Example at scale 1 in an area of 31 x 54 from (0, 0), labels first: left is 0, the numbers
  // take x 0 to 16, the bar x 21 to 31, and both run from y 4 to 54.
  const qreal left = area.right() - size.width();
  const qreal barH = kBarHeight * scale;
  const qreal numberW = kNumberWidth * scale;
  const qreal barW = kBarWidth * scale;
  Geometry g;
  const qreal numberX = labelsFirst ? left : left + barW + kGapBeside * scale;
  const qreal barX = labelsFirst ? left + numberW + kGapBeside * scale : left;
  g.numbers = QRectF(numberX, bottom - barH, numberW, barH);
  g.frame = QRectF(barX, bottom - barH, barW, barH);
  // The shares are fractions of the bar's height: 0.5 at scale 1 gives 25 units, from y 29 down to
  // 54 in the example above.
  g.red = QRectF(barX, bottom - shares.red * barH, barW, shares.red * barH);
  g.blue = QRectF(barX, bottom - shares.blue * barH, barW, shares.blue * barH);
  if (shares.open >= 1) g.openText = QString::number(shares.open);
  if (unreadCount >= 1) g.unreadText = QString::number(unreadCount);
  return g;
}

void VerticalBarGraph::paint(QPainter& p, const QRectF& area, bool labelsFirst, qreal scale, int totalCount,
                             int doneCount, int unreadCount) {
  const Geometry g = geometry(area, labelsFirst, scale, totalCount, doneCount, unreadCount);
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath frame;
  frame.addRoundedRect(g.frame, kCornerRadius, kCornerRadius);
  p.fillPath(frame, QColor(0xEE, 0xEE, 0xEE));
  // The bars are plain rectangles, so the clip keeps them inside the rounded corners. Blue is
  // filled after red because both start at the bottom and blue has to cover red's foot.
  p.setClipPath(frame);
  p.fillRect(g.red, QColor::fromRgba(kOpenBar));
  p.fillRect(g.blue, QColor::fromRgba(kUnreadBar));
  // The pen is centred on the path, so a clip still in force would cut off the outer half of the
  // outline.
  p.setClipping(false);
  p.setPen(QPen(QColor(0x9E, 0x9E, 0x9E), 0.8));
  p.setBrush(Qt::NoBrush);
  p.drawPath(frame);
  QFont font = tixo::widgets::lib_veko_ui::vekoFont(kNumberSize * scale);
  font.setBold(true);
  p.setFont(font);
  // The counts lean towards the bar, whichever side it is on.
  const Qt::Alignment side = labelsFirst ? Qt::AlignRight : Qt::AlignLeft;
  if (!g.openText.isEmpty()) {
    p.setPen(QColor::fromRgba(kOpenText));
    p.drawText(g.numbers, side | Qt::AlignTop, g.openText);
  }
  if (!g.unreadText.isEmpty()) {
    p.setPen(QColor::fromRgba(kUnreadText));
    p.drawText(g.numbers, side | Qt::AlignBottom, g.unreadText);
  }
  p.restore();
}

VerticalBarGraph::Geometry VerticalBarGraph::currentGeometry() const {
  return geometry(QRectF(rect()), labelsFirst_, scale_, total_, done_, unread_);
}

// toSize rounds to the nearest integer, which can lose a fraction; the extra pixel makes up for
// it. At scale 1.1 the size 34.1 x 59.4 becomes 34 x 59, then 35 x 60.
QSize VerticalBarGraph::sizeHint() const { return naturalSize(scale_).toSize() + QSize(1, 1); }

void VerticalBarGraph::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paint(p, QRectF(rect()), labelsFirst_, scale_, total_, done_, unread_);
}
