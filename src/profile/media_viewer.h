#pragma once
// MediaViewer: pictures, GIF animations and videos over the whole window,
// one at a time, with the counter, the sender and the time of chat media in
// the top bar, arrows at the sides, zoom, a strip of thumbnails and a menu
// (save, share) for chat media.
//
// openMediaViewer() (profile_routes.h) sorts chat items by message code,
// finds the start item and pushes the navigator's screen "MediaViewer"
// (MediaViewerArgs); the caller's list is the one the viewer reads and
// writes back into.

#include "foundation/json.h"
#include "profile/media_viewer_rules.h"
#include "profile/profile_routes.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QLabel;
class QScrollArea;
class QToolButton;
class VekoNavigationBar;
class ZoomImageView;
class VideoPlayerScreen;

class MediaViewer : public QWidget {
  Q_OBJECT
 public:
  MediaViewer(tixo::profile::media_viewer_rules::MediaItems items, int start, QWidget* parent = nullptr);
  ~MediaViewer() override;

  // The screen factory; no screen for an empty list.
  static QWidget* fromArgs(const tixo::routes::MediaViewerArgs& args);

  const tixo::profile::media_viewer_rules::MediaItems& items() const { return items_; }
  int currentIndex() const { return current_; }
  bool chatMode() const { return chatMode_; }
  bool menuVisible() const { return menuVisible_; }
  bool isBusy() const { return busy_; }
  bool showsStrip() const;
  // The strip's last target offset (may be negative: the strip then does not
  // scroll) and the scroll position it has.
  double stripTarget() const { return stripTarget_; }
  int stripPosition() const;
  ZoomImageView* imagePage() const { return image_; }
  VideoPlayerScreen* videoPage() const { return video_; }
  VekoNavigationBar* topBar() const { return bar_; }
  QString counterText() const;

  void goTo(int index);
  void onThumbnailTap(int index);
  void toggleMenu();
  // The menu's actions; each completes when its work has ended.
  QCoro::Task<> openActionSheet();
  QCoro::Task<bool> saveCurrent();
  QCoro::Task<> shareCurrent();
  void close();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void buildPage();
  void buildChrome();
  void buildStrip();
  void layoutParts();
  void scrollToCenter(int index);
  void checkMenuState();
  QCoro::Task<> initializeCache(int index);

  tixo::profile::media_viewer_rules::MediaItems items_;
  int start_ = 0;
  int current_ = 0;
  bool chatMode_ = false;
  bool menuVisible_ = true;
  bool busy_ = false;
  double stripTarget_ = 0;
  QList<QString> localGifs_;

  QWidget* pageHolder_ = nullptr;
  ZoomImageView* image_ = nullptr;
  VideoPlayerScreen* video_ = nullptr;
  VekoNavigationBar* bar_ = nullptr;
  QToolButton* menuButton_ = nullptr;
  QToolButton* left_ = nullptr;
  QToolButton* right_ = nullptr;
  QScrollArea* strip_ = nullptr;
  QList<QWidget*> cells_;
};
