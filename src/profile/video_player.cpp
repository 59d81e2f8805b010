/*
 * Plays a video attachment from a local file, with its own picture area and controls. The
 * constructor starts prepare, a coroutine that reads events from the file cache: progress feeds
 * the ring drawn by paintEvent, and a finished file is copied to the documents folder and handed
 * to startPlayer. Until then player_ and the child widgets are null, so layout, painting and
 * refreshing have to cope without them. Once playing, frames go from the sink to the frame view,
 * and player signals lead to refreshControls, which reads the state back from the player.
 */
#include "profile/video_player.h"

#include "api/download_files.h"
#include "api/download_names.h"
#include "api/file_cache.h"
#include "domain/display_names.h"
#include "foundation/async.h"
#include "foundation/date_format.h"
#include "foundation/debug_channels.h"
#include "foundation/folders.h"
#include "foundation/json_write.h"
#include "profile/media_viewer_rules.h"
#include "profile/profile_widgets.h"
#include "state/veko_interface_provider.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/veko_icons.h"
#include "widgets/veko_nav_bar.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaPlayer>
#include <QPainter>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>

#include <algorithm>
#include <cmath>

namespace tixo::profile::profile_media {

// Qt reads this variable when it loads its multimedia backend, so the call must come before the
// first media object is made. A value already set from outside is kept.
void chooseMediaBackend() {
  if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
}

// Picks the place of the saved copy, taking equal size as the sign that the file is already there.
// With 1000 bytes in the cache, a held file of 1000 bytes under the plain name is used again;
// otherwise uniqueSavedPath chooses the path. An empty name becomes video.mp4.
QString videoCopyPath(const QString& documentsFolder, const QString& fileName, qint64 cachedSize) {
  const QString safe =
      api::dio_helper::safeBaseName(fileName.isEmpty() ? QStringLiteral("video.mp4") : fileName);
  const QString plain = QDir(documentsFolder).filePath(safe);
  const QFileInfo held(plain);
  if (held.exists() && held.isFile() && held.size() == cachedSize) return plain;
  return api::dio_helper::uniqueSavedPath(documentsFolder, safe);
}

}  // namespace tixo::profile::profile_media

namespace {

constexpr QRgb kRingColor = 0xFF1E88E5u;
constexpr QRgb kRingText = 0xFFFCFCFEu;
// The ring is drawn 5 px inside this square: a 55 px circle whose 5 px pen reaches 2.5 px further
// out on each side.
constexpr int kRingSide = 65;
constexpr int kControlsHeight = 52;

bool isAsciiPath(const QString& path) {
  return std::all_of(path.cbegin(), path.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

// Minutes are not carried into hours: 65400 ms gives "1:05" and 3725000 ms gives "62:05". Negative
// times show as "0:00".
QString clockText(qint64 ms) {
  const qint64 s = std::max<qint64>(0, ms / 1000);
  return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

// --- frame view ---

VideoFrameView::VideoFrameView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("video_frames"));
  // Tells Qt not to clear the background first, so paintEvent has to cover the whole widget
  // itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

// An invalid frame is ignored, which leaves the last good picture in place instead of a black
// area.
void VideoFrameView::setFrame(const QVideoFrame& frame) {
  if (!frame.isValid()) return;
  image_ = frame.toImage();
  ++frames_;
  update();
}

// Fits the picture inside the widget with its proportions kept and centres it. A 1920x1080 frame
// in an 800x600 widget becomes 800x450 and starts at y = 75, with the black fill showing above and
// below.
void VideoFrameView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::black);
  if (image_.isNull()) return;
  QSizeF s = image_.size();
  s.scale(size(), Qt::KeepAspectRatio);
  const QRectF target(QPointF((width() - s.width()) / 2, (height() - s.height()) / 2), s);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(target, image_);
}

// --- page ---

QWidget* VideoPlayerScreen::fromArgs(const tixo::routes::VideoPlayerArgs& args) {
  // The rest of the page looks up fields by name, so anything but a JSON object gives a null page.
  if (!args.item.is_object()) return nullptr;
  return new VideoPlayerScreen(args.item, args.showTopBar);
}

VideoPlayerScreen::VideoPlayerScreen(tixo::Json item, bool showTopBar, QWidget* parent)
    : QWidget(parent), item_(std::move(item)), showTopBar_(showTopBar) {
  setObjectName(QStringLiteral("VideoPlayerScreen"));
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::black);
  setPalette(pal);

