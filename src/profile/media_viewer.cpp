/*
 * Shows one media item at a time over the whole window and saves or shares it. openMediaViewer
 * sorts the shared list and pushes the screen; fromArgs makes the viewer, which keeps its place in
 * current_. A change of item rebuilds first the page (image, GIF or video), then the controls,
 * because these depend on whether the image is moved; a menu change rebuilds the controls alone.
 * The coroutines hold a QPointer to the viewer, since it can close while they wait, and busy_
 * keeps a save and a share from overlapping.
 */
#include "profile/media_viewer.h"

#include "api/download_cached.h"
#include "api/download_files.h"
#include "api/download_to_file.h"
#include "foundation/async.h"
#include "foundation/clock.h"
#include "foundation/date_format.h"
#include "foundation/date_time.h"
#include "foundation/debug_channels.h"
#include "foundation/folders.h"
#include "foundation/json_write.h"
#include "foundation/labels.h"
#include "models/model_chat_message_table.h"
#include "profile/media_assets.h"
#include "profile/profile_dialogs.h"
#include "profile/profile_widgets.h"
#include "profile/video_player.h"
#include "profile/zoom_view.h"
#include "state/veko_interface_provider.h"
#include "widgets/chat_share.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/navigator.h"
#include "widgets/notifications_provider.h"
#include "widgets/profile_thumbnail_picture.h"
#include "widgets/veko_icons.h"
#include "widgets/veko_nav_bar.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

using tixo::profile::media_viewer_rules::itemText;

namespace {

constexpr int kStripHeight = 50;
constexpr int kArrowSize = 50;
constexpr QRgb kStripGround = 0x66000000u;
constexpr QRgb kCurrentCell = 0xFFFFC107u;  // amber
// Delay between the end of a pan and the check that hides or shows the menu.
constexpr tixo::Millis kDesktopMenuCheck{800};

// The callers take any other address for an asset path or a local file.
bool isNetworkAddress(const QString& file) {
  return file.startsWith(QLatin1String("http://")) || file.startsWith(QLatin1String("https://"));
}

// A side arrow that stays at opacity 0.3 until the pointer enters it, so that it covers little of
// the picture.
class ArrowButton : public QToolButton {
 public:
  ArrowButton(const QString& icon, QWidget* parent) : QToolButton(parent) {
    setIcon(QIcon(VekoIcons::tinted(icon, Qt::white, QSize(kArrowSize, kArrowSize))));
    setIconSize(QSize(kArrowSize, kArrowSize));
    setFixedSize(kArrowSize + 8, kArrowSize + 8);
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    setOpacity(0.3);
  }
  void setOpacity(double o) {
    // The effect is made once and then adjusted. The widget owns it, and setting another would
    // delete the one before.
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
    if (!effect) {
      effect = new QGraphicsOpacityEffect(this);
      setGraphicsEffect(effect);
    }
    effect->setOpacity(o);
  }

 protected:
  void enterEvent(QEnterEvent* e) override {
    setOpacity(1);
    QToolButton::enterEvent(e);
  }
  void leaveEvent(QEvent* e) override {
    setOpacity(0.3);
    QToolButton::leaveEvent(e);
  }
};

// Drawn once, on the first call, at twice the 30 pixel size of a strip thumbnail. It uses pixmaps,
// so the application object must exist by then.
const QImage& videoCellPicture() {
  static const QImage image = [] {
    QImage img(60, 60, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(40, 40, 40));
    QPainter p(&img);
    p.drawPixmap(QRect(15, 15, 30, 30),
                 VekoIcons::tinted(QStringLiteral("play_arrow"), Qt::white, QSize(30, 30)));
    return img;
  }();
  return image;
}

}  // namespace

void openMediaViewer(QObject* context, tixo::profile::media_viewer_rules::MediaItems items, int index,
                     QString msgcode) {
  Q_UNUSED(context);
  if (!items || items->isEmpty()) return;
  // Sorted before the start is sought, because sorting moves the items and a position found in the
  // old order could then point at another one.
  tixo::profile::media_viewer_rules::sortByMessageCode(*items);
  const int start = tixo::profile::media_viewer_rules::startPosition(*items, index, msgcode);
  tixo::shell::navigator().push(tixo::routes::MediaViewerArgs{.items = std::move(items), .start = start});
}

