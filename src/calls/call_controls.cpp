/*
 * Draws the call screen's icon buttons and its small running progress bar. A CallControl keeps its
 * size at scale 1 apart from the current scale; changing the label or the scale resizes the
 * widget, and painting derives the icon and text positions from the same scale. The rendered icon
 * is cached until its size or tint changes. Mouse and keyboard both end in click(), which runs the
 * action that was set.
 */
#include "calls/call_controls.h"

#include "widgets/lib_veko_ui.h"
#include "widgets/veko_icons.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tixo::calls {

namespace {

constexpr int kLabelWidth = 75;
constexpr int kLabelGap = 10;
constexpr int kLabelFontSize = 17;
constexpr int kLabelHeight = 24;

// The artwork in its own colours at that size.
QPixmap originalAt(const QString& path, const QSize& size) {
  // Falls back to 1 when there is no GUI application to ask for the ratio.
  const qreal dpr = std::max<qreal>(
      1.0, qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? qGuiApp->devicePixelRatio() : 1.0);
  QImageReader reader(path, "svg");
  // Rendered in device pixels, rounded up: a side of 25 at ratio 1.5 becomes 38. Setting the ratio
  // on the pixmap afterwards brings it back to its logical size when drawn.
  reader.setScaledSize(QSize(int(std::ceil(size.width() * dpr)), int(std::ceil(size.height() * dpr))));
  const QImage image = reader.read();
  if (image.isNull()) return {};
  QPixmap pixmap = QPixmap::fromImage(image);
  pixmap.setDevicePixelRatio(dpr);
  return pixmap;
}

}  // namespace

QString callIconPath(const QString& name) {
  return QStringLiteral(":/assets/icons/") + name + QStringLiteral(".svg");
}

CallControl::CallControl(const QString& icon, int iconSize, QWidget* parent)
    : QWidget(parent), icon_(icon), iconSize_(iconSize) {
  setAttribute(Qt::WA_TranslucentBackground);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  resize(naturalSize());
}

void CallControl::setIconColor(const QColor& color) {
  // tinted_ is tested as well, so that a first call with a colour equal to the default iconColor_
  // still switches the tint on.
  if (tinted_ && iconColor_ == color) return;
  tinted_ = true;
  iconColor_ = color;
  update();
}

void CallControl::setLabel(const QString& text, const QColor& color) {
  if (label_ == text && labelColor_ == color) return;
  label_ = text;
  labelColor_ = color;
  resize(naturalSize() * scale_);
  update();
}

QSize CallControl::naturalSize() const {
  if (label_.isEmpty()) return QSize(iconSize_, iconSize_);
  // 75 wide, or as wide as a longer label needs (a translated one).
  const int text = QFontMetrics(widgets::lib_veko_ui::vekoFont(kLabelFontSize)).horizontalAdvance(label_) + 4;
  // An icon of 75 with a short label comes to 75 x 109; the height is 75 + 10 + 24.
  return QSize(std::max({iconSize_, kLabelWidth, text}), iconSize_ + kLabelGap + kLabelHeight);
}

void CallControl::setScale(double scale) {
  scale_ = std::max(0.0, scale);
  const QSize natural = naturalSize();
  // Keeps at least one pixel each way, even at scale 0, where paintEvent draws nothing.
  resize(std::max(1, int(std::lround(natural.width() * scale_))),
         std::max(1, int(std::lround(natural.height() * scale_))));
  update();
}

void CallControl::click() {
  if (!onTap_) return;
  auto tap = onTap_;  // the action may rebuild what holds this control
  tap();
}

void CallControl::paintEvent(QPaintEvent*) {
  if (scale_ <= 0.01) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const int side = std::max(1, int(std::lround(iconSize_ * scale_)));
  const QSize iconSize(side, side);
  // The cache is keyed by the rounded side and, when tinted, the colour. During a scale animation
  // the icon is rendered anew for each new side, so it stays sharp: 75 at scale 0.5 is drawn at
  // 38.
  if (cached_.isNull() || cachedSize_ != iconSize || (tinted_ && cachedColor_ != iconColor_)) {
    const QString path = callIconPath(icon_);
    cached_ = tinted_ ? VekoIcons::tintedAt(path, iconColor_, iconSize) : originalAt(path, iconSize);
    cachedSize_ = iconSize;
    cachedColor_ = iconColor_;
  }
  p.drawPixmap(QRect(QPoint((width() - side) / 2, 0), iconSize), cached_);
  // Below a scale of about 0.06 the font would be smaller than 1, so the label is left out.
  if (label_.isEmpty() || kLabelFontSize * scale_ < 1) return;
  QFont font = widgets::lib_veko_ui::vekoFont(kLabelFontSize * scale_);
  p.setFont(font);
  p.setPen(labelColor_);
  const QRectF text(0, (iconSize_ + kLabelGap) * scale_, width(), kLabelHeight * scale_);
  p.drawText(text, Qt::AlignHCenter | Qt::AlignTop, label_);
}

// The tap counts on release, and letting go outside the control cancels it. Nothing of the control
// is used after click(), since the action may have destroyed it.
void CallControl::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    click();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

void CallControl::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    click();
    return;
  }
  QWidget::keyPressEvent(event);
}

CallProgressBar::CallProgressBar(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
  setFixedSize(25, 2);
  // One run of 1200 ms takes 30 frames at this interval. The timer runs between showEvent and
  // hideEvent, so a hidden bar causes no repaints.
  frames_.setInterval(tixo::Millis(40));
  connect(&frames_, &tixo::Timer::timeout, this, [this] { update(); });
}

void CallProgressBar::showEvent(QShowEvent* event) {
  frames_.start();
  QWidget::showEvent(event);
}

void CallProgressBar::hideEvent(QHideEvent* event) {
  frames_.stop();
  QWidget::hideEvent(event);
}

void CallProgressBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // A segment of a third of the bar runs from left to right every 1.2 s.
  const qint64 period = 1200;
  // The position comes from the clock, not from counted frames, so a late frame does not slow the
  // run. At width 25 the segment is 8.33 wide: x starts at -8.33, is 8.33 halfway and nears 25 at
  // the end. Both ends lie outside the bar, which hides the jump back.
  const double t = double(tixo::clock::monotonicMs() % period) / double(period);
  const double segment = width() / 3.0;
  const double x = -segment + t * (width() + segment);
  p.fillRect(QRectF(x, 0, segment, height()), Qt::white);
}

}  // namespace tixo::calls
