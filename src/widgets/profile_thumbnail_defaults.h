#pragma once
// VekoDefault: the two shared fallback pictures of the lists, and the line
// drawing of the empty-state panel. Each is made once, on first use, and
// shared. A picture file shipped under the resource paths below is used when
// present; otherwise our own drawing of the same subject stands in.
//
// Pictures are shown cover-fitted with smooth scaling (drawCover).

#include <QImage>
#include <QRectF>

class QPainter;

class VekoDefault {
 public:
  // ":/assets/default_profile.png", else a drawn head-and-shoulders figure.
  static const QImage& profile_default();
  // ":/assets/school_default_hd.png", else a drawn school building.
  static const QImage& school_default();
  // ":/assets/corvex_basic_linedraw.png", else a drawn line figure on a
  // transparent ground (the empty-state panel tints its opaque parts).
  static const QImage& emptyLineDrawing();
};

namespace tixo::widgets {

// Draws the image into target cropped to cover it (centred), with smooth
// scaling; nothing for a null image.
void drawCover(QPainter& painter, const QImage& image, const QRectF& target);

// The image with every opaque pixel set to color (alpha kept): the tint of
// the empty-state picture.
QImage tinted(const QImage& image, const QColor& color);

}  // namespace tixo::widgets
