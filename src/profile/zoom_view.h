#pragma once
// ZoomImageView: one picture of the media viewer, contained in its box at
// scale 1, zoomable from 0.2 to 10 times (scroll wheel, double click) and
// movable while zoomed. The picture comes from a network address (through
// the general file cache), an asset path or a local file; an animated GIF
// plays from its local copy once there is one.
//
// The view reports a pan that ends away from the centre (moved) or back at
// it (centred), and taps, so the viewer can hide and show its menu.

#include <QImage>
#include <QMovie>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace tixo {
class Timer;
}
namespace tixo::widgets {
class NetworkPicture;
}

class ZoomImageView : public QWidget {
  Q_OBJECT
 public:
  enum class ScaleState { initial, covering, zoomedIn };
  enum class Showing { loading, picture, error };

  explicit ZoomImageView(QWidget* parent = nullptr);
  ~ZoomImageView() override;

  // The picture of a media item's "file".
  void setSource(const QString& file);
  // Plays the GIF of a local file (the cached copy); a file that does not
  // decode shows the default picture.
  void playGif(const QString& localPath);
  void setImage(const QImage& image);

  Showing showing() const { return showing_; }
  bool isAnimated() const { return movie_ != nullptr; }
  double scale() const { return scale_; }
  void setScale(double scale);
  ScaleState scaleState() const { return state_; }
  void resetZoom();
  // The content's offset from the centre (logical pixels).
  QPointF offset() const { return offset_; }
  bool isMoved() const;

  // Double click: doubles the scale in the initial state (bounded), else
  // back to the whole picture.
  void doubleTap();
  // Scroll wheel: scale - 0.01 x dy, bounded.
  void wheelBy(double dy);

  std::function<void()> onTap;
  std::function<void()> onPanEnd;  // after a pan or a zoom step
  std::function<void()> onScaleChanged;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  QSizeF containedSize() const;
  void clampOffset();

  tixo::widgets::NetworkPicture* picture_ = nullptr;
  tixo::Timer* spin_ = nullptr;
  QPointer<QMovie> movie_;
  QImage image_;
  Showing showing_ = Showing::loading;
  double scale_ = 1.0;
  ScaleState state_ = ScaleState::initial;
  QPointF offset_;
  std::optional<QPointF> pressAt_;
  QPointF lastAt_;
  bool panned_ = false;
};
