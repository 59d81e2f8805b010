/*
 * Paints the two kinds of global snack and keeps track of the single entry on show. The entry
 * lives in one guarded pointer that the functions here share: a tap on a box, or a message snack
 * that is hidden or destroyed, leads to removeVekoSnackOverlay, which empties the pointer, hides
 * the widget and deletes it later. The base box handles position and taps, while the subclasses
 * only paint. The message snack moves from text, with or without a ring, to a check mark, driven
 * by its notifier or, without one, by a timer.
 */
#include "widgets/snack_overlay.h"

#include "foundation/clock.h"
#include "foundation/debug_channels.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// The box of the message snack: corner radius, fill, inner margin.
constexpr qreal kCornerRadius = 16;
constexpr QRgb kOverlayFill = 0x80000000u;  // black at 50 %
constexpr qreal kInnerMargin = 5;
// Ring and check mark, as shares of the box width.
constexpr qreal kRingShare = 0.35;
constexpr qreal kCheckShare = 0.35;
constexpr qreal kCheckBoxShare = 0.45;
constexpr qreal kRingStroke = 5;
constexpr qreal kRingMargin = 5;
constexpr QRgb kRingTrack = 0xFFE0E0E0u;
constexpr QRgb kRingBlue = 0xFF2196F3u;  // Material blue, the ring's default colour
// The check snack's shadow: black at 19 %, shifted down by 0.15 x the width.
constexpr QRgb kCheckShadow = 0x30000000u;
constexpr qreal kShadowShift = 0.15;

// The guarded pointer turns null when the entry is deleted elsewhere, so current() gives null
// instead of a dangling pointer.
QPointer<QWidget>& entrySlot() {
  static QPointer<QWidget> entry;
  return entry;
}

// A white check stroke inside `box`, with rounded ends.
void drawCheck(QPainter& p, const QRectF& box, qreal stroke) {
  // In a 100 x 100 box the stroke runs from (18, 52) down to (42, 76) and up to (84, 28).
  QPainterPath path;
  path.moveTo(box.left() + box.width() * 0.18, box.top() + box.height() * 0.52);
  path.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.76);
  path.lineTo(box.left() + box.width() * 0.84, box.top() + box.height() * 0.28);
  QPen pen(Qt::white, stroke);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  p.drawPath(path);
}

}  // namespace

namespace tixo::widgets::veko_snack_entry {

void remember(QWidget* entry) { entrySlot() = entry; }

QWidget* current() { return entrySlot().data(); }

void removeIfCurrent(const QWidget* entry) {
  if (entry && entrySlot().data() == entry) lib_veko_ui::removeVekoSnackOverlay();
}

}  // namespace tixo::widgets::veko_snack_entry

namespace tixo::widgets::lib_veko_ui {

void removeVekoSnackOverlay() {
  QPointer<QWidget>& slot = entrySlot();
  QWidget* entry = slot.data();
  // Emptied before hide(): hiding a message snack calls removeIfCurrent, which would otherwise
  // still find it here and enter this function again.
  slot.clear();
  if (!entry) return;
  // Read before hide() changes it; only an entry that was on screen is logged as removed.
  const bool built = entry->isVisible();
  entry->hide();
  // Later, since the removal may come from the snack's own tap handler.
  entry->deleteLater();
  if (built) tixoDebugPrint(QStringLiteral("[GlobalSnack] 전역 오버레이 제거 완료"));
}

QWidget* currentVekoSnack() { return veko_snack_entry::current(); }

}  // namespace tixo::widgets::lib_veko_ui

VekoSnackBox::VekoSnackBox(QSizeF size, QPointF offset, QWidget* window)
    : QWidget(window), size_(size), offset_(offset) {
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_NoSystemBackground);
  if (window) window->installEventFilter(this);
  place();
}

// Turns the offset from the window's bottom into a top-left position. With a window 800 high,
// offset.y() = 100 and a box 120 high, the top is at 580. Sizes are rounded up so that a
// fractional box isn't cut off.
void VekoSnackBox::place() {
  const int w = int(std::ceil(size_.width()));
  const int h = int(std::ceil(size_.height()));
  const int parentHeight = parentWidget() ? parentWidget()->height() : h;
  setGeometry(int(std::lround(offset_.x())), int(std::lround(parentHeight - offset_.y() - h)), w, h);
}

