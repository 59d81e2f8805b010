/*
 * Holds the arithmetic for showing a page and editing items on it: fitting the page into the view,
 * zooming and panning, and limiting moves, resizes and transform drags. The functions work on the
 * values passed in, and just ZoomPan changes its own state. Its zoom and pan steps both end in
 * clampTo, which keeps the view within its limits.
 */
#include "box/editor/box_page_geometry.h"

#include <algorithm>
#include <cmath>

namespace tixo::box::box_page {

namespace {

constexpr double kMinSide = 24;
constexpr double kMinBarHeight = 10;
// A transform drag across the whole page width scales by 5.
constexpr double kTransformGain = 4;

}  // namespace

// The side that runs out first sets the size, and the other is centred. An 800 x 600 area with a
// 595 x 842 page is bound by height: the width is about 424 and the left offset about 188.
PageFit fitPage(QSizeF areaSize, QSizeF pageSize, const PageFit& previous) {
  PageFit fit = previous;
  const double w = areaSize.width();
  const double h = areaSize.height();
  fit.viewRatio = w / h;
  fit.pageRatio = pageSize.width() / pageSize.height();
  if (std::isnan(fit.viewRatio) || std::isnan(fit.pageRatio)) {
    // A 0 x 0 area or page: the last fit stays in place.
    fit.scale = fit.width / kPageUnits;
    return fit;
  }
  if (fit.viewRatio <= fit.pageRatio) {
    fit.width = w;
    fit.height = w / fit.pageRatio;
    fit.offset = QPointF(0, (h - fit.height) * 0.5);
  } else {
    fit.width = h * fit.pageRatio;
    fit.height = h;
    fit.offset = QPointF((w - fit.width) * 0.5, 0);
  }
  fit.scale = fit.width / kPageUnits;
  return fit;
}

void ZoomPan::zoomAt(QPointF anchor, double factor, QSizeF area) {
  const double next = std::clamp(zoom * factor, kMinZoom, kMaxZoom);
  // Taken before zoom changes, since it needs the old mapping. The new pan puts this point back
  // under the anchor, unless the clamp then shifts it.
  const QPointF under = unmap(anchor);
  zoom = next;
  pan = anchor - under * zoom;
  clampTo(area);
}

void ZoomPan::panBy(QPointF delta, QSizeF area) {
  pan += delta;
  clampTo(area);
}

// At zoom 2 in an 800 wide area pan.x may run from -800 to 0, at zoom 0.5 from 0 to 400. The min
// and max keep the bounds in the order std::clamp requires.
void ZoomPan::clampTo(QSizeF area) {
  const double spanX = area.width() - area.width() * zoom;
  const double spanY = area.height() - area.height() * zoom;
  pan.setX(std::clamp(pan.x(), std::min(0.0, spanX), std::max(0.0, spanX)));
  pan.setY(std::clamp(pan.y(), std::min(0.0, spanY), std::max(0.0, spanY)));
}

// Dividing by scale brings the pixel bound into the item's units. The far edge is checked last and
// wins: an item 120 wide in a bound of 100 ends at x = -20.
QPointF clampToBound(QPointF position, QSizeF itemSize, QSizeF boundPixels, double scale) {
  double x = std::max(0.0, position.x());
  double y = std::max(0.0, position.y());
  const double boundWidth = boundPixels.width() / scale;
  const double boundHeight = boundPixels.height() / scale;
  if (x + itemSize.width() > boundWidth) x = boundWidth - itemSize.width();
  if (y + itemSize.height() > boundHeight) y = boundHeight - itemSize.height();
  return {x, y};
}

// Equal distances count as vertical.
Axis lockedAxis(QPointF pointer, QPointF start) {
  return std::abs(pointer.x() - start.x()) > std::abs(pointer.y() - start.y()) ? Axis::horizontal
                                                                               : Axis::vertical;
}

QSizeF resized(ResizeHandle handle, QSizeF size, QPointF delta) {
  double w = size.width();
  double h = size.height();
  // With either side below 24 the drag distance is ignored, and the dragged side is just raised to
  // at least 24.
  const bool large = w >= kMinSide && h >= kMinSide;
  switch (handle) {
    case ResizeHandle::right:
      w = large ? std::max(kMinSide, w + delta.x()) : std::max(kMinSide, w);
      break;
    case ResizeHandle::bottom:
      // The bottom handle alone can go down to 10: a height of 30 dragged by -25 gives 10.
      h = large ? std::max(kMinBarHeight, h + delta.y()) : std::max(kMinSide, h);
      break;
    case ResizeHandle::corner:
      w = large ? std::max(kMinSide, w + delta.x()) : std::max(kMinSide, w);
      h = large ? std::max(kMinSide, h + delta.y()) : std::max(kMinSide, h);
      break;
  }
  return {w, h};
}

// No movement gives 1, half the page width gives 3, and a quarter of it backwards gives 0.
QPointF transformFactors(double dx, double dy, double pageWidth, double pageHeight) {
  return {dx / pageWidth * kTransformGain + 1, dy / pageHeight * kTransformGain + 1};
}

// A drag up or left has a negative extent: start (100, 100) with (-40, 20) becomes a 40 x 20
// rectangle at (60, 100).
QRectF normalizedCage(QPointF start, QPointF extent) {
  return QRectF(start, QSizeF(extent.x(), extent.y())).normalized();
}

}  // namespace tixo::box::box_page
