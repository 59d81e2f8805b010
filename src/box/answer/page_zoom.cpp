/*
 * Turns wheel and drag events into changes of one ZoomPan, which shown() applies to the fitted
 * page. A press has to come before its moves and release: pressAt_ marks the held button, and
 * panning_ records that the slop was passed, so release() can tell a pan from a tap.
 */
#include "box/answer/page_zoom.h"

#include <QLineF>

#include <cmath>

namespace tixo::box::box_answer {

double PageZoom::wheelFactor(QPoint angleDelta, QPoint pixelDelta) {
  const double scroll =
      pixelDelta.y() != 0 ? double(pixelDelta.y()) : angleDelta.y() / 120.0 * kPixelsPerNotch;
  return std::exp(scroll / kWheelScaleFactor);
}

QRectF PageZoom::shown(const QRectF& fitted) const {
  return QRectF(zoomPan_.map(fitted.topLeft()), fitted.size() * zoomPan_.zoom);
}

void PageZoom::reset() {
  zoomPan_ = box_page::ZoomPan{};
  pressAt_.reset();
  panning_ = false;
}

void PageZoom::zoomAt(QPointF anchor, double factor, QSizeF area) {
  // Written as a negation so that NaN is refused along with zero and negative factors.
  if (!(factor > 0) || !std::isfinite(factor)) return;
  zoomPan_.zoomAt(anchor, factor, area);
}

bool PageZoom::wheel(QPoint angleDelta, QPoint pixelDelta, QPointF at, QSizeF area) {
  if (angleDelta.y() == 0 && pixelDelta.y() == 0) return false;
  const box_page::ZoomPan before = zoomPan_;
  zoomAt(at, wheelFactor(angleDelta, pixelDelta), area);
  return before.zoom != zoomPan_.zoom || before.pan != zoomPan_.pan;
}

void PageZoom::press(QPointF at) {
  pressAt_ = at;
  lastAt_ = at;
  panning_ = false;
}

bool PageZoom::move(QPointF at, QSizeF area) {
  if (!pressAt_) return false;
  if (!panning_ && QLineF(*pressAt_, at).length() >= kPanSlop) panning_ = true;
  if (!panning_) return false;
  const QPointF before = zoomPan_.pan;
  // lastAt_ still holds the press point on the first panning move, so the slop distance is caught
  // up.
  zoomPan_.panBy(at - lastAt_, area);
  lastAt_ = at;
  return zoomPan_.pan != before;
}

PageZoom::Release PageZoom::release() {
  if (!pressAt_) return Release::none;
  pressAt_.reset();
  const bool panned = panning_;
  panning_ = false;
  return panned ? Release::pan : Release::tap;
}

}  // namespace tixo::box::box_answer