QWidget* MediaViewer::fromArgs(const tixo::routes::MediaViewerArgs& args) {
  // The constructor reads the item at current_ without a check of its own, so an empty list has to
  // stop here.
  if (!args.items || args.items->isEmpty()) return nullptr;
  return new MediaViewer(args.items, args.start);
}

MediaViewer::MediaViewer(tixo::profile::media_viewer_rules::MediaItems items, int start, QWidget* parent)
    : QWidget(parent), items_(std::move(items)), start_(start) {
  setObjectName(QStringLiteral("MediaViewer"));
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::black);
  setPalette(pal);
  setFocusPolicy(Qt::StrongFocus);
  // One entry per item, so that localGifs_ takes the same index as items_. An empty entry means
  // that no local copy is known yet.
  for (qsizetype i = 0; i < items_->size(); ++i) localGifs_ << QString();
  current_ = tixo::profile::media_viewer_rules::currentIndexFor(start_, int(items_->size()));
  // Decided once, from the first item shown, and kept while paging. A message code in that item
  // turns on the menu button and the strip.
  chatMode_ = (*items_)[current_].is_object() && (*items_)[current_].contains("msgcode");
  // The pages are children of this holder and layoutParts uses it unchecked, so it must exist
  // before buildPage runs. buildPage in turn goes before buildChrome, which asks the image whether
  // it is moved.
  pageHolder_ = new QWidget(this);
  buildPage();
  buildChrome();
  NotificationsProvider::setContext(this);
}

MediaViewer::~MediaViewer() {
  tixoDebugPrint(QStringLiteral("Dismissed while on page ") + QString::number(start_));
}

void MediaViewer::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (items_->size() > 1) scrollToCenter(current_);
}

// Needs chat media, a visible menu and at least two items. buildChrome, layoutParts and
// scrollToCenter all go by this answer.
bool MediaViewer::showsStrip() const { return chatMode_ && menuVisible_ && items_->size() >= 2; }

int MediaViewer::stripPosition() const { return strip_ ? strip_->horizontalScrollBar()->value() : 0; }

QString MediaViewer::counterText() const {
  // A single item has no counter. With current_ at 2 in a list of five the text is "3/5".
  if (items_->size() < 2) return QString();
  return QString::number(current_ + 1) + QLatin1Char('/') + QString::number(items_->size());
}

// Replaces the page widget by one for the current item. Afterwards exactly one of image_ and
// video_ is set, which is why other methods test image_ before they use it.
void MediaViewer::buildPage() {
  delete image_;
  delete video_;
  image_ = nullptr;
  video_ = nullptr;
  tixo::Json& item = (*items_)[current_];
  tixo::profile::media_viewer_rules::settleItem(item);
  if (tixo::profile::media_viewer_rules::isVideo(item)) {
    // The video plays in the viewer on every layout: an image page could
    // never show it.
    tixo::Json attachment = tixo::Json::object();
    attachment["content_type"] = "VIDEO";
    attachment["infomation"] = item["infomation"];
    // Absent keys are passed as null, so the record handed to the player has the same keys for
    // every item.
    for (const char* key : {"msgcode", "usercode", "userinfomation"})
      attachment[key] = item.contains(key) ? item[key] : tixo::Json(nullptr);
    attachment["index"] = item.contains("index") ? item["index"] : tixo::Json(nullptr);
    attachment["fileindex"] = attachment["index"];
    attachment["file"] = item.contains("file") ? item["file"] : tixo::Json(nullptr);
    attachment["thumb_w128"] = nullptr;
    attachment["thumb_w256"] = nullptr;
    attachment["filename"] = nullptr;
    attachment["utctime"] = item.contains("time") ? item["time"] : tixo::Json(nullptr);
    video_ = new VideoPlayerScreen(std::move(attachment), false, pageHolder_);
    video_->show();
  } else {
    image_ = new ZoomImageView(pageHolder_);
    image_->onTap = [this] { toggleMenu(); };
    image_->onPanEnd = [this] {
      tixo::Timer::singleShot(kDesktopMenuCheck, this, [this] { checkMenuState(); });
    };
    if (tixo::profile::media_viewer_rules::isGif(item)) {
      // With a local copy the GIF plays from it at once. Otherwise the page gets the address
      // first, and initializeCache changes over to the copy when it has arrived.
      if (!localGifs_[current_].isEmpty()) {
        image_->playGif(localGifs_[current_]);
      } else {
        image_->setSource(itemText(item, "file"));
        tixo::detach(initializeCache(current_), QStringLiteral("_MediaViewerState._initializeCache"));
      }
    } else {
      image_->setSource(itemText(item, "file"));
    }
    image_->show();
  }
  layoutParts();
}

