/*
 * Turns a drag into a row offset and a decision whether to reply. dragUpdate() adds each movement
 * to dragOffset_ and arms the swipe, dragEnd() decides, and the timer's tick() then brings the
 * offset back to zero. A new movement during that slide stops the timer and takes over from the
 * current offset. The diagnostics read the drag's first and last points and have no say in the
 * result.
 */
#include "bubble/bubble_swipe.h"

#include "foundation/debug_channels.h"

#include <algorithm>
#include <cmath>

namespace tixo::bubble {

namespace {
// The swipe's diagnostics: what a deliberate swipe looks like.
constexpr qreal kMinDisplacement = 50.0;
constexpr qreal kMaxCrossShare = 0.75;
constexpr qreal kMinVelocity = 300.0;
}  // namespace

VekoSwipeDetector::VekoSwipeDetector(QObject* parent) : QObject(parent), timer_(this) {
  timer_.setInterval(kFrame);
  connect(&timer_, &tixo::Timer::timeout, this, &VekoSwipeDetector::tick);
}

// Both ends are returned outright because the formula does not reach them: at 0 it would give
// about 0.0005. At 0.25 the result is 0.0156, at 0.5 exactly 0.5.
qreal VekoSwipeDetector::easeInOutExpo(qreal t) {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  return t < 0.5 ? std::pow(2.0, 20 * t - 10) / 2 : (2 - std::pow(2.0, -20 * t + 10)) / 2;
}

void VekoSwipeDetector::pointerDown() {
  lastDragUpdate_.reset();
  if (onPointerDown) onPointerDown();
}

void VekoSwipeDetector::dragStart(const QPointF& globalPosition, qint64 timeMs) {
  dragStart_ = DragPoint{globalPosition, 0, timeMs};
  if (lastDragUpdate_) {
    // A drag that began without a press in between carries on from its last
    // movement.
    dragOffset_ = std::clamp(dragOffset_ + lastDragUpdate_->dx, -kStaleMaxOffset, 0.0);
  }
  Q_EMIT offsetChanged();
}

void VekoSwipeDetector::dragUpdate(const QPointF& globalPosition, qreal dx, qint64 timeMs) {
  lastDragUpdate_ = DragPoint{globalPosition, dx, timeMs};
  // A drag takes the row back from its slide.
  if (returning_) {
    returning_ = false;
    timer_.stop();
  }
  dragOffset_ = std::clamp(dragOffset_ + dx, -kMaxOffset, 0.0);
  // swipeArmed_ stays set when the row is pulled back, so onArmed runs once per drag even if the
  // offset crosses 79 again.
  if (dragOffset_ < -kArmAt) {
    if (!swipeArmed_ && onArmed) onArmed();
    swipeArmed_ = true;
  }
  Q_EMIT offsetChanged();
}

bool VekoSwipeDetector::dragEnd() {
  // Both parts count: a row dragged to -80 and pulled back to -60 is still armed but does not
  // fire. Read before the flag is cleared.
  const bool fire = swipeArmed_ && dragOffset_ < -kArmAt;
  swipeArmed_ = false;
  logDiagnostics();
  if (dragOffset_ != 0) {
    returning_ = true;
    returnStartedMs_ = tixo::clock::monotonicMs();
    timer_.start();
  }
  if (fire && onSwipeReply) onSwipeReply();
  return fire;
}

void VekoSwipeDetector::reset() {
  timer_.stop();
  returning_ = false;
  swipeArmed_ = false;
  dragOffset_ = 0;
  dragStart_.reset();
  lastDragUpdate_.reset();
  Q_EMIT offsetChanged();
}

void VekoSwipeDetector::tick() {
  const qint64 elapsed = tixo::clock::monotonicMs() - returnStartedMs_;
  const qreal t = std::clamp(qreal(elapsed) / qreal(kReturnDuration.count()), 0.0, 1.0);
  // The curve runs the tween from 1.0 down to 0.0.
  const qreal value = 1.0 - easeInOutExpo(t);
  dragOffset_ *= value;
  // The scaling compounds, so the offset can be near zero before the 300 ms are over; under 0.01
  // it is set to rest and the timer stops early.
  if (t >= 1.0 || std::abs(dragOffset_) < 0.01) {
    dragOffset_ = 0;
    returning_ = false;
    timer_.stop();
  }
  Q_EMIT offsetChanged();
}

void VekoSwipeDetector::logDiagnostics() const {
  if (!dragStart_ || !lastDragUpdate_) return;
  const QPointF d = lastDragUpdate_->position - dragStart_->position;
  const qreal main = std::max(std::abs(d.x()), std::abs(d.y()));
  const qreal cross = std::min(std::abs(d.x()), std::abs(d.y()));
  if (main < kMinDisplacement) {
    tixoDebugPrint(QStringLiteral("SWIPE DEBUG | Displacement too short. Real: %1 - Min: %2")
                       .arg(main)
                       .arg(kMinDisplacement, 0, 'f', 1));
    return;
  }
  // A drag of 60 may stray up to 45 on the other axis before this is logged.
  if (cross > kMaxCrossShare * main) {
    tixoDebugPrint(
        QStringLiteral("SWIPE DEBUG | Cross axis displacemnt bigger than limit. Real: %1 - Limit: %2")
            .arg(cross)
            .arg(kMaxCrossShare * main));
    return;
  }
  const qint64 ms = lastDragUpdate_->timeMs - dragStart_->timeMs;
  if (ms <= 0) return;
  const qreal speed = 1000 * main / qreal(ms);
  if (speed < kMinVelocity) {
    tixoDebugPrint(QStringLiteral("SWIPE DEBUG | Swipe velocity too slow. Real: %1 - Min: %2")
                       .arg(speed)
                       .arg(kMinVelocity, 0, 'f', 1));
  }
}

}  // namespace tixo::bubble
