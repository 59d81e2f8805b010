#pragma once
// A timing curve given as a cubic Bezier from (0, 0) to (1, 1) with the
// control points (x1, y1) and (x2, y2), as CSS and the animation toolkits
// give their easing curves: the progress y at the time x.

namespace tixo::sidepages {

struct CubicCurve {
  double x1;
  double y1;
  double x2;
  double y2;

  // y at time x (x clamped to 0..1).
  double at(double x) const;
};

// Starts slowly, speeds up, then ends slowly (the page scrolls).
inline constexpr CubicCurve kEaseCurve{0.25, 0.1, 0.25, 1.0};
// Ends slowly (the entrance slide).
inline constexpr CubicCurve kEaseOutCurve{0.0, 0.0, 0.58, 1.0};

}  // namespace tixo::sidepages