bool VekoSnackBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) place();
  return QWidget::eventFilter(watched, event);
}

// Accepting the event keeps the tap from reaching the window below. A release outside the box
// removes nothing, so a press can be cancelled by sliding off.
void VekoSnackBox::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (rect().contains(event->position().toPoint())) tixo::widgets::lib_veko_ui::removeVekoSnackOverlay();
}

VekoCheckSnack::VekoCheckSnack(QSizeF size, QPointF offset, QWidget* window)
    : VekoSnackBox(size, offset, window) {
  setObjectName(QStringLiteral("VekoCheckSnack"));
  setAccessibleName(QStringLiteral("check_circle_outline"));
}

void VekoCheckSnack::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // For a 100 x 100 box: stroke 8.33, circle 76.67 across with its top at 4.17. The shadow's
  // circle, 15 lower, ends at 95.83, and half a stroke more brings it to the box's bottom edge.
  const qreal w = boxSize().width();
  const qreal stroke = std::max<qreal>(2, w / 12);
  // The circle is drawn inside the box, leaving room for the shadow below it.
  const qreal d = std::max<qreal>(1, w - stroke - w * kShadowShift);
  const QRectF circle((width() - d) / 2, (height() - d) / 2 - w * kShadowShift / 2, d, d);
  // A soft shadow: a few widening translucent rings shifted downwards.
  for (int i = 3; i >= 1; --i) {
    // The widest ring comes first and is the faintest: alpha 48 is divided by 4, 3 and 2, giving
    // 12, 16 and 24, so the shadow fades outwards.
    QColor c = QColor::fromRgba(kCheckShadow);
    c.setAlphaF(c.alphaF() / float(i + 1));
    p.setPen(QPen(c, stroke + i * 2));
    p.drawEllipse(circle.translated(0, w * kShadowShift));
  }
  p.setPen(QPen(Qt::white, stroke));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(circle);
  drawCheck(p, circle.adjusted(d * 0.2, d * 0.2, -d * 0.2, -d * 0.2), stroke);
}

AnimatedIconOverlay::AnimatedIconOverlay(
    QString text, QSizeF size, QPointF offset,
    QPointer<tixo::widgets::lib_veko_ui::VekoProgressNotifier> progressNotifier, QWidget* window)
    : VekoSnackBox(size, offset, window), text_(std::move(text)), progress_(progressNotifier) {
  setObjectName(QStringLiteral("AnimatedIconOverlay"));
  setAccessibleName(text_);
  hadProgress_ = !progress_.isNull();
  if (progress_) {
    progressConnection_ =
        connect(progress_.data(), &tixo::widgets::lib_veko_ui::VekoProgressNotifier::valueChanged, this,
                &AnimatedIconOverlay::onProgress);
    // The value may already be 1 when the snack is built, and no later change need come to switch
    // the text off.
    if (progress_->value() >= 1) textFlag_ = false;
  } else {
    // Without a notifier nothing reports an end, so time alone replaces the text with the check
    // mark.
    tixo::Timer::singleShot(tixo::widgets::lib_veko_ui::kTextFlagOff, this, [this] {
      if (!isVisible()) return;
      textFlag_ = false;
      update();
    });
  }
}

AnimatedIconOverlay::~AnimatedIconOverlay() {
  stopListening();
  tixo::widgets::veko_snack_entry::removeIfCurrent(this);
}

void AnimatedIconOverlay::stopListening() {
  if (progressConnection_) disconnect(progressConnection_);
  progressConnection_ = {};
}

void AnimatedIconOverlay::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // Leaving the screen: stop listening, and take away the global entry only
  // when it is still this one.
  stopListening();
  tixo::widgets::veko_snack_entry::removeIfCurrent(this);
}

void AnimatedIconOverlay::onProgress(double value) {
  if (!isVisible()) return;
  if (value >= 1) textFlag_ = false;
  update();
}

double AnimatedIconOverlay::progressValue() const { return progress_ ? progress_->value() : 0; }

