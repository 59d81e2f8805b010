#pragma once
// FadeAnimation: the entrance of one element of the shopping pages. When
// the element is first shown, a start delay of delay x 500 ms (rounded,
// halves away from zero) runs, then a timeline of 1000 ms plays once: the
// opacity goes from 0 to 1 over its first 500 ms, and the element, drawn
// 30 up until then, slides down into place over the last 500 ms on the
// ease-out curve. Before the timeline starts the element is invisible and
// 30 up. An element inside another animated element is only as visible as
// both allow.
//
// It rides on the element as a graphics effect (so the element keeps its
// place in its layout and may be drawn above it while it slides) and on
// tixo::Timer; once played it steps aside and the element draws as usual.
// Resizing or rebuilding around it never plays it again; a page made anew
// makes new animations.
//
// Qt draws no graphics effect inside another one (the inner one's painter
// meets a device the outer one is painting), so an animated element never
// holds another. What should enter inside an animated element (a card's
// texts) stands over it instead, as a sibling in a layer of its own, and
// follows it: it is drawn at the product of both opacities, moved by both
// offsets, and settles once both have played.

#include "foundation/clock.h"

#include <QObject>
#include <QPointer>

class QWidget;

namespace tixo::sidepages {

inline constexpr tixo::Millis kFadeTimeline{1000};
inline constexpr tixo::Millis kFadeInEnd{500};
inline constexpr double kFadeRise = 30.0;

// The start delay for a delay in the pages' unit.
tixo::Millis fadeStartDelay(double delay);

struct FadeValues {
  double opacity = 0.0;
  double y = -kFadeRise;  // negative: drawn higher
};
// The timeline's values at t ms after its start (its first values before).
FadeValues fadeValuesAt(qint64 timelineMs);

class FadeAnimation : public QObject {
  Q_OBJECT
 public:
  // Animates the child; the animation lives as long as the child. With a
  // carrier the child stands over that animated element and follows it.
  FadeAnimation(double delay, QWidget* child, FadeAnimation* carrier = nullptr);
  ~FadeAnimation() override;

  // The child, animated (for building layouts in one expression); `over`,
  // when given, is the animated element the child stands over and follows.
  static QWidget* wrap(double delay, QWidget* child, QWidget* over = nullptr);
  // The child's own animation, or null.
  static FadeAnimation* of(const QWidget* widget);
  // How visible the widget is now: the product of its own animation's
  // opacity, those of the elements it follows and those of the animated
  // elements around it.
  static double visibleOpacity(const QWidget* widget);

  double delay() const { return delay_; }
  tixo::Millis startDelay() const { return fadeStartDelay(delay_); }
  bool hasStarted() const { return timelineStartMs_ >= 0; }
  bool isFinished() const;
  // Finished, and so is every element it follows: drawn as it is.
  bool isSettled() const;
  // The element it follows, or null.
  FadeAnimation* carrier() const { return carrier_; }
  // Its own values now, by the time facility.
  FadeValues current() const;
  // What the element is drawn with: its own values with those of the
  // elements it follows (opacities multiplied, offsets added).
  FadeValues drawn() const;

 Q_SIGNALS:
  // A frame of the timeline was drawn, or the timeline ended.
  void stepped();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void beginTimeline();
  void tick();
  void redraw();
  // The most the element is drawn above its place.
  double reach() const;

  double delay_;
  QPointer<QWidget> child_;
  QPointer<FadeAnimation> carrier_;
  class Effect;
  QPointer<Effect> effect_;  // owned by the child
  tixo::Timer frames_;
  bool shown_ = false;
  bool finished_ = false;
  qint64 timelineStartMs_ = -1;
};

}  // namespace tixo::sidepages
