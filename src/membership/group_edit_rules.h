#pragma once
// The rules of the group create and edit page: the type list, the values the
// page edits, the request body and its property object, the snapshot the
// changes are measured against, and the picture preparation (a centred 16:9
// crop scaled to 512 x 288 and written as JPEG).

#include "foundation/json.h"
#include "models/model_group.h"

#include <QImage>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace tixo::membership::group_edit {

struct TypeEntry {
  QString code;
  QString label;
};
// The offered types, in order (UNDEFINED is not offered).
const QList<TypeEntry>& typeTable();
QString typeLabel(const QString& code);
inline bool isSchoolCode(const QString& code) { return code.contains(QLatin1String("SCH")); }

// What the page edits.
struct EditValues {
  QString typeCode;
  QString name;
  QString description;
  QString imageText;
  QString noticeText;      // kept as "nice_sc", never shown or sent
  QString newsletterText;  // kept as "nice_oe"
  QString homepage;
  bool voiceCall = true;
  bool videoCall = false;
  bool showWriter = true;
  bool userInfoEdit = false;
  bool schedule = true;
  bool schoolRecord = true;
  QString aiModel = QStringLiteral("gpt-4o-mini");
  QStringList mealAdminCodes;
};
EditValues initialValues(const GroupMain& group);

// The property object, members in order; "permission" only when asked for.
tixo::Json propertyObject(const EditValues& v, bool withPermission = true);
// The snapshot: group_type, group_name, group_desc, group_image, nice_sc,
// nice_oe, homepage, properties.
tixo::Json snapshotOf(const EditValues& v, bool withPermission);
// The whole body; the admin's name and code lead it in create mode.
tixo::Json requestBody(const EditValues& v, bool createMode, const QString& adminName,
                       const QString& adminCode);
// What is sent: every key in create mode; in edit mode the keys whose value
// differs from the snapshot's ("properties" compared as JSON text), in the
// body's order.
tixo::Json updatedFields(const tixo::Json& body, const tixo::Json& snapshot, bool createMode);

// The changed-field set after a text edit of "group_name", "group_desc" or
// "homepage", or a type choice ("group_type").
void trackText(QSet<QString>& changed, const char* key, const QString& value, const tixo::Json& snapshot);
// "properties" is in the set exactly while one of the six switches differs
// from the snapshot's property object.
void trackSwitches(QSet<QString>& changed, const EditValues& v, const tixo::Json& snapshot);
// A picked picture marks "group_image", unless it is the snapshot's own
// (non-empty) image text.
void trackPicture(QSet<QString>& changed, const QString& pickedPath, const tixo::Json& snapshot);

// The crop of a W x H picture: as wide as the picture with a 16:9 height,
// or, when that is higher than the picture, as high with a 16:9 width;
// centred; each value rounded half away from zero, then kept inside the
// picture.
struct CropRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const CropRect&, const CropRect&) = default;
};
CropRect cropRect(int width, int height);
inline constexpr int kPictureWidth = 512;
inline constexpr int kPictureHeight = 288;
// The 512 x 288 picture of a decoded image.
QImage preparedPicture(const QImage& image);
// Where the prepared JPEG of a picked file goes: the temporary folder, the
// picked file's base name (made safe) and "_resized.jpg".
QString preparedPicturePath(const QString& pickedPath);
// Decodes, crops, scales and writes the JPEG; its path. Throws
// std::runtime_error("이미지 디코딩 실패") for a file that does not decode,
// and on a failed write.
QString prepareGroupPicture(const QString& pickedPath);

}  // namespace tixo::membership::group_edit
