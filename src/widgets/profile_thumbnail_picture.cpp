/*
 * Paints network pictures and their loading ring, and keeps them moving while needed.
 * NetworkPicture reports a change of state, the widget repaints and updateAnimation() decides
 * whether the frame timer runs; paintEvent() then derives the ring angle and the fades from the
 * clock, so no animation progress is stored. A fixed image takes precedence over the loaded one
 * throughout. PlaceholderCNI uses the same ring with a timer that runs whenever it is shown.
 */
#include "widgets/profile_thumbnail_picture.h"

#include "widgets/profile_thumbnail_defaults.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tixo::widgets {

namespace {

// One turn of the ring takes this long.
constexpr qint64 kSpinPeriodMs = 1000;
// The ring's arc: three quarters of a circle.
constexpr int kArcSpan16 = 270 * 16;

// An arrival time of 0 marks a picture from memory and counts as a finished fade, so known
// pictures appear at once. Otherwise 25 ms into a 100 ms fade gives 0.25.
double fadeFraction(qint64 since, Millis duration) {
  if (since <= 0) return 1.0;
  const double f = double(tixo::clock::monotonicMs() - since) / double(duration.count());
  return std::clamp(f, 0.0, 1.0);
}

void drawFitted(QPainter& painter, const QImage& image, const QRectF& area, PictureFit fit) {
  if (fit == PictureFit::cover) {
    drawCover(painter, image, area);
    return;
  }
  // Contain: the whole image stays visible and is centred. A 200 x 100 image in a 50 x 50 area is
  // drawn 50 x 25, starting 12.5 below the top.
  const QSizeF shown = QSizeF(image.size()).scaled(area.size(), Qt::KeepAspectRatio);
  const QRectF target(area.center().x() - shown.width() / 2, area.center().y() - shown.height() / 2,
                      shown.width(), shown.height());
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  painter.drawImage(target, image);
  painter.restore();
}

}  // namespace

