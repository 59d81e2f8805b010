/*
 * Works on JSON media items and plain numbers and keeps no state between calls apart from one
 * compiled pattern. Item values are read through member, mostly by way of itemText, so an absent
 * key, a JSON null and an item that is no object all look the same to the rules. A position from
 * startPosition holds for the list order at that moment, so sortByMessageCode has to run first;
 * currentIndexFor then turns the position into an index, and stripOffset and stripJumps place the
 * strip for it. settleItem builds on thumbnailOf and writes into the item, while the save rules
 * try several sources in turn for an extension.
 */
#include "profile/media_viewer_rules.h"

#include "api/download_names.h"
#include "foundation/api_base.h"
#include "foundation/json_write.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace tixo::profile::media_viewer_rules {

namespace {

// Empty text, text with other characters and a number too large for 64 bits all give 0, so sorting
// never fails on a bad code.
qint64 wholeNumber(const QString& text) {
  bool ok = false;
  const qint64 v = text.toLongLong(&ok);
  return ok ? v : 0;
}

// An extension worth keeping: letters and digits only, short.
QString cleanExtension(QString ext) {
  // ".JPG" becomes "jpg"; "tar.gz" and a nine-letter ending fail the pattern and come back empty,
  // which callers read as "try the next source".
  if (ext.startsWith(QLatin1Char('.'))) ext.remove(0, 1);
  ext = ext.trimmed().toLower();
  static const QRegularExpression plain(QStringLiteral("^[a-z0-9]{1,8}$"));
  return plain.match(ext).hasMatch() ? ext : QString();
}

QString extensionOfName(const QString& name) {
  const QString base = name.section(QLatin1Char('/'), -1);
  const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
  // A dot in first place starts a hidden name, not an extension: ".profile" gives "", while
  // "a/b.tar.GZ" gives "gz". A trailing dot also gives "".
  return dot <= 0 ? QString() : cleanExtension(base.mid(dot + 1));
}

QString extensionOfMediaType(const QString& contentType) {
  // Parameters after ";" are dropped before comparing, so "image/png; q=1" still counts as
  // "image/png". An unlisted type gives "".
  const QString type = contentType.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
  if (type == QLatin1String("image/jpeg") || type == QLatin1String("image/jpg")) return QStringLiteral("jpg");
  if (type == QLatin1String("image/png")) return QStringLiteral("png");
  if (type == QLatin1String("image/gif")) return QStringLiteral("gif");
  if (type == QLatin1String("image/webp")) return QStringLiteral("webp");
  if (type == QLatin1String("image/bmp")) return QStringLiteral("bmp");
  if (type == QLatin1String("video/mp4")) return QStringLiteral("mp4");
  return QString();
}

// The pointer refers into item itself, so use it before the item is changed or destroyed. Null
// counts as absent, which is why the null fields settleItem stores don't hide later sources in
// savedExtension.
const tixo::Json* member(const tixo::Json& item, const char* key) {
  if (!item.is_object()) return nullptr;
  const auto it = item.find(key);
  return it == item.end() || it->is_null() ? nullptr : &*it;
}

}  // namespace

QString itemText(const tixo::Json& item, const char* key) {
  const tixo::Json* v = member(item, key);
  return v ? tixo::valueText(*v) : QString();
}

void sortByMessageCode(QList<tixo::Json>& items) {
  // The first item alone decides whether the list is sorted; later items without a code count as 0
  // and move to the front.
  if (items.isEmpty() || !items.first().is_object() || !items.first().contains("msgcode")) return;
  std::stable_sort(items.begin(), items.end(), [](const tixo::Json& a, const tixo::Json& b) {
    // Compared as numbers because text order would put "10" before "9".
    return wholeNumber(itemText(a, "msgcode")) < wholeNumber(itemText(b, "msgcode"));
  });
}

int startPosition(const QList<tixo::Json>& items, int index, const QString& msgcode) {
  // The index is handed back unchecked; currentIndexFor brings it into range.
  if (msgcode == QLatin1String("undefined")) return index;
  for (int i = 0; i < items.size(); ++i) {
    const tixo::Json* code = member(items[i], "msgcode");
    // Codes are compared as text here, unlike in the sort: "07" does not match "7". The null test
    // keeps an empty msgcode from matching items that have no code.
    if (code && tixo::valueText(*code) == msgcode) return i;
  }
  return -1;
}

// With 5 items, -1 and 7 both give 4. With none the result is 0, which is no valid position, so
// check for an empty list before using it.
int currentIndexFor(int start, int count) {
  if (start < 0) return std::max(0, count - 1);
  return std::min(start, std::max(0, count - 1));
}

double stripOffset(int index, int count, double screenWidth) {
  // Centres the cell: index 10 of 30 on a width of 400 gives 400 - 180 = 220, within 0 to 800.
  // Index 0 gives -180 and is raised to 0.
  double c = index * kStripCell - (screenWidth / 2 - kStripCell / 2);
  if (c < 0) c = 0;
  const double end = count * kStripCell - screenWidth;
  // Must stay after the lower bound. With 5 cells on a width of 400 the end is -200, and
  // stripJumps relies on getting that value to see that the strip has nothing to scroll.
  if (c > end) c = end;
  return c;
}

