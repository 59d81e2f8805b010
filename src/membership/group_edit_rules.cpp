/*
 * Holds the value handling behind the group edit form, apart from its widgets. A group record
 * becomes an EditValues, which is turned into a JSON snapshot of the saved state and, at save
 * time, into a request body. The track functions compare current input with that snapshot and keep
 * a caller-owned set of changed keys, while updatedFields compares body and snapshot again to
 * choose what an edit sends. Snapshot and body must therefore use the same keys and the same
 * encoding. The last functions crop a picked picture, scale it and write it to a temp file.
 */
#include "membership/group_edit_rules.h"

#include "api/download_names.h"
#include "foundation/json_write.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

#include <cmath>
#include <stdexcept>

namespace tixo::membership::group_edit {

using tixo::Json;

namespace {

std::string utf8(const QString& text) { return text.toStdString(); }

// A missing member and one that is not a string both read as empty text, so callers cannot tell
// them apart from a stored empty string.
QString textMember(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// Walks the nested keys one level at a time and gives the fallback when a level is not an object,
// a key is absent or the final value is not a boolean.
bool flagAt(const Json& object, std::initializer_list<const char*> path, bool fallback) {
  const Json* at = &object;
  for (const char* key : path) {
    if (!at->is_object()) return fallback;
    const auto it = at->find(key);
    if (it == at->end()) return fallback;
    at = &*it;
  }
  return at->is_boolean() ? at->get<bool>() : fallback;
}

int roundHalfAway(double value) { return int(std::lround(value)); }

}  // namespace

const QList<TypeEntry>& typeTable() {
  static const QList<TypeEntry> table = {
      {QStringLiteral("SCH_ELEMENTARY"), QStringLiteral("초등학교")},
      {QStringLiteral("SCH_MIDDLE"), QStringLiteral("중학교")},
      {QStringLiteral("SCH_HIGH"), QStringLiteral("고등학교")},
      {QStringLiteral("SCH_ALTERNATIVE"), QStringLiteral("대안학교")},
      {QStringLiteral("SCH_UNIVERSITY"), QStringLiteral("대학교")},
      {QStringLiteral("SCH_INTERNATIONAL"), QStringLiteral("국제학교")},
      {QStringLiteral("EDU_ACADEMY"), QStringLiteral("학원")},
      {QStringLiteral("CORP"), QStringLiteral("기업")},
      {QStringLiteral("CHURCH"), QStringLiteral("교회")},
      {QStringLiteral("COMMUNITY"), QStringLiteral("커뮤니티")},
      {QStringLiteral("FAMILY"), QStringLiteral("가족모임")},
  };
  return table;
}

// An unknown code comes back unchanged, so the result still has text to show.
QString typeLabel(const QString& code) {
  for (const TypeEntry& e : typeTable())
    if (e.code == code) return e.label;
  return code;
}

// Unset optional texts become empty strings, so null and empty look the same from here on. The
// meal admin codes are not filled in here.
EditValues initialValues(const GroupMain& group) {
  EditValues v;
  v.typeCode = models::group_type::nameText(group.type);
  v.name = group.groupName;
  v.description = group.groupDesc;
  v.imageText = group.groupImage;
  v.noticeText = group.groupNoticeUrl.value_or(QString());
  v.newsletterText = group.groupNewsletterUrl.value_or(QString());
  v.homepage = group.groupHomePage.value_or(QString());
  v.voiceCall = group.enable_teethTalk;
  v.videoCall = group.enable_faceTalk;
  // A record without this flag counts as showing the writer.
  v.showWriter = flagAt(group.announcement_properties, {"show_writer"}, true);
  v.userInfoEdit = group.isCanEditUserInfo;
  v.schedule = group.enable_schedule;
  v.schoolRecord = group.enable_edr;
  v.aiModel = group.groupEdrModel;
  return v;
}

// The permission member exists only when withPermission is true, even if the code list is empty. A
// snapshot built without it can never equal the properties of a request body, which always has it.
Json propertyObject(const EditValues& v, bool withPermission) {
  Json p = Json::object();
  p["communication_method"] = Json{{"voice_call", v.voiceCall}, {"video_call", v.videoCall}};
  p["allow_userinfo_edit"] = v.userInfoEdit;
  p["allow_use_schedule"] = v.schedule;
  p["allow_use_edr"] = v.schoolRecord;
  p["edr_ai_model"] = utf8(v.aiModel);
  p["available_time"] = Json{{"start", nullptr}, {"end", nullptr}};
  p["announcement"] = Json{{"show_writer", v.showWriter}};
  if (withPermission) {
    Json codes = Json::array();
    for (const QString& code : v.mealAdminCodes) codes.push_back(utf8(code));
    p["permission"] = Json{{"meal_admin_codes", codes}};
  }
  return p;
}

Json snapshotOf(const EditValues& v, bool withPermission) {
  Json s = Json::object();
  s["group_type"] = utf8(v.typeCode);
  s["group_name"] = utf8(v.name);
  s["group_desc"] = utf8(v.description);
  s["group_image"] = utf8(v.imageText);
  s["nice_sc"] = utf8(v.noticeText);
  s["nice_oe"] = utf8(v.newsletterText);
  s["homepage"] = utf8(v.homepage);
  s["properties"] = propertyObject(v, withPermission);
  return s;
}

Json requestBody(const EditValues& v, bool createMode, const QString& adminName, const QString& adminCode) {
  Json body = Json::object();
  if (createMode) {
    body["adminusername"] = utf8(adminName);
    body["adminusercode"] = utf8(adminCode);
  }
  body["group_type"] = utf8(v.typeCode);
  body["group_name"] = utf8(v.name);
  body["group_desc"] = utf8(v.description);
  body["group_image"] = utf8(v.imageText);
  body["homepage"] = utf8(v.homepage);
  body["properties"] = propertyObject(v, true);
  return body;
}

// Create sends the whole body. Edit walks the body's keys, so snapshot keys the body lacks, such
// as nice_sc, never reach the result. One changed switch sends the complete properties object, not
// just that switch.
Json updatedFields(const Json& body, const Json& snapshot, bool createMode) {
  if (createMode) return body;
  Json out = Json::object();
  for (const auto& [key, value] : body.items()) {
    const auto held = snapshot.find(key);
    const bool same = held != snapshot.end() &&
                      (key == "properties" ? tixo::jsonText(*held) == tixo::jsonText(value) : *held == value);
    if (!same) out[key] = value;
  }
  return out;
}

// Works in both directions: typing the saved text back removes the key again. A key missing from
// the snapshot equals empty input.
void trackText(QSet<QString>& changed, const char* key, const QString& value, const Json& snapshot) {
  const QString k = QString::fromLatin1(key);
  if (value != textMember(snapshot, key)) {
    changed.insert(k);
  } else {
    changed.remove(k);
  }
}

// Each fallback is the opposite of the current value, so a flag the snapshot lacks counts as
// changed. With voiceCall true and no voice_call stored, flagAt returns false and the two differ.
void trackSwitches(QSet<QString>& changed, const EditValues& v, const Json& snapshot) {
  const Json props = snapshot.value("properties", Json::object());
  const bool differs = v.voiceCall != flagAt(props, {"communication_method", "voice_call"}, !v.voiceCall) ||
                       v.videoCall != flagAt(props, {"communication_method", "video_call"}, !v.videoCall) ||
                       v.showWriter != flagAt(props, {"announcement", "show_writer"}, !v.showWriter) ||
                       v.userInfoEdit != flagAt(props, {"allow_userinfo_edit"}, !v.userInfoEdit) ||
                       v.schedule != flagAt(props, {"allow_use_schedule"}, !v.schedule) ||
                       v.schoolRecord != flagAt(props, {"allow_use_edr"}, !v.schoolRecord);
  if (differs) {
    changed.insert(QStringLiteral("properties"));
  } else {
    changed.remove(QStringLiteral("properties"));
  }
}

void trackPicture(QSet<QString>& changed, const QString& pickedPath, const Json& snapshot) {
  const QString held = textMember(snapshot, "group_image");
  // An empty held image never matches, so the key is then marked whatever path is passed.
  if (!held.isEmpty() && held == pickedPath) {
    changed.remove(QStringLiteral("group_image"));
  } else {
    changed.insert(QStringLiteral("group_image"));
  }
}

// Finds the largest centred 16:9 area. A 1000 x 1000 picture keeps its width: h is 562.5, giving y
// 219 and height 563. For 2000 x 900, h would be 1125, so the height stays 900, the width becomes
// 1600 and x is 200.
CropRect cropRect(int width, int height) {
  const double W = width;
  const double H = height;
  double h = W / (16.0 / 9.0);
  double w = W;
  if (H < h) {
    w = H * 16.0 / 9.0;
    h = H;
  }
  CropRect r;
  r.x = roundHalfAway((W - w) / 2);
  r.y = roundHalfAway((H - h) / 2);
  r.width = roundHalfAway(w);
  r.height = roundHalfAway(h);
  // Rounding may reach one pixel past an edge: keep the rectangle inside.
  r.width = qBound(1, r.width, qMax(1, width));
  r.height = qBound(1, r.height, qMax(1, height));
  // The origin is limited after the sizes because its bounds depend on their final values.
  r.x = qBound(0, r.x, qMax(0, width - r.width));
  r.y = qBound(0, r.y, qMax(0, height - r.height));
  return r;
}

// Ignoring the aspect ratio causes no visible distortion because the crop is already 16:9 up to
// rounding. RGB32 drops the alpha channel, which JPEG cannot store.
QImage preparedPicture(const QImage& image) {
  const CropRect r = cropRect(image.width(), image.height());
  return image.copy(r.x, r.y, r.width, r.height)
      .scaled(kPictureWidth, kPictureHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
      .convertToFormat(QImage::Format_RGB32);
}

// Only the last suffix is dropped: "a.b.png" gives "a.b_resized.jpg" before safeBaseName. The
// source folder plays no part, so equally named pictures from two folders ask for the same temp
// name.
QString preparedPicturePath(const QString& pickedPath) {
  const QString base = QFileInfo(pickedPath).completeBaseName();
  return QDir::temp().filePath(api::dio_helper::safeBaseName(base + QStringLiteral("_resized.jpg")));
}

// Throws std::runtime_error when decoding or writing fails, so a returned path means the save
// succeeded. The picked file itself is only read.
QString prepareGroupPicture(const QString& pickedPath) {
  QImageReader reader(pickedPath);
  // Must be set before read(), so that the orientation stored in the picture is applied and the
  // crop works on upright dimensions.
  reader.setAutoTransform(true);
  const QImage image = reader.read();
  if (image.isNull() || image.width() < 1 || image.height() < 1)
    throw std::runtime_error("이미지 디코딩 실패");
  const QString target = preparedPicturePath(pickedPath);
  if (!preparedPicture(image).save(target, "JPEG", 90)) throw std::runtime_error("이미지 저장 실패");
  return target;
}

}  // namespace tixo::membership::group_edit