  // The name stored in the item is the fallback; a sender found in the user pool replaces it,
  // unless the code is "0".
  senderName_ = tixo::profile::media_viewer_rules::itemText(item_, "userinfomation");
  auto& hub = VEKO_INTERFACE_INSTANCE();
  const QString group = hub.userinfo ? hub.userinfo->groupCode : QStringLiteral("0");
  if (const UserPtr sender =
          hub.userPool.pick(group, tixo::profile::media_viewer_rules::itemText(item_, "usercode"), true);
      sender && sender->userCode != QLatin1String("0")) {
    senderName_ = getUserNameFromInfomation(sender);
  }
  // Comes last because prepare leads to startPlayer, which reads senderName_ and showTopBar_.
  tixo::detach(prepare(), QStringLiteral("VideoPlayerScreen._initializeOrCacheVideo"));
}

// Stops playback while the sink and the frame view still exist; as children they are deleted
// later, by the QWidget base. player_ is null if no file arrived.
VideoPlayerScreen::~VideoPlayerScreen() {
  if (player_) player_->stop();
}

// Rounds up, so a started download shows at least 1%: 0.001 gives "1%", and 0.994 already gives
// "100%".
QString VideoPlayerScreen::progressText() const {
  return QString::number(int(std::ceil(downloadProgress_ * 100))) + QLatin1Char('%');
}

QCoro::Task<> VideoPlayerScreen::prepare() {
  // The page can be closed during any co_await while this coroutine goes on, so self has to be
  // tested before members are used again.
  const QPointer<VideoPlayerScreen> self(this);
  const QString address = tixo::profile::media_viewer_rules::itemText(item_, "file");
  QString fileName;
  if (item_.contains("infomation") && item_["infomation"].is_object())
    fileName = tixo::profile::media_viewer_rules::itemText(item_["infomation"], "filename");
  tixo::api::FileCacheStreamPtr stream = tixo::api::FileCache::general().getFileStream(address, true);
  for (;;) {
    auto next = stream->next();
    const std::optional<tixo::api::FileCacheEvent> event = co_await next;
    if (!event || !self) co_return;
    switch (event->kind) {
      case tixo::api::FileCacheEvent::Kind::Progress:
        // Skips reports with an unknown total or more bytes than the total, which avoids a
        // division by zero and keeps the value between 0 and 1.
        if (event->total > 0 && event->total >= event->downloaded) {
          downloadProgress_ = double(event->downloaded) / double(event->total);
          update();
        }
        break;
      case tixo::api::FileCacheEvent::Kind::Error:
        tixoDebugPrint(QStringLiteral("ERROR downloadAndSaveFile_desktop_with_Caching: ") + event->error);
        co_return;
      case tixo::api::FileCacheEvent::Kind::File: {
        const QString cached = event->file.file;
        const QString target = tixo::profile::profile_media::videoCopyPath(
            tixo::platform::documentsDir(), fileName, QFileInfo(cached).size());
        // If videoCopyPath returned a file that is already held, its size matches and the copying
        // is skipped.
        if (target != cached &&
            !(QFileInfo::exists(target) && QFileInfo(target).size() == QFileInfo(cached).size())) {
          // Lives in the coroutine's frame, so the pointer passed to the copy stays valid during
          // the wait.
          QString error;
          auto copying = tixo::api::dio_helper::copyFileReplacing(cached, target, &error);
          const bool copied = co_await copying;
          if (!copied) {
            tixoDebugPrint(QStringLiteral("파일 저장 중 오류 발생: ") + error);
            co_return;
          }
        }
        // A page closed meanwhile keeps its copy but makes no player.
        if (!self) co_return;
        if (player_) co_return;  // a later fresh copy changes nothing that plays
        localPath_ = target;
        // Qt 6.4's FFmpeg backend cannot open a path with non-ASCII
        // characters (the file name is the attachment's, often Korean): the
        // cache's own copy, named by a hash, plays the same bytes then.
        startPlayer(isAsciiPath(target) ? target : cached);
        // Leaves the switch, not the loop: later events are still read, and a further File event
        // is saved before the player_ test ends the coroutine.
        break;
      }
    }
  }
}