bool stripJumps(double target, double current, int count, double screenWidth) {
  const double end = count * kStripCell - screenWidth;
  return (target >= 0 && target <= end) || std::abs(current - target) > screenWidth;
}

QString afterLastEquals(const QString& text) {
  const qsizetype at = text.lastIndexOf(QLatin1Char('='));
  return at < 0 ? text : text.mid(at + 1);
}

Thumbnail thumbnailOf(const tixo::Json& item) {
  const QString file = itemText(item, "file");
  const QString t = itemText(item, "thumb_w128");
  if (t.isEmpty()) return {file, afterLastEquals(file)};
  if (t.contains(QLatin1String("=null"))) {
    // "p?type=a&code=null" with a "file" ending in "code=77" becomes "p?type=a&code=77". The text
    // holds "=" here, so the split gives at least two pieces and the last one exists.
    QStringList pieces = t.split(QLatin1Char('='));
    const QString code = afterLastEquals(file);
    pieces.last() = code;
    return {pieces.join(QLatin1Char('=')), code};
  }
  return {t, afterLastEquals(t)};
}

bool isVideo(const tixo::Json& item) {
  const tixo::Json* info = member(item, "infomation");
  return info && info->is_object() && itemText(*info, "content_type") == QLatin1String("VIDEO");
}

QString settleItem(tixo::Json& item) {
  // Reads just "file" and "thumb_w128", neither of which is written below, so settling an item
  // twice gives the same result.
  Thumbnail thumb = thumbnailOf(item);
  // A record that is present but null is replaced too. The default says "IMAGE", so such an item
  // skips the video branch.
  if (!member(item, "infomation")) {
    item["infomation"] = tixo::Json{{"content_type", "IMAGE"},
                                    {"filename", nullptr},
                                    {"extension", nullptr},
                                    {"identifier", nullptr},
                                    {"filesize", nullptr}};
  }
  if (isVideo(item)) {
    const QString address = tixo::api::apiUrl(QStringLiteral("getimage")).toString() +
                            QStringLiteral("?type=video_thumb_w64&code=") + thumb.code;
    item["thumb_w64"] = address.toStdString();
    return address;
  }
  return thumb.address;
}

bool isGif(const tixo::Json& item) {
  const QString segment = itemText(item, "file").section(QLatin1Char('/'), -1);
  const qsizetype dot = segment.lastIndexOf(QLatin1Char('.'));
  // The dot is part of the comparison and anything after the extension defeats it: "a/b.gif"
  // passes, "a/b.gif?x=1" does not.
  return dot >= 0 && segment.mid(dot).toUpper() == QLatin1String(".GIF");
}

double doubleTapZoom(double scale) { return std::clamp(2 * scale, kMinZoom, kMaxZoom); }
// A positive dy shrinks: from scale 1, dy 50 gives 0.5 and dy 120 gives -0.2, raised to 0.2. dy
// -100 gives 2.
double wheelZoom(double scale, double dy) { return std::clamp(scale - 0.01 * dy, kMinZoom, kMaxZoom); }

QString savedExtension(const tixo::Json& item, const QString& contentType) {
  if (const tixo::Json* info = member(item, "infomation"); info && info->is_object()) {
    // A source counts only if it yields a usable extension; otherwise the search goes on. A null
    // "extension" with the filename "cat.PNG" gives "png".
    if (QString ext = cleanExtension(itemText(*info, "extension")); !ext.isEmpty()) return ext;
    if (QString ext = extensionOfName(itemText(*info, "filename")); !ext.isEmpty()) return ext;
  }
  if (QString ext = extensionOfName(itemText(item, "filename")); !ext.isEmpty()) return ext;
  if (QString ext = extensionOfMediaType(contentType); !ext.isEmpty()) return ext;
  // Only the address's path: the server's media addresses carry their code
  // in the query, and the host's dots are no extension.
  const QString path = QUrl(itemText(item, "file")).path();
  return extensionOfName(path);
}

QString proposedSaveName(const QString& sender, const QString& timeText, const QString& extension) {
  // Sender "A/B", time "T" and extension "png" give "Veko_A/B_[T].png", and the replacement below
  // makes it "Veko_A_B_[T].png". Without a sender it is "Veko_[T].png".
  QString name = sender.isEmpty() ? QStringLiteral("Veko_[") + timeText + QStringLiteral("]")
                                  : QStringLiteral("Veko_") + sender + QStringLiteral("_[") + timeText +
                                        QStringLiteral("]");
  if (!extension.isEmpty()) name += QLatin1Char('.') + extension;
  // A sender's name is a name, not a path: its slashes stay in the name.
  name.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
  return api::dio_helper::safeBaseName(name);
}

QString shareFileName(const tixo::Json& item) {
  // An empty "filename" is treated like an absent one; a "file" ending in "code=77" then gives the
  // name "77".
  const QString given = itemText(item, "filename");
  return api::dio_helper::safeBaseName(given.isEmpty() ? afterLastEquals(itemText(item, "file")) : given);
}

}  // namespace tixo::profile::media_viewer_rules