// Throws away all controls and makes only those that fit the present state, so a change of item,
// menu or zoom can simply call it. A new strip starts unscrolled; scrollToCenter then brings the
// current cell into view.
void MediaViewer::buildChrome() {
  delete bar_;
  delete menuButton_;
  delete left_;
  delete right_;
  delete strip_;
  bar_ = nullptr;
  menuButton_ = nullptr;
  left_ = nullptr;
  right_ = nullptr;
  strip_ = nullptr;
  // These pointers died with the strip, whose children the cells were.
  cells_.clear();
  const tixo::Json& item = (*items_)[current_];
  const bool moved = image_ && image_->isMoved();
  // In a chat the bar and the menu button also give way to a moved image; the arrows and the strip
  // do not look at that.
  if (menuVisible_ && !(chatMode_ && moved)) {
    VekoNavigationBarOptions options;
    options.onCloseEvent = [this] { close(); };
    if (item.contains("userinfomation")) options.appbarSubtitle = itemText(item, "userinfomation");
    if (item.contains("time")) options.appbarSubtitle_desc = getLocalTimeFormatString(itemText(item, "time"));
    options.appbarTitleStyle = VekoTextStyle{tixo::widgets::lib_veko_ui::vekoFont(14), Qt::white};
    options.appbarTitleColor = Qt::white;
    options.appbarSubtitleColor = Qt::white;
    options.icon_color = Qt::white;
    options.isVisibleTranslucentBG = chatMode_;
    options.appbarBgcolor = chatMode_ ? QColor(0, 0, 0, 110) : QColor(Qt::transparent);
    options.appbarBlurSize = 0;
    bar_ = new VekoNavigationBar(VekoAppBarType::exit, counterText(), std::move(options), this);
    bar_->show();
    if (chatMode_) {
      menuButton_ =
          tixo::widgets::profile_widgets::labelledIconButton(QStringLiteral("more_vert"), QString(), this);
      menuButton_->setObjectName(QStringLiteral("viewer_menu"));
      menuButton_->setAccessibleName(QStringLiteral("메뉴"));
      menuButton_->setFixedSize(40, 40);
      menuButton_->setStyleSheet(
          QStringLiteral("QToolButton { background: rgba(0,0,0,120); border: none; "
                         "border-radius: 20px; }"));
      connect(menuButton_, &QToolButton::clicked, this,
              [this] { tixo::detach(openActionSheet(), QStringLiteral("MediaViewer._showActionSheet")); });
      menuButton_->show();
    }
  }
  // The ends of the list have no arrow leading outwards, so a single item has neither.
  if (current_ > 0) {
    left_ = new ArrowButton(QStringLiteral("chevron_left"), this);
    left_->setObjectName(QStringLiteral("viewer_previous"));
    left_->setAccessibleName(QStringLiteral("이전"));
    connect(left_, &QToolButton::clicked, this, [this] { goTo(current_ - 1); });
    left_->show();
  }
  if (current_ < items_->size() - 1) {
    right_ = new ArrowButton(QStringLiteral("chevron_right"), this);
    right_->setObjectName(QStringLiteral("viewer_next"));
    right_->setAccessibleName(QStringLiteral("다음"));
    connect(right_, &QToolButton::clicked, this, [this] { goTo(current_ + 1); });
    right_->show();
  }
  if (showsStrip()) buildStrip();
  layoutParts();
}

