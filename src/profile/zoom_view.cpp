/*
 * Draws one picture with zoom and pan from three pieces of state: what is showing, a scale and an
 * offset from the centre. A source ends in setImage, in the error state or, for a GIF, in the
 * frame handler, and each of these asks for a repaint. Every scale change goes through setScale,
 * which bounds it, derives the scale state, pulls the offset back into range and calls
 * onScaleChanged. The mouse handlers sort a press into a tap or a pan and report it through the
 * optional callbacks.
 */
#include "profile/zoom_view.h"

#include "foundation/clock.h"
#include "profile/media_assets.h"
#include "profile/media_viewer_rules.h"
#include "widgets/profile_thumbnail_defaults.h"
#include "widgets/profile_thumbnail_loader.h"
#include "widgets/profile_thumbnail_picture.h"
#include "widgets/veko_icons.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMovedThreshold = 0.5;
// Compared with |dx| + |dy| from the press: 2 right and 3 down is 5, still a tap; 3 and 3 is 6, a
// pan.
constexpr double kTapSlop = 6;

bool isNetworkAddress(const QString& file) {
  return file.startsWith(QLatin1String("http://")) || file.startsWith(QLatin1String("https://"));
}

}  // namespace

ZoomImageView::ZoomImageView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ZoomImageView"));
  spin_ = new tixo::Timer(this);
  spin_->setInterval(tixo::widgets::kAnimationFrame);
  // The timer only drives the ring's repaints. It stops itself on the first tick after loading
  // ends, so the paths that finish a load need not stop it.
  connect(spin_, &tixo::Timer::timeout, this, [this] {
    if (showing_ == Showing::loading) {
      update();
    } else {
      spin_->stop();
    }
  });
}

ZoomImageView::~ZoomImageView() = default;

void ZoomImageView::setSource(const QString& file) {
  if (movie_) movie_->deleteLater();
  if (file.startsWith(QLatin1String("assets/"))) {
    setImage(tixo::profile::media_assets::assetImage(file));
    return;
  }
  if (!isNetworkAddress(file)) {
    QImage local(file);
    if (local.isNull()) {
      showing_ = Showing::error;
      update();
    } else {
      setImage(local);
    }
    return;
  }
  if (!picture_) {
    picture_ = new tixo::widgets::NetworkPicture(this);
    connect(picture_, &tixo::widgets::NetworkPicture::stateChanged, this, [this] {
      // A GIF takes precedence: a network result that arrives later must not replace its frames.
      if (movie_) return;
      switch (picture_->state()) {
        case tixo::widgets::NetworkPicture::State::loaded:
          setImage(picture_->image());
          break;
        case tixo::widgets::NetworkPicture::State::failed:
          showing_ = Showing::error;
          update();
          break;
        default:
          break;
      }
    });
  }
  showing_ = Showing::loading;
  picture_->load(file, tixo::widgets::PictureCache::general);
  // A picture that is already loaded when load() returns is shown at once, without waiting for the
  // signal.
  if (picture_->state() == tixo::widgets::NetworkPicture::State::loaded) setImage(picture_->image());
  // The ring turns while the picture loads.
  spin_->start();
}

void ZoomImageView::playGif(const QString& localPath) {
  auto* movie = new QMovie(localPath, QByteArray(), this);
  if (!movie->isValid()) {
    movie->deleteLater();
    setImage(VekoDefault::profile_default());
    return;
  }
  if (movie_) movie_->deleteLater();
  movie_ = movie;
  connect(movie, &QMovie::frameChanged, this, [this] {
    if (movie_) image_ = movie_->currentImage();
    showing_ = Showing::picture;
    update();
  });
  movie->start();
}

void ZoomImageView::setImage(const QImage& image) {
  image_ = image;
  showing_ = image.isNull() ? Showing::error : Showing::picture;
  update();
}

void ZoomImageView::setScale(double scale) {
  scale_ = std::clamp(scale, tixo::profile::media_viewer_rules::kMinZoom,
                      tixo::profile::media_viewer_rules::kMaxZoom);
  // Repeated wheel steps gather rounding errors, so a scale within 1e-9 of 1 counts as initial.
  // With an exact comparison, doubleTap could reset a picture that already looks whole instead of
  // enlarging it.
  state_ = std::abs(scale_ - 1.0) < 1e-9 ? ScaleState::initial
                                         : (scale_ > 1.0 ? ScaleState::zoomedIn : ScaleState::covering);
  clampOffset();
  update();
  if (onScaleChanged) onScaleChanged();
}

void ZoomImageView::resetZoom() {
  // Cleared before setScale, so onScaleChanged already sees a centred picture.
  offset_ = {};
  setScale(1.0);
}

bool ZoomImageView::isMoved() const { return std::hypot(offset_.x(), offset_.y()) > kMovedThreshold; }

