/*
 * Shows a room's pictures, videos or documents as tiles in a strip that scrolls sideways, all
 * painted on one content widget. tileRect() holds the geometry that painting and hit testing
 * share, and contentSize() must agree with it. Painting also drives loading: a picture tile gets
 * its loader when it is first exposed, the loader's state changes ask for a repaint, and a timer
 * keeps spinners turning. Clicks go from the content widget to tapTile(), which calls the
 * callbacks in args_. The item list is shared with the caller, while addresses and loaders are
 * kept by tile index.
 */
#include "chatroom/room_media_strips.h"

#include "chatroom/room_page_parts.h"
#include "chatroom/room_settings_rules.h"
#include "foundation/async.h"
#include "foundation/date_format.h"
#include "foundation/json_write.h"
#include "foundation/labels.h"
#include "platform/file_manager.h"
#include "state/veko_interface_provider.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/profile_thumbnail_defaults.h"
#include "widgets/profile_thumbnail_loader.h"
#include "widgets/profile_thumbnail_picture.h"
#include "widgets/veko_icons.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

namespace tixo::chatroom {

namespace {

// A value that isn't an object, a missing key and a null all give an empty string, so callers can
// chain lookups without checks of their own.
QString textOf(const tixo::Json& map, const char* key) {
  if (!map.is_object()) return QString();
  const auto it = map.find(key);
  if (it == map.end() || it->is_null()) return QString();
  return tixo::valueText(*it);
}

QString infoText(const tixo::Json& item, const char* key) {
  if (!item.is_object() || !item.contains("infomation")) return QString();
  return textOf(item["infomation"], key);
}

// The message's saved copy, when it still exists.
std::optional<QString> savedCopyOf(const QString& msgcode) {
  // The search stops at the first message with this code, even if its file has gone. It runs for
  // every document tile painted on the desktop, so it has to stay cheap.
  for (const ChatMessagePtr& m : std::as_const(VEKO_INTERFACE_INSTANCE().messagePool)) {
    if (!m || m->code != msgcode) continue;
    const std::optional<QString>& cached = m->extras().cachedFilePath;
    if (cached && !cached->isEmpty() && QFileInfo::exists(*cached)) return cached;
    return std::nullopt;
  }
  return std::nullopt;
}

// The saved file selected in its folder, in the desktop's file manager (the
// same way as the chat's file cards): the web launcher takes no folders.
QCoro::Task<> revealSaved(QString path, QPointer<QWidget> anchor) {
  // The path is held by value and the widget by a guarded pointer because this coroutine can
  // outlive the click that started it. The anchor is checked again after the wait, as the strip
  // may have been closed meanwhile.
  auto revealing = tixo::platform::fileManager().revealInFolder(path);
  const bool shown = co_await revealing;
  if (!shown && anchor) showRoomShortText(anchor, QStringLiteral("실패"));
}

constexpr qreal kPictureGap = 2.5;
constexpr qreal kDocumentRowGap = 5;

}  // namespace

// The widget that the scroll area moves. It keeps the pressed and hovered tile and leaves
// geometry, painting and taps to the strip. Mouse tracking is on because hover has to follow the
// pointer with no button held.
class MediaStrip::Content : public QWidget {
 public:
  explicit Content(MediaStrip* strip) : QWidget(strip), strip_(strip) { setMouseTracking(true); }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter p(this);
    strip_->paintTiles(p, event->rect());
  }
  void mousePressEvent(QMouseEvent* event) override {
    pressed_ = hit(event->position());
    event->accept();
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    const int at = hit(event->position());
    // A tap counts only if press and release hit the same tile, so dragging off cancels it. The
    // test for 0 or more is needed because a press and a release in gaps are both -1 and would
    // match.
    if (at >= 0 && at == pressed_) {
      // The document card's "파일위치" link opens the folder instead.
      if (strip_->args_.kind == StripKind::documents && strip_->showsFileLocation(at) &&
          linkRect(at).contains(event->position())) {
        showLocation(at);
      } else {
        strip_->tapTile(at);
      }
    }
    pressed_ = -1;
    event->accept();
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    const int at = hit(event->position());
    // Repaints only when the pointer enters another tile or a gap, not on each move.
    if (at != hover_) {
      hover_ = at;
      update();
    }
  }
  void leaveEvent(QEvent*) override {
    hover_ = -1;
    update();
  }

