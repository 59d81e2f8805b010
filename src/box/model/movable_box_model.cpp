#include "box/model/movable_box_model.h"

#include "box/model/box_json_read.h"
#include "foundation/json_write.h"
#include "models/record_error.h"

#include <cmath>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kRecord = "MovableBoxData";

// Colour texts of six or seven characters ("RRGGBB", "#RRGGBB") get this
// alpha prefix, so that they read as opaque colours.
constexpr QLatin1StringView kOpaquePrefix("ff");

// A floating field: any JSON number (a writer of this system always gives
// them a fraction, but whole numbers are the same quantity) within the
// page space's bound. Places and sizes end up as whole pixels; one beyond
// the bound (1e300, an infinity a tolerant parse made of 1e400) would be
// past any int there, so it fails the item, which costs only itself.
double bounded(tixo::JsonView v, std::string_view key) {
  const double n = v.toNumber(0);
  if (!(std::fabs(n) <= tixo::box::model::movable_box_model::kFarthestCoordinate))
    tixo::box::model::box_json::fail(kRecord, key, "a number within the page space", v);
  return n;
}

double requireNumber(tixo::JsonView map, std::string_view key) {
  const tixo::JsonView v = map[key];
  if (!v.isNumber()) tixo::box::model::box_json::fail(kRecord, key, "a number", v);
  return bounded(v, key);
}

double numberOrDefault(tixo::JsonView map, std::string_view key, double fallback) {
  const tixo::JsonView v = map[key];
  if (v.isNullOrAbsent()) return fallback;
  if (!v.isNumber()) tixo::box::model::box_json::fail(kRecord, key, "a number", v);
  return bounded(v, key);
}

// "visible": only the bool true and the number 1 mean visible; nothing
// under this key fails the read.
bool readVisible(tixo::JsonView v) {
  if (v.isBoolean()) return v.toBoolean(false);
  if (v.isNumber() && !v.isBigInteger()) return v.toNumber(0) == 1.0;
  return false;
}

// "targetusercodes", "forwardsusercodes": a JSON list (of code texts; other
// elements are held as their text form), empty when missing or null.
QStringList readCodeList(tixo::JsonView map, std::string_view key) {
  const tixo::JsonView v = map[key];
  QStringList out;
  if (v.isNullOrAbsent()) return out;
  if (!v.isList()) tixo::box::model::box_json::fail(kRecord, key, "a list", v);
  out.reserve(qsizetype(v.size()));
  for (tixo::JsonView item : v.items()) out << item.text();
  return out;
}

// "listitems", "radioitems", "formatitems": a JSON list of maps; a missing
// key gives none, a null one fails the read.
QList<tixo::Json> readEntryList(tixo::JsonView map, std::string_view key) {
  const tixo::JsonView v = map[key];
  QList<tixo::Json> out;
  if (v.isAbsent()) return out;
  if (!v.isList()) tixo::box::model::box_json::fail(kRecord, key, "a list of maps", v);
  out.reserve(qsizetype(v.size()));
  for (tixo::JsonView item : v.items()) {
    if (!item.isMap()) tixo::box::model::box_json::fail(kRecord, key, "a list of maps", item);
    out.push_back(item.toJson());
  }
  return out;
}

// The value of one hexadecimal digit, -1 for any other character.
int hexValue(QChar c) {
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9') return u - u'0';
  if (u >= u'a' && u <= u'f') return u - u'a' + 10;
  if (u >= u'A' && u <= u'F') return u - u'A' + 10;
  return -1;
}

}  // namespace

// --- ColorUtils ---

QString ColorUtils::colorToHex(QRgb color) {
  const QString eight = QStringLiteral("%1").arg(quint32(color), 8, 16, QLatin1Char('0')).toUpper();
  return QLatin1Char('#') + eight.mid(2);
}

std::optional<QRgb> ColorUtils::tryColorFromString(const QString& text) {
  QString buffer;
  if (text.size() == 6 || text.size() == 7) buffer += kOpaquePrefix;
  QString rest = text;
  const qsizetype hash = rest.indexOf(QLatin1Char('#'));
  if (hash >= 0) rest.remove(hash, 1);
  buffer += rest;
  if (buffer.isEmpty()) return std::nullopt;
  // More digits than 16 do not fit the 64-bit number the text is read as.
  constexpr qsizetype kMaxDigits = 16;
  if (buffer.size() > kMaxDigits) return std::nullopt;
  quint64 value = 0;
  for (QChar c : buffer) {
    const int digit = hexValue(c);
    if (digit < 0) return std::nullopt;
    value = value * 16 + quint64(digit);
  }
  // The colour keeps the low 32 bits: alpha, red, green, blue.
  return QRgb(value & 0xFFFFFFFFu);
}

QRgb ColorUtils::colorFromString(const QString& text) {
  const std::optional<QRgb> color = tryColorFromString(text);
  if (!color) {
    throw tixo::RecordError("FormatException: not a colour text: \"" + text.toStdString() + "\"");
  }
  return *color;
}

// --- MovableBoxData ---

