/*
 * Turns a message's file attachments into cards the bubble can paint, and carries out what a press
 * on a card or its buttons asks for. buildAttachmentBlocks lays out one row per attachment kind
 * and registers the painters for thumbnails and badges; a press later comes back as an Element,
 * from which attachmentEntryOf finds the attachment again for runAttachmentAction. Two pieces of
 * state shape the cards: the set of messages being downloaded, and the path of the saved file,
 * kept in the message's extras and in the preferences. Both are read while the blocks are built,
 * so a change shows only after a relayout.
 */
#include "bubble/bubble_attachment.h"

#include "api/download_cached.h"
#include "api/download_files.h"
#include "api/download_names.h"
#include "bubble/bubble_media.h"
#include "bubble/bubble_paint.h"
#include "bubble/bubble_style.h"
#include "foundation/api_base.h"
#include "foundation/debug_channels.h"
#include "foundation/folders.h"
#include "foundation/labels.h"
#include "foundation/preferences.h"
#include "platform/file_manager.h"
#include "platform/system_launcher.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/navigator.h"
#include "widgets/pdf_viewer_routes.h"
#include "widgets/profile_thumbnail_defaults.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QUrlQuery>
#include <QWidget>

#include <cmath>
#include <mutex>

namespace tixo::bubble {

namespace {

namespace prefs = tixo::foundation::lib_veko_data_shared_preference;
using models::model_chat_message::kContentArchive;
using models::model_chat_message::kContentDocument;
using models::model_chat_message::kContentExecutable;
using models::model_chat_message::kContentImage;
using models::model_chat_message::kContentSound;
using models::model_chat_message::kContentUndefined;
using models::model_chat_message::kContentVideo;

// The preference group for saved paths, looked up by room code and message code. Reading, writing
// and removing must use the same string, or a recorded file is no longer found.
const QString kFileCachePref = QStringLiteral("chat_FileCache");

constexpr QRgb kCardGround = 0xFFFCFCFE;
constexpr QRgb kPlaceholderGlyph = 0xFFBABABA;
constexpr QRgb kBadgeGround = 0xFFF6F6F6;
constexpr QRgb kButtonInk = 0xFF1E88E5;
constexpr qreal kCardRadius = 13;
constexpr qreal kBadgeRadius = 15;
constexpr qreal kCardPad = 10;

// The messages whose card download runs (the bubble's own flag; a painted
// list keeps no bubble object, so the flag is held here per message).
QSet<const ChatMessage*>& downloading() {
  // Keyed by the object's address, not its code: a second ChatMessage object with the same code
  // counts as not downloading. No lock guards the set, so it must stay on one thread.
  static QSet<const ChatMessage*> set;
  return set;
}

// A map that is no object, a missing key and a value that is no string all give an empty string,
// so callers need only test for emptiness.
QString text(const tixo::Json& map, const char* key) {
  if (!map.is_object()) return {};
  const auto it = map.find(key);
  return it != map.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// The result points into the entry and is valid only as long as the entry lives unchanged. Null
// stands for a missing or malformed block; the callers then fall back to an empty name or a size
// of 0.
const tixo::Json* information(const tixo::Json& entry) {
  if (!entry.is_object()) return nullptr;
  const auto it = entry.find("infomation");
  return it != entry.end() && it->is_object() ? &*it : nullptr;
}

// One decimal, halves away from zero, decided on the decimal digits (1.25
// gives 1.3, although 1.25 x 10 may be stored as 12.4999...).
QString oneDecimal(double x) {
  const QString wide = QString::number(std::fabs(x), 'f', 9);
  const qsizetype dot = wide.indexOf(u'.');
  // Counting in tenths lets the rounding carry into the whole part: 9.96 gives 99 tenths, the next
  // digit 6 raises that to 100, and the result reads "10.0".
  qint64 tenths = wide.left(dot).toLongLong() * 10 + (wide.at(dot + 1).digitValue());
  if (wide.at(dot + 2).digitValue() >= 5) ++tenths;
  QString out = QString::number(tenths / 10) + u'.' + QString::number(tenths % 10);
  return x < 0 ? u'-' + out : out;
}

// Rounds by the first decimal digit, halves away from zero as oneDecimal does: 511.5 gives "512"
// and 0.4 gives "0".
QString noDecimal(double x) {
  const QString wide = QString::number(std::fabs(x), 'f', 9);
  const qsizetype dot = wide.indexOf(u'.');
  qint64 whole = wide.left(dot).toLongLong();
  if (wide.at(dot + 1).digitValue() >= 5) ++whole;
  return (x < 0 ? QStringLiteral("-") : QString()) + QString::number(whole);
}

// Makes a text block before its place is known. The layout reads the block's size() to place what
// stands beside or below it, then hands the same block to an element.
std::shared_ptr<TextBlock> textBlock(const QString& s, qreal size, const QColor& color, qreal width,
                                     int maxLines, bool elide, QFont::Weight weight = QFont::Normal) {
  TextBlock::Options o;
  o.font = bubbleFont(size, weight);
  o.color = color;
  o.width = width;
  o.maxLines = maxLines;
  o.elide = elide;
  return std::make_shared<TextBlock>(s, o);
}

Element textAt(std::shared_ptr<TextBlock> block, const QPointF& at) {
  Element e;
  e.kind = ElementKind::text;
  // Must come before the move below, which leaves the pointer empty.
  e.rect = QRectF(at, block->size());
  e.text = std::move(block);
  return e;
}

// Rounds only the upper corners, since the thumbnail's lower edge meets the divider inside the
// card. Qt counts angles counterclockwise, so the sweeps of -90 run clockwise: from the left side
// to the top, then from the top to the right side.
QPainterPath topRounded(const QRectF& r, qreal radius) {
  QPainterPath path;
  path.moveTo(r.left(), r.bottom());
  path.lineTo(r.left(), r.top() + radius);
  path.arcTo(QRectF(r.left(), r.top(), 2 * radius, 2 * radius), 180, -90);
  path.lineTo(r.right() - radius, r.top());
  path.arcTo(QRectF(r.right() - 2 * radius, r.top(), 2 * radius, 2 * radius), 90, -90);
  path.lineTo(r.right(), r.bottom());
  path.closeSubpath();
  return path;
}

void drawGlyph(QPainter& p, const QString& name, const QColor& color, const QRectF& box) {
  const QPixmap icon = bubbleIcon(name, color, std::min(box.width(), box.height()));
  if (icon.isNull()) return;
  // The size in logical pixels, not in the pixmap's own: on a high-density screen the latter would
  // shift the glyph off centre.
  const QSizeF s = icon.deviceIndependentSize();
  p.drawPixmap(QPointF(box.center().x() - s.width() / 2, box.center().y() - s.height() / 2), icon);
}

}  // namespace

void paintThumbPlaceholder(QPainter& p, const QRectF& area, bool pdf) {
  // At most 64, and 8 clear above and below in low areas: a height of 180 gives 64, a height of 60
  // gives 44. An area 16 high or less draws nothing.
  const qreal side = std::min<qreal>(64, area.height() - 16);
  if (side <= 0) return;
  drawGlyph(p, pdf ? QStringLiteral("pdf") : QStringLiteral("videocam"), QColor::fromRgba(kPlaceholderGlyph),
            QRectF(area.center() - QPointF(side / 2, side / 2), QSizeF(side, side)));
}

namespace {

// The thumbnail area: the picture covering it (centred for videos, from the
// top for PDF pages), a ring while it loads, the kind's placeholder on error,
// the kind's mark over its lower right corner.
void paintAttachmentThumb(QPainter& p, const Element& e, const BubbleLayout&, const PaintContext& c) {
  const PictureSource::Picture pic = c.pictures ? c.pictures->picture(e.address) : PictureSource::Picture{};
  p.save();
  // The picture is scaled to cover the area and so can reach beyond it; the clip cuts that off.
  // Intersecting keeps a clip the painter already has in force, where replacing it could paint
  // outside the visible part.
  p.setClipPath(topRounded(e.rect, kCardRadius), Qt::IntersectClip);
  p.fillRect(e.rect, QColor::fromRgba(kCardGround));
  if (pic.state == PictureSource::State::loaded && pic.image.width() > 0) {
    const QSizeF s = QSizeF(pic.image.size()).scaled(e.rect.size(), Qt::KeepAspectRatioByExpanding);
    // A page of 600 x 800 in an area of 320 x 180 is drawn about 427 high from the top edge, so
    // the head of the page shows. A video frame of 640 x 480 becomes 320 x 240 and starts 30 above
    // the area, losing as much at the top as at the bottom.
    const qreal top = e.tag == 1 ? e.rect.top() : e.rect.center().y() - s.height() / 2;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(e.rect.center().x() - s.width() / 2, top, s.width(), s.height()), pic.image);
  } else if (pic.state == PictureSource::State::failed) {
    paintThumbPlaceholder(p, e.rect, e.tag == 1);
  } else {
    paintRing(p, QRectF(e.rect.center() - QPointF(12, 12), QSizeF(24, 24)), QColor::fromRgba(kOwnBubble), 2,
              c.spinnerAngle);
  }
  // Ends the rounded clip before the corner mark is drawn. The mark has its own save and restore,
  // so that its composition mode does not reach later painting.
  p.restore();
  const bool pdf = e.tag == 1;
  const qreal side = pdf ? 24 : 32;
  p.save();
  // Difference mode sets the pale glyph off against what lies under it, so it stays visible on
  // light pictures as well as dark ones.
  p.setCompositionMode(QPainter::CompositionMode_Difference);
  drawGlyph(p, pdf ? QStringLiteral("pdf") : QStringLiteral("videocam"), QColor(0xFC, 0xFC, 0xFE, 0x80),
            QRectF(e.rect.right() - 5 - side, e.rect.bottom() - 5 - side, side, side));
  p.restore();
}

// The round badge with the kind's glyph, ringed while the file is on its way.
void paintAttachmentBadge(QPainter& p, const Element& e, const BubbleLayout&, const PaintContext& c) {
  const QRectF circle(e.rect.center() - QPointF(kBadgeRadius, kBadgeRadius),
                      QSizeF(2 * kBadgeRadius, 2 * kBadgeRadius));
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(QColor::fromRgba(kBadgeGround));
  p.drawEllipse(circle);
  p.restore();
  // The label holds the glyph's name and the colour its ink, both taken from attachmentLook when
  // the blocks were built.
  drawGlyph(p, e.label, e.color, QRectF(circle.center() - QPointF(10, 10), QSizeF(20, 20)));
  // Tag 1 means busy. The angle comes from the paint context, so the ring turns only as the bubble
  // is repainted with a new angle.
  if (e.tag == 1) paintRing(p, circle, e.color, 1, c.spinnerAngle);
}

// Called at the start of buildAttachmentBlocks, so both painters are registered before an element
// of these kinds exists. The once flag makes later calls cost next to nothing.
void installPainters() {
  static std::once_flag once;
  std::call_once(once, [] {
    setElementPainter(ElementKind::fileThumb, paintAttachmentThumb);
    setElementPainter(ElementKind::fileBadge, paintAttachmentBadge);
  });
}

// The seven kinds a desktop save takes.
bool savable(const QString& kind) {
  static const QSet<QString> kinds{kContentExecutable, kContentUndefined, kContentArchive, kContentVideo,
                                   kContentImage,      kContentSound,     kContentDocument};
  return kinds.contains(kind);
}

// Setting or clearing twice does no harm, as the set holds a message once at most. The cards take
// the flag in only when they are rebuilt, so a relayout has to follow.
void setDownloading(const ChatMessage& message, bool on) {
  if (on) {
    downloading().insert(&message);
  } else {
    downloading().remove(&message);
  }
}

// The room part of the preference key. Reading, recording and removal all go through here and so
// meet the same record.
QString prefRoom(const ChatMessage& m) { return m.roomcode; }

QCoro::Task<> showFailure(QPointer<QWidget> anchor, QString label) {
  // The anchor is a guarded pointer because the widget may be destroyed while a file action waits;
  // the notice is then dropped.
  if (!anchor) co_return;
  QWidget* window = anchor->window();
  // A window without a width falls back to 300 x 300. In a window of 800 x 600 the notice is
  // placed at (350, 300), half of its width of 100 to the left of the middle.
  const QSize screen = window && window->width() > 0 ? window->size() : QSize(300, 300);
  auto showing = widgets::lib_veko_ui::showVekoCommonTextSnack(
      window, label, QSizeF(100, 100), QPointF(screen.width() / 2.0 - 50, screen.height() / 2.0));
  co_await showing;
}

// The desktop save: into the downloads folder under the safe name (or where
// the dialog says when there is no such folder or the user asked for it),
// recorded, then opened as the program would open it.
QCoro::Task<std::optional<QString>> saveDesktop(ChatMessagePtr message, tixo::Json entry, bool askWhere) {
  // The message and entry are held by value, as the coroutine goes on after its caller's own
  // variables may be gone.
  const QString address = text(entry, "file");
  const QString name = attachmentFileName(entry);
  const QString kind = text(entry, "content_type");
  // Left empty, the target makes the download ask for a place; it is filled only when nobody asked
  // for the dialog and the downloads folder exists.
  std::optional<QString> target;
  if (!askWhere) {
    const QString folder = tixo::platform::downloadsDir();
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
      target = api::dio_helper::uniqueSavedPath(folder, name);
  }
  std::optional<api::dio_helper::DownloadResponse> saved;
  try {
    // Opened here, not by the download: a program kind is only shown.
    auto downloading =
        api::dio_helper::downloadAndSaveFile_desktop_with_Caching(target, address, name, false);
    saved = co_await downloading;
  } catch (const std::exception& e) {
    // A failed download is only logged here. The result stays empty and leaves through the same
    // return as a save that gave no path.
    tixoDebugPrint(QString::fromUtf8(e.what()), QStringLiteral("attachment save"));
  }
  if (!saved || saved->requestPath.isEmpty()) co_return std::nullopt;
  // Recorded before opening, so the card counts as saved even if no program can open the file.
  recordCachedAttachmentfile(*message, saved->requestPath);
  // Recording takes the path over only if the file exists. A difference here therefore means that
  // the download reported a path with nothing behind it.
  if (message->extras().cachedFilePath != saved->requestPath) {
    tixoDebugPrint(QStringLiteral("the saved attachment was not found: ") + saved->requestPath);
    co_return std::nullopt;
  }
  auto opening = openSavedAttachment(message, saved->requestPath, kind);
  // The result of opening is not passed on: the returned path says that the file was saved, not
  // that it was opened.
  co_await opening;
  co_return saved->requestPath;
}

}  // namespace

// --- what a card shows ---

// Bytes in the units the file preview uses too (B, KB, MB: bytes, not bits).
QString attachmentSizeText(double n) {
  // The unit is chosen before rounding: 1536 gives "1.5KB" and 500 gives "500B", while 1048575,
  // one byte short of a megabyte, stays in KB and reads "1024.0KB". Zero and negative sizes reach
  // the last line, so 0 reads "0.0KB".
  if (std::isnan(n)) return QStringLiteral("NaN");
  const double m = n / 1048576.0;
  if (m >= 1) return oneDecimal(m) + QStringLiteral("MB");
  const double k = n / 1024.0;
  if (k >= 1) return oneDecimal(k) + QStringLiteral("KB");
  if (n > 0) return noDecimal(n) + u'B';
  return oneDecimal(k) + QStringLiteral("KB");
}

QString attachmentSizeLabel(const tixo::Json& entry) {
  // A missing or non-numeric size counts as 0, so the label is still complete and ends in "0.0KB".
  double n = 0;
  if (const tixo::Json* info = information(entry)) {
    const auto size = info->find("filesize");
    if (size != info->end() && size->is_number()) n = size->get<double>();
  }
  return getLocalizedLabel(QStringLiteral("용량")) + QStringLiteral(": ") + attachmentSizeText(n);
}

QString attachmentDisplayName(const tixo::Json& entry) {
  const tixo::Json* info = information(entry);
  if (!info) return {};
  const QString name = text(*info, "filename");
  // Cuts at the last separator of either style, since the name may come from another system. With
  // no separator both searches give -1, and the cut starts at 0.
  const QString base = name.mid(std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\')) + 1);
  const qsizetype dot = base.lastIndexOf(u'.');
  // Drops only the last extension: "a.tar.gz" becomes "a.tar". A dot in first place does not
  // count, so ".env" keeps its full name instead of becoming empty.
  return dot > 0 ? base.left(dot) : base;
}

QString attachmentExtension(const tixo::Json& entry) {
  const tixo::Json* info = information(entry);
  // Upper case matters beyond the display: the PDF checks compare with "PDF" exactly.
  return info ? text(*info, "extension").toUpper() : QString();
}

QString attachmentFileName(const tixo::Json& entry) {
  const tixo::Json* info = information(entry);
  QString name = info ? text(*info, "filename") : QString();
  // Prefers the name in the information block, then the entry's own, then a fixed word, so the
  // result is never empty. Folder parts are not removed here; savedFileState passes the name
  // through safeBaseName before joining it to a folder.
  if (name.isEmpty()) name = text(entry, "filename");
  return name.isEmpty() ? QStringLiteral("download") : name;
}

AttachmentLook attachmentLook(const QString& kind) {
  if (kind == kContentVideo) return {QStringLiteral("videocam"), QColor::fromRgba(0xFFFFAAAA)};
  if (kind == kContentSound) return {QStringLiteral("sound"), QColor(Qt::black)};
  if (kind == kContentDocument) return {QStringLiteral("document"), QColor::fromRgba(0xFFAAAAFF)};
  if (kind == kContentArchive) return {QStringLiteral("archive"), QColor::fromRgba(0xFFBABABA)};
  if (kind == kContentExecutable) return {QStringLiteral("apps"), QColor::fromRgba(0xFFBABFBF)};
  // Takes whatever has no look of its own, including images, undefined files and kinds this code
  // does not know.
  return {QStringLiteral("cloud_download"), QColor::fromRgba(0xFFE066E5)};
}

QString attachmentThumbnailAddress(const tixo::Json& entry) {
  const QString kind = text(entry, "content_type");
  // The entry's own "filename" identifies the file in the request, not the one in the information
  // block that the card shows.
  const QString code = text(entry, "filename");
  QString type;
  if (kind == kContentVideo) type = QStringLiteral("video_thumb");
  if (kind == kContentDocument && attachmentExtension(entry) == QLatin1String("PDF"))
    type = QStringLiteral("pdf_thumb");
  // An empty address means that there is no preview, and buildAttachmentBlocks then leaves out the
  // picture and its divider.
  if (type.isEmpty()) return {};
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("type"), type);
  query.addQueryItem(QStringLiteral("code"), code);
  return tixo::api::apiUrl(QStringLiteral("getimage"), query).toString();
}

bool attachmentIsLaunchable(const QString& path, const QString& contentKind) {
  // Both checks must agree, one judging path and kind, the other the path alone. If either
  // objects, openSavedAttachment shows the file in its folder instead of starting it.
  return !api::dio_helper::isLaunchRefused(path, contentKind) && !tixo::platform::isExecutableKind(path);
}

// --- where the message's file was saved ---

SavedFileState savedFileState(ChatMessage& m, const tixo::Json& entry) {
  SavedFileState state;
  // The preferences are read only while the message holds no path. A path found there is kept in
  // the extras, so later layouts skip the lookup.
  if (!m.extras().cachedFilePath) {
    const QString recorded = prefs::getVekoPreferString(kFileCachePref, prefRoom(m), m.code);
    if (!recorded.isEmpty()) {
      if (QFileInfo::exists(recorded)) {
        m.editExtras().cachedFilePath = recorded;
      } else {
        m.editExtras().cachedFilePath.reset();
        // The recorded file has been moved or deleted. Dropping the record spares later layouts
        // the same futile check.
        prefs::removeVekoPreferRecord(kFileCachePref, prefRoom(m), m.code);
      }
    }
  }
  // Existence is tested on each call, not only when the path is first read, so a file deleted
  // while the program runs turns its card back to the save buttons at the next layout.
  if (const std::optional<QString>& cached = m.extras().cachedFilePath;
      cached && !cached->isEmpty() && QFileInfo::exists(*cached)) {
    state.cached = true;
    state.path = *cached;
    return state;
  }
  // Without a saved file the path is only the place in the downloads folder the name would lead
  // to, or empty if there is no such folder. It says nothing about a file being there, so test
  // `cached` before using it.
  const QString folder = tixo::platform::downloadsDir();
  if (!folder.isEmpty())
    state.path = QDir(folder).filePath(api::dio_helper::safeBaseName(attachmentFileName(entry)));
  return state;
}

void recordCachedAttachmentfile(ChatMessage& m, const QString& path) {
  // Only a path that exists is recorded. Otherwise the stored record is removed, while the path in
  // the extras stays as it was; saveDesktop relies on that to notice a missing file.
  if (!path.isEmpty() && QFileInfo::exists(path)) {
    m.editExtras().cachedFilePath = path;
    prefs::setVekoPreferString(kFileCachePref, prefRoom(m), m.code, path);
    tixoDebugCHATMSG(QStringLiteral("RUNTIME_RECORD.recordCachedAttachmentfile() ") + path + u' ' + m.code +
                     u' ' + m.roomcode + u' ' + m.usercode);
    return;
  }
  prefs::removeVekoPreferRecord(kFileCachePref, prefRoom(m), m.code);
}

bool isDownloadingAttachment(const ChatMessage& message) { return downloading().contains(&message); }

// --- the blocks ---

AttachmentBlocks buildAttachmentBlocks(const VekoChatBubble& b, const BubbleEnv& env, qreal W) {
  // Lays out one row per kind, with cards of width W from left to right, 8 apart, and rows 5
  // apart. Positions are relative to the block's own top left corner.
  installPainters();
  AttachmentBlocks out;
  ChatMessage& m = *b.chatMessage;
  // A message still being sent is known by its code. It shows the same ring as a download and
  // likewise leaves out the extension.
  const bool sending = m.code.contains(QLatin1String("temporary_code"));
  const bool busy = sending || isDownloadingAttachment(m);
  qreal y = 0;
  qreal widest = 0;
  for (const QString& kind : attachmentKindsOf(m)) {
    const ChatMessage::EntryList& list = std::as_const(m).attachmentsOfKind(kind);
    qreal x = b.isMine ? 0 : 8;
    qreal rowHeight = 0;
    int index = -1;
    for (const tixo::Json& entry : list) {
      // Counted before the check that skips malformed entries: the index must remain the position
      // in the full list, because attachmentEntryOf uses it to find the entry again.
      ++index;
      const QString entryKind = text(entry, "content_type");
      if (!entry.is_object() || !entry.contains("content_type")) continue;
      const SavedFileState saved = savedFileState(m, entry);
      const AttachmentLook look = attachmentLook(entryKind);
      const QString thumb = attachmentThumbnailAddress(entry);
      // Remembers a position, not a reference: the elements pushed after the card may make the
      // container move its storage.
      const qsizetype first = qsizetype(out.elements.size());
      Element card;
      card.kind = ElementKind::fileCard;
      card.action = Action::fileOpen;
      // The height is unknown until the texts are measured; the bottom edge is set at the end of
      // the loop.
      card.rect = QRectF(x, y, W, 0);
      card.color = QColor::fromRgba(kCardGround);
      card.radius = kCardRadius;
      card.shadow = true;
      card.label = kind;
      card.tag = index;
      out.elements.push_back(card);
      qreal cy = y;
      if (!thumb.isEmpty()) {
        Element picture;
        picture.kind = ElementKind::fileThumb;
        picture.action = Action::fileOpen;
        picture.rect = QRectF(x, cy, W, W * 9 / 16);
        picture.address = thumb;
        picture.tag = entryKind == kContentDocument ? 1 : 0;
        picture.label = kind;
        out.elements.push_back(picture);
        // Collects the thumbnail addresses beside the elements, so the caller gets them without
        // searching the elements.
        out.addresses << thumb;
        cy += W * 9 / 16;
        Element line;
        line.kind = ElementKind::divider;
        line.rect = QRectF(x, cy, W, 0.5);
        line.color = QColor(128, 128, 128, 64);
        out.elements.push_back(line);
        cy += 0.5;
      }
      cy += kCardPad;
      // The badge and, when nothing is under way, the extension under it.
      Element badge;
      badge.kind = ElementKind::fileBadge;
      badge.rect = QRectF(x + kCardPad, cy, 2 * kBadgeRadius, 2 * kBadgeRadius);
      badge.label = look.icon;
      badge.color = look.color;
      badge.tag = busy ? 1 : 0;
      out.elements.push_back(badge);
      qreal leadBottom = cy + 2 * kBadgeRadius;
      const QString extension = attachmentExtension(entry);
      if (!busy && !extension.isEmpty()) {
        // 38 wide, 8 more than the badge, so a longer extension may stand out a little on both
        // sides; the next line centres it under the badge.
        auto ext = textBlock(extension, 8, QColor(0, 0, 0, 128), 2 * kBadgeRadius + 8, 1, true);
        const qreal ex = x + kCardPad + kBadgeRadius - ext->size().width() / 2;
        out.elements.push_back(textAt(ext, QPointF(ex, leadBottom + 2)));
        leadBottom += 2 + ext->size().height();
      }
      const qreal textLeft = x + kCardPad + 2 * kBadgeRadius + 10;
      // With W = 260 the text starts 50 from the card's left edge and has 200 to its right
      // padding. The lower bound of 20 keeps the width positive on very narrow cards.
      const qreal textWidth = std::max<qreal>(20, x + W - kCardPad - textLeft);
      auto name = textBlock(attachmentDisplayName(entry), 12, Qt::black, textWidth, 4, true);
      out.elements.push_back(textAt(name, QPointF(textLeft, cy)));
      qreal ty = cy + name->size().height() + 5;
      auto size = textBlock(attachmentSizeLabel(entry), 10, QColor(0, 0, 0, 128), textWidth, 1, true);
      out.elements.push_back(textAt(size, QPointF(textLeft, ty)));
      ty += size->size().height();
      if (env.desktop) {
        ty += 5;
        const QString firstText =
            getLocalizedLabel(saved.cached ? QStringLiteral("file_open") : QStringLiteral("file_save"));
        const QString secondText =
            getLocalizedLabel(saved.cached ? QStringLiteral("file_show") : QStringLiteral("file_save_as"));
        auto one = textBlock(firstText, 12, QColor::fromRgba(kButtonInk), textWidth, 1, false);
        auto two = textBlock(secondText, 12, QColor::fromRgba(kButtonInk), textWidth, 1, false);
        constexpr qreal kButtonHeight = 24;
        const qreal w2 = two->size().width() + 10;
        const qreal w1 = one->size().width() + 10;
        const qreal right = x + W - kCardPad;
        // Placed from the right edge inwards: with the right edge at 250 and widths of 60 and 50,
        // the second button starts at 190 and the first at 137.5, leaving a gap of 2.5. Wide
        // labels stop 5 left of the text column, so they do not run into the badge.
        for (const auto& [block, left, width, action] :
             {std::tuple{two, right - w2, w2, Action::fileSecond},
              std::tuple{one, right - w2 - 2.5 - w1, w1, Action::fileFirst}}) {
          Element button;
          button.kind = ElementKind::button;
          button.action = action;
          button.rect = QRectF(std::max(textLeft - 5, left), ty, width, kButtonHeight);
          button.text = block;
          // Kind and index together lead from the pressed button back to its entry in
          // attachmentEntryOf.
          button.label = kind;
          button.tag = index;
          out.elements.push_back(button);
        }
        ty += kButtonHeight;
      }
      // The text column and the badge column grow separately; the lower of the two decides where
      // the card ends.
      const qreal cardBottom = std::max(ty, leadBottom) + kCardPad;
      out.elements[std::size_t(first)].rect.setBottom(cardBottom);
      rowHeight = std::max(rowHeight, cardBottom - y);
      x += W + 8;
    }
    // A kind with an empty list takes up no row and no gap.
    if (index < 0) continue;
    // The row ends in a blank of 8 after its last card.
    widest = std::max(widest, x);
    y += rowHeight + 5;
  }
  // Takes off the gap added after the last row. With no rows at all y is 0, and the bound keeps
  // the height from becoming -5.
  out.size = QSizeF(widest, std::max<qreal>(y - 5, 0));
  return out;
}

std::optional<tixo::Json> attachmentEntryOf(const ChatMessage& message, const Element& element) {
  // The element may stem from a layout older than the message's present list, so its index is
  // checked against the list as it is now. The result is a copy and stays valid if the list
  // changes while an action waits.
  if (element.label.isEmpty() || element.tag < 0) return std::nullopt;
  const ChatMessage::EntryList& list = message.attachmentsOfKind(element.label);
  if (std::size_t(element.tag) >= std::size_t(list.size())) return std::nullopt;
  return *(list.begin() + element.tag);
}

// --- what a card does ---

QCoro::Task<bool> openSavedAttachment(ChatMessagePtr message, QString path, QString contentKind) {
  // Refuses a second opening of the same message while the first still waits for the system. The
  // flag is set before the first wait, so two quick presses cannot both get through.
  if (!message || message->isProcessing) co_return false;
  message->isProcessing = true;
  // Stays false when the file is gone or the system did not take it; callers use this to show the
  // failure notice.
  bool handed = false;
  if (QFileInfo::exists(path)) {
    if (attachmentIsLaunchable(path, contentKind)) {
      auto opening = tixo::platform::systemLauncher().openFile(path);
      handed = co_await opening;
    } else {
      tixoDebugDIO(QStringLiteral("not launched (executable kind), shown in its folder: ") + path);
      auto revealing = tixo::platform::fileManager().revealInFolder(path);
      handed = co_await revealing;
    }
  }
  message->isProcessing = false;
  co_return handed;
}

QCoro::Task<bool> revealSavedAttachment(QString path, QPointer<QWidget> anchor) {
  auto revealing = tixo::platform::fileManager().revealInFolder(path);
  const bool shown = co_await revealing;
  if (!shown) {
    tixoDebugPrint(QStringLiteral("Explorer를 열 수 없습니다: ") + path);
    auto failing = showFailure(anchor, getLocalizedLabel(QStringLiteral("실패.")));
    co_await failing;
    co_return false;
  }
  tixoDebugPrint(QStringLiteral("Explorer에서 파일 열기 성공: ") + path + u'!');
  co_return true;
}

QCoro::Task<> runAttachmentAction(ChatMessagePtr message, Element element, AttachmentContext context) {
  if (!message) co_return;
  const std::optional<tixo::Json> found = attachmentEntryOf(*message, element);
  if (!found) co_return;
  const tixo::Json entry = *found;
  const QString kind = text(entry, "content_type");
  // Taken once, before the first wait: the branches below act on the state at the time of the
  // press.
  const SavedFileState saved = savedFileState(*message, entry);
  // The callback may be empty. Capturing the context by reference works because it is a by-value
  // parameter and lives as long as this coroutine.
  const auto relayout = [&context] {
    if (context.relayout) context.relayout();
  };

  if (!context.desktop) {
    // Phones: a tap downloads the file and then shows it.
    if (element.action != Action::fileOpen || isDownloadingAttachment(*message)) co_return;
    static const QSet<QString> handled{kContentDocument, kContentImage,      kContentSound,    kContentVideo,
                                       kContentArchive,  kContentExecutable, kContentUndefined};
    if (!handled.contains(kind)) co_return;
    // Set before the first wait, so another tap during the download ends at the check above.
    setDownloading(*message, true);
    relayout();
    try {
      // PDF documents go to the viewer inside the program, which needs the download's response;
      // the other kinds are left whole to CachedDownloadProcessor.
      if (kind == kContentDocument && attachmentExtension(entry) == QLatin1String("PDF")) {
        auto downloading =
            api::dio_helper::downloadAndSaveFile_with_Caching(text(entry, "file"), attachmentFileName(entry));
        const api::dio_helper::DownloadResponse response = co_await downloading;
        // Cleared before the viewer opens, because this path returns early and does not reach the
        // clearing below.
        setDownloading(*message, false);
        relayout();
        recordCachedAttachmentfile(*message, response.requestPath);
        tixo::shell::navigator().push(pdfViewerArgs(response, attachmentFileName(entry)));
        co_return;
      }
      auto processing = api::dio_helper::CachedDownloadProcessor(entry);
      co_await processing;
    } catch (const std::exception& e) {
      tixoDebugPrint(QString::fromUtf8(e.what()), QStringLiteral("attachment download"));
    }
    // Reached after success and after a caught failure alike, so a failed download does not leave
    // the ring turning.
    setDownloading(*message, false);
    relayout();
    if (kind == kContentVideo && context.openMedia) context.openMedia();
    co_return;
  }

  switch (element.action) {
    case Action::fileOpen:
      // A tap on a saved card opens it as "열기" does, and says so when
      // nothing could.
      if (saved.cached && !message->isProcessing) {
        auto opening = openSavedAttachment(message, saved.path, kind);
        const bool opened = co_await opening;
        if (!opened) {
          auto failing = showFailure(context.anchor, QStringLiteral("실패."));
          co_await failing;
        }
      }
      break;
    case Action::fileFirst:
      if (saved.cached) {
        if (message->isProcessing) break;
        auto opening = openSavedAttachment(message, saved.path, kind);
        const bool opened = co_await opening;
        if (!opened) {
          auto failing = showFailure(context.anchor, QStringLiteral("실패."));
          co_await failing;
        }
      } else if (!isDownloadingAttachment(*message) && savable(kind)) {
        // The first relayout brings up the ring. The one after the save reads the saved state
        // afresh, so the buttons change from saving to opening and showing.
        setDownloading(*message, true);
        relayout();
        auto saving = saveDesktop(message, entry, false);
        co_await saving;
        setDownloading(*message, false);
        relayout();
      }
      break;
    case Action::fileSecond:
      if (saved.cached) {
        auto revealing = revealSavedAttachment(saved.path, context.anchor);
        co_await revealing;
      } else {
        auto saving = saveDesktop(message, entry, true);
        co_await saving;
        setDownloading(*message, false);
        relayout();
      }
      break;
    default:
      break;
  }
}

}  // namespace tixo::bubble