// Walks clockwise from the top left; Qt counts angles counter-clockwise, hence the sweeps of -90.
// A radius above the cap is cut down to it: 35 on a 34 x 34 box becomes 17, which makes a circle.
QPainterPath roundedPath(const QRectF& rect, const CornerRadii& radii) {
  const qreal cap = std::min(rect.width(), rect.height()) / 2;
  const qreal tl = std::clamp(radii[0], 0.0, cap);
  const qreal tr = std::clamp(radii[1], 0.0, cap);
  const qreal br = std::clamp(radii[2], 0.0, cap);
  const qreal bl = std::clamp(radii[3], 0.0, cap);
  QPainterPath p;
  p.moveTo(rect.left() + tl, rect.top());
  p.lineTo(rect.right() - tr, rect.top());
  p.arcTo(QRectF(rect.right() - 2 * tr, rect.top(), 2 * tr, 2 * tr), 90, -90);
  p.lineTo(rect.right(), rect.bottom() - br);
  p.arcTo(QRectF(rect.right() - 2 * br, rect.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
  p.lineTo(rect.left() + bl, rect.bottom());
  p.arcTo(QRectF(rect.left(), rect.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
  p.lineTo(rect.left(), rect.top() + tl);
  p.arcTo(QRectF(rect.left(), rect.top(), 2 * tl, 2 * tl), 180, -90);
  p.closeSubpath();
  return p;
}

// The angle depends on nowMs alone, so rings painted at the same time are in step and need no
// state of their own.
void paintSpinner(QPainter& painter, const QPointF& centre, qint64 nowMs, qreal opacity) {
  if (opacity <= 0) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setOpacity(painter.opacity() * opacity);
  QPen pen(QColor::fromRgba(kSpinnerColor), kSpinnerStroke);
  pen.setCapStyle(Qt::RoundCap);
  painter.setPen(pen);
  // The pen is centred on the arc, so the radius is 11 and the outer edge of the stroke reaches
  // 12, half the ring's side.
  const qreal r = (kSpinnerSide - kSpinnerStroke) / 2;
  // Qt takes sixteenths of a degree, and negative values turn clockwise. At 250 ms the start is
  // -1440, a quarter turn.
  const int start16 = int(-(nowMs % kSpinPeriodMs) * 360 * 16 / kSpinPeriodMs);
  painter.drawArc(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), start16, kArcSpan16);
  painter.restore();
}

NetworkPictureWidget::NetworkPictureWidget(PictureLook look, QWidget* parent)
    : QWidget(parent), look_(std::move(look)), picture_(new NetworkPicture(this)), frame_(new Timer(this)) {
  frame_->setInterval(kAnimationFrame);
  // The repaint is requested before the timer may be stopped, so the last tick of a fade still
  // paints the picture at full opacity.
  connect(frame_, &Timer::timeout, this, [this] {
    update();
    updateAnimation();
  });
  connect(picture_, &NetworkPicture::stateChanged, this, &NetworkPictureWidget::onPictureState);
}

void NetworkPictureWidget::setAddress(const QString& address, PictureCache cache) {
  // Must be cleared before load(), which can emit stateChanged at once for an empty or remembered
  // address; the slot reads this flag.
  useFixed_ = false;
  picture_->load(address, cache);
}

// A load already running is not cancelled. Its result is kept in picture_, but showing() goes on
// returning fixed until setAddress() is called.
void NetworkPictureWidget::setFixedImage(const QImage& image) {
  fixed_ = image;
  useFixed_ = true;
  update();
  updateAnimation();
}

// An empty function turns taps off again and brings back the arrow cursor.
void NetworkPictureWidget::setOnTap(std::function<void()> onTap) {
  onTap_ = std::move(onTap);
  setCursor(onTap_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

NetworkPictureWidget::Showing NetworkPictureWidget::showing() const {
  if (useFixed_) return Showing::fixed;
  switch (picture_->state()) {
    case NetworkPicture::State::loaded:
      return Showing::picture;
    case NetworkPicture::State::failed:
      return Showing::error;
    default:
      return Showing::placeholder;
  }
}

void NetworkPictureWidget::onPictureState() {
  update();
  updateAnimation();
}

// The timer runs only for a visible widget that is loading or fading in. Only kPictureFadeIn is
// tested, which suffices while the ring's fade-out is the shorter one; if it became longer, the
// timer would stop with the ring still partly visible.
void NetworkPictureWidget::updateAnimation() {
  bool animating = false;
  if (isVisible() && !useFixed_) {
    const auto state = picture_->state();
    if (state == NetworkPicture::State::loading) animating = true;
    if (state == NetworkPicture::State::loaded && fadeFraction(picture_->arrivedAtMs(), kPictureFadeIn) < 1.0)
      animating = true;
  }
  if (animating && !frame_->isActive()) frame_->start();
  if (!animating && frame_->isActive()) frame_->stop();
}

// A state change while hidden starts no timer, so the need for one is worked out again here.
void NetworkPictureWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  updateAnimation();
}

void NetworkPictureWidget::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  frame_->stop();
}

void NetworkPictureWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  const QRectF box = QRectF(rect());
  const bool bordered = look_.border.alpha() > 0 && look_.borderWidth > 0;
  // Without a border the width counts as 0, so the picture reaches the edge of the box.
  const qreal bw = bordered ? look_.borderWidth : 0;
  painter.setPen(Qt::NoPen);
  painter.setBrush(look_.fill);
  painter.drawPath(roundedPath(box, look_.boxRadii));

  const QRectF inner = box.adjusted(bw, bw, -bw, -bw);
  const QPainterPath clip = roundedPath(inner, look_.clipRadii);
  const qint64 now = tixo::clock::monotonicMs();
  painter.save();
  painter.setClipPath(clip);
  switch (showing()) {
    case Showing::fixed:
      drawFitted(painter, fixed_, inner, look_.fit);
      break;
    case Showing::error:
      drawFitted(painter, look_.errorImage, inner, look_.fit);
      break;
    case Showing::placeholder:
      paintSpinner(painter, inner.center(), now);
      break;
    case Showing::picture: {
      const qint64 arrived = picture_->arrivedAtMs();
      // Both fades run from the arrival time and overlap: after 30 ms the ring is at 0.4 and the
      // picture at 0.3; from 50 ms the ring is gone. For a picture from memory the ring is at 0
      // and is skipped.
      const double ringLeft = 1.0 - fadeFraction(arrived, kPlaceholderFadeOut);
      paintSpinner(painter, inner.center(), now, ringLeft);
      painter.setOpacity(fadeFraction(arrived, kPictureFadeIn));
      drawFitted(painter, picture_->image(), inner, look_.fit);
      break;
    }
  }
  // Drops the clip and the fade's opacity, which would otherwise cut and dim the border.
  painter.restore();

  if (bordered) {
    QPen pen(look_.border, bw);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The stroke is centred on its path, so the path is inset by half the width: a 1-unit border
    // runs at 0.5 and covers 0 to 1, inside the widget. Drawn last, it lies over the picture's
    // edge.
    painter.drawPath(roundedPath(box.adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2), look_.boxRadii));
  }
}

void NetworkPictureWidget::mousePressEvent(QMouseEvent* event) {
  if (!onTap_) {
    QWidget::mousePressEvent(event);
    return;
  }
  // Accepting the press makes Qt send the matching release here, where tap_ decides whether the
  // two form a tap.
  tap_.press(event);
  event->accept();
}

void NetworkPictureWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (!onTap_) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  const bool tapped = tap_.release(this, event);
  event->accept();
  if (tapped) {
    auto onTap = onTap_;  // the action may rebuild the list that holds this widget
    // No member may be used after this call, because the widget may be gone by then. The event is
    // therefore accepted and the function copied beforehand; the copy keeps the running function
    // alive.
    onTap();
  }
}

}  // namespace tixo::widgets

