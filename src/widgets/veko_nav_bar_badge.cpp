// The count badge of the navigation bar, the list cards and other screens.

#include "widgets/lib_veko_ui.h"
#include "widgets/veko_nav_bar.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

constexpr int kCircleSide = 24;     // counts below 10
constexpr int kCapsuleRadius = 12;  // larger counts
constexpr int kCapsuleSidePad = 5;  // inner margin left and right
constexpr int kCapsuleTopPad = 2;   // inner margin above and below
constexpr int kCapAt = 1000;        // from here on the badge reads "+999"

QFont badgeFont(int count) {
  return tixo::widgets::lib_veko_ui::vekoFont(VekoCountLabel::fontSizeFor(count), QFont::Bold);
}

}  // namespace

// With useOne a single item already shows the badge; without it the badge starts at 2. Zero and
// negative counts stay hidden in both cases.
bool VekoCountLabel::showsFor(int count, bool useOne) { return useOne ? count >= 1 : count >= 2; }

QString VekoCountLabel::textFor(int count) {
  return count >= kCapAt ? QStringLiteral("+999") : QString::number(count);
}

int VekoCountLabel::fontSizeFor(int count) { return count > 99 ? 13 : 14; }

VekoCountLabel::VekoCountLabel(int count, const QColor& color, bool useOne, QWidget* parent)
    : QWidget(parent), count_(count), color_(color), useOne_(useOne), shown_(showsFor(count, useOne)) {
  setObjectName(QStringLiteral("VekoCountLabel"));
  setAttribute(Qt::WA_TranslucentBackground);
  if (shown_) setAccessibleName(textFor(count));
  // A hidden badge has a hint of 0 by 0, so fixing the size to it makes the badge take up no area.
  setFixedSize(sizeHint());
}

void VekoCountLabel::setScale(qreal scale) {
  scale_ = scale;
  setFixedSize(sizeHint());
  // Needed because rounding can leave the size unchanged: at 0.80 and at 0.82 a circle of 24 is 20
  // pixels wide, so the resize alone would not repaint it.
  update();
}

// The unscaled size. It measures with the same badgeFont() and textFor() that paintBadge() draws
// with, so a change to the drawing must be matched here.
QSize VekoCountLabel::naturalSizeFor(int count) {
  if (count < 10) return QSize(kCircleSide, kCircleSide);
  const QFontMetricsF fm(badgeFont(count));
  const qreal w = fm.horizontalAdvance(textFor(count)) + 2 * kCapsuleSidePad;
  const qreal h = fm.height() + 2 * kCapsuleTopPad;
  // The width never falls below the height, so a short text cannot make the capsule taller than it
  // is wide.
  return QSize(int(std::ceil(std::max<qreal>(w, h))), int(std::ceil(h)));
}

QSize VekoCountLabel::naturalSize() const { return shown_ ? naturalSizeFor(count_) : QSize(0, 0); }

void VekoCountLabel::paintBadge(QPainter& p, const QPointF& at, int count, const QColor& color, qreal scale) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  // Moving before scaling keeps the position in the caller's own units; the other way round it
  // would be multiplied by the scale too.
  p.translate(at);
  p.scale(scale, scale);
  const QSize n = naturalSizeFor(count);
  const QRectF box(0, 0, n.width(), n.height());
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  if (count < 10)
    p.drawEllipse(box);
  else
    p.drawRoundedRect(box, kCapsuleRadius, kCapsuleRadius);
  p.setPen(Qt::white);
  p.setFont(badgeFont(count));
  p.drawText(box, Qt::AlignCenter, textFor(count));
  p.restore();
}

QSize VekoCountLabel::sizeHint() const {
  const QSize n = naturalSize();
  return QSize(int(std::ceil(n.width() * scale_)), int(std::ceil(n.height() * scale_)));
}

void VekoCountLabel::paintEvent(QPaintEvent*) {
  if (!shown_) return;
  QPainter p(this);
  paintBadge(p, QPointF(0, 0), count_, color_, scale_);
}

QWidget* VekoCountLabelWidget(int count, const QColor& color, bool useOne, QWidget* parent) {
  return new VekoCountLabel(count, color, useOne, parent);
}
