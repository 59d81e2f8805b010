/*
 * Draws the pill button and the frosted button, and holds the blur the latter uses. Showing,
 * moving or resizing a frosted button schedules one refresh, which renders the parent's area
 * behind it into an image, blurs that, stores it in backdrop_ and asks for a repaint. Painting
 * then only draws the stored picture under the tint, icon and label. renderingBackdrop is shared
 * by the frosted buttons, so none of them paints itself while any backdrop is being taken.
 */
#include "widgets/veko_buttons.h"

#include "foundation/clock.h"
#include "widgets/lib_veko_ui.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kFrostedOuter = 5;  // the button is set this far in from its edge
constexpr int kFrostedPadX = 10;
constexpr int kFrostedPadY = 5;
constexpr int kFrostedIcon = 18;
constexpr int kFrostedGap = 4;
constexpr int kFrostedTextSize = 14;

// True while a frosted button renders its parent for the blur; the button
// skips its own painting then, or it would draw itself into its background.
bool renderingBackdrop = false;

// Replaces each pixel by the mean of the 2r+1 pixels around it, repeating the edge pixel beyond
// the row's ends. A running sum keeps the cost per pixel independent of r. For r = 1 the row 0,
// 30, 60 starts with the sum 0+0+30 and becomes 10, 30, 50. The two buffers must be different,
// since the sum still needs old values already passed.
void boxBlurH(std::vector<float>& out, const std::vector<float>& in, int w, int h, int r) {
  for (int y = 0; y < h; ++y) {
    const float* row = &in[size_t(y) * w];
    float* dst = &out[size_t(y) * w];
    float sum = 0;
    for (int x = -r; x <= r; ++x) sum += row[std::clamp(x, 0, w - 1)];
    for (int x = 0; x < w; ++x) {
      dst[x] = sum / float(2 * r + 1);
      // Moves the window one step right, after the mean for x is stored: the pixel at x+r+1 enters
      // and the one at x-r leaves.
      sum += row[std::clamp(x + r + 1, 0, w - 1)] - row[std::clamp(x - r, 0, w - 1)];
    }
  }
}

// The same running mean down each column. The row index is widened to size_t before the
// multiplication, so the offset is not computed in int.
void boxBlurV(std::vector<float>& out, const std::vector<float>& in, int w, int h, int r) {
  for (int x = 0; x < w; ++x) {
    float sum = 0;
    for (int y = -r; y <= r; ++y) sum += in[size_t(std::clamp(y, 0, h - 1)) * w + x];
    for (int y = 0; y < h; ++y) {
      out[size_t(y) * w + x] = sum / float(2 * r + 1);
      sum += in[size_t(std::clamp(y + r + 1, 0, h - 1)) * w + x] -
             in[size_t(std::clamp(y - r, 0, h - 1)) * w + x];
    }
  }
}

}  // namespace

namespace tixo::widgets {

// A null image or a sigma of zero or less returns the input as it is. For sigma 5 the radius is
// (sqrt(101) - 1) / 2, about 4.52, rounded to 5, so each pass averages 11 pixels. A blurred result
// has a device pixel ratio of 1, whatever the input had.
QImage blurred(const QImage& image, qreal sigma) {
  if (image.isNull() || sigma <= 0) return image;
  // Averaging premultiplied values weighs each colour by its alpha, so transparent pixels add no
  // colour of their own at edges.
  QImage src = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const int w = src.width();
  const int h = src.height();
  // Three box passes of this radius approximate a Gaussian of sigma.
  const int r = std::max(1, int(std::lround((std::sqrt(4.0 * sigma * sigma + 1.0) - 1.0) / 2.0)));
  QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
  std::vector<float> a(size_t(w) * h), b(size_t(w) * h);
  for (int channel = 0; channel < 4; ++channel) {
    for (int y = 0; y < h; ++y) {
      const QRgb* line = reinterpret_cast<const QRgb*>(src.constScanLine(y));
      for (int x = 0; x < w; ++x) a[size_t(y) * w + x] = float((line[x] >> (8 * channel)) & 0xFF);
    }
    for (int pass = 0; pass < 3; ++pass) {
      // The passes go from a to b and back to a, so each round starts from the previous result and
      // the final one is in a.
      boxBlurH(b, a, w, h, r);
      boxBlurV(a, b, w, h, r);
    }
    for (int y = 0; y < h; ++y) {
      QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
      for (int x = 0; x < w; ++x) {
        const auto v = quint32(std::clamp(std::lround(a[size_t(y) * w + x]), 0L, 255L));
        const quint32 mask = 0xFFu << (8 * channel);
        // The new image starts with undefined pixels, so channel 0 writes the whole pixel and the
        // later channels replace only their own byte.
        line[x] = (channel == 0 ? 0 : (line[x] & ~mask)) | (v << (8 * channel));
      }
    }
  }
  return out;
}

}  // namespace tixo::widgets