// Runs once, after the file is ready. The objects made here are children of the page, which frees
// them.
void VideoPlayerScreen::startPlayer(const QString& path) {
  player_ = new QMediaPlayer(this);
  sink_ = new QVideoSink(this);
  frames_ = new VideoFrameView(this);
  player_->setVideoSink(sink_);
  connect(sink_, &QVideoSink::videoFrameChanged, frames_, &VideoFrameView::setFrame);
  connect(player_, &QMediaPlayer::errorOccurred, this, [](QMediaPlayer::Error, const QString& text) {
    tixoDebugPrint(QStringLiteral("Video Player 초기화 오류: ") + text);
  });

  if (showTopBar_) {
    VekoNavigationBarOptions options;
    options.appbarSubtitle = senderName_;
    if (item_.contains("utctime") && !item_["utctime"].is_null())
      options.appbarSubtitle_desc =
          getLocalTimeFormatString(tixo::profile::media_viewer_rules::itemText(item_, "utctime"));
    options.appbarTitleStyle =
        VekoTextStyle{tixo::widgets::lib_veko_ui::vekoFont(14), QColor::fromRgba(0xDDFFFFFFu)};
    options.appbarTitleColor = Qt::white;
    options.appbarSubtitleColor = Qt::white;
    options.icon_color = Qt::white;
    options.appbarBgcolor = QColor(Qt::black);
    bar_ = new VekoNavigationBar(VekoAppBarType::exit, QString(), std::move(options), this);
    // A child made after its parent is on screen stays hidden until shown, hence this call and the
    // two further down.
    bar_->show();
  }

  controls_ = new QWidget(this);
  controls_->setObjectName(QStringLiteral("video_controls"));
  auto* row = new QHBoxLayout(controls_);
  row->setContentsMargins(12, 0, 12, 0);
  playButton_ =
      tixo::widgets::profile_widgets::labelledIconButton(QStringLiteral("pause"), QString(), controls_);
  playButton_->setObjectName(QStringLiteral("video_play"));
  playButton_->setFixedSize(40, 40);
  connect(playButton_, &QToolButton::clicked, this, [this] {
    if (player_->playbackState() == QMediaPlayer::PlayingState) {
      player_->pause();
    } else {
      player_->play();
    }
  });
  position_ = new QSlider(Qt::Horizontal, controls_);
  position_->setObjectName(QStringLiteral("video_position"));
  // While the handle is held, seeking_ stops refreshControls from pulling it back to the playing
  // position. The jump itself is made once, on release.
  connect(position_, &QSlider::sliderPressed, this, [this] { seeking_ = true; });
  connect(position_, &QSlider::sliderReleased, this, [this] {
    seeking_ = false;
    player_->setPosition(position_->value());
  });
  time_ = new QLabel(controls_);
  time_->setFont(tixo::widgets::lib_veko_ui::vekoFont(12));
  QPalette pal = time_->palette();
  pal.setColor(QPalette::WindowText, Qt::white);
  time_->setPalette(pal);
  row->addWidget(playButton_);
  row->addWidget(position_, 1);
  row->addWidget(time_);
  connect(player_, &QMediaPlayer::positionChanged, this, [this] { refreshControls(); });
  connect(player_, &QMediaPlayer::durationChanged, this, [this] { refreshControls(); });
  connect(player_, &QMediaPlayer::playbackStateChanged, this, [this] { refreshControls(); });
  frames_->show();
  controls_->show();
  // The page may already have its final size, in which case no resize event would come to place
  // the new widgets.
  layoutParts();
  refreshControls();

  // The source is set after the sink and the signals are connected, so the first frames and the
  // duration are not missed.
  player_->setSource(QUrl::fromLocalFile(path));
  player_->play();
  update();
}

