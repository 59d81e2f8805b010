#pragma once
// VekoSwipeDetector: the swipe to the left that starts a reply. The bubble
// row (and its link card) follows the drag to the left by at most 80; past
// 79 the swipe is armed, and releasing it while still past 79 calls
// onSwipeReply once. The row then slides back over 300 ms (each tick takes
// the offset times the eased value, so it shrinks faster than the curve).
// A pointer press clears the last drag update and calls onPointerDown.
//
// The list feeds it the pointer's events of the row being dragged and draws
// the row at dragOffset(); time comes from the project clock, so tests run
// the slide back with the fake clock.

#include "foundation/clock.h"

#include <QObject>
#include <QPointF>

#include <functional>
#include <optional>

namespace tixo::bubble {

class VekoSwipeDetector : public QObject {
  Q_OBJECT
 public:
  static constexpr qreal kMaxOffset = 80;
  static constexpr qreal kStaleMaxOffset = 100;
  static constexpr qreal kArmAt = 79;
  static constexpr tixo::Millis kReturnDuration{300};
  static constexpr tixo::Millis kFrame{16};

  explicit VekoSwipeDetector(QObject* parent = nullptr);

  std::function<void()> onSwipeReply;
  std::function<void()> onPointerDown;
  // A medium haptic pulse when the swipe arms (phones only; left empty on
  // the desktop).
  std::function<void()> onArmed;

  void pointerDown();
  void dragStart(const QPointF& globalPosition, qint64 timeMs);
  void dragUpdate(const QPointF& globalPosition, qreal dx, qint64 timeMs);
  // True when the release called onSwipeReply.
  bool dragEnd();
  // Back to rest at once (another row took the drag).
  void reset();

  qreal dragOffset() const { return dragOffset_; }
  bool swipeArmed() const { return swipeArmed_; }
  bool isReturning() const { return returning_; }

  // The exponential ease-in-out curve on [0, 1].
  static qreal easeInOutExpo(qreal t);

 Q_SIGNALS:
  void offsetChanged();

 private:
  struct DragPoint {
    QPointF position;
    qreal dx = 0;
    qint64 timeMs = 0;
  };
  void tick();
  void logDiagnostics() const;

  qreal dragOffset_ = 0;
  bool swipeArmed_ = false;
  std::optional<DragPoint> dragStart_;
  std::optional<DragPoint> lastDragUpdate_;
  tixo::Timer timer_;
  qint64 returnStartedMs_ = 0;
  bool returning_ = false;
};

}  // namespace tixo::bubble
