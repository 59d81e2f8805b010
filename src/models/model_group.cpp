#include "models/model_group.h"

#include "foundation/json_write.h"
#include "models/user_json_read.h"

#include <utility>

namespace rr = tixo::user_json_read;

namespace {

constexpr std::string_view kRecord = "GroupMain";

// The picture code that names the default group picture.
const QString& defaultImageCode() {
  static const QString code = QStringLiteral("default");
  return code;
}

// A member that must be a boolean when present and not null.
bool switchValue(tixo::JsonView map, std::string_view key, bool fallback) {
  const tixo::JsonView v = map[key];
  if (v.isNullOrAbsent()) return fallback;
  if (!v.isBoolean()) rr::fail(kRecord, key, "must be a boolean");
  return v.toBoolean(fallback);
}

// A member that must be text when present and not null; none otherwise.
std::optional<QString> optionalText(tixo::JsonView map, std::string_view key) {
  const tixo::JsonView v = map[key];
  if (v.isNullOrAbsent()) return std::nullopt;
  if (!v.isString()) rr::fail(kRecord, key, "must be text");
  return v.string();
}

// The administrator flags: any number above 0 (1 and 1.0 alike); the JSON
// value true is not a number and reads false, as the server never sends it.
bool adminFlag(tixo::JsonView v) { return v.isNumber() && v.toNumber() > 0; }

// "groupname", "groupdesc": the text form, empty for absent or null.
QString plainText(tixo::JsonView v) { return v.isNullOrAbsent() ? QString() : v.text(); }

tixo::Json objectCopyOrEmpty(tixo::JsonView v) { return v.isMap() ? v.toJson() : tixo::Json::object(); }

// The permission map as the server nests it at times: an inner map under
// its own key "permission_properties" is copied and its "meal_admin_codes"
// list cleaned to texts without null or empty entries. The outer map's own
// "meal_admin_codes" is left as it came.
tixo::Json normalisedPermissions(tixo::JsonView v) {
  tixo::Json outer = objectCopyOrEmpty(v);
  const auto nested = outer.find("permission_properties");
  if (nested == outer.end()) return outer;
  tixo::Json inner = nested->is_object() ? *nested : tixo::Json::object();
  const auto codes = inner.find("meal_admin_codes");
  if (codes != inner.end() && codes->is_array()) {
    tixo::Json cleaned = tixo::Json::array();
    for (const tixo::Json& element : *codes) {
      if (element.is_null()) continue;
      const std::string text = tixo::valueTextUtf8(element);
      if (text.empty()) continue;
      cleaned.push_back(text);
    }
    *codes = std::move(cleaned);
  }
  *nested = std::move(inner);
  return outer;
}

// "modifydate": a non-blank text that parses, held in local time; a text
// without a zone is local time already.
std::optional<tixo::DateTime> modifyDateValue(tixo::JsonView v) {
  if (!v.isString()) return std::nullopt;
  const QString text = v.string().trimmed();
  if (text.isEmpty()) return std::nullopt;
  if (auto parsed = tixo::DateTime::tryParse(QStringView(text))) return parsed->toLocal();
  return std::nullopt;
}

// The picture code: the group code when "groupimage" is missing, else its
// trimmed text, "default" for null or blank.
QString imageCodeValue(tixo::JsonView map) {
  if (!map.contains("groupimage")) return map.text("groupcode");
  const tixo::JsonView v = map["groupimage"];
  if (v.isNull()) return defaultImageCode();
  const QString code = v.text().trimmed();
  return code.isEmpty() ? defaultImageCode() : code;
}

tixo::Json textOrNullJson(const std::optional<QString>& text) {
  return text ? rr::toJson(*text) : tixo::Json(nullptr);
}

}  // namespace

namespace tixo::models::model_group {

QString groupImageAddress(const QString& imageCode) {
  return model_user::imageAddress(QStringLiteral("group"), imageCode);
}

QString groupThumbAddress(const QString& imageCode) {
  return model_user::imageAddress(QStringLiteral("groupthumb"), imageCode);
}

}  // namespace tixo::models::model_group