// Takes all values from the player on each call, so any of its signals can trigger it.
void VideoPlayerScreen::refreshControls() {
  if (!player_ || !position_) return;
  const bool playing = player_->playbackState() == QMediaPlayer::PlayingState;
  playButton_->setIcon(QIcon(VekoIcons::tinted(
      playing ? QStringLiteral("pause") : QStringLiteral("play_arrow"), Qt::white, QSize(24, 24))));
  playButton_->setAccessibleName(playing ? QStringLiteral("일시 정지") : QStringLiteral("재생"));
  // The range goes first because a slider clamps its value to it; until the duration is known both
  // are 0.
  position_->setRange(0, int(player_->duration()));
  if (!seeking_) position_->setValue(int(player_->position()));
  time_->setText(clockText(player_->position()) + QStringLiteral(" / ") + clockText(player_->duration()));
}

// Absent parts take no room. At 800x600 with a bar 56 px high, the controls start at y = 548 and
// the frames get 600 - 56 - 52 = 492 px.
void VideoPlayerScreen::layoutParts() {
  int top = 0;
  if (bar_) {
    bar_->setGeometry(0, 0, width(), bar_->sizeHint().height());
    top = bar_->height();
  }
  if (controls_) controls_->setGeometry(0, height() - kControlsHeight, width(), kControlsHeight);
  if (frames_) frames_->setGeometry(0, top, width(), height() - top - (controls_ ? kControlsHeight : 0));
}

void VideoPlayerScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutParts();
}

// Draws one of three states: nothing once a player exists and no download is under way, the
// progress ring while the value lies strictly between 0 and 1, or a plain arc.
void VideoPlayerScreen::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  const bool ready = player_ != nullptr;
  const bool ring = downloadProgress_ > 0 && downloadProgress_ < 1;
  if (ready && !ring) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QPointF centre = QRectF(rect()).center();
  const QRectF box(centre - QPointF(kRingSide / 2.0 - 5, kRingSide / 2.0 - 5),
                   QSizeF(kRingSide - 10, kRingSide - 10));
  if (ring) {
    p.setPen(QPen(QColor(0xE0, 0xE0, 0xE0), 5));
    p.drawEllipse(box);
    p.setPen(
        QPen(ready ? QColor(120, 140, 200) : QColor::fromRgba(kRingColor), 5, Qt::SolidLine, Qt::FlatCap));
    // Qt counts angles in sixteenths of a degree, from three o'clock and counterclockwise. 90 * 16
    // is therefore the top, and a negative span runs clockwise: 0.25 gives -1440, a quarter turn.
    p.drawArc(box, 90 * 16, -int(downloadProgress_ * 360 * 16));
    p.setPen(ready ? QColor(Qt::white) : QColor::fromRgba(kRingText));
    p.setFont(tixo::widgets::lib_veko_ui::vekoFont(13, QFont::Bold));
    p.drawText(box, Qt::AlignCenter, progressText());
    return;
  }
  // Before any report: a plain spinning indicator.
  p.setPen(QPen(QColor::fromRgba(kRingText), 4));
  // Also reached at a progress of exactly 1 while the copy is still being made and there is no
  // player yet.
  p.drawArc(box, 90 * 16, -270 * 16);
}
