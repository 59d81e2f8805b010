/*
 * Plays a one-time fade and slide on a widget by painting it through a graphics effect. The
 * widget's first Show, or construction around a widget already visible, arms a single-shot delay;
 * beginTimeline() then stamps the start time and starts the frame timer. Each tick redraws the
 * element and emits stepped, on which the elements that follow it redraw too. Opacity and offset
 * are worked out from the monotonic clock and that stamp when they are asked for, so no per-frame
 * value is stored. Once the element and those it follows have played, redraw() disables the
 * effect.
 */
#include "sidepages/fade_animation.h"

#include "sidepages/cubic_curve.h"

#include <QEvent>
#include <QGraphicsEffect>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace tixo::sidepages {

namespace {

constexpr tixo::Millis kFrame{16};

}  // namespace

// A delay of 1.5 gives 750 ms.
tixo::Millis fadeStartDelay(double delay) { return tixo::Millis(std::llround(delay * 500.0)); }

FadeValues fadeValuesAt(qint64 timelineMs) {
  FadeValues v;
  if (timelineMs <= 0) return v;
  const double t = double(timelineMs);
  const double fadeEnd = double(kFadeInEnd.count());
  const double total = double(kFadeTimeline.count());
  v.opacity = std::min(1.0, t / fadeEnd);
  if (t < fadeEnd) {
    v.y = -kFadeRise;
  } else if (t < total) {
    // At 750 ms the fraction is 250 / 500 = 0.5, so y is -30 plus 30 times the curve's value at
    // 0.5. At 250 ms the branch above still holds y at -30, with opacity 0.5.
    v.y = -kFadeRise + kFadeRise * kEaseOutCurve.at((t - fadeEnd) / (total - fadeEnd));
  } else {
    v.y = 0.0;
  }
  return v;
}

// Draws the element at the animation's opacity and offset.
class FadeAnimation::Effect final : public QGraphicsEffect {
 public:
  explicit Effect(FadeAnimation* owner) : owner_(owner) {}

  QRectF boundingRectFor(const QRectF& rect) const override {
    // Covers the resting place and the highest raised one, since the effect may paint only inside
    // this rectangle. With one carrier the reach is 60, so the area grows 60 upwards.
    return rect.united(rect.translated(0, owner_ ? -owner_->reach() : -kFadeRise));
  }

 protected:
  void draw(QPainter* painter) override {
    if (!owner_ || owner_->isSettled()) {
      drawSource(painter);
      return;
    }
    const FadeValues v = owner_->drawn();
    if (v.opacity <= 0.0) return;
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    if (pixmap.isNull()) return;
    painter->save();
    // Multiplied in, so an opacity already set on the painter still counts.
    painter->setOpacity(painter->opacity() * v.opacity);
    painter->drawPixmap(QPointF(offset) + QPointF(0, v.y), pixmap);
    painter->restore();
  }

 private:
  // Either may go first while the element is destroyed.
  QPointer<FadeAnimation> owner_;
};

FadeAnimation::FadeAnimation(double delay, QWidget* child, FadeAnimation* carrier)
    : QObject(child), delay_(delay), child_(child), carrier_(carrier), frames_(this) {
  setObjectName(QStringLiteral("fade_animation"));
  effect_ = new Effect(this);
  child->setGraphicsEffect(effect_);
  frames_.setInterval(kFrame);
  connect(&frames_, &tixo::Timer::timeout, this, [this] { tick(); });
  // The element moves and fades with the one it stands over.
  if (carrier) connect(carrier, &FadeAnimation::stepped, this, &FadeAnimation::redraw);
  child->installEventFilter(this);
  // A child already on screen has had its Show before the filter was installed, so the delay
  // starts here; shown_ keeps a later Show from starting it again.
  if (child->isVisible()) {
    shown_ = true;
    tixo::Timer::singleShot(startDelay(), this, [this] { beginTimeline(); });
  }
}

FadeAnimation::~FadeAnimation() = default;

QWidget* FadeAnimation::wrap(double delay, QWidget* child, QWidget* over) {
  new FadeAnimation(delay, child, of(over));
  return child;
}

FadeAnimation* FadeAnimation::of(const QWidget* widget) {
  return widget
             ? widget->findChild<FadeAnimation*>(QStringLiteral("fade_animation"), Qt::FindDirectChildrenOnly)
             : nullptr;
}

double FadeAnimation::visibleOpacity(const QWidget* widget) {
  double opacity = 1.0;
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (const FadeAnimation* animation = of(w)) opacity *= animation->drawn().opacity;
  }
  return opacity;
}

// The clock is asked as well, so this turns true at 1000 ms even when the tick that sets finished_
// comes late.
bool FadeAnimation::isFinished() const {
  return finished_ ||
         (timelineStartMs_ >= 0 && tixo::clock::monotonicMs() - timelineStartMs_ >= kFadeTimeline.count());
}

bool FadeAnimation::isSettled() const { return isFinished() && (!carrier_ || carrier_->isSettled()); }

FadeValues FadeAnimation::current() const {
  if (finished_) return {1.0, 0.0};
  if (timelineStartMs_ < 0) return {};
  return fadeValuesAt(tixo::clock::monotonicMs() - timelineStartMs_);
}

FadeValues FadeAnimation::drawn() const {
  FadeValues v = current();
  // Takes current() of each carrier, not drawn(), which would count the carriers further up again.
  // Two elements at opacity 0.5 and y -30 give 0.25 and -60.
  for (const FadeAnimation* c = carrier_; c; c = c->carrier_) {
    const FadeValues cv = c->current();
    v.opacity *= cv.opacity;
    v.y += cv.y;
  }
  return v;
}

double FadeAnimation::reach() const {
  double rise = kFadeRise;
  for (const FadeAnimation* c = carrier_; c; c = c->carrier_) rise += kFadeRise;
  return rise;
}

bool FadeAnimation::eventFilter(QObject* watched, QEvent* event) {
  if (watched == child_ && event->type() == QEvent::Show && !shown_) {
    shown_ = true;
    tixo::Timer::singleShot(startDelay(), this, [this] { beginTimeline(); });
  }
  return QObject::eventFilter(watched, event);
}

void FadeAnimation::beginTimeline() {
  if (timelineStartMs_ >= 0) return;
  timelineStartMs_ = tixo::clock::monotonicMs();
  frames_.start();
  tick();
}

void FadeAnimation::tick() {
  if (!child_) return;
  // Elapsed time decides, not the number of ticks, so late frames don't stretch the timeline.
  if (tixo::clock::monotonicMs() - timelineStartMs_ >= kFadeTimeline.count()) {
    finished_ = true;
    frames_.stop();
  }
  redraw();
  // Sent on the last tick too: a follower whose own timeline ended earlier needs it to find itself
  // settled and switch its effect off.
  Q_EMIT stepped();
}

void FadeAnimation::redraw() {
  if (!child_) return;
  if (isSettled()) {
    if (effect_ && effect_->isEnabled()) {
      effect_->setEnabled(false);
      child_->update();
    }
    return;
  }
  if (effect_) effect_->update();
}

}  // namespace tixo::sidepages