 public:
  // Gives the tile under the point, or -1 for a gap, an empty strip or no list. Document tiles
  // touch side by side, and a point on the shared edge goes to the lower index.
  int hit(QPointF point) const {
    const int n = strip_->args_.items ? int(strip_->args_.items->size()) : 0;
    for (int i = 0; i < n; ++i) {
      if (strip_->tileRect(i).contains(point)) return i;
    }
    return -1;
  }
  // A band 20 high across the whole tile, ending 20 above its bottom: in a tile 100 high it runs
  // from 60 to 80.
  QRectF linkRect(int index) const {
    const QRectF tile = strip_->tileRect(index);
    return QRectF(tile.left(), tile.bottom() - 40, tile.width(), 20);
  }
  void showLocation(int index) {
    // at() relies on the caller having checked list and index through showsFileLocation(). The
    // copy is looked up again here because the file can disappear between the two calls.
    const std::optional<QString> saved = savedCopyOf(textOf(strip_->args_.items->at(index), "msgcode"));
    if (!saved) return;
    tixo::detach(revealSaved(*saved, QPointer<QWidget>(this)), QStringLiteral("room strip: file location"));
  }
  int hover_ = -1;

 private:
  MediaStrip* strip_;
  int pressed_ = -1;
};

MediaStrip::MediaStrip(MediaStripArgs args, QWidget* parent)
    : QScrollArea(parent),
      args_(std::move(args)),
      content_(new Content(this)),
      frame_(new tixo::Timer(this)) {
  setObjectName(args_.kind == StripKind::images   ? QStringLiteral("image_strip")
                : args_.kind == StripKind::videos ? QStringLiteral("video_strip")
                                                  : QStringLiteral("document_strip"));
  // tileRect() and contentSize() divide by the row count, so it is raised to at least 1 before the
  // content is first sized below.
  if (args_.rowCount < 1) args_.rowCount = 1;
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setWidget(content_);
  // The content keeps the size it is given, so the scroll range matches the tiles and not the
  // viewport.
  setWidgetResizable(false);
  viewport()->setAutoFillBackground(false);
  content_->setAutoFillBackground(false);
  frame_->setInterval(tixo::widgets::kAnimationFrame);
  // Each tick only asks for a repaint; paintTiles() starts the timer and decides when it stops.
  connect(frame_, &tixo::Timer::timeout, content_, qOverload<>(&QWidget::update));
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, content_, qOverload<>(&QWidget::update));
  content_->resize(contentSize().toSize());
}

qreal MediaStrip::tileSide() const {
  if (args_.kind == StripKind::documents) return std::max<qreal>(1, args_.tileExtent);
  // 64 per row, the gaps taken from the tiles.
  return 64 - kPictureGap;
}

// Tiles fill a column from top to bottom before the next one starts. With two rows, index 5 is
// column 2, row 1, which for pictures is x = 2 * 64 = 128 and y = 64. Document columns have no gap
// between them, only their rows do.
QRectF MediaStrip::tileRect(int index) const {
  const int rows = args_.rowCount;
  const int column = index / rows;
  const int row = index % rows;
  const qreal side = tileSide();
  if (args_.kind == StripKind::documents) {
    return QRectF(column * side, row * (side + kDocumentRowGap), side, side);
  }
  return QRectF(column * (side + kPictureGap), row * (side + kPictureGap), side, side);
}

QSizeF MediaStrip::contentSize() const {
  const int n = args_.items ? int(args_.items->size()) : 0;
  // Rounds up, so a part-filled column counts: 5 items in 2 rows make (5 + 1) / 2 = 3 columns. For
  // pictures that is 3 * 61.5 + 2 * 2.5 = 189.5 wide and 125.5 high. No items give a width of 1.
  const int columns = (n + args_.rowCount - 1) / args_.rowCount;
  const qreal side = tileSide();
  const qreal gap = args_.kind == StripKind::documents ? 0 : kPictureGap;
  const qreal rowGap = args_.kind == StripKind::documents ? kDocumentRowGap : kPictureGap;
  return QSizeF(std::max<qreal>(1, columns * side + std::max(0, columns - 1) * gap),
                args_.rowCount * side + (args_.rowCount - 1) * rowGap);
}

void MediaStrip::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  // The item count is read anew, so a resize also picks up a list that has grown or shrunk.
  content_->resize(contentSize().toSize());
}

QString MediaStrip::tileAddress(int index) {
  if (!args_.items || index < 0 || index >= args_.items->size()) return QString();
  // Worked out once per index. An empty address is kept too and isn't tried again.
  if (const auto it = addresses_.constFind(index); it != addresses_.cend()) return *it;
  tixo::Json& item = (*args_.items)[index];
  QString address;
  if (args_.kind == StripKind::videos) {
    address = settings::videoThumbnailAddress(item);
  } else {
    // The small picture is preferred, and the full file is used when the item has none.
    const QString thumb = textOf(item, "thumb_w128");
    address = thumb.isEmpty() ? textOf(item, "file") : thumb;
  }
  addresses_.insert(index, address);
  return address;
}