void MediaViewer::buildStrip() {
  strip_ = new QScrollArea(this);
  strip_->setObjectName(QStringLiteral("viewer_strip"));
  strip_->setFrameShape(QFrame::NoFrame);
  strip_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  strip_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  strip_->setStyleSheet(QStringLiteral("QScrollArea { background: rgba(0,0,0,102); }"));
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("viewer_strip_row"));
  row->setStyleSheet(QStringLiteral("#viewer_strip_row { background: transparent; }"));
  auto* layout = new QHBoxLayout(row);
  // The 5 pixels above and below leave 40 of the strip's 50 for the cells.
  layout->setContentsMargins(0, 5, 0, 5);
  layout->setSpacing(0);
  for (int i = 0; i < items_->size(); ++i) {
    auto* cell = new QWidget(row);
    cell->setFixedSize(int(tixo::profile::media_viewer_rules::kStripCell),
                       int(tixo::profile::media_viewer_rules::kStripCell));
    cell->setAutoFillBackground(true);
    QPalette pal = cell->palette();
    // The thumbnail sits 5 pixels inside the cell, so the amber of the current cell shows beside
    // it as a frame.
    pal.setColor(QPalette::Window, i == current_ ? QColor::fromRgba(kCurrentCell) : QColor(Qt::transparent));
    cell->setPalette(pal);
    tixo::widgets::PictureLook look;
    look.fit = tixo::widgets::PictureFit::cover;
    look.fill = QColor(30, 30, 30);
    // A video without its small picture shows the play sign.
    if (tixo::profile::media_viewer_rules::isVideo((*items_)[i])) look.errorImage = videoCellPicture();
    auto* thumb = new tixo::widgets::NetworkPictureWidget(look, cell);
    thumb->setGeometry(5, 5, 30, 30);
    const QString address = tixo::profile::media_viewer_rules::settleItem((*items_)[i]);
    // Asset paths are answered from memory and local files are read right here; only http and
    // https addresses are left to the thumbnail to load.
    if (address.startsWith(QLatin1String("assets/"))) {
      thumb->setFixedImage(tixo::profile::media_assets::assetImage(address));
    } else if (!isNetworkAddress(address)) {
      thumb->setFixedImage(QImage(address));
    } else {
      thumb->setAddress(address);
    }
    // Takes i by value, because the loop has long ended when the tap comes.
    thumb->setOnTap([this, i] { onThumbnailTap(i); });
    layout->addWidget(cell);
    cells_ << cell;
  }
  strip_->setWidget(row);
  strip_->show();
}

// Places the parts that exist and raises the controls above the page. buildPage calls it too, when
// the controls are still absent or those of the previous item, hence the null checks.
void MediaViewer::layoutParts() {
  const QRect r = rect();
  pageHolder_->setGeometry(r);
  if (image_) image_->setGeometry(pageHolder_->rect());
  // The video's own controls stay above the thumbnail strip.
  if (video_) video_->setGeometry(0, 0, r.width(), r.height() - (showsStrip() ? kStripHeight : 0));
  // Stays 0 without a bar; the menu button sits 8 pixels below this height.
  int top = 0;
  if (bar_) {
    bar_->setGeometry(0, 0, r.width(), bar_->sizeHint().height());
    bar_->raise();
    top = bar_->height();
  }
  if (menuButton_) {
    menuButton_->move(r.width() - menuButton_->width() - 12, top + 8);
    menuButton_->raise();
  }
  // At a width of 1000 the gap is 50: the left arrow starts at 50 and the right one, 58 wide, at
  // 892.
  const int gap = int(r.width() * 0.05);
  if (left_) {
    left_->move(gap, (r.height() - left_->height()) / 2);
    left_->raise();
  }
  if (right_) {
    right_->move(r.width() - gap - right_->width(), (r.height() - right_->height()) / 2);
    right_->raise();
  }
  if (strip_) {
    strip_->setGeometry(0, r.height() - kStripHeight, r.width(), kStripHeight);
    strip_->raise();
  }
}