GroupMain::GroupMain(QString groupCode_, QString groupName_, QString groupDesc_, QString groupImage_,
                     bool isGroupAdmin_, bool isMealAdmin_, Options o)
    : groupCode(std::move(groupCode_)),
      type(o.type),
      isGroupAdmin(isGroupAdmin_),
      isMealAdmin(isMealAdmin_),
      groupName(std::move(groupName_)),
      groupDesc(std::move(groupDesc_)),
      groupImage(std::move(groupImage_)),
      groupImageThumb(std::move(o.groupImageThumb)),
      groupMembers(std::move(o.groupMembers)),
      groupHomePage(std::move(o.groupHomePage)),
      groupNoticeUrl(std::move(o.groupNoticeUrl)),
      groupNewsletterUrl(std::move(o.groupNewsletterUrl)),
      enable_teethTalk(o.enable_teethTalk),
      enable_faceTalk(o.enable_faceTalk),
      enable_schedule(o.enable_schedule),
      enable_edr(o.enable_edr),
      groupEdrModel(std::move(o.groupEdrModel)),
      isCanEditUserInfo(o.isCanEditUserInfo),
      available_time_start(std::move(o.available_time_start)),
      available_time_end(std::move(o.available_time_end)),
      announcement_properties(std::move(o.announcement_properties)),
      permission_properties(std::move(o.permission_properties)),
      modifyDate(o.modifyDate),
      groupImageData(std::move(o.groupImageData)) {}

// --- reading ---

GroupMainPtr GroupMain::fromJson(tixo::JsonView map) {
  const tixo::JsonView typeValue = map["grouptype"];
  QString typeCode = QStringLiteral("default");
  if (!typeValue.isNullOrAbsent()) {
    if (!typeValue.isString()) rr::fail(kRecord, "grouptype", "must be text");
    typeCode = typeValue.string();
  }

  Options o;
  o.type = GroupTypeConverter::fromServerCode(typeCode);
  o.enable_teethTalk = switchValue(map, "enable_teethtalk", true);
  o.enable_faceTalk = switchValue(map, "enable_facetalk", false);
  o.isCanEditUserInfo = switchValue(map, "allow_userinfo_edit", false);
  o.enable_schedule = switchValue(map, "allow_use_schedule", true);
  o.enable_edr = switchValue(map, "allow_use_edr", true);
  o.groupEdrModel = rr::textOrNull(kRecord, map, "edr_ai_model", QString::fromLatin1(kDefaultEdrModel));
  o.available_time_start = optionalText(map, "available_time_start");
  o.available_time_end = optionalText(map, "available_time_end");
  o.groupHomePage = optionalText(map, "homepage");
  o.groupNoticeUrl = optionalText(map, "groupnoticeurl");
  o.groupNewsletterUrl = optionalText(map, "groupnewsletterurl");
  // A JSON text under either map key is not decoded: the server sends maps.
  o.announcement_properties = objectCopyOrEmpty(map["announcement_properties"]);
  o.permission_properties = normalisedPermissions(map["permission_properties"]);
  o.modifyDate = modifyDateValue(map["modifydate"]);

  const QString imageCode = imageCodeValue(map);
  o.groupImageThumb = tixo::models::model_group::groupThumbAddress(imageCode);

  const tixo::JsonView pixelInfo = map["groupimage_pixelinfo"];
  if (!pixelInfo.isNullOrAbsent()) {
    if (!pixelInfo.isMap()) rr::fail(kRecord, "groupimage_pixelinfo", "must be an object");
    o.groupImageData = pixelInfo.toJson();
  }

  const tixo::JsonView members = map["groupmembers"];
  if (members.isList()) {
    for (const tixo::JsonView m : members.items()) {
      if (m.isMap()) o.groupMembers.append(User::fromJson(m));
    }
  }

  return std::make_shared<GroupMain>(
      map.text("groupcode"), plainText(map["groupname"]), plainText(map["groupdesc"]),
      tixo::models::model_group::groupImageAddress(imageCode), adminFlag(map["isgroupadmin"]),
      adminFlag(map["ismealadmin"]), std::move(o));
}