// True only on the desktop and only while the saved file exists, so the link can come or go
// between two repaints. The index is checked here for the callers.
bool MediaStrip::showsFileLocation(int index) const {
  if (!args_.desktop || !args_.items || index < 0 || index >= args_.items->size()) return false;
  return savedCopyOf(textOf(args_.items->at(index), "msgcode")).has_value();
}

QString MediaStrip::cardTimeText(int index) const {
  if (!args_.items || index < 0 || index >= args_.items->size()) return {};
  const tixo::DateTime when =
      foundation::lib_veko_data_foundation::GetDateTimeFromString(textOf(args_.items->at(index), "time"));
  return foundation::lib_veko_data_foundation::vekoChatListTimeFormat(when).trimmed();
}

void MediaStrip::tapTile(int index) {
  if (!args_.items || index < 0 || index >= args_.items->size()) return;
  // A copy, not a reference: the callbacks get the shared list and may change it while the item is
  // still in use.
  const tixo::Json item = args_.items->at(index);
  switch (args_.kind) {
    case StripKind::images:
      if (args_.onOpenMedia) args_.onOpenMedia(args_.items, textOf(item, "msgcode"));
      break;
    case StripKind::videos:
      // On the desktop a video opens as an attachment, elsewhere in the viewer. Without the
      // matching callback the tap does nothing.
      if (args_.desktop) {
        if (args_.onOpenAttachment) args_.onOpenAttachment(item);
      } else if (args_.onOpenMedia) {
        args_.onOpenMedia(args_.items, textOf(item, "msgcode"));
      }
      break;
    case StripKind::documents:
      if (args_.onOpenAttachment) args_.onOpenAttachment(item);
      break;
  }
}

// Goes to the end of the range as it stands now, so the content must already have its size.
void MediaStrip::scrollToEnd() { horizontalScrollBar()->setValue(horizontalScrollBar()->maximum()); }

void MediaStrip::wheelEvent(QWheelEvent* event) {
  const Qt::KeyboardModifiers held = event->modifiers();
  const int dy = event->angleDelta().y();
  // With Shift or Ctrl held, the vertical wheel moves the strip sideways, one pixel per unit of
  // the delta; setValue() keeps the result within the range. Accepting the event stops the page
  // from scrolling as well.
  if ((held & (Qt::ShiftModifier | Qt::ControlModifier)) && dy != 0) {
    QScrollBar* bar = horizontalScrollBar();
    bar->setValue(bar->value() + dy);
    event->accept();
    return;
  }
  event->ignore();  // the page scrolls
}

void MediaStrip::paintTiles(QPainter& p, const QRect& exposed) {
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::SmoothPixmapTransform, true);
  bool spinning = false;
  const int n = args_.items ? int(args_.items->size()) : 0;
  for (int i = 0; i < n; ++i) {
    const QRectF tile = tileRect(i);
    // Tiles outside the exposed area are skipped, and this is also what delays loading: a picture
    // that hasn't been scrolled into view has no loader yet.
    if (!tile.intersects(exposed)) continue;
    if (args_.kind == StripKind::documents) {
      paintDocument(p, i, tile);
      continue;
    }
    paintPicture(p, i, tile);
    // Asked after the tile is painted, since painting may just have started the load.
    if (auto* pic = pictures_.value(i); pic && pic->state() == tixo::widgets::NetworkPicture::State::loading)
      spinning = true;
  }
  if (spinning && !frame_->isActive()) frame_->start();
  if (!spinning) frame_->stop();
}