void MediaViewer::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutParts();
  // A new width changes the offset that centres the same item.
  if (strip_) scrollToCenter(current_);
}

void MediaViewer::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Left && current_ > 0) {
    goTo(current_ - 1);
  } else if (event->key() == Qt::Key_Right && current_ < items_->size() - 1) {
    goTo(current_ + 1);
  } else {
    // At either end of the list the arrow key lands here like any other key, and the base class
    // leaves it to the parent.
    QWidget::keyPressEvent(event);
  }
}

void MediaViewer::goTo(int index) {
  // The current index is refused too, so a tap on the marked thumbnail does not rebuild the page
  // and start its video anew.
  if (index < 0 || index >= items_->size() || index == current_) return;
  if (image_) image_->resetZoom();
  current_ = index;
  buildPage();
  buildChrome();
  scrollToCenter(current_);
}

void MediaViewer::onThumbnailTap(int index) {
  if (!menuVisible_) return;
  goTo(index);
}

void MediaViewer::scrollToCenter(int index) {
  // Callers need not know whether there is a strip: after toggleMenu has hidden it, this does
  // nothing.
  if (!showsStrip() || !strip_) return;
  const double w = width();
  stripTarget_ = tixo::profile::media_viewer_rules::stripOffset(index, int(items_->size()), w);
  QScrollBar* bar = strip_->horizontalScrollBar();
  // The target is remembered even when the bar stays where it is. A negative target sets the bar
  // to 0, and 112.6 is rounded to 113.
  if (tixo::profile::media_viewer_rules::stripJumps(stripTarget_, bar->value(), int(items_->size()), w))
    bar->setValue(int(std::lround(std::max(0.0, stripTarget_))));
}

void MediaViewer::toggleMenu() {
  menuVisible_ = !menuVisible_;
  buildChrome();
  // When the menu comes back its strip is a new one at position 0, so it has to be scrolled to the
  // current item again.
  scrollToCenter(current_);
}

void MediaViewer::checkMenuState() {
  // The check comes late after a pan, and by then the page may be a video, with no image to ask.
  if (!image_) return;
  const bool moved = image_->isMoved();
  if (moved && menuVisible_) {
    menuVisible_ = false;
    buildChrome();
  } else if (!moved && !menuVisible_) {
    menuVisible_ = true;
    buildChrome();
    scrollToCenter(current_);
  } else if (chatMode_) {
    // menuVisible_ already fits, but the bar may not: controls built while the image was moved
    // lack it even though the menu counts as visible. Rebuilding puts it back.
    buildChrome();
  }
}

// Finds or fetches a local copy of the GIF, notes its path in the item, in localGifs_ and in the
// chat message, then plays it. If the download gives no file, nothing is noted and the page stays
// as it is.
QCoro::Task<> MediaViewer::initializeCache(int index) {
  tixoDebugPrint(QStringLiteral("_initializeCache(MediaViewer) ") + QString::number(index));
  const QPointer<MediaViewer> self(this);
  tixo::Json& item = (*items_)[index];
  const QString address = itemText(item, "file");
  QString local = itemText(item, "cachedfile");
  // A noted path whose file has since been deleted counts as none and leads to a new download.
  if (!local.isEmpty() && !QFileInfo::exists(local)) local.clear();
  if (local.isEmpty()) {
    auto fetching = tixo::api::dio_helper::getCachedFileFromUrl(address);
    const std::optional<QString> file = co_await fetching;
    if (!self || !file) co_return;
    local = *file;
  }
  // Looked up again instead of using the reference from before the wait, because the shared list
  // may have changed in the meantime.
  tixo::Json& held = (*items_)[index];
  held["cachedfile"] = local.toStdString();
  localGifs_[index] = local;
  // The chat message keeps the path of its copy; a message the pool does
  // not hold is skipped (the GIF shows all the same).
  if (itemText(held, "from") == QLatin1String("CHAT") && held.contains("msgcode")) {
    const QString code = itemText(held, "msgcode");
    for (const ChatMessagePtr& m : VEKO_INTERFACE_INSTANCE().messagePool) {
      if (!m || m->code != code) continue;
      m->editExtras().cachedFilePath = local;
      ChatMessageList one{m};
      tixo::detach(tixo::models::model_chat_message::recordMessege(
                       one, QStringLiteral("_MediaViewerState._initializeCache(#1)"), true,
                       tixo::models::model_chat_message::RecordMessegeOptions{.whenRecored = true}),
                   QStringLiteral("_MediaViewerState._initializeCache"));
      break;
    }
  }
  // The user may have moved to another item during the download; the copy then waits in localGifs_
  // for the next visit.
  if (index == current_ && image_) image_->playGif(local);
}