// False as well when there was no notifier or it has been destroyed; progressValue() then gives 0.
bool AnimatedIconOverlay::showsProgressRing() const { return progress_ && progress_->value() < 1; }

// Text and check mark exclude each other, but text and ring can show together. At value 1 the ring
// goes and onProgress drops the text, which leaves the check mark.
bool AnimatedIconOverlay::showsCheckMark() const { return !showsProgressRing() && !textFlag_; }

// Rounded up, so 0.421 reads "43%" and 0.995 already reads "100%" while the ring is still shown.
QString AnimatedIconOverlay::percentTextFor(double value) {
  return QString::number(qint64(std::ceil(value * 100))) + QLatin1Char('%');
}

QString AnimatedIconOverlay::percentText() const { return percentTextFor(progressValue()); }

void AnimatedIconOverlay::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box(0, 0, boxSize().width(), boxSize().height());
  p.setPen(Qt::NoPen);
  p.setBrush(QColor::fromRgba(kOverlayFill));
  p.drawRoundedRect(box, kCornerRadius, kCornerRadius);

  const QRectF inner = box.adjusted(kInnerMargin, kInnerMargin, -kInnerMargin, -kInnerMargin);
  const qreal w = box.width();
  const QFont font = tixo::widgets::lib_veko_ui::vekoFont(13);
  const QFontMetricsF fm(font);

  // The column's items and their heights, then centred vertically.
  const bool showText = textFlag_ && !text_.isEmpty();
  const bool ring = showsProgressRing();
  const bool check = showsCheckMark();
  QRectF textRect;
  if (showText)
    textRect = fm.boundingRect(QRectF(0, 0, inner.width(), 1e6), Qt::AlignHCenter | Qt::TextWordWrap, text_);
  const qreal ringSide = w * kRingShare;
  // With a box 200 wide the ring is 70 across and its block is 80 plus the line height of the
  // percentage; a check mark's block is 90.
  const qreal ringBlock = ring ? ringSide + 2 * kRingMargin + fm.height() : 0;
  const qreal checkBlock = check ? w * kCheckBoxShare : 0;
  const qreal total = (showText ? textRect.height() : 0) + ringBlock + checkBlock;
  // Centres the stack: in a box 200 high, the inner height is 190, and a total of 128 starts at y
  // = 5 + 31 = 36.
  qreal y = inner.top() + (inner.height() - total) / 2;

  p.setFont(font);
  if (showText) {
    p.setPen(Qt::white);
    p.drawText(QRectF(inner.left(), y, inner.width(), textRect.height()), Qt::AlignHCenter | Qt::TextWordWrap,
               text_);
    y += textRect.height();
  }
  if (ring) {
    const QRectF ringRect(box.center().x() - ringSide / 2, y + kRingMargin, ringSide, ringSide);
    // The pen is centred on its path, so the ring is drawn half a stroke further in to stay inside
    // ringRect.
    const QRectF arc =
        ringRect.adjusted(kRingStroke / 2, kRingStroke / 2, -kRingStroke / 2, -kRingStroke / 2);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor::fromRgba(kRingTrack), kRingStroke));
    p.drawEllipse(arc);
    QPen blue(QColor::fromRgba(kRingBlue), kRingStroke);
    p.setPen(blue);
    // Angles are in sixteenths of a degree: the arc starts at 12 o'clock, and a negative span runs
    // clockwise. A value of 0.25 gives -1440, a quarter turn.
    p.drawArc(arc, 90 * 16, -int(std::lround(progressValue() * 360 * 16)));
    y += ringSide + 2 * kRingMargin;
    p.setPen(Qt::white);
    p.drawText(QRectF(inner.left(), y, inner.width(), fm.height()), Qt::AlignCenter, percentText());
    y += fm.height();
  }
  if (check) {
    const qreal side = w * kCheckBoxShare;
    const qreal mark = w * kCheckShare;
    const QRectF square(box.center().x() - side / 2, y, side, side);
    const QRectF markRect(square.center().x() - mark / 2, square.center().y() - mark / 2, mark, mark);
    drawCheck(p, markRect, std::max<qreal>(2, mark / 7));
  }
}