GroupMainPtr GroupMain::fromJson(const tixo::Json& map) {
  const tixo::JsonDocument doc = tixo::JsonDocument::parse(tixo::jsonText(map));
  return fromJson(doc.root());
}

GroupMainPtr GroupMain::placeholder() {
  tixo::Json map = tixo::Json::object();
  map["isadmin"] = false;
  map["grouptype"] = "default";
  map["groupcode"] = "0";
  for (const char* key : {"groupname", "groupdesc", "groupimage", "groupadmin"}) map[key] = "";
  map["groupmembers"] = tixo::Json::array();
  map["enable_teethTalk"] = false;
  map["enable_faceTalk"] = false;
  map["available_time_start"] = nullptr;
  map["available_time_end"] = nullptr;
  return fromJson(map);
}

// --- writing ---

tixo::Json GroupMain::toJson() const {
  using rr::toJson;
  tixo::Json j = tixo::Json::object();
  j["isgroupadmin"] = isGroupAdmin ? 1 : 0;
  j["ismealadmin"] = isMealAdmin ? 1 : 0;
  j["grouptype"] = std::string(tixo::models::group_type::name(type));
  j["groupcode"] = toJson(groupCode);
  j["groupname"] = toJson(groupName);
  j["groupdesc"] = toJson(groupDesc);
  const QString imageCode = tixo::models::model_user::imageCodeOf(groupImage);
  j["groupimage"] = toJson(imageCode.trimmed().isEmpty() ? defaultImageCode() : imageCode);
  j["homepage"] = textOrNullJson(groupHomePage);
  j["groupnoticeurl"] = textOrNullJson(groupNoticeUrl);
  j["groupnewsletterurl"] = textOrNullJson(groupNewsletterUrl);
  j["enable_teethtalk"] = enable_teethTalk;
  j["enable_facetalk"] = enable_faceTalk;
  j["allow_userinfo_edit"] = isCanEditUserInfo;
  j["allow_use_schedule"] = enable_schedule;
  j["allow_use_edr"] = enable_edr;
  j["edr_ai_model"] = toJson(groupEdrModel);
  j["available_time_start"] = textOrNullJson(available_time_start);
  j["available_time_end"] = textOrNullJson(available_time_end);
  j["announcement_properties"] = announcement_properties;
  j["permission_properties"] = permission_properties;
  j["modifydate"] = modifyDate ? toJson(modifyDate->toStoredString()) : tixo::Json(nullptr);
  j["groupimage_pixelinfo"] = groupImageData ? *groupImageData : tixo::Json(nullptr);
  return j;
}

// --- copying ---

void GroupMain::setGroupData(const GroupMain& other) {
  if (other.groupCode != groupCode) return;
  if (&other == this) return;
  type = other.type;
  groupName = other.groupName;
  groupDesc = other.groupDesc;
  groupImage = other.groupImage;
  groupImageThumb = other.groupImageThumb;
  groupMembers = other.groupMembers;  // a new list of the same member records
  groupHomePage = other.groupHomePage;
  groupNoticeUrl = other.groupNoticeUrl;
  groupNewsletterUrl = other.groupNewsletterUrl;
  isCanEditUserInfo = other.isCanEditUserInfo;
  enable_teethTalk = other.enable_teethTalk;
  enable_faceTalk = other.enable_faceTalk;
  enable_schedule = other.enable_schedule;
  enable_edr = other.enable_edr;
  groupEdrModel = other.groupEdrModel;
  available_time_start = other.available_time_start;
  available_time_end = other.available_time_end;
  announcement_properties = other.announcement_properties;
  permission_properties = other.permission_properties;
  groupImageData = other.groupImageData;
  modifyDate = other.modifyDate;
  // isGroupAdmin and isMealAdmin stay: they describe the logged-in member
  // and are set only by the group list's own read.
}