// --- save and share ---

QCoro::Task<> MediaViewer::openActionSheet() {
  const QPointer<MediaViewer> self(this);
  auto asking = tixo::profile::profile_dialogs::askSheet(
      this, {{getLocalizedLabel(QStringLiteral("save")), getLocalizedLabel(QStringLiteral("share"))},
             getLocalizedLabel(QStringLiteral("cancel"))});
  const int chosen = co_await asking;
  if (!self) co_return;
  // The numbers are positions in the label list, 0 for save and 1 for share; any other answer does
  // nothing. The save is detached, so this task can end before it, while the share is awaited.
  if (chosen == 0) {
    tixo::detach(saveCurrent(), QStringLiteral("MediaViewer._saveImage"));
  } else if (chosen == 1) {
    auto sharing = shareCurrent();
    co_await sharing;
  }
}

// True only when the file has reached the path the user chose. A running save or share, an item
// without address, a failed fetch and a cancelled dialog all give false.
QCoro::Task<bool> MediaViewer::saveCurrent() {
  if (busy_) co_return false;
  // A copy, because the user can page on while the download and the dialog are pending; the save
  // must keep to the item it began with.
  const tixo::Json item = (*items_)[current_];
  const QString address = itemText(item, "file");
  if (address.isEmpty()) co_return false;
  // Set after the early returns, which would otherwise leave it on. From here a viewer that stays
  // open reaches the reset below on every path.
  busy_ = true;
  const QPointer<MediaViewer> self(this);
  const QString sender = item.contains("userinfomation") ? itemText(item, "userinfomation") : QString();

  // The bytes: a whole 200 answer of the address, else the local file or
  // the asset picture. An answer of another status is never saved.
  QString temporary;
  QString contentType;
  bool ok = false;
  const QString folder = tixo::platform::tempDir();
  QDir().mkpath(folder);
  if (isNetworkAddress(address)) {
    auto downloading = tixo::api::downloadToTemporaryFile(QUrl(address), folder, {});
    const tixo::api::FileDownload got = co_await downloading;
    ok = got.ok && got.status == 200;
    // A refused answer can still have left a file behind, which must not stay in the temporary
    // folder.
    if (!ok && !got.temporaryPath.isEmpty()) QFile::remove(got.temporaryPath);
    temporary = got.temporaryPath;
    contentType = QString::fromLatin1(tixo::api::headerValue(got.headers, "content-type"));
    if (!ok) tixoDebugPrint(QStringLiteral("_saveImage() refused: status ") + QString::number(got.status));
  } else {
    temporary =
        QDir(folder).filePath(QStringLiteral(".viewer-save-") + QString::number(tixo::clock::nowMs()));
    if (address.startsWith(QLatin1String("assets/"))) {
      // A painted picture has no file to copy, so it is encoded here. The content type says PNG to
      // match these bytes, even though the asset paths end in ".jpg".
      ok = tixo::profile::media_assets::assetImage(address).save(temporary, "PNG");
      contentType = QStringLiteral("image/png");
    } else {
      ok = QFile::copy(address, temporary);
    }
  }
  // The viewer closed during the download: the file is dropped and no save dialog opens.
  if (!self) {
    if (!temporary.isEmpty()) QFile::remove(temporary);
    co_return false;
  }
  bool saved = false;
  if (ok) {
    // The time in the proposed name is that of the save, not that of the message.
    const QString time = getLocalTimeFormatString(tixo::DateTime::nowUtc().toString());
    const QString name = tixo::profile::media_viewer_rules::proposedSaveName(
        sender, time, tixo::profile::media_viewer_rules::savedExtension(item, contentType));
    auto choosing = tixo::api::dio_helper::downloadPlatform().saveFileDialog(
        QStringLiteral("Please select an output file:"), QDir(tixo::platform::downloadsDir()).filePath(name));
    const std::optional<QString> chosen = co_await choosing;
    if (chosen && !chosen->isEmpty()) {
      // NFC joins letters and marks given separately into single characters, so a Hangul syllable
      // split into its parts becomes one character in the file name.
      const QString target = chosen->normalized(QString::NormalizationForm_C);
      // The user chose this path in the save dialog, which asked before
      // replacing a file there.
      QFile::remove(target);
      // Neither call writes over an existing file, so the target has to be gone before. The copy
      // steps in when the rename fails.
      saved = QFile::rename(temporary, target) || QFile::copy(temporary, target);
    }
  }
  // After a rename nothing is left at this path; after a copy or a cancelled dialog this clears
  // the leftover.
  QFile::remove(temporary);
  if (!self) co_return saved;
  busy_ = false;
  // A cancelled dialog brings neither message, since ok is then true and saved false.
  if (saved) {
    QWidget* context = window();
    tixo::detach(
        tixo::widgets::lib_veko_ui::showVekoCommonSnack(
            context, QSizeF(100, 100), QPointF(context->width() / 2.0 - 50, context->height() / 2.0)),
        QStringLiteral("MediaViewer.showVekoSnack"));
  } else if (!ok) {
    tixo::profile::profile_dialogs::showNotice(
        this, QStringLiteral("사진을 저장하지 못했어요. 잠시 후 다시 시도해주세요."));
  }
  co_return saved;
}

