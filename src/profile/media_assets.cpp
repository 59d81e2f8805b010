/*
 * Paints the background picture in code and maps asset paths to pictures; a path other than the
 * background's gets the default profile picture.
 */
#include "profile/media_assets.h"

#include "widgets/profile_thumbnail_defaults.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

namespace tixo::profile::media_assets {

const QImage& sampleBackground() {
  static const QImage image = [] {
    QImage img(720, 1280, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient sky(0, 0, 0, img.height());
    sky.setColorAt(0.0, QColor(0x2E, 0x4A, 0x6B));
    sky.setColorAt(0.55, QColor(0x3F, 0x7C, 0x85));
    sky.setColorAt(1.0, QColor(0x1D, 0x2B, 0x3A));
    p.fillRect(img.rect(), sky);
    p.setRenderHint(QPainter::Antialiasing);
    const struct {
      qreal x, y, r;
      QColor c;
    } spots[] = {{0.25, 0.22, 260, QColor(255, 255, 255, 46)},
                 {0.78, 0.38, 320, QColor(190, 230, 255, 40)},
                 {0.42, 0.72, 360, QColor(120, 200, 180, 36)}};
    for (const auto& s : spots) {
      // Centres are fractions of the image, radii are pixels: the first spot lies at (180, 281.6)
      // with radius 260.
      QRadialGradient g(QPointF(s.x * img.width(), s.y * img.height()), s.r);
      g.setColorAt(0, s.c);
      // The same colour at alpha 0, so the spot fades out without a hard edge or a change of tint.
      g.setColorAt(1, QColor(s.c.red(), s.c.green(), s.c.blue(), 0));
      p.fillRect(img.rect(), g);
    }
    return img;
  }();
  return image;
}

QImage assetImage(const QString& path) {
  if (path == QLatin1String(kSampleBackground)) return sampleBackground();
  return VekoDefault::profile_default();
}

}  // namespace tixo::profile::media_assets
