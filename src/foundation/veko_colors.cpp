/*
 * Colours are unpacked to 8-bit channels, worked on in floating point and packed again with full
 * alpha; the draw-based random colour alone lets alpha vary. The black-or-white choice goes
 * through the luminance, which linearises each channel before weighting it. Results outside 0..255
 * are treated differently by the two blending and scaling paths: the brightness change clamps
 * them, while the free-weight mix wraps them.
 */
#include "foundation/veko_colors.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace {

// WCAG 2: a luminance above this gets black text, else white.
constexpr double kContrastThreshold = 0.5;
// The tint keeps this share of the colour and fills the rest with white.
constexpr double kTintShare = 0.2;

QColor opaque(int r, int g, int b) { return QColor::fromRgba(qRgba(r, g, b, 0xFF)); }

// Round half away from zero, then keep the low 8 bits (a wrapped channel).
int wrapChannel(double v) {
  // An infinite or NaN weight ends here as 0; converting such a value to int further down would be
  // undefined.
  if (!std::isfinite(v)) return 0;
  double m = std::fmod(std::round(v), 256.0);
  // fmod keeps the sign of its dividend, so -10 stays -10 and becomes 246 here, the same low 8
  // bits an integer would have; 300 has already become 44.
  if (m < 0) m += 256.0;
  return int(m) & 0xFF;
}

// Undoes the sRGB gamma for a channel 0..255, giving linear light 0..1. Channels up to 10 take the
// straight segment (10 / 255 is about 0.0392), those from 11 the power curve.
double linearise(int channel) {
  const double c = channel / 255.0;
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

// Draw 0 gives 0xFFBABABA. Draw 0x00454546 brings the sum to exactly 2^32, which wraps to 0, a
// fully transparent black.
QColor VekoColors::randomColorFromDraw(quint32 r) {
  // Unsigned arithmetic keeps the low 32 bits: the sum wraps through alpha.
  const quint32 value = r + kRandomColorBase;
  return QColor::fromRgba(QRgb(value));
}

QColor VekoColors::getRandomColor() {
  return randomColorFromDraw(QRandomGenerator::global()->bounded(kRandomColorDraws));
}

QColor VekoColors::geRandomColor() {
  auto* gen = QRandomGenerator::global();
  // bounded() excludes its upper limit, so d is 0..127 and each channel lies in 64..191.
  const int r = kMidToneTop - gen->bounded(kMidToneDraws);
  const int g = kMidToneTop - gen->bounded(kMidToneDraws);
  const int b = kMidToneTop - gen->bounded(kMidToneDraws);
  return opaque(r, g, b);
}

double VekoColors::relativeLuminance(const QColor& color) {
  const QRgb rgb = color.rgba();
  return 0.2126 * linearise(qRed(rgb)) + 0.7152 * linearise(qGreen(rgb)) + 0.0722 * linearise(qBlue(rgb));
}

QColor VekoColors::getBWContrastColor(const QColor& color) {
  // The weights add up to 1, so a grey has the luminance of its single channel: grey 187 gives
  // about 0.497 and white text, grey 188 about 0.503 and black text.
  return relativeLuminance(color) > kContrastThreshold ? QColor::fromRgba(0xFF000000u)
                                                       : QColor::fromRgba(0xFFFFFFFFu);
}

QList<QColor> VekoColors::get_colorlist_from_boxType(const QString& boxType, bool hasapproval) {
  const auto pair = [](QRgb a, QRgb b) { return QList<QColor>{QColor::fromRgba(a), QColor::fromRgba(b)}; };
  const QList<QColor> approval = pair(0xFFFF4000u, 0xFFFF0000u);
  const QList<QColor> sent = pair(0xFF061C31u, 0xFF255A8Du);
  const QList<QColor> received = pair(0xFF7B629Au, 0xFFBE3258u);

  const QString type = boxType.toUpper();
  if (type == QLatin1String("PRIVATE") || type == QLatin1String("PRIVATE_FORM"))
    return pair(0xFF1578E3u, 0xFF6EA9E6u);
  if (type == QLatin1String("PUBLIC")) return pair(0xFF000000u, 0xFF252525u);
  if (type == QLatin1String("PUBLIC_FORM")) return pair(0xFF47776Bu, 0xFF60AB80u);
  if (type == QLatin1String("BOXMESSAGE")) return sent;
  if (type == QLatin1String("FORM_BOXMESSAGE")) return hasapproval ? approval : sent;
  if (type == QLatin1String("RCV_BOXMESSAGE")) return received;
  if (type == QLatin1String("RCV_FORM_BOXMESSAGE")) return hasapproval ? approval : received;
  if (type == QLatin1String("STUDENT_HISTORY")) return pair(0xFFFF8900u, 0xFFE0A400u);
  // An unknown or empty type also gets the received gradient, so callers can count on two colours.
  return received;
}

QColor VekoColors::mixColors(const QColor& color) {
  const QRgb rgb = color.rgba();
  // The result stays within 204 (for c = 0) and 255 (for c = 255), so no clamp is needed.
  const auto tint = [](int c) { return int(std::round(kTintShare * c + (1 - kTintShare) * 255)); };
  return opaque(tint(qRed(rgb)), tint(qGreen(rgb)), tint(qBlue(rgb)));
}

QColor VekoColors::adjustBrightness(const QColor& color, double factor) {
  const QRgb rgb = color.rgba();
  const auto scale = [factor](int c) {
    const double v = c * factor;
    // An infinite factor times a channel of 0 is NaN, which std::clamp would pass on to an
    // undefined int conversion.
    if (std::isnan(v)) return 0;
    return int(std::clamp(v, 0.0, 255.0));  // truncates towards zero
  };
  return opaque(scale(qRed(rgb)), scale(qGreen(rgb)), scale(qBlue(rgb)));
}

namespace tixo::foundation::lib_veko_colors {

QColor mixColors(const QColor& a, const QColor& b, double t) {
  const QRgb x = a.rgba();
  const QRgb y = b.rgba();
  // t is the share of the first colour: 1 gives a, 0 gives b. With t = 2, channels 200 and 100
  // make 300, which wraps to 44.
  const auto mix = [t](int ca, int cb) { return wrapChannel(ca * t + cb * (1 - t)); };
  return QColor::fromRgba(
      qRgba(mix(qRed(x), qRed(y)), mix(qGreen(x), qGreen(y)), mix(qBlue(x), qBlue(y)), 0xFF));
}

}  // namespace tixo::foundation::lib_veko_colors
