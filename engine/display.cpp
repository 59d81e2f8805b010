/*
 * Both queries look the screen up afresh: the one containing the point, else the closest. They
 * fall back to 96 DPI or ratio 1.
 */
#include "engine/display.h"

#include <QGuiApplication>
#include <QScreen>

#include <limits>

namespace tixo::engine {

namespace {

QScreen* nearestScreen(QPoint point) {
  if (QScreen* s = QGuiApplication::screenAt(point)) return s;
  QScreen* best = nullptr;
  qint64 bestDistance = std::numeric_limits<qint64>::max();
  for (QScreen* s : QGuiApplication::screens()) {
    const QRect g = s->geometry();
    // Zero within the screen's span; for x from 0 to 1919, a point at 2000 gives 81.
    const qint64 dx =
        point.x() < g.left() ? g.left() - point.x() : (point.x() > g.right() ? point.x() - g.right() : 0);
    const qint64 dy =
        point.y() < g.top() ? g.top() - point.y() : (point.y() > g.bottom() ? point.y() - g.bottom() : 0);
    const qint64 distance = dx * dx + dy * dy;
    // Squares order as distances do, and a tie keeps the earlier screen.
    if (distance < bestDistance) {
      bestDistance = distance;
      best = s;
    }
  }
  return best ? best : QGuiApplication::primaryScreen();
}

}  // namespace

double dpiForMonitorNearest(int x, int y) {
  QScreen* screen = nearestScreen(QPoint(x, y));
  if (!screen) return kBaseDpi;
  // Logical DPI leaves the pixel ratio out: 96 at ratio 1.5 gives 144.
  const double dpi = screen->logicalDotsPerInch() * screen->devicePixelRatio();
  return dpi > 0 ? dpi : kBaseDpi;
}

double devicePixelRatioForMonitorNearest(int x, int y) {
  QScreen* screen = nearestScreen(QPoint(x, y));
  if (!screen || screen->devicePixelRatio() <= 0) return 1.0;
  return screen->devicePixelRatio();
}

}  // namespace tixo::engine
