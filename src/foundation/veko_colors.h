#pragma once
// Colour routines shared by the screens: random colours for new items and
// banners, a black-or-white text colour for any background, the two-colour
// gradient of each box type, tints and brightness changes.
//
// Colours are QColor values made from 32-bit ARGB (0xAARRGGBB); every result
// that the routines call opaque has alpha 0xFF. Nothing here keeps state.

#include <QColor>
#include <QList>
#include <QString>

#include <cstdint>

class VekoColors {
 public:
  VekoColors() = delete;

  // A random colour of any alpha: a draw r in [0, 0xFFDDDDDD) plus 0xFFBABABA,
  // keeping the low 32 bits, so the values wrap through the alpha byte.
  static QColor getRandomColor();
  // The same colour for a given draw (r < kRandomColorDraws), for tests.
  static QColor randomColorFromDraw(quint32 r);
  static constexpr quint32 kRandomColorDraws = 0xFFDDDDDDu;
  static constexpr quint32 kRandomColorBase = 0xFFBABABAu;

  // A random opaque mid-tone colour: each channel 191 - d with d in [0, 128).
  static QColor geRandomColor();
  static constexpr int kMidToneTop = 191;
  static constexpr int kMidToneDraws = 128;

  // Opaque black when the WCAG relative luminance is above 0.5, else opaque white.
  static QColor getBWContrastColor(const QColor& color);
  // WCAG 2 relative luminance of the colour (alpha ignored), 0..1.
  static double relativeLuminance(const QColor& color);

  // The header gradient (start, end) of a box type; the type is compared
  // upper-cased, so "form_boxmessage" is "FORM_BOXMESSAGE".
  static QList<QColor> get_colorlist_from_boxType(const QString& boxType, bool hasapproval);

  // The opaque tint: each channel round(0.2 * c + 0.8 * 255).
  static QColor mixColors(const QColor& color);

  // Each channel times factor, clamped to 0..255 and truncated; alpha 0xFF.
  static QColor adjustBrightness(const QColor& color, double factor);
};

namespace tixo::foundation::lib_veko_colors {

// Opaque mix of a and b: each channel round(a * t + b * (1 - t)), halves away
// from zero. A t outside 0..1 extrapolates; a channel outside 0..255 keeps
// only its low 8 bits.
QColor mixColors(const QColor& a, const QColor& b, double t);

}  // namespace tixo::foundation::lib_veko_colors
