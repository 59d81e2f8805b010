#pragma once
// The drawing shared by every network picture of the lists: a rounded box
// (fill, 1-unit border) holding a picture clipped to rounded corners, with
// a spinning ring while the picture loads, a fallback picture when it fails,
// a 100 ms fade-in of the picture and a 50 ms fade-out of the ring.
//
// NetworkPictureWidget is the base of the round thumbnails, the picture box
// and the tiles of the composite avatar; PlaceholderCNI is the ring alone.

#include "foundation/clock.h"
#include "widgets/profile_thumbnail_loader.h"
#include "widgets/tap_gesture.h"

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QWidget>

#include <array>
#include <functional>

namespace tixo::widgets {

// Radii of the four corners: top left, top right, bottom right, bottom left.
using CornerRadii = std::array<qreal, 4>;
inline CornerRadii allCorners(qreal r) { return {r, r, r, r}; }

// A rectangle with those corner radii, each at most half the shorter side.
QPainterPath roundedPath(const QRectF& rect, const CornerRadii& radii);

// The loading ring: 24 x 24, stroke 2, turning once a second from the
// project clock's time.
inline constexpr qreal kSpinnerSide = 24;
inline constexpr qreal kSpinnerStroke = 2;
inline constexpr QRgb kSpinnerColor = 0xFFFCFCFEu;
void paintSpinner(QPainter& painter, const QPointF& centre, qint64 nowMs, qreal opacity = 1.0);

// Fades of a picture that has just arrived.
inline constexpr Millis kPictureFadeIn{100};
inline constexpr Millis kPlaceholderFadeOut{50};
// Repaint period while the ring turns or a fade runs (about 30 frames a second).
inline constexpr Millis kAnimationFrame{33};

enum class PictureFit { cover, contain };

struct PictureLook {
  QColor fill = Qt::transparent;
  QColor border = Qt::transparent;  // transparent: no border
  qreal borderWidth = 1;
  CornerRadii boxRadii = allCorners(0);
  CornerRadii clipRadii = allCorners(0);
  PictureFit fit = PictureFit::cover;
  // Shown when the picture fails (and for an empty address).
  QImage errorImage;
};

class NetworkPictureWidget : public QWidget {
  Q_OBJECT
 public:
  NetworkPictureWidget(PictureLook look, QWidget* parent = nullptr);

  // Loads the address through the cache (see NetworkPicture).
  void setAddress(const QString& address, PictureCache cache = PictureCache::longLived);
  // Shows this picture instead of loading one (a fixed default).
  void setFixedImage(const QImage& image);
  // A tap over the whole widget calls it; none: taps pass to the parent.
  void setOnTap(std::function<void()> onTap);

  const NetworkPicture& picture() const { return *picture_; }
  const PictureLook& look() const { return look_; }
  // What the widget shows now.
  enum class Showing { placeholder, picture, error, fixed };
  Showing showing() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void onPictureState();
  void updateAnimation();

  PictureLook look_;
  NetworkPicture* picture_;
  QImage fixed_;
  bool useFixed_ = false;
  std::function<void()> onTap_;
  tixo::widgets::TapGesture tap_;
  Timer* frame_;
};

}  // namespace tixo::widgets

// placeholderCNI: the ring centred in a 24 x 24 box, or, given a width, in a
// box of that width and width x 9 / 16 high.
class PlaceholderCNI : public QWidget {
  Q_OBJECT
 public:
  explicit PlaceholderCNI(std::optional<qreal> width = std::nullopt, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  std::optional<qreal> width_;
  tixo::Timer* frame_;
};

namespace tixo::widgets::lib_veko_ui {
PlaceholderCNI* placeholderCNI(std::optional<qreal> width = std::nullopt, QWidget* parent = nullptr);
}  // namespace tixo::widgets::lib_veko_ui
