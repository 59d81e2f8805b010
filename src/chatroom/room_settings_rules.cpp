/*
 * Turns plain values about the user, the room and its attachments into the decisions, sizes, texts
 * and JSON bodies the settings page works with. Nothing here keeps state or sends a request;
 * videoThumbnailAddress is the one function that changes its argument, writing into the item it is
 * given. The room-information maps share infoHead and then add their own keys, while the leave
 * body is built on its own. For leaving, userRoomsWithout makes the shortened list that
 * leaveRequest carries.
 */
#include "chatroom/room_settings_rules.h"

#include "foundation/api_base.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"

#include <QStringList>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>

namespace tixo::chatroom::settings {

namespace {

std::string js(const QString& text) { return text.toStdString(); }

// A missing key, a null value and a non-object all give an empty string, so callers need just one
// isEmpty() test.
QString textOf(const tixo::Json& map, const char* key) {
  if (!map.is_object()) return QString();
  const auto it = map.find(key);
  if (it == map.end() || it->is_null()) return QString();
  return tixo::valueText(*it);
}

// The head every room-information map starts with.
tixo::Json infoHead(const User& me, const RoomMain& room, const QString& roomtype) {
  // The type is a separate parameter because publicRoomTypeInfo sends the type the room is to get,
  // while the other maps repeat room.roomType.
  tixo::Json m = tixo::Json::object();
  m["editor"] = js(me.userCode);
  m["groupcode"] = js(me.groupCode);
  m["roomcode"] = js(room.roomCode);
  m["roomtype"] = js(roomtype);
  return m;
}

// Rounds up in whole numbers, for n of zero or more and d above zero: ceilDiv(11, 10) is 20 / 10 =
// 2.
int ceilDiv(qsizetype n, qsizetype d) { return int((n + d - 1) / d); }

}  // namespace

bool canEditRoom(const EditRight& r) {
  if (r.isGroupAdmin) return true;
  if (r.isTeacher && r.isPublicRoom) return true;
  // Two members are not enough here: a personal room grants this right from the third member on.
  return r.isPersonalRoom && r.memberCount > 2;
}

bool showsInvitation(bool isGroupAdmin, bool isTeacher, const QString& privateType) {
  return isGroupAdmin ||
         (isTeacher && privateType != QLatin1String("1") && privateType != QLatin1String("3"));
}

bool showsSwitches(bool isTeacher, const QString& privateType) {
  return isTeacher && privateType == QLatin1String("0");
}

bool leaveOnlyExplains(const QString& privateType, bool isPublicRoom) {
  return privateType == QLatin1String("1") || isPublicRoom;
}

int mediaStripRows(qsizetype count) {
  if (count <= 0) return 0;
  // The divisor changes at 34, so the rows do not grow steadily: 33 items give 4 rows, 34 give 1,
  // 35 give 2 and 103 give 4 again.
  const int rows = count < 34 ? ceilDiv(count, 10) : ceilDiv(count, 34);
  return std::min(rows, 4);
}

qreal mediaStripHeight(qsizetype count) {
  const int rows = mediaStripRows(count);
  return rows == 0 ? 1 : rows * 64.0;
}

// The lower bound keeps one row for an empty list; 5 documents give 2 rows, and 9 would give 3 but
// are held at 2.
int documentStripRows(qsizetype count) { return std::clamp(ceilDiv(std::max<qsizetype>(count, 0), 4), 1, 2); }

// A window 400 wide gives (400 - 36 - 1.5) / 4 = 90.625; the floor of 1 keeps the side positive
// when the window is very narrow.
qreal documentTileExtent(qreal windowWidth) { return std::max<qreal>(1, (windowWidth - 36 - 1.5) / 4); }

qreal documentStripHeight(qsizetype count, qreal windowWidth) {
  return documentStripRows(count) * documentTileExtent(windowWidth) + 20;
}

QString noticeOnlyComment(GroupType type, bool isTeacher) {
  const QString staff = QStringLiteral("공지 전용방은 운영진만 메시지를 보낼 수 있습니다.");
  if (!isTeacher) return staff;
  switch (type) {
    case GroupType::SCH_ELEMENTARY:
    case GroupType::SCH_MIDDLE:
    case GroupType::SCH_HIGH:
    case GroupType::SCH_ALTERNATIVE:
    case GroupType::SCH_UNIVERSITY:
    case GroupType::SCH_INTERNATIONAL:
    case GroupType::EDU_ACADEMY:
      return QStringLiteral("공지 전용방은 교직원만 메시지를 보낼 수 있습니다.");
    case GroupType::CORP:
      return QStringLiteral("공지 전용방은 사원/일반 사용자는 메시지 보기만 허용됩니다.");
    case GroupType::FAMILY:
      return QStringLiteral("공지 전용방은 가족구성원만 메시지를 보낼 수 있습니다.");
    // These kinds share the general text with non-teachers. They are listed without a default
    // label, so a compiler can warn when a new GroupType is not handled.
    case GroupType::CHURCH:
    case GroupType::COMMUNITY:
    case GroupType::UNDEFINED:
      break;
  }
  return staff;
}

tixo::Json announcementRoomInfo(const User& me, const RoomMain& room, bool noticeOnly) {
  tixo::Json m = infoHead(me, room, room.roomType);
  m["allowchat"] = noticeOnly ? 0 : 1;  // a number: the server reads no boolean here
  m["usercode"] = js(me.userCode);
  m["message"] = "modify roomAnnouncementType";
  return m;
}

tixo::Json publicRoomTypeInfo(const User& me, const RoomMain& room, bool makePublic) {
  tixo::Json m = infoHead(me, room, makePublic ? QStringLiteral("1") : QStringLiteral("2"));
  m["usercode"] = js(me.userCode);
  m["message"] = "modify roomType";
  return m;
}

tixo::Json roomInformation(const User& me, const RoomMain& room, const std::optional<QString>& roomimage,
                           const std::optional<QString>& roomname) {
  tixo::Json m = infoHead(me, room, room.roomType);
  m["usercode"] = js(me.userCode);
  m["message"] = "modify roomInformation";
  // An absent optional leaves its key out, whereas a present but empty string is still sent as "".
  if (roomimage) m["roomimage"] = js(*roomimage);
  if (roomname) m["roomname"] = js(*roomname);
  return m;
}

QString userRoomsWithout(const QString& userroomour, const QString& roomcode) {
  QStringList codes = userroomour.split(QLatin1Char(','));
  // Compares whole codes, so "12" never matches "123". Taking "a" out of "a,b,a" leaves "b,a", and
  // an unknown code leaves the list as it was.
  const qsizetype at = codes.indexOf(roomcode);
  if (at >= 0) codes.removeAt(at);
  return codes.join(QLatin1Char(','));
}

tixo::Json leaveRequest(const User& me, const QString& userroomourAfter, const QString& roomcode,
                        const QString& groupcode) {
  tixo::Json m = tixo::Json::object();
  m["editor"] = js(me.userCode);
  m["roomcode"] = js(roomcode);
  m["userroomour"] = js(userroomourAfter);
  m["groupcode"] = js(groupcode);
  m["usercode"] = js(me.userCode);
  m["del_yn"] = "Y";
  m["message"] = "";
  return tixo::Json::array({m});
}

QString shownRoomImage(const RoomMain& room, bool isPersonalRoom) {
  // The override is tested first, so it also wins in a personal room of three or more, which
  // otherwise shows no picture.
  if (!room.overrideRoomImage.isEmpty()) return room.overrideRoomImage;
  if (room.memberCodes.size() > 2 && isPersonalRoom) return QString();
  return room.roomImage;
}

QString uploadedImageCode(const QString& uploadedName) {
  const qsizetype dot = uploadedName.indexOf(QLatin1Char('.'));
  return dot < 0 ? uploadedName : uploadedName.left(dot);
}

QString videoThumbnailAddress(tixo::Json& item) {
  const auto afterLastEquals = [](const QString& t) {
    const qsizetype at = t.lastIndexOf(QLatin1Char('='));
    return at < 0 ? QString() : t.mid(at + 1);
  };
  QString address;
  QString code;
  const QString thumb = textOf(item, "thumb_w128");
  const QString file = textOf(item, "file");
  if (!thumb.isEmpty()) {
    address = thumb;
    code = afterLastEquals(thumb);
    // The thumbnail address came without a real code, so the file's code replaces it:
    // "t?code=null" with "f?code=77" gives code "77" and address "t?code=77".
    if (thumb.contains(QLatin1String("=null"))) {
      const qsizetype at = thumb.lastIndexOf(QLatin1Char('='));
      const qsizetype fileAt = file.lastIndexOf(QLatin1Char('='));
      if (at >= 0 && fileAt >= 0) {
        code = file.mid(fileAt + 1);
        address = thumb.left(at + 1) + code;
      } else {
        tixoDebugPrint(QStringLiteral("thumbnailUrl.contains(=null) the file address holds no code"));
        code.clear();
      }
    }
  } else {
    address = file;
    code = afterLastEquals(file);
  }
  if (!item.is_object()) item = tixo::Json::object();
  // An item without usable details is marked as an image, so it skips the video branch below and
  // keeps the address found above.
  if (!item.contains("infomation") || !item["infomation"].is_object()) {
    item["infomation"] = tixo::Json{{"content_type", "IMAGE"}};
  }
  // For videos the address found above is dropped; only its code goes on, into a new getimage
  // query.
  if (textOf(item["infomation"], "content_type") == QLatin1String("VIDEO")) {
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("type"), QStringLiteral("video_thumb_w128"));
    query.addQueryItem(QStringLiteral("code"), code);
    const QString shown = tixo::api::apiUrl(QStringLiteral("getimage"), query).toString();
    item["thumb_w64"] = js(shown);
    return shown;
  }
  return address;
}

}  // namespace tixo::chatroom::settings
