/*
 * Turns item values into stored entries and back, checks required items, and works out the page
 * fit, the sketch data and the menu. Entries are paired with items by page index, index and parent
 * index, compared as numbers through numberOf, for item maps and item records alike. A save and
 * the change check share sortedByIndex and responseEntries, so both see the same order and shape.
 * Functions that take sorted items do not sort them again; the caller provides the order.
 */
#include "box/answer/box_response_rules.h"

#include "box/answer/box_input_rules.h"
#include "foundation/api_base.h"
#include "foundation/checked_number.h"
#include "foundation/json_write.h"
#include "foundation/labels.h"

#include <QUrlQuery>

#include <algorithm>
#include <cmath>

namespace tixo::box::box_response {

namespace {

// A number held as a number or as a text of one.
std::optional<double> numberOf(const tixo::Json& value) {
  if (value.is_number()) return value.get<double>();
  if (value.is_string()) {
    bool ok = false;
    // The whole trimmed text must be a number: " 3 " reads as 3, while "3a" and the empty text
    // give none.
    const double d = QString::fromStdString(value.get<std::string>()).trimmed().toDouble(&ok);
    if (ok) return d;
  }
  return std::nullopt;
}

// A key missing on either side, or a value that is no number, makes the pair unequal, so two
// objects that both lack the key do not match.
bool sameNumber(const tixo::Json& object, const char* key, const tixo::Json& other) {
  if (!object.is_object() || !other.is_object()) return false;
  const auto a = object.find(key);
  const auto b = other.find(key);
  if (a == object.end() || b == other.end()) return false;
  const std::optional<double> x = numberOf(*a);
  const std::optional<double> y = numberOf(*b);
  return x && y && *x == *y;
}

bool sameNumber(const tixo::Json& entry, const char* key, std::int64_t value) {
  if (!entry.is_object()) return false;
  const auto a = entry.find(key);
  if (a == entry.end()) return false;
  const std::optional<double> x = numberOf(*a);
  return x && *x == double(value);
}

// The counterpart of entryMatches for item records. An entry that lacks one of the three keys
// belongs to no item.
bool entryMatchesItem(const tixo::Json& entry, const MovableBoxData& item) {
  return sameNumber(entry, "pageindex", item.pageIndex) && sameNumber(entry, "index", item.index) &&
         sameNumber(entry, "parentindex", item.parentIndex);
}

bool isEmptyText(const tixo::Json& value) { return value.is_string() && value.get<std::string>().empty(); }

// Searches by index alone, without the page, so parent lookups need indexes that are unique over
// all pages. The pointer is borrowed from the list's record.
const MovableBoxData* itemOfIndex(const QList<MovableBoxDataPtr>& items, std::int64_t index) {
  for (const MovableBoxDataPtr& item : items)
    if (item && item->index == index) return item.get();
  return nullptr;
}

// The radio rule for a group: it passes without options or with one true.
bool radioGroupPasses(const QList<MovableBoxDataPtr>& items, const MovableBoxData& group) {
  // Tells a group without options, which passes, from one whose options are all unmarked, which
  // fails.
  bool any = false;
  for (const MovableBoxDataPtr& option : items) {
    if (!option || option->parentIndex != group.index) continue;
    any = true;
    // Only a JSON true is a mark; null, false or a text is not.
    if (option->value.is_boolean() && option->value.get<bool>()) return true;
  }
  return !any;
}

// Takes null, so a child whose parent was not found can be passed straight in.
bool isRequiredRadio(const MovableBoxData* parent) {
  return parent && parent->bNecessity && parent->type == QLatin1String("radio");
}

}  // namespace

bool entryMatches(const tixo::Json& entry, const tixo::Json& itemMap) {
  return sameNumber(entry, "pageindex", itemMap) && sameNumber(entry, "index", itemMap) &&
         sameNumber(entry, "parentindex", itemMap);
}

void overrideValues(QList<tixo::Json>& contents, const QList<tixo::Json>& entries) {
  for (tixo::Json& map : contents) {
    if (!map.is_object()) continue;
    for (const tixo::Json& entry : entries) {
      if (!entryMatches(entry, map)) continue;
      // An entry that matches but has no "value" key sets null rather than leaving the map's old
      // value. The break lets the first match win over later duplicates.
      map["value"] = entry.is_object() && entry.contains("value") ? entry.at("value") : tixo::Json();
      break;
    }
  }
}

QList<MovableBoxDataPtr> sortedByIndex(const QList<MovableBoxDataPtr>& items) {
  QList<MovableBoxDataPtr> sorted = items;
  // Stable, so items of equal index keep their given order and the entries come out the same each
  // time. The comparison reads both records, so the list must hold no null pointers.
  std::stable_sort(sorted.begin(), sorted.end(), [](const MovableBoxDataPtr& a, const MovableBoxDataPtr& b) {
    return a->index < b->index;
  });
  return sorted;
}

tixo::Json responseEntry(const MovableBoxData& item) {
  tixo::Json entry = tixo::Json::object();
  entry["pageindex"] = item.pageIndex;
  entry["index"] = item.index;
  entry["parentindex"] = item.parentIndex;
  entry["name"] = item.name.toStdString();
  // Stored without conversion: an unanswered item gives a null value, not a missing key.
  entry["value"] = item.value;
  return entry;
}

QList<tixo::Json> responseEntries(const QList<MovableBoxDataPtr>& sortedItems) {
  QList<tixo::Json> out;
  out.reserve(sortedItems.size());
  for (const MovableBoxDataPtr& item : sortedItems)
    if (item) out << responseEntry(*item);
  return out;
}

QString scopeName(const MovableBoxData& item) {
  if (item.pageIndex <= 1) return item.name;
  // An item "Name" on page 3 becomes "p3:Name". The name is filled in last, so a "%1" inside it
  // stays as typed.
  return QStringLiteral("p%1:%2").arg(item.pageIndex).arg(item.name);
}

QString formatUnrecordedItems(const QStringList& names) {
  if (names.isEmpty()) return QString();
  if (names.size() <= 3) return names.join(QStringLiteral(", "));
  // Five names give a count of 2 for the others, and the first three go where the label has
  // "{names}".
  QString text = getCountedLabel(QStringLiteral("items_and_more"), names.size() - 3);
  text.replace(QStringLiteral("{names}"), names.mid(0, 3).join(QStringLiteral(", ")));
  return text;
}

RequiredCheck checkRequiredItems(const QList<MovableBoxDataPtr>& sortedItems) {
  RequiredCheck check;
  // Records the failure and hands back the result, so each failing branch can return it at once
  // and the walk ends there.
  const auto fail = [&check](const MovableBoxData& named) {
    check.complete = false;
    check.unrecorded = {scopeName(named)};
    return check;
  };
  for (const MovableBoxDataPtr& ptr : sortedItems) {
    if (!ptr) continue;
    const MovableBoxData& x = *ptr;
    // A negative parent index marks a top-level item.
    const bool child = x.parentIndex >= 0;
    const MovableBoxData* parent = child ? itemOfIndex(sortedItems, x.parentIndex) : nullptr;
    // Must come before the test of the child's own bNecessity: an option counts for its required
    // group even when it is not required itself. With two options both false, the walk fails at
    // the first one and names the group.
    if (child && isRequiredRadio(parent)) {
      if (!radioGroupPasses(sortedItems, *parent)) return fail(*parent);
      continue;
    }
    if (!x.bNecessity) continue;
    if (child) {
      // A child whose parent is missing has nobody to be required for.
      if (parent && parent->bNecessity && x.value.is_null() && parent->type != QLatin1String("approval") &&
          x.type != QLatin1String("signature"))
        return fail(x);
      continue;
    }
    // These hold no answer of their own and would fail on their null value. A required radio item
    // is judged through its options above, so one without options passes.
    if (x.type == QLatin1String("approval") || x.type == QLatin1String("radio")) continue;
    // A false check box or a number 0 counts as answered. "..." is refused only for a list; a text
    // item holding it passes.
    const bool unanswered =
        x.value.is_null() || isEmptyText(x.value) ||
        (x.type == QLatin1String("list") && x.value.is_string() &&
         QString::fromStdString(x.value.get<std::string>()) == box_input::kListPlaceholder);
    if (unanswered) return fail(x);
  }
  return check;
}

QString missingItemsMessage(const QStringList& unrecorded) {
  QString text = getCountedLabel(QStringLiteral("required_items_missing"), unrecorded.size());
  text.replace(QStringLiteral("{names}"), formatUnrecordedItems(unrecorded));
  return text;
}

bool isModified(const QList<MovableBoxDataPtr>& items, const QList<tixo::Json>& stored) {
  tixo::Json now = tixo::Json::array();
  for (const tixo::Json& entry : responseEntries(sortedByIndex(items))) now.push_back(entry);
  tixo::Json before = tixo::Json::array();
  for (const tixo::Json& entry : stored) before.push_back(entry);
  // Text comparison is stricter than entryMatches: a stored index "1" pairs with 1 there but
  // differs here. Stored entries in another order also count as a change.
  return tixo::jsonText(now) != tixo::jsonText(before);
}

void restoreValues(const QList<MovableBoxDataPtr>& items, const QList<tixo::Json>& stored) {
  for (const MovableBoxDataPtr& item : sortedByIndex(items)) {
    for (const tixo::Json& entry : stored) {
      if (!entryMatchesItem(entry, *item)) continue;
      // A matching entry without "value" clears the item to null.
      item->value = entry.is_object() && entry.contains("value") ? entry.at("value") : tixo::Json();
      break;
    }
  }
}

PageFit fitPage(QSizeF area, QSizeF page, const PageFit& previous) {
  // Starting from the previous fit keeps its size and offset when the early return below is taken.
  PageFit fit = previous;
  fit.pageRatio = page.width() / page.height();
  fit.viewRatio = area.width() / area.height();
  // A page without height gives an infinite or undefined ratio, which must not reach the divisions
  // below. The scale is still derived from the kept width, so the two agree.
  if (std::isnan(fit.pageRatio) || std::isnan(fit.viewRatio) || std::isinf(fit.pageRatio) ||
      fit.pageRatio <= 0) {
    fit.scale = fit.width / MovableBoxData::kPageWidth;
    return fit;
  }
  // The narrower side decides. An area of 1000 x 800 (1.25) with a page of 600 x 800 (0.75) takes
  // the else branch: shown size 600 x 800, offset (200, 0).
  if (fit.viewRatio <= fit.pageRatio) {
    fit.width = area.width();
    fit.height = area.width() / fit.pageRatio;
    fit.offset = QPointF(0, (area.height() - fit.height) / 2);
  } else {
    fit.width = area.height() * fit.pageRatio;
    fit.height = area.height();
    fit.offset = QPointF((area.width() - fit.width) / 2, 0);
  }
  fit.scale = fit.width / MovableBoxData::kPageWidth;
  return fit;
}

QColor workspaceBorder(bool workSpaceOn, bool pageLoaded, bool preview) {
  if (!workSpaceOn || !pageLoaded) return QColor(Qt::transparent);
  return QColor::fromRgba(preview ? 0xFF505050u : 0xFF1E88E5u);
}

InformationPlacement informationPlacement(bool desktop, bool subWindow, bool portrait, double bodyWidth,
                                          bool iPad) {
  InformationPlacement out;
  // The bar and the form exclude each other. Portrait, off the desktop and outside the sub window,
  // a width of 800 gives the bar, 600 the form, and an iPad the form at either width; exactly 720
  // on another device gives neither.
  out.bar = subWindow || (!desktop && bodyWidth > 720 && !iPad && portrait);
  out.form = !desktop && !subWindow && portrait && (bodyWidth < 720 || iPad);
  return out;
}

std::optional<CaptureGeometry> captureGeometry(QSizeF pagePoints, double shownPageWidth, QPointF pageOffset) {
  // Written as negated comparisons so that NaN is refused along with zero and negative sizes,
  // before anything is divided.
  if (!(pagePoints.width() > 0) || !(pagePoints.height() > 0) || !(shownPageWidth > 0)) return std::nullopt;
  CaptureGeometry g;
  // The page's proportions come from the PDF: a page drawn thousands of
  // times taller than wide gives no capture.
  const std::optional<int> height =
      tixo::checkedInt(pagePoints.height() * kCaptureWidth / pagePoints.width());
  // The limit is 2048 x 8 = 16384 pixels. A page of 500 x 1000 points needs 4096 and passes.
  if (!height || *height > kCaptureWidth * kMaxCaptureAspect) return std::nullopt;
  g.size = QSize(kCaptureWidth, *height);
  // The shown page is what the capture keeps, so its width sets the ratio.
  g.ratio = kCaptureWidth / shownPageWidth;
  // With the page shown 1024 wide the ratio is 2, so an offset of (100, 0) on screen becomes a
  // crop at (200, 0).
  g.crop = pageOffset * g.ratio;
  return g;
}

int previousPage(int current, int count) {
  // Without pages there is nothing to wrap to, so the current number stays. Of 5 pages, page 1
  // leads to 5, and nextPage leads from 5 to 1.
  if (count <= 0) return current;
  return current <= 1 ? count : current - 1;
}

int nextPage(int current, int count) {
  if (count <= 0) return current;
  return current >= count ? 1 : current + 1;
}

QString sketchAddress(const QString& signedInUser, const QString& fileName) {
  if (fileName.isEmpty()) return QString();
  QUrlQuery query;
  // Encoded before the query takes it, because QUrlQuery leaves a plain "+" alone and many servers
  // read that as a blank; "a+b" goes out as "a%2Bb".
  query.addQueryItem(QStringLiteral("usercode"), QString::fromLatin1(QUrl::toPercentEncoding(signedInUser)));
  query.addQueryItem(QStringLiteral("type"), QStringLiteral("box"));
  query.addQueryItem(QStringLiteral("code"), QString::fromLatin1(QUrl::toPercentEncoding(fileName)));
  return tixo::api::apiUrl(QStringLiteral("getimage"), query).toString(QUrl::FullyEncoded);
}

QString sketchFileName(const tixo::Json& sketch) {
  // Each level is checked for its type before it is read, since reading a wrong type would throw;
  // a gap at any level gives the empty name.
  if (!sketch.is_object()) return QString();
  const auto info = sketch.find("sketch_information");
  if (info == sketch.end() || !info->is_object()) return QString();
  const auto name = info->find("filename");
  if (name == info->end() || !name->is_string()) return QString();
  return QString::fromStdString(name->get<std::string>());
}

QString sketchUserCode(const tixo::Json& sketch) {
  if (!sketch.is_object() || !sketch.contains("usercode") || sketch.at("usercode").is_null())
    return QString();
  return tixo::valueText(sketch.at("usercode"));
}

int resolveSketchIndex(const QList<tixo::Json>& sketches, int index, int pageNumber) {
  // A valid index wins without a look at the page. With index -1 and sketches of pages 1, 2 and 2,
  // page 2 gives position 1.
  if (index >= 0 && index < sketches.size()) return index;
  const QString page = QString::number(pageNumber);
  for (qsizetype k = 0; k < sketches.size(); ++k) {
    const tixo::Json& s = sketches.at(k);
    if (!s.is_object()) continue;
    const auto info = s.find("sketch_information");
    if (info == s.end() || !info->is_object() || !info->contains("pageindex")) continue;
    if (tixo::valueText(info->at("pageindex")) == page) return int(k);
  }
  return -1;
}

int nextSketchIndex(int index, qsizetype count) {
  const int next = index + 1;
  // Of three sketches, 2 leads back to 0. An empty list also gives 0, which resolveSketchIndex
  // then turns into -1.
  return next < count ? next : 0;
}

std::optional<tixo::Json> pageImageFromUpload(const std::vector<tixo::Json>& reply, int pageNumber) {
  if (reply.empty() || !reply.front().is_object()) return std::nullopt;
  const tixo::Json& first = reply.front();
  // Stays an empty object when the reply lacks the details, so the lookups below give null instead
  // of failing.
  tixo::Json info = tixo::Json::object();
  if (const auto data = first.find("content_data"); data != first.end() && data->is_object()) {
    if (const auto i = data->find("infomation"); i != data->end() && i->is_object()) info = *i;
  }
  // A missing member becomes null, so the image carries all its keys whatever the reply left out.
  // The first argument must be an object.
  const auto member = [](const tixo::Json& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() ? tixo::Json() : *it;
  };
  tixo::Json image = tixo::Json::object();
  image["pageindex"] = pageNumber;
  image["content_type"] = member(first, "content_type");
  image["filename"] = member(first, "filename");
  const tixo::Json extension = member(info, "extension");
  // Only a text is upper-cased, "png" to "PNG"; null or another kind passes through unchanged.
  image["extension"] =
      extension.is_string()
          ? tixo::Json(QString::fromStdString(extension.get<std::string>()).toUpper().toStdString())
          : extension;
  image["filesize"] = member(info, "filesize");
  image["imagesize"] = member(info, "imagesize");
  return image;
}

QList<tixo::Json> mergeSketchPage(QList<tixo::Json> sketch, const QString& userCode,
                                  const tixo::Json& pageImage) {
  // The page image must be a JSON object, as value() throws on other kinds. Pages are compared as
  // text.
  const QString page = tixo::valueText(pageImage.value("pageindex", tixo::Json()));
  for (tixo::Json& entry : sketch) {
    if (!entry.is_object() || sketchUserCode(entry) != userCode) continue;
    // A reference into the list being returned. Indexing creates the key as null when it is
    // absent, and the next line turns that, or any other non-array, into an empty array.
    tixo::Json& images = entry["content_data"];
    if (!images.is_array()) images = tixo::Json::array();
    for (tixo::Json& image : images) {
      if (image.is_object() && tixo::valueText(image.value("pageindex", tixo::Json())) == page) {
        image = pageImage;
        return sketch;
      }
    }
    // No image of this page yet: it goes to the end, so pages 1 and 3 plus a new 2 are stored as
    // 1, 3, 2.
    images.push_back(pageImage);
    return sketch;
  }
  // Reached only when no entry carries the user's code.
  tixo::Json entry = tixo::Json::object();
  entry["usercode"] = userCode.toStdString();
  entry["content_data"] = tixo::Json::array({pageImage});
  sketch.push_back(std::move(entry));
  return sketch;
}

QStringList menuControls(const MenuState& s) {
  QStringList out;
  if (!s.editing) out << QStringLiteral("download");
  if (s.editing) out << (s.submitted ? QStringLiteral("response_complete_line") : QStringLiteral("cancel"));
  if (s.sharedForm) out << QStringLiteral("send");
  if (!s.editing) out << QStringLiteral("sketch");
  // A submitted answer offers neither button, editing or not. Editing an open answer with items
  // gives "cancel", "save"; viewing it gives "download", "sketch", "respond", "close".
  if (s.hasItems && !s.sketchMode && !s.submitted)
    out << (s.editing ? QStringLiteral("save") : QStringLiteral("respond"));
  if (!s.editing) out << QStringLiteral("close");
  return out;
}

}  // namespace tixo::box::box_response