QCoro::Task<> MediaViewer::shareCurrent() {
  if (busy_) co_return;
  busy_ = true;
  const QPointer<MediaViewer> self(this);
  // Copied for the same reason as in saveCurrent: current_ may change during the download.
  const tixo::Json item = (*items_)[current_];
  const QString address = itemText(item, "file");
  const QString name = tixo::profile::media_viewer_rules::shareFileName(item);
  auto downloading = tixo::api::dio_helper::downloadAndSaveFile(address, name);
  const std::optional<QString> path = co_await downloading;
  if (!path) {
    tixoDebugPrint(QStringLiteral("getCachedFile() fileinfo: is null"));
    if (self) {
      // Released on this path too, or the open viewer would refuse every later save and share.
      busy_ = false;
      tixo::profile::profile_dialogs::showNotice(
          this, QStringLiteral("사진을 공유하지 못했어요. 잠시 후 다시 시도해주세요."));
    }
    co_return;
  }
  QString extension = QFileInfo(*path).suffix().toLower();
  tixo::Json shared = tixo::Json::object();
  shared["path"] = path->toStdString();
  shared["thumbnail"] = nullptr;
  shared["duration"] = nullptr;
  shared["type"] = "image";
  // The type follows the file's ending in lower case: "photo.PNG" gives "image/png".
  shared["mimeType"] = ("image/" + extension).toStdString();
  shared["message"] = "사진";
  if (self) NotificationsProvider::setContext(this);
  // If the viewer closed during the download the share still goes ahead, with a null context.
  auto sharing = tixo::socket::api_chatDrive::shareTofriend(self.data(), VEKO_INTERFACE_INSTANCE().userinfo,
                                                            QList<tixo::Json>{shared});
  co_await sharing;
  if (self) busy_ = false;
}

void MediaViewer::close() {
  auto& nav = tixo::shell::navigator();
  // Pops only while the viewer is the top screen, because pop would otherwise close the screen
  // above it. Without a current widget the screen's name decides.
  const bool onTop =
      nav.currentWidget() ? nav.currentWidget() == this : nav.current().name == QLatin1String("MediaViewer");
  if (onTop) nav.pop();
}
