/*
 * Shrinks and, if need be, elides a label's text to the width it has. text_ and base_ keep the
 * full text and original font, while QLabel holds what is currently shown; fit() derives the
 * second from the first on each resize or text change.
 */
#include "widgets/fit_text_label.h"

#include <QFontMetricsF>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace tixo::widgets {

namespace {

// How far the font steps down at a time (points or pixels).
constexpr qreal kStep = 0.5;

}  // namespace

FitTextLabel::FitTextLabel(const QString& text, const QFont& font, qreal smallestSize, QWidget* parent)
    : QLabel(parent), text_(text), base_(font), smallest_(smallestSize) {
  setFont(base_);
  setWordWrap(false);
  setTextFormat(Qt::PlainText);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  QLabel::setText(text_);
}

void FitTextLabel::setFullText(const QString& text) {
  text_ = text;
  updateGeometry();
  fit();
}

// Measured from text_ and base_, never from the shrunken state; otherwise a label once made small
// would ask for little room and stay small.
QSize FitTextLabel::sizeHint() const {
  const QFontMetricsF metrics(base_);
  const QMargins m = contentsMargins();
  return QSize(int(std::ceil(metrics.horizontalAdvance(text_))) + m.left() + m.right() + 1,
               int(std::ceil(metrics.height())) + m.top() + m.bottom());
}

QSize FitTextLabel::minimumSizeHint() const { return QSize(0, sizeHint().height()); }

void FitTextLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  fit();
}

void FitTextLabel::fit() {
  const qreal room = contentsRect().width();
  // The program's fonts are sized in pixels or in points; step whichever the
  // font is given in.
  const bool inPixels = base_.pixelSize() > 0;
  const qreal largest = inPixels ? base_.pixelSize() : base_.pointSizeF();
  QFont font = base_;
  // From 14 pixels down to a smallest of 12, the sizes tried are 13.5, 13, 12.5 and 12; pixel
  // sizes are whole, so they become 13, 13, 12 and 12.
  for (qreal size = largest; size > smallest_ && QFontMetricsF(font).horizontalAdvance(text_) > room;) {
    size = std::max(smallest_, size - kStep);
    if (inPixels) {
      font.setPixelSize(std::max(1, int(std::floor(size))));
    } else {
      font.setPointSizeF(size);
    }
  }
  if (font != this->font()) setFont(font);
  const QFontMetricsF metrics(font);
  const QString shown =
      metrics.horizontalAdvance(text_) > room ? metrics.elidedText(text_, Qt::ElideRight, room) : text_;
  if (shown != text()) QLabel::setText(shown);
}

}  // namespace tixo::widgets
