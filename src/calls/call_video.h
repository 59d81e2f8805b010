#pragma once
// The call screen's two video renderers and the views that draw them.
//
// A VideoRenderer shows one media stream: it keeps the newest picture of
// the stream's first video track (a stream that gains its video track later
// is followed) and tells its views to redraw. A CallVideoView draws a
// renderer's picture covering the view (cropped, never letter-boxed),
// mirrored when asked, on a black box at 54 % with rounded corners; a tap
// runs its tap action.

#include "platform/webrtc.h"

#include <QImage>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace tixo::calls {

class VideoRenderer : public QObject {
  Q_OBJECT
 public:
  explicit VideoRenderer(QObject* parent = nullptr);
  ~VideoRenderer() override;

  // Makes the renderer ready to show a stream.
  void initialize();
  bool isInitialized() const { return initialized_; }
  // The stream to show; none shows nothing.
  void setSrcObject(platform::MediaStreamPtr stream);
  const platform::MediaStreamPtr& srcObject() const { return stream_; }
  // Lets go of the stream and the picture; a released renderer shows
  // nothing until it is initialised again. A second release changes nothing.
  void release();
  bool isReleased() const { return released_; }
  int releaseCount() const { return releases_; }

  // The newest picture (null while none came).
  const QImage& frame() const { return frame_; }

 Q_SIGNALS:
  void frameChanged();

 private:
  void follow(const platform::MediaStreamTrackPtr& track);
  void disconnectAll();

  platform::MediaStreamPtr stream_;
  platform::MediaStreamTrackPtr track_;
  QImage frame_;
  QMetaObject::Connection frameConnection_;
  QMetaObject::Connection trackConnection_;
  bool initialized_ = false;
  bool released_ = false;
  int releases_ = 0;
};

class CallVideoView : public QWidget {
  Q_OBJECT
 public:
  explicit CallVideoView(QWidget* parent = nullptr);

  void setRenderer(VideoRenderer* renderer);
  VideoRenderer* renderer() const { return renderer_; }
  void setMirrored(bool mirrored);
  bool isMirrored() const { return mirrored_; }
  void setCornerRadius(double radius);
  void setOnTap(std::function<void()> onTap) { onTap_ = std::move(onTap); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QPointer<VideoRenderer> renderer_;
  QMetaObject::Connection connection_;
  bool mirrored_ = false;
  double radius_ = 20;
  std::function<void()> onTap_;
};

}  // namespace tixo::calls
