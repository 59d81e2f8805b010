/*
 * Builds thin line widgets and paints each as one filled strip. The getters only choose thickness,
 * colour and end inset; the constructor fixes the widget's size across the line, and lineRect()
 * computes the strip from the current size at each paint.
 */
#include "widgets/veko_divider.h"

#include <QPainter>

#include <cmath>

namespace {

// 0xFF9E9E9E (Material grey 500) at 25 % opacity.
QColor grey25() {
  QColor c = QColor::fromRgba(0xFF9E9E9Eu);
  c.setAlphaF(0.25f);
  return c;
}
QColor black(float opacity) { return QColor::fromRgbF(0, 0, 0, opacity); }
QColor white(float opacity) { return QColor::fromRgbF(1, 1, 1, opacity); }

VekoDividerLine* horizontal(qreal thickness, const QColor& color, int inset) {
  return new VekoDividerLine(Qt::Horizontal, thickness, color, inset);
}

}  // namespace

VekoDividerLine::VekoDividerLine(Qt::Orientation orientation, qreal thickness, const QColor& color,
                                 int endInset, QWidget* parent)
    : QWidget(parent), orientation_(orientation), thickness_(thickness), color_(color), endInset_(endInset) {
  // A widget is whole pixels high: a half-unit line sits in a one-unit row.
  const int extent = std::max(1, int(std::ceil(thickness)));
  // Only the size across the line is fixed; along it the Expanding policy lets the layout stretch
  // the widget.
  if (orientation == Qt::Horizontal) {
    setFixedHeight(extent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  } else {
    setFixedWidth(extent);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  }
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

QRectF VekoDividerLine::lineRect() const {
  if (orientation_ == Qt::Horizontal)
    return QRectF(endInset_, 0, std::max(0, width() - 2 * endInset_), thickness_);
  return QRectF(0, endInset_, thickness_, std::max(0, height() - 2 * endInset_));
}

void VekoDividerLine::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Antialiasing lets a strip that covers part of a pixel be blended in proportion.
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(lineRect(), color_);
}

VekoDividerLine* VekoDivider::divider_h1wgrey25_forever() { return horizontal(1, grey25(), 0); }
VekoDividerLine* VekoDivider::divider_h1wgrey25() { return horizontal(1, grey25(), kEndInset); }
VekoDividerLine* VekoDivider::divider_h1grey_forever() {
  return horizontal(1, QColor::fromRgba(0x20000000u), 0);
}
VekoDividerLine* VekoDivider::divider_h1white50_forever() { return horizontal(1, white(0.5f), 0); }
VekoDividerLine* VekoDivider::divider_h05_wgrey25_forever() { return horizontal(0.5, grey25(), 0); }
VekoDividerLine* VekoDivider::divider_161grey() { return horizontal(1, black(0.05f), kEndInset); }
// Calls the constructor directly, since horizontal() fixes the orientation.
VekoDividerLine* VekoDivider::divider_w1grey_forever() {
  return new VekoDividerLine(Qt::Vertical, 1, QColor::fromRgba(0x20000000u), 0);
}
VekoDividerLine* VekoDivider::divider_h1black12() { return horizontal(1, black(0.12f), kEndInset); }
VekoDividerLine* VekoDivider::divider_h1white50() { return horizontal(1, white(0.5f), kEndInset); }
