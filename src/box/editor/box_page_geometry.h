#pragma once
// The geometry of a box page on screen, as pure functions shared by the
// page frame, the page item layer and their tests.
//
// Page space: every page is 1280 units wide, whatever the PDF page's size.
// A screen fits the page into its page area with the proportions kept and
// centred (the full width when the area is relatively taller than the page,
// the full height otherwise); the scale is the shown page width / 1280, so
// an item at page x is drawn at offset.x + x * scale. The page frame's zoom
// and pan then map the whole area (page and items together) once more.

#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace tixo::box::box_page {

inline constexpr double kPageUnits = 1280.0;

// The fit of a page into an area: where the page's top-left corner lies in
// the area, its shown size, the scale and the two ratios it came from.
struct PageFit {
  QPointF offset;
  double width = 0;
  double height = 0;
  double scale = 1;
  double viewRatio = 1;
  double pageRatio = 1;
};

// Fits a page of pageSize (PDF points) into an area of areaSize pixels.
// When a ratio is not a number (a 0 x 0 area or page) the shown size and
// offset of `previous` stay; the ratios and the scale are recomputed.
PageFit fitPage(QSizeF areaSize, QSizeF pageSize, const PageFit& previous = {});

// The zoom and pan of the page frame: a point p of the area is shown at
// p * zoom + pan.
struct ZoomPan {
  static constexpr double kMinZoom = 0.2;
  static constexpr double kMaxZoom = 20;

  double zoom = 1;
  QPointF pan;

  QPointF map(QPointF p) const { return p * zoom + pan; }
  QPointF unmap(QPointF shown) const { return (shown - pan) / zoom; }
  // Zooms by the factor (within the limits) keeping the area point shown
  // under `anchor` in place, then keeps the content inside the area.
  void zoomAt(QPointF anchor, double factor, QSizeF area);
  // Moves the content, kept inside the area.
  void panBy(QPointF delta, QSizeF area);
  // Keeps the content covering the area when zoomed in, and inside it when
  // zoomed out.
  void clampTo(QSizeF area);
  bool isIdentity() const { return zoom == 1 && pan.isNull(); }
};

// --- dragging and resizing items (page units) ---

// Where a dragged item may stand: x and y below 0 become 0, then an item
// reaching past the bound's right or bottom edge (bound in shown pixels,
// divided by the scale) is pulled back to end on it. An item larger than
// its bound therefore ends at a negative coordinate.
QPointF clampToBound(QPointF position, QSizeF itemSize, QSizeF boundPixels, double scale);

// The axis a drag with Control follows: the one the pointer has moved
// further along from the drag's start point; a tie is vertical.
enum class Axis { horizontal, vertical };
Axis lockedAxis(QPointF pointer, QPointF start);

// The three resize handles of an item and the size one pointer update
// gives (delta in page units). The right bar and the corner keep at least
// 24 units; the bottom bar may shrink the height to 10 in one update; an
// update that starts below 24 only raises the size to 24.
enum class ResizeHandle { right, bottom, corner };
QSizeF resized(ResizeHandle handle, QSizeF size, QPointF delta);

// The scale factors of a transform drag of (dx, dy) shown pixels over a
// page shown w x h: dx / w * 4 + 1 and dy / h * 4 + 1.
QPointF transformFactors(double dx, double dy, double pageWidth, double pageHeight);

// The rectangle a drag from start with extent (dx, dy) covers, with its
// top-left corner first (the same units as its arguments).
QRectF normalizedCage(QPointF start, QPointF extent);

}  // namespace tixo::box::box_page
