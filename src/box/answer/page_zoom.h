#pragma once
// PageZoom: the zoom and pan of a box page area on the fill-in and check
// screens, gestures included. The arithmetic is the editor's ZoomPan (a
// point p of the area is shown at p * zoom + pan; zoom 0.2 to 20; zoomed in,
// the content keeps covering the area, zoomed out it stays inside it); this
// adds what both screens do with the pointer:
//
//   wheel   zooms about the pointer by exp(scroll / 200), scroll in pixels;
//           a wheel notch (120 eighths of a degree) counts as 20 pixels, so
//           one notch zooms by about 1.105.
//   drag    a press that moves 4 pixels or more pans the content, bounded
//           as above; the item records never move, only what is shown.
//   tap     a press released before that is a tap on the page.
//
// Items are placed from shown(fit) with the scale fit.scale * zoom(), so a
// value typed at any zoom lands on the same page-unit position.

#include "box/editor/box_page_geometry.h"

#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace tixo::box::box_answer {

class PageZoom {
 public:
  static constexpr double kWheelScaleFactor = 200;
  static constexpr double kPixelsPerNotch = 20;
  static constexpr double kPanSlop = 4;

  // The zoom factor of one wheel event: the pixel delta when the device
  // gives one (touchpads), else the angle delta as notches.
  static double wheelFactor(QPoint angleDelta, QPoint pixelDelta = {});

  double zoom() const { return zoomPan_.zoom; }
  QPointF pan() const { return zoomPan_.pan; }
  bool isIdentity() const { return zoomPan_.isIdentity(); }
  const box_page::ZoomPan& zoomPan() const { return zoomPan_; }

  // A rectangle of the area (the fitted page) as shown now.
  QRectF shown(const QRectF& fitted) const;
  // The area point shown at `at` (the inverse of the mapping).
  QPointF unmap(QPointF at) const { return zoomPan_.unmap(at); }

  // Back to the fitted page.
  void reset();
  // Zooms by the factor keeping the area point under `anchor` in place.
  void zoomAt(QPointF anchor, double factor, QSizeF area);
  // One wheel event at `at`; false when it changed nothing.
  bool wheel(QPoint angleDelta, QPoint pixelDelta, QPointF at, QSizeF area);
  // Keeps the pan within its bounds after the area changed size.
  void clampTo(QSizeF area) { zoomPan_.clampTo(area); }

  // --- the drag ---
  void press(QPointF at);
  // The pointer moved with the button held; true when the content moved.
  bool move(QPointF at, QSizeF area);
  enum class Release { none, tap, pan };
  // The button went up: what the press turned out to be.
  Release release();
  bool isPanning() const { return panning_; }

 private:
  box_page::ZoomPan zoomPan_;
  std::optional<QPointF> pressAt_;
  QPointF lastAt_;
  bool panning_ = false;
};

}  // namespace tixo::box::box_answer
