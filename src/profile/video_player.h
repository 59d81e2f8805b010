#pragma once
// VideoPlayerScreen: one video attachment of a chat message. It fetches the
// video through the general file cache with a progress ring, keeps a copy in
// the documents folder under the attachment's (safe) file name, and plays
// that copy with Qt Multimedia: a frame view, a play/pause button, a
// position bar and the times. The media viewer shows it without its top
// bar as a video item's page; other screens open it as the screen
// "VideoPlayerScreen" (VideoPlayerArgs, profile_routes.h).
//
// Qt Multimedia decodes through its FFmpeg backend: this machine carries no
// GStreamer plugins, and libavcodec decodes what the service stores.

#include "foundation/json.h"
#include "profile/profile_routes.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QLabel;
class QMediaPlayer;
class QSlider;
class QToolButton;
class QVideoFrame;
class QVideoSink;

namespace tixo::profile::profile_media {

// Chooses Qt Multimedia's FFmpeg backend unless the user named one in
// QT_MEDIA_BACKEND. Must run before Qt Multimedia is first used (the
// start-up's wiring calls it).
void chooseMediaBackend();

// The local copy's path for an attachment file name: the documents folder
// and the safe form of the name; a file there of the same size is the copy
// already made, any other gets a numbered name instead of being replaced.
QString videoCopyPath(const QString& documentsFolder, const QString& fileName, qint64 cachedSize);

}  // namespace tixo::profile::profile_media

// Paints the newest frame of a video sink, letterboxed on black.
class VideoFrameView : public QWidget {
  Q_OBJECT
 public:
  explicit VideoFrameView(QWidget* parent = nullptr);
  void setFrame(const QVideoFrame& frame);
  int frameCount() const { return frames_; }
  const QImage& lastFrame() const { return image_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage image_;
  int frames_ = 0;
};

class VideoPlayerScreen : public QWidget {
  Q_OBJECT
 public:
  VideoPlayerScreen(tixo::Json item, bool showTopBar, QWidget* parent = nullptr);
  ~VideoPlayerScreen() override;

  // The screen factory; no screen for an item that is not a map.
  static QWidget* fromArgs(const tixo::routes::VideoPlayerArgs& args);

  double downloadProgress() const { return downloadProgress_; }
  // The player exists once the local copy is ready.
  QMediaPlayer* player() const { return player_; }
  VideoFrameView* frameView() const { return frames_; }
  const QString& localPath() const { return localPath_; }
  const QString& senderName() const { return senderName_; }
  bool hasTopBar() const { return showTopBar_; }
  // The ring's percentage text (ceil(progress x 100) + "%").
  QString progressText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QCoro::Task<> prepare();
  void startPlayer(const QString& path);
  void layoutParts();
  void refreshControls();

  tixo::Json item_;
  bool showTopBar_;
  QString senderName_;
  double downloadProgress_ = 0;
  QString localPath_;
  QWidget* bar_ = nullptr;
  QMediaPlayer* player_ = nullptr;  // a child, made once the copy is ready
  QVideoSink* sink_ = nullptr;
  VideoFrameView* frames_ = nullptr;
  QWidget* controls_ = nullptr;
  QToolButton* playButton_ = nullptr;
  QSlider* position_ = nullptr;
  QLabel* time_ = nullptr;
  bool seeking_ = false;
};
