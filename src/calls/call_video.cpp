/*
 * Carries pictures from a stream's video track to the widgets that paint them. A track's signal
 * replaces the renderer's stored frame, the renderer announces the change, and the view schedules
 * a repaint that reads the frame back. After a release, initialize must come before setSrcObject,
 * since a released renderer stores a stream without connecting to it.
 */
#include "calls/call_video.h"

#include "calls/call_rules.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace tixo::calls {

VideoRenderer::VideoRenderer(QObject* parent) : QObject(parent) {}

VideoRenderer::~VideoRenderer() { disconnectAll(); }

void VideoRenderer::initialize() {
  // Only the flags change here; a stream set while released is not picked up until setSrcObject is
  // called again.
  initialized_ = true;
  released_ = false;
}

void VideoRenderer::disconnectAll() {
  QObject::disconnect(frameConnection_);
  QObject::disconnect(trackConnection_);
  track_.reset();
}

void VideoRenderer::follow(const platform::MediaStreamTrackPtr& track) {
  // Dropping the old connection first means that a single track at a time writes frame_.
  QObject::disconnect(frameConnection_);
  track_ = track;
  if (!track_) return;
  frameConnection_ =
      connect(track_.get(), &platform::MediaStreamTrack::videoFrame, this, [this](const QImage& frame) {
        frame_ = frame;
        Q_EMIT frameChanged();
      });
}

void VideoRenderer::setSrcObject(platform::MediaStreamPtr stream) {
  disconnectAll();
  stream_ = std::move(stream);
  // Without this the views would go on showing the previous stream's last picture until a new one
  // came.
  frame_ = QImage();
  if (stream_ && !released_) {
    const auto tracks = stream_->getVideoTracks();
    if (!tracks.isEmpty()) follow(tracks.first());
    // Stays connected even when a track was found, but the track_ check ignores later ones, so the
    // first video track is kept.
    trackConnection_ = connect(stream_.get(), &platform::MediaStream::trackAdded, this,
                               [this](const platform::MediaStreamTrackPtr& track) {
                                 if (!track_ && track && track->kind() == QLatin1String("video"))
                                   follow(track);
                               });
  }
  Q_EMIT frameChanged();
}

void VideoRenderer::release() {
  // The guard also keeps releases_ at one count per release until the next initialize.
  if (released_) return;
  released_ = true;
  initialized_ = false;
  ++releases_;
  disconnectAll();
  stream_.reset();
  frame_ = QImage();
  Q_EMIT frameChanged();
}

CallVideoView::CallVideoView(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
  setCursor(Qt::PointingHandCursor);
}

void CallVideoView::setRenderer(VideoRenderer* renderer) {
  if (renderer_ == renderer) return;
  // Otherwise the former renderer would go on triggering repaints of this view.
  QObject::disconnect(connection_);
  renderer_ = renderer;
  if (renderer_) connection_ = connect(renderer_, &VideoRenderer::frameChanged, this, [this] { update(); });
  update();
}

void CallVideoView::setMirrored(bool mirrored) {
  mirrored_ = mirrored;
  update();
}

void CallVideoView::setCornerRadius(double radius) {
  radius_ = radius;
  update();
}

void CallVideoView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  QPainterPath box;
  box.addRoundedRect(QRectF(rect()), radius_, radius_);
  // The clip is set before anything is drawn, so the box and the picture both get the rounded
  // corners.
  p.setClipPath(box);
  p.fillRect(rect(), QColor(0, 0, 0, int(0.54 * 255)));
  if (!renderer_ || renderer_->frame().isNull()) return;
  const QImage& frame = renderer_->frame();
  const QRectF source = coverSource(QSizeF(frame.size()), QSizeF(size()));
  if (mirrored_) {
    // Flipping alone would put the picture left of the view. With the shift, x lands on width - x:
    // in a view 100 wide, 0 goes to 100 and 100 to 0.
    p.translate(width(), 0);
    p.scale(-1, 1);
  }
  p.drawImage(QRectF(rect()), frame, source);
}

void CallVideoView::mouseReleaseEvent(QMouseEvent* event) {
  // Letting go outside the view cancels the tap and, like other buttons, falls through to QWidget.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) {
    auto tap = onTap_;  // the action may rebuild what holds this view
    tap();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

}  // namespace tixo::calls