MovableBoxDataPtr MovableBoxData::fromJson(tixo::JsonView map) {
  if (!map.isMap()) tixo::box::model::box_json::fail(kRecord, "the item", "a map", map);
  auto d = std::make_shared<MovableBoxData>();
  d->pageIndex = tixo::box::model::box_json::requireInteger(map, "pageindex", kRecord);
  d->index = tixo::box::model::box_json::requireInteger(map, "index", kRecord);
  d->parentIndex = tixo::box::model::box_json::integerOrDefault(
      map, "parentindex", tixo::box::model::movable_box_model::kNoParent, kRecord);

  const tixo::JsonView color = map["color"];
  if (color.isNullOrAbsent()) {
    d->color = kDefaultColor;
  } else if (color.isString()) {
    d->color = ColorUtils::colorFromString(color.string());
  } else {
    tixo::box::model::box_json::fail(kRecord, "color", "a colour text", color);
  }

  d->px = requireNumber(map, "px");
  d->py = requireNumber(map, "py");
  d->width = requireNumber(map, "width");
  d->height = requireNumber(map, "height");
  d->fontScale = numberOrDefault(map, "fontscale", tixo::box::model::movable_box_model::kDefaultFontScale);
  d->visible = readVisible(map["visible"]);
  d->focus = tixo::box::model::box_json::requireBoolean(map, "focus", kRecord);
  d->isSelected = tixo::box::model::box_json::requireBoolean(map, "isselected", kRecord);
  d->name = tixo::box::model::box_json::textOrDefault(map, "name", QString(), kRecord);
  d->type = tixo::box::model::box_json::textOrDefault(map, "type", QStringLiteral("text"), kRecord);
  d->bNecessity = tixo::box::model::box_json::requireBoolean(map, "bnecessity", kRecord);
  d->isAlterFlag = tixo::box::model::box_json::requireBoolean(map, "isalterflag", kRecord);
  d->limitCount = tixo::box::model::box_json::integerOrDefault(
      map, "limitcount", tixo::box::model::movable_box_model::kNoLimit, kRecord);
  d->targetGroupId = tixo::box::model::box_json::requireInteger(map, "targetgroupid", kRecord);
  const tixo::JsonView targetUserId = map["targetuserid"];
  d->targetUserId = targetUserId.isNullOrAbsent() ? QString() : targetUserId.text();
  d->targetUserCodes = readCodeList(map, "targetusercodes");
  d->forwardsUserCodes = readCodeList(map, "forwardsusercodes");
  const tixo::JsonView value = map["value"];
  d->value = value.isAbsent() ? tixo::Json() : value.toJson();
  d->listItems = readEntryList(map, "listitems");
  d->radioItems = readEntryList(map, "radioitems");
  d->formatItems = readEntryList(map, "formatitems");
  d->formatCode = tixo::box::model::box_json::textOrDefault(map, "formatcode", QString(), kRecord);
  d->align = tixo::box::model::box_json::textOrDefault(map, "align", QStringLiteral("CENTER"), kRecord);
  return d;
}

MovableBoxDataPtr MovableBoxData::fromJson(const tixo::Json& map) {
  const tixo::JsonDocument doc = tixo::JsonDocument::parse(tixo::jsonText(map));
  return fromJson(doc.root());
}

tixo::Json MovableBoxData::toJson() const {
  using tixo::box::model::box_json::json;
  tixo::Json j = tixo::Json::object();
  j["px"] = double(px);
  j["py"] = double(py);
  j["width"] = double(width);
  j["height"] = double(height);
  j["fontscale"] = double(fontScale);
  j["pageindex"] = pageIndex;
  j["index"] = index;
  j["parentindex"] = parentIndex;
  j["color"] = json(ColorUtils::colorToHex(color));
  j["visible"] = visible;
  j["focus"] = focus;
  j["isselected"] = false;  // the multiple selection is never stored
  j["type"] = json(type);
  j["name"] = json(name);
  j["value"] = value;
  j["bnecessity"] = bNecessity;
  j["isalterflag"] = isAlterFlag;
  j["limitcount"] = limitCount;
  j["targetgroupid"] = targetGroupId;
  j["targetuserid"] = json(targetUserId);
  j["targetusercodes"] = json(targetUserCodes);
  j["forwardsusercodes"] = json(forwardsUserCodes);
  j["listitems"] = json(listItems);
  j["radioitems"] = json(radioItems);
  j["formatitems"] = json(formatItems);
  j["formatcode"] = json(formatCode);
  j["align"] = json(align);
  return j;
}

MovableBoxDataPtr MovableBoxData::copyWith(const Changes& c) const {
  auto d = std::make_shared<MovableBoxData>(*this);
  d->anchorOffset.reset();
  d->anchorSize.reset();
  if (c.align) d->align = *c.align;
  if (c.bNecessity) d->bNecessity = *c.bNecessity;
  if (c.color) d->color = *c.color;
  if (c.focus) d->focus = *c.focus;
  if (c.fontScale) d->fontScale = *c.fontScale;
  if (c.formatCode) d->formatCode = *c.formatCode;
  if (c.formatItems) d->formatItems = *c.formatItems;
  if (c.forwardsUserCodes) d->forwardsUserCodes = *c.forwardsUserCodes;
  if (c.height) d->height = *c.height;
  if (c.isAlterFlag) d->isAlterFlag = *c.isAlterFlag;
  if (c.limitCount) d->limitCount = *c.limitCount;
  if (c.listItems) d->listItems = *c.listItems;
  if (c.name) d->name = *c.name;
  if (c.parentIndex) d->parentIndex = *c.parentIndex;
  if (c.radioItems) d->radioItems = *c.radioItems;
  if (c.targetUserCodes) d->targetUserCodes = *c.targetUserCodes;
  if (c.type) d->type = *c.type;
  if (c.value) d->value = tixo::valueText(*c.value).isEmpty() ? tixo::Json() : *c.value;
  if (c.width) d->width = *c.width;
  return d;
}
