/*
 * Supplies the fallback pictures and two helpers for drawing and recolouring images. Each accessor
 * fills a function-local static on its first call through fromResourceOr, which tries a resource
 * file and otherwise runs the drawing function it was given. The returned references stay valid
 * for later calls, so callers share one image instead of making their own. drawCover and tinted
 * keep no state and work on whatever image they are handed.
 */
#include "widgets/profile_thumbnail_defaults.h"

#include <QFile>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// Side of the drawn stand-ins, in pixels: large enough for the 250-unit
// empty panel and the 2x screens, small enough to be made at once.
constexpr int kDrawnSide = 512;

// A file that exists but does not decode falls through to draw, so a damaged resource gives the
// drawing and not a null image. Both routes end in premultiplied ARGB32, so callers see the same
// format either way.
QImage fromResourceOr(const QString& path, QImage (*draw)()) {
  if (QFile::exists(path)) {
    QImage image(path);
    if (!image.isNull()) return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  }
  return draw();
}

// Coordinates are fractions of the side, so the figure scales with kDrawnSide. The head ends at
// 0.58 of the height, while the shoulder curve peaks at about 0.73, which leaves a gap between
// them.
QImage drawProfile() {
  QImage image(kDrawnSide, kDrawnSide, QImage::Format_ARGB32_Premultiplied);
  image.fill(QColor(0xFFE4E7EB));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xFFB4BCC6));
  const double s = kDrawnSide;
  p.drawEllipse(QPointF(s / 2, s * 0.39), s * 0.19, s * 0.19);
  QPainterPath body;
  body.moveTo(s * 0.14, s);
  body.cubicTo(s * 0.14, s * 0.64, s * 0.86, s * 0.64, s * 0.86, s);
  body.closeSubpath();
  p.drawPath(body);
  return image;
}

QImage drawSchool() {
  QImage image(kDrawnSide, kDrawnSide, QImage::Format_ARGB32_Premultiplied);
  image.fill(QColor(0xFFDCE8F5));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const double s = kDrawnSide;
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xFF9DB8D6));
  p.drawRect(QRectF(s * 0.2, s * 0.45, s * 0.6, s * 0.35));  // wings
  QPainterPath roof;
  roof.moveTo(s * 0.35, s * 0.45);
  roof.lineTo(s * 0.5, s * 0.3);
  roof.lineTo(s * 0.65, s * 0.45);
  roof.closeSubpath();
  p.drawPath(roof);
  // Overlaps the roof, whose base is at 0.45, by starting at 0.4, so no seam shows between the
  // two.
  p.drawRect(QRectF(s * 0.35, s * 0.4, s * 0.3, s * 0.4));  // middle block
  // The door, windows and clock are painted in the background colour and look like holes, so they
  // must come after the walls.
  p.setBrush(QColor(0xFFDCE8F5));
  p.drawRect(QRectF(s * 0.46, s * 0.62, s * 0.08, s * 0.18));  // door
  for (int i = 0; i < 2; ++i) {
    // i = 0 gives a window from 0.24 to 0.31, left of the middle block; i = 1 gives 0.69 to 0.76,
    // right of it.
    p.drawRect(QRectF(s * (0.24 + i * 0.45), s * 0.52, s * 0.07, s * 0.08));
    p.drawRect(QRectF(s * (0.24 + i * 0.45), s * 0.66, s * 0.07, s * 0.08));
  }
  p.drawEllipse(QPointF(s * 0.5, s * 0.44), s * 0.035, s * 0.035);  // clock
  p.setBrush(QColor(0xFF9DB8D6));
  p.drawRect(QRectF(s * 0.1, s * 0.8, s * 0.8, s * 0.02));  // ground line
  return image;
}

QImage drawLineFigure() {
  QImage image(kDrawnSide, kDrawnSide, QImage::Format_ARGB32_Premultiplied);
  // The ground must stay transparent: tinted() keeps alpha, so an opaque ground would turn into
  // one solid square.
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const double s = kDrawnSide;
  QPen pen(QColor(0xFF505050), s * 0.012);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  // An open box with a speech bubble rising from it: "nothing here yet".
  QPainterPath box;
  box.moveTo(s * 0.22, s * 0.55);
  box.lineTo(s * 0.22, s * 0.82);
  box.lineTo(s * 0.78, s * 0.82);
  box.lineTo(s * 0.78, s * 0.55);
  box.moveTo(s * 0.22, s * 0.55);
  box.lineTo(s * 0.12, s * 0.45);
  box.moveTo(s * 0.78, s * 0.55);
  box.lineTo(s * 0.88, s * 0.45);
  box.moveTo(s * 0.22, s * 0.55);
  box.lineTo(s * 0.78, s * 0.55);
  p.drawPath(box);
  QPainterPath bubble;
  bubble.addRoundedRect(QRectF(s * 0.34, s * 0.16, s * 0.32, s * 0.2), s * 0.05, s * 0.05);
  bubble.moveTo(s * 0.46, s * 0.36);
  bubble.lineTo(s * 0.5, s * 0.44);
  bubble.lineTo(s * 0.54, s * 0.36);
  p.drawPath(bubble);
  // With the round cap a point becomes a dot as wide as the pen, about 6 pixels here. The dots at
  // 0.43, 0.50 and 0.57 sit centred in the bubble.
  for (int i = 0; i < 3; ++i) p.drawPoint(QPointF(s * (0.43 + i * 0.07), s * 0.26));
  return image;
}

}  // namespace

const QImage& VekoDefault::profile_default() {
  static const QImage image = fromResourceOr(QStringLiteral(":/assets/default_profile.png"), drawProfile);
  return image;
}

const QImage& VekoDefault::school_default() {
  static const QImage image = fromResourceOr(QStringLiteral(":/assets/school_default_hd.png"), drawSchool);
  return image;
}

const QImage& VekoDefault::emptyLineDrawing() {
  static const QImage image =
      fromResourceOr(QStringLiteral(":/assets/corvex_basic_linedraw.png"), drawLineFigure);
  return image;
}

namespace tixo::widgets {

void drawCover(QPainter& painter, const QImage& image, const QRectF& target) {
  // Also keeps the divisions below away from a zero width or height.
  if (image.isNull() || target.isEmpty()) return;
  // The larger ratio fills both directions, and the excess is cut equally from two sides. A 400 x
  // 200 image in a 100 x 100 target has ratios 0.25 and 0.5; 0.5 wins, so the source is 200 x 200
  // starting at x = 100.
  const double scale = std::max(target.width() / image.width(), target.height() / image.height());
  const QSizeF shown(target.width() / scale, target.height() / scale);
  const QRectF source((image.width() - shown.width()) / 2, (image.height() - shown.height()) / 2,
                      shown.width(), shown.height());
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  painter.drawImage(target, image, source);
  painter.restore();
}

QImage tinted(const QImage& image, const QColor& color) {
  QImage out = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPainter p(&out);
  // SourceIn multiplies the colour by the alpha already in the image, so soft edges stay soft. It
  // needs a format with an alpha channel, hence the conversion above; painting on the copy leaves
  // the caller's image unchanged.
  p.setCompositionMode(QPainter::CompositionMode_SourceIn);
  p.fillRect(out.rect(), color);
  return out;
}

}  // namespace tixo::widgets