CustomButton::CustomButton(QString label, CustomButtonOptions options, QWidget* parent)
    : QAbstractButton(parent), options_(std::move(options)) {
  setText(label);
  setFont(tixo::widgets::lib_veko_ui::vekoFont(options_.textSize, QFont::Bold));
  setFixedHeight(kHeight);
  setCursor(Qt::PointingHandCursor);
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (options_.function) {
      // The copy keeps the function alive while it runs, even if it deletes this button and
      // options_ with it.
      auto fn = options_.function;
      fn();
    }
  });
}

QSize CustomButton::sizeHint() const {
  const QFontMetrics fm(font());
  return {options_.padding.left() + fm.horizontalAdvance(text()) + options_.padding.right(), kHeight};
}

void CustomButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect());
  // The radius is capped at half the shorter side: the default 128 on a button 32 high and 90 wide
  // becomes 16, which gives round ends.
  const qreal r = std::min(options_.borderRadius, std::min(box.width(), box.height()) / 2);
  if (options_.border) {
    // A pen is centred on its outline, so moving the box in by half the pen width keeps the whole
    // stroke inside the widget.
    const qreal half = options_.border->widthF() / 2;
    p.setPen(*options_.border);
    p.setBrush(options_.buttonColor);
    p.drawRoundedRect(box.adjusted(half, half, -half, -half), r, r);
  } else {
    p.setPen(Qt::NoPen);
    p.setBrush(options_.buttonColor);
    p.drawRoundedRect(box, r, r);
  }
  p.setPen(options_.textColor);
  p.setFont(font());
  p.drawText(rect().marginsRemoved(options_.padding), Qt::AlignCenter, text());
}

namespace tixo::widgets::custom_button {
CustomButton* buildCustomButton(const QString& label, CustomButtonOptions options, QWidget* parent) {
  return new CustomButton(label, std::move(options), parent);
}
}  // namespace tixo::widgets::custom_button

VekoButtonDesignA::VekoButtonDesignA(QString label, std::function<void()> onTap, QColor background,
                                     QColor iconColor, QColor textColor, qreal cornerRadius,
                                     tixo::widgets::Glyph icon, QWidget* parent)
    : QAbstractButton(parent),
      onTap_(std::move(onTap)),
      background_(std::move(background)),
      iconColor_(std::move(iconColor)),
      textColor_(std::move(textColor)),
      radius_(cornerRadius),
      icon_(icon) {
  setText(label);
  setFont(tixo::widgets::lib_veko_ui::vekoFont(kFrostedTextSize));
  setCursor(Qt::PointingHandCursor);
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (onTap_) {
      // Copied for the same reason as in CustomButton: the action may delete the button that owns
      // onTap_.
      auto fn = onTap_;
      fn();
    }
  });
}