// ---- placeholderCNI ----------------------------------------------------------

namespace {
// Height of the wide placeholder: a 16:9 picture slot.
constexpr qreal kWideAspect = 9.0 / 16.0;
}  // namespace

// sizeHint() reads width_, so width_ must be set before the body runs. The size is fixed here once
// and does not follow the layout.
PlaceholderCNI::PlaceholderCNI(std::optional<qreal> width, QWidget* parent)
    : QWidget(parent), width_(width), frame_(new tixo::Timer(this)) {
  frame_->setInterval(tixo::widgets::kAnimationFrame);
  connect(frame_, &tixo::Timer::timeout, this, qOverload<>(&QWidget::update));
  const QSize size = sizeHint();
  setFixedSize(size);
}

// The height is rounded to whole units: a width of 160 gives 90, and 100 gives 56 from 56.25.
QSize PlaceholderCNI::sizeHint() const {
  if (!width_) {
    const int side = int(tixo::widgets::kSpinnerSide);
    return {side, side};
  }
  return {int(std::lround(*width_)), int(std::lround(*width_ * kWideAspect))};
}

void PlaceholderCNI::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  tixo::widgets::paintSpinner(painter, QRectF(rect()).center(), tixo::clock::monotonicMs());
}

// There is no loading state to consult here, so being shown is the only condition for the timer.
void PlaceholderCNI::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  frame_->start();
}

void PlaceholderCNI::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  frame_->stop();
}

namespace tixo::widgets::lib_veko_ui {
// The parent, when given, owns the widget; without one the caller must delete it.
PlaceholderCNI* placeholderCNI(std::optional<qreal> width, QWidget* parent) {
  return new PlaceholderCNI(width, parent);
}
}  // namespace tixo::widgets::lib_veko_ui
