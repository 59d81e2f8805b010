#include "sidepages/cubic_curve.h"

#include <algorithm>
#include <cmath>

namespace tixo::sidepages {

namespace {

double bezier(double a, double b, double t) {
  // One coordinate of the curve from 0 to 1 with the control values a and b.
  const double u = 1.0 - t;
  return 3.0 * u * u * t * a + 3.0 * u * t * t * b + t * t * t;
}

}  // namespace

double CubicCurve::at(double x) const {
  x = std::clamp(x, 0.0, 1.0);
  if (x <= 0.0) return 0.0;
  if (x >= 1.0) return 1.0;
  // The curve's x grows with t, so halving the interval finds the t of x.
  double lo = 0.0;
  double hi = 1.0;
  double t = x;
  for (int i = 0; i < 60; ++i) {
    t = 0.5 * (lo + hi);
    const double here = bezier(x1, x2, t);
    if (std::abs(here - x) < 1e-12) break;
    if (here < x) {
      lo = t;
    } else {
      hi = t;
    }
  }
  return bezier(y1, y2, t);
}

}  // namespace tixo::sidepages
