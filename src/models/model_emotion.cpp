#include "models/model_emotion.h"

#include "foundation/json_write.h"
#include "models/user_json_read.h"

#include <optional>
#include <utility>

namespace rr = tixo::user_json_read;

namespace {

constexpr std::string_view kRecord = "Emotion";

// A present date key must hold text; nullopt when that text is not a date.
std::optional<tixo::DateTime> presentDate(tixo::JsonView map, std::string_view key) {
  const tixo::JsonView v = map[key];
  if (!v.isString()) rr::fail(kRecord, key, "is not a text");
  if (auto parsed = tixo::DateTime::tryParse(v.stringView())) return parsed->toLocal();
  return std::nullopt;
}

}  // namespace

EmotionPtr Emotion::fromJson(tixo::JsonView map) {
  auto e = std::make_shared<Emotion>();
  const bool hasInsert = map.contains("insertdate");
  if (hasInsert) {
    e->insertdate = presentDate(map, "insertdate").value_or(tixo::DateTime::now());
  } else {
    e->insertdate = tixo::DateTime::now();
  }
  if (map.contains("modifydate")) {
    // An unreadable change time falls back to the creation time, when the
    // row carried one.
    const auto parsed = presentDate(map, "modifydate");
    e->modifydate = parsed ? *parsed : (hasInsert ? e->insertdate : tixo::DateTime::now());
  } else {
    e->modifydate = tixo::DateTime::now();
  }

  e->emotioncode = map.text("emotioncode");
  e->usercode = map.text("usercode");
  e->parentcode = map.text("parentcode");
  e->origincode = map.text("origincode");
  e->parenttype = rr::textOrNull(kRecord, map, "parenttype");

  const tixo::JsonView info = map["emotioninfo"];
  if (!info.isList()) rr::fail(kRecord, "emotioninfo", info.isAbsent() ? "is missing" : "is not a list");
  e->emotioninfo.reserve(qsizetype(info.size()));
  for (tixo::JsonView element : info.items()) {
    if (!element.isMap()) rr::fail(kRecord, "emotioninfo", "holds an element that is not a map");
    EmotionInfoEntry entry;
    for (auto [key, value] : element.members()) {
      if (!value.isString()) rr::fail(kRecord, "emotioninfo", "holds a value that is not a text");
      entry.push_back({QString::fromUtf8(key.data(), qsizetype(key.size())), value.string()});
    }
    e->emotioninfo.push_back(std::move(entry));
  }

  e->del_yn = map.textOr("del_yn", QStringLiteral("N"));
  return e;
}

EmotionPtr Emotion::fromJson(const tixo::Json& map) {
  const tixo::JsonDocument doc = tixo::JsonDocument::parse(tixo::jsonText(map));
  return fromJson(doc.root());
}

tixo::Json Emotion::toJson() const {
  using rr::toJson;
  tixo::Json j = tixo::Json::object();
  j["emotioncode"] = toJson(emotioncode);
  j["usercode"] = toJson(usercode);
  j["parenttype"] = toJson(parenttype);
  j["parentcode"] = toJson(parentcode);
  j["origincode"] = toJson(origincode);
  tixo::Json info = tixo::Json::array();
  for (const EmotionInfoEntry& entry : emotioninfo) {
    tixo::Json m = tixo::Json::object();
    for (const auto& [key, value] : entry) m[key.toStdString()] = value.toStdString();
    info.push_back(std::move(m));
  }
  j["emotioninfo"] = std::move(info);
  j["insertdate"] = toJson(insertdate.toStoredString());
  j["modifydate"] = toJson(modifydate.toStoredString());
  j["del_yn"] = toJson(del_yn);
  return j;
}

void Emotion::setValue(const Emotion& other) {
  if (&other == this) return;
  emotioncode = other.emotioncode;
  usercode = other.usercode;
  parenttype = other.parenttype;
  parentcode = other.parentcode;
  origincode = other.origincode;
  emotioninfo = other.emotioninfo;
  insertdate = other.insertdate;
  modifydate = other.modifydate;
  del_yn = other.del_yn;
}

bool Emotion::isDeleted() const { return del_yn != QLatin1StringView("N"); }

EmotionGroup::EmotionGroup(QString expression_, QStringList emotioncodes_, QStringList usercodes_)
    : expression(std::move(expression_)),
      emotioncodes(std::move(emotioncodes_)),
      usercodes(std::move(usercodes_)) {}

tixo::Json EmotionGroup::toJson() const {
  using rr::toJson;
  tixo::Json j = tixo::Json::object();
  j["expression"] = toJson(expression);
  j["count"] = usercodes.size();
  j["emotioncodes"] = toJson(emotioncodes);
  j["usercodes"] = toJson(usercodes);
  return j;
}

namespace tixo::models::model_emotion {

QString infoValue(const EmotionInfoEntry& entry, const QString& key) {
  for (const auto& [k, v] : entry) {
    if (k == key) return v;
  }
  return QString();
}

}  // namespace tixo::models::model_emotion
