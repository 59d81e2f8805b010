#pragma once
// The rules of the full-screen media viewer that do not need a screen: the
// order of the items, the start position, the strip's scroll offset, the
// thumbnail address and media code of an item, the GIF test, zoom bounds and
// the names and extensions of saved media.
//
// A media item is a map the caller builds and owns (tixo::Json objects in a
// shared list, so the caller sees the keys the viewer writes back).

#include "foundation/json.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace tixo::profile::media_viewer_rules {

// The caller's items; the viewer reads them and writes a few keys back.
using MediaItems = std::shared_ptr<QList<tixo::Json>>;

// Width of one thumbnail cell of the strip.
inline constexpr double kStripCell = 40;
// Zoom bounds of the double tap and the scroll wheel.
inline constexpr double kMinZoom = 0.2;
inline constexpr double kMaxZoom = 10.0;

// The text form of an item's key ("" when absent or null).
QString itemText(const tixo::Json& item, const char* key);

// When the first item has "msgcode", sorts the items in place by "msgcode"
// read as a whole number (0 when it is not one); the order of equal codes
// is kept.
void sortByMessageCode(QList<tixo::Json>& items);
// The start position: index, or, when msgcode is not "undefined", the
// position of the first item with that "msgcode" (-1 when none has it).
int startPosition(const QList<tixo::Json>& items, int index, const QString& msgcode);
// The current index a start position stands for: a negative one is the last.
int currentIndexFor(int start, int count);

// The strip's target offset for item i: i x 40 - (W / 2 - 20), at least 0
// and at most n x 40 - W (which is negative when the strip is narrower than
// the screen, so the upper bound then wins).
double stripOffset(int index, int count, double screenWidth);
// Whether the strip jumps to offset c: when 0 <= c <= n x 40 - W, or when
// it is more than W away from the current offset.
bool stripJumps(double target, double current, int count, double screenWidth);

// The strip's address and the media code of an item. With an empty or
// absent "thumb_w128" the item's "file"; one holding "=null" gets its last
// "="-piece replaced by the code of "file"; otherwise "thumb_w128" itself.
struct Thumbnail {
  QString address;
  QString code;
};
Thumbnail thumbnailOf(const tixo::Json& item);
// The text after the last "=" of a text (the whole text without one).
QString afterLastEquals(const QString& text);

// Stores the default content record in an item without "infomation"; for a
// video item stores "thumb_w64" (the 64-pixel video thumbnail of the code)
// and answers it as the strip's address. Answers the strip's address.
QString settleItem(tixo::Json& item);
// The item's content record says "VIDEO".
bool isVideo(const tixo::Json& item);
// The extension of the last path segment of "file", upper-cased, is ".GIF".
bool isGif(const tixo::Json& item);

// The zoom after a double tap in the initial state: twice the scale,
// bounded; after a scroll-wheel event: scale - 0.01 x dy, bounded.
double doubleTapZoom(double scale);
double wheelZoom(double scale, double dy);

// --- save and share ---

// The extension (without its dot, lower case) of a saved medium: from the
// item's content record, else its file name, else the answer's media type,
// else the address path's last segment; "" when none gives one.
QString savedExtension(const tixo::Json& item, const QString& contentType);
// The proposed name of a desktop save: "Veko_[T].ext" or
// "Veko_<sender>_[T].ext", made a safe base name.
QString proposedSaveName(const QString& sender, const QString& timeText, const QString& extension);
// The name under which a shared medium is downloaded: the item's "filename"
// when present, else the text after the last "=" of "file" (safe form).
QString shareFileName(const tixo::Json& item);

}  // namespace tixo::profile::media_viewer_rules