void ZoomImageView::doubleTap() {
  if (state_ == ScaleState::initial) {
    setScale(tixo::profile::media_viewer_rules::doubleTapZoom(scale_));
  } else {
    resetZoom();
  }
  if (onPanEnd) onPanEnd();
}

void ZoomImageView::wheelBy(double dy) {
  setScale(tixo::profile::media_viewer_rules::wheelZoom(scale_, dy));
  if (onPanEnd) onPanEnd();
}

QSizeF ZoomImageView::containedSize() const {
  if (image_.isNull() || width() == 0 || height() == 0) return {};
  const QSizeF box = size();
  // Device pixels become logical ones before fitting. A 400 x 200 picture in a 200 x 200 box gives
  // 200 x 100; a smaller picture is enlarged to fit.
  QSizeF s = QSizeF(image_.size()) / image_.devicePixelRatio();
  s.scale(box, Qt::KeepAspectRatio);
  return s;
}

// Keeps the picture's edges from being dragged inside the box. If 200 x 100 fits a 200 x 200 box,
// scale 3 shows 600 x 300, so the offset may reach 200 sideways and 50 up or down. An axis that
// fits gets the limit 0, which centres it again on zooming out.
void ZoomImageView::clampOffset() {
  const QSizeF shown = containedSize() * scale_;
  const double maxX = std::max(0.0, (shown.width() - width()) / 2);
  const double maxY = std::max(0.0, (shown.height() - height()) / 2);
  offset_.setX(std::clamp(offset_.x(), -maxX, maxX));
  offset_.setY(std::clamp(offset_.y(), -maxY, maxY));
}

void ZoomImageView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.setRenderHint(QPainter::Antialiasing);
  const QPointF centre = QRectF(rect()).center();
  switch (showing_) {
    case Showing::loading: {
      // A 50 x 50 ring while the picture loads.
      p.setPen(QPen(QColor(0xFC, 0xFC, 0xFE), 3));
      const qint64 now = tixo::clock::monotonicMs();
      // One turn a second, in Qt's sixteenths of a degree: 250 ms into the second gives 90
      // degrees, 1440 units. The minus sign at the draw call makes it turn clockwise.
      const int start = int((now % 1000) * 360 / 1000) * 16;
      p.drawArc(QRectF(centre - QPointF(25, 25), QSizeF(50, 50)), -start, 270 * 16);
      return;
    }
    case Showing::error: {
      const QPixmap icon = VekoIcons::tinted(QStringLiteral("error"), Qt::white, QSize(40, 40));
      p.drawPixmap(QPointF(centre - QPointF(20, 20)), icon);
      return;
    }
    case Showing::picture:
      break;
  }
  const QSizeF s = containedSize() * scale_;
  const QRectF target(centre + offset_ - QPointF(s.width() / 2, s.height() / 2), s);
  p.drawImage(target, image_);
}

void ZoomImageView::mousePressEvent(QMouseEvent* event) {
  pressAt_ = event->position();
  lastAt_ = event->position();
  panned_ = false;
  event->accept();
}

void ZoomImageView::mouseMoveEvent(QMouseEvent* event) {
  if (!pressAt_) return;
  const QPointF at = event->position();
  // lastAt_ stays at the press point until the threshold is passed, so the first pan step covers
  // the whole distance and the picture does not lag behind the pointer.
  if (!panned_ && (at - *pressAt_).manhattanLength() < kTapSlop) return;
  panned_ = true;
  if (scale_ > 1.0) {
    offset_ += at - lastAt_;
    clampOffset();
    update();
  }
  lastAt_ = at;
}

void ZoomImageView::mouseReleaseEvent(QMouseEvent* event) {
  // A drag at scale 1 moves nothing but still counts as a pan, not a tap. The release that ends a
  // double click finds no stored press and goes to onPanEnd too.
  const bool tap = pressAt_ && !panned_;
  pressAt_.reset();
  event->accept();
  if (tap) {
    if (onTap) onTap();
  } else if (onPanEnd) {
    onPanEnd();
  }
}

void ZoomImageView::mouseDoubleClickEvent(QMouseEvent* event) {
  event->accept();
  doubleTap();
}

void ZoomImageView::wheelEvent(QWheelEvent* event) {
  event->accept();
  // Scrolling up (away from the user) zooms in: the viewer's delta is
  // negative then. A wheel notch (120) counts as 20 pixels.
  const QPoint pixels = event->pixelDelta();
  // One notch up gives -20, which takes scale 1 to 1.2. Pixel deltas, where the device sends them,
  // are used as they are.
  wheelBy(pixels.isNull() ? -event->angleDelta().y() / 120.0 * 20.0 : -double(pixels.y()));
}