void MediaStrip::paintPicture(QPainter& p, int index, const QRectF& tile) {
  using S = tixo::widgets::NetworkPicture::State;
  tixo::widgets::NetworkPicture* pic = pictures_.value(index);
  if (!pic) {
    // First time in view: start loading now.
    pic = new tixo::widgets::NetworkPicture(this);
    // Connected before load(), so that a change of state during the call isn't missed. The loader
    // is a child of the strip and goes with it.
    connect(pic, &tixo::widgets::NetworkPicture::stateChanged, content_, qOverload<>(&QWidget::update));
    pictures_.insert(index, pic);
    pic->load(tileAddress(index));
  }
  p.save();
  // The clip keeps the picture inside its tile; restore() lifts it again before the next tile is
  // painted.
  p.setClipRect(tile);
  switch (pic->state()) {
    case S::loaded:
      tixo::widgets::drawCover(p, pic->image(), tile);
      if (args_.kind == StripKind::videos) {
        const QPixmap play = VekoIcons::tinted(QStringLiteral("play_circle"), Qt::white, QSize(24, 24));
        // Half of the 24-pixel icon is taken off, which centres it on the tile.
        p.drawPixmap(tile.center() - QPointF(12, 12), play);
      }
      break;
    case S::failed: {
      p.fillRect(tile, QColor(0xEE, 0xF1, 0xF5));
      const QPixmap mark =
          VekoIcons::tinted(QStringLiteral("broken_image"), QColor(0x9E, 0x9E, 0x9E), QSize(24, 24));
      p.drawPixmap(tile.center() - QPointF(12, 12), mark);
      break;
    }
    case S::idle:
    case S::loading:
      p.fillRect(tile, QColor(0xEE, 0xF1, 0xF5));
      tixo::widgets::paintSpinner(p, tile.center(), tixo::clock::monotonicMs());
      break;
  }
  p.restore();
}

// Reads the list unchecked: paintTiles() passes only indices below its size.
void MediaStrip::paintDocument(QPainter& p, int index, const QRectF& tile) {
  const tixo::Json& item = args_.items->at(index);
  const QRectF card = tile.adjusted(2, 0, -2, 0);
  p.save();
  p.setPen(QPen(QColor::fromRgba(0xFFDADADAu), 0.75));
  p.setBrush(Qt::white);
  p.drawRoundedRect(card, 3, 3);
  // The hover tint goes over the white card but under the texts, which are drawn later.
  if (content_->hover_ == index) {
    p.setPen(Qt::NoPen);
    QColor tint = QColor::fromRgba(0xFF6EA9E6u);
    tint.setAlpha(50);
    p.setBrush(tint);
    p.drawRoundedRect(card, 5, 5);
  }
  const QFont nameFont = widgets::lib_veko_ui::vekoFont(11);
  const QRectF inner = card.adjusted(8, 8, -8, -8);
  const qreal lineHeight = QFontMetricsF(nameFont).height();
  const int maxLines = std::clamp(int((inner.height() - 34) / lineHeight), 1, 10);
  const QStringList lines = textLines(infoText(item, "filename"), nameFont, inner.width(), maxLines);
  p.setFont(nameFont);
  p.setPen(Qt::black);
  for (int i = 0; i < lines.size(); ++i)
    p.drawText(QRectF(inner.left(), inner.top() + i * lineHeight, inner.width(), lineHeight),
               Qt::AlignLeft | Qt::AlignVCenter, lines.at(i));

  // Bottom right: the link, then the extension and the time.
  const qreal right = card.right() - (args_.desktop ? 24 : 12) + 8;
  const QFont small = widgets::lib_veko_ui::vekoFont(10);
  const QFontMetricsF sm(small);
  const QString time = cardTimeText(index);
  const QString ext = infoText(item, "extension");
  const qreal baseY = card.bottom() - 5 - sm.height();
  p.setFont(small);
  p.setPen(QColor(0x75, 0x75, 0x75));
  // This line is laid out from the right: the time ends at the right edge, 16 inside the card on
  // the desktop and 4 elsewhere, and the extension ends 5 before the time starts. Both widths are
  // measured, so a longer time pushes the extension left.
  const qreal timeWidth = sm.horizontalAdvance(time);
  p.drawText(QRectF(right - timeWidth, baseY, timeWidth, sm.height()), Qt::AlignRight | Qt::AlignVCenter,
             time);
  const qreal extWidth = sm.horizontalAdvance(ext);
  p.drawText(QRectF(right - timeWidth - 5 - extWidth, baseY, extWidth, sm.height()),
             Qt::AlignRight | Qt::AlignVCenter, ext);
  // The link stands directly above the time, its bottom at baseY. The same check guards the click,
  // so the link reacts only where it can also be drawn.
  if (showsFileLocation(index)) {
    const QFont link = widgets::lib_veko_ui::vekoFont(12);
    const QFontMetricsF lm(link);
    p.setFont(link);
    p.setPen(QColor::fromRgba(0xFF1E88E5u));
    const QString label = getLocalizedLabel(QStringLiteral("파일위치"));
    const qreal w = lm.horizontalAdvance(label);
    p.drawText(QRectF(right - w, baseY - lm.height(), w, lm.height()), Qt::AlignRight | Qt::AlignVCenter,
               label);
  }
  p.restore();
}

}  // namespace tixo::chatroom