void VekoButtonDesignA::refreshBackdrop() {
  // Cleared before the early return, so a refresh skipped while hidden does not block later
  // requests.
  backdropPending_ = false;
  QWidget* behind = parentWidget();
  if (!behind || !isVisible() || size().isEmpty()) return;
  const qreal dpr = devicePixelRatioF();
  // The image is sized in device pixels: a 102 by 38 button at ratio 2 takes 204 by 76. Setting
  // the ratio lets render() go on working in widget units.
  QImage image(size() * dpr, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(dpr);
  image.fill(Qt::transparent);
  // The flag must enclose the whole render call, which paints the parent's children, this button
  // among them, before it returns.
  renderingBackdrop = true;
  // geometry() is in the parent's coordinates, so the region selects just the part the button
  // covers.
  behind->render(&image, QPoint(), QRegion(geometry()),
                 QWidget::DrawWindowBackground | QWidget::DrawChildren);
  renderingBackdrop = false;
  // The blur works on device pixels, so sigma grows with the ratio, to 10 at ratio 2. The ratio is
  // then set again because blurred() does not carry it over.
  backdrop_ = tixo::widgets::blurred(image, kBlurSigma * dpr);
  backdrop_.setDevicePixelRatio(dpr);
  update();
}

void VekoButtonDesignA::scheduleBackdrop() {
  // Show, move and resize events arriving together share one refresh.
  if (backdropPending_) return;
  backdropPending_ = true;
  // After the current paint and layout pass: rendering the parent from inside
  // a paint event would recurse.
  tixo::Timer::singleShot(tixo::Millis(0), this, [this] { refreshBackdrop(); });
}

// Refreshes are skipped while the button is hidden, so showing it has to request one.
void VekoButtonDesignA::showEvent(QShowEvent* event) {
  QAbstractButton::showEvent(event);
  scheduleBackdrop();
}

void VekoButtonDesignA::moveEvent(QMoveEvent* event) {
  QAbstractButton::moveEvent(event);
  scheduleBackdrop();
}

void VekoButtonDesignA::resizeEvent(QResizeEvent* event) {
  QAbstractButton::resizeEvent(event);
  scheduleBackdrop();
}

VekoButtonDesignA* VekoButtonDesignA::promptButton(std::function<void()> onTap, QWidget* parent) {
  return new VekoButtonDesignA(QStringLiteral(" prompt"), std::move(onTap), QColor::fromRgba(0x80FCFCFEu),
                               QColor::fromRgba(0xFF1E88E5u), QColor::fromRgba(0xFF757575u), 18,
                               tixo::widgets::Glyph::commandKey, parent);
}

// A label 50 wide in a font 17 high gives 10+18+4+50+10 = 92 by 5+18+5 = 28, and the 5-unit margin
// on each side makes it 102 by 38.
QSize VekoButtonDesignA::sizeHint() const {
  const QFontMetrics fm(font());
  const int w = kFrostedPadX + kFrostedIcon + kFrostedGap + fm.horizontalAdvance(text()) + kFrostedPadX;
  const int h = kFrostedPadY + std::max(kFrostedIcon, fm.height()) + kFrostedPadY;
  return {w + 2 * kFrostedOuter, h + 2 * kFrostedOuter};
}

void VekoButtonDesignA::paintEvent(QPaintEvent*) {
  if (renderingBackdrop) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(kFrostedOuter, kFrostedOuter, -kFrostedOuter, -kFrostedOuter);
  QPainterPath clip;
  clip.addRoundedRect(box, radius_, radius_);
  // The clip holds for everything drawn below, so backdrop, tint and press shade share the rounded
  // corners.
  p.setClipPath(clip);

  // The backdrop covers the whole widget, margin included, so it is drawn from the widget's
  // origin. Until the first refresh only the tint is seen.
  if (!backdrop_.isNull()) p.drawImage(QPointF(0, 0), backdrop_);
  p.fillRect(box, background_);

  const QFontMetrics fm(font());
  const int contentW = kFrostedIcon + kFrostedGap + fm.horizontalAdvance(text());
  // Icon and label are centred as one block: in a 92-unit box a content width of 72 starts 10
  // units in.
  const qreal x = box.center().x() - contentW / 2.0;
  tixo::widgets::paintGlyph(
      p, icon_, QRectF(x, box.center().y() - kFrostedIcon / 2.0, kFrostedIcon, kFrostedIcon), iconColor_);
  p.setPen(textColor_);
  p.setFont(font());
  p.drawText(
      QRectF(x + kFrostedIcon + kFrostedGap, box.top(), fm.horizontalAdvance(text()) + 1, box.height()),
      Qt::AlignLeft | Qt::AlignVCenter, text());
  // Painted last, so the shade also darkens the icon and the label.
  if (isDown()) p.fillRect(box, QColor(0, 0, 0, 0x14));  // the press ripple's shade
}
