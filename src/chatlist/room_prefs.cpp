/*
 * Reads and writes two per-room boolean device preferences and builds the two JSON request bodies
 * that room_slide.cpp sends. Storing and reading a flag meet through the shared name constants.
 * Both request builders put a single object into a list, and userRoomOurWithout supplies the
 * shortened room list that the leave request carries.
 */
#include "chatlist/room_prefs.h"

#include "foundation/json.h"
#include "foundation/json_write.h"
#include "foundation/preferences.h"
#include "foundation/text_helpers.h"

#include <QStringList>

namespace tixo::chatlist::room_prefs {

namespace prefs = tixo::foundation::lib_veko_data_shared_preference;

// The texts are taken by value, so the coroutine frame owns them while it is suspended, even if
// the caller's strings are gone.
QCoro::Task<> storePinned(QString groupCode, QString roomCode, bool value) {
  co_await prefs::setVekoPreferBool(QString::fromUtf16(kPinnedName), groupCode, roomCode, value);
}

QCoro::Task<> storeMuted(QString groupCode, QString roomCode, bool value) {
  co_await prefs::setVekoPreferBool(QString::fromUtf16(kMutedName), groupCode, roomCode, value);
}

bool storedPinned(const QString& groupCode, const QString& roomCode) {
  return prefs::getVekoPreferBool(QString::fromUtf16(kPinnedName), groupCode, roomCode);
}

bool storedMuted(const QString& groupCode, const QString& roomCode) {
  return prefs::getVekoPreferBool(QString::fromUtf16(kMutedName), groupCode, roomCode);
}

namespace {
std::string s(const QString& text) { return text.toStdString(); }

QByteArray listText(tixo::Json object) {
  tixo::Json list = tixo::Json::array();
  list.push_back(std::move(object));
  return QByteArray::fromStdString(tixo::jsonText(list));
}
}  // namespace

QByteArray preferenceRequestBody(const QString& myCode, const QString& groupCode, const RoomMain& room) {
  tixo::Json flags = tixo::Json::object();
  flags["mute"] = room.mute;
  flags["pined"] = room.pined;
  flags["favorite"] = room.favorite;
  tixo::Json body = tixo::Json::object();
  body["editor"] = s(myCode);
  body["groupcode"] = s(groupCode);
  body["roomcode"] = s(room.roomCode);
  body["usercode"] = s(myCode);
  // Turned into text first, so the server gets a JSON string inside the JSON, with its quotes
  // escaped, and not a nested object.
  body["preference"] = tixo::jsonText(flags);
  body["roomtype"] = s(room.roomType);
  return listText(std::move(body));
}

QByteArray leaveRequestBody(const QString& myCode, const QString& roomCode, const QString& userRoomOur,
                            const QString& myGroupCode) {
  tixo::Json body = tixo::Json::object();
  body["editor"] = s(myCode);
  body["roomcode"] = s(roomCode);
  body["userroomour"] = s(userRoomOur);
  body["groupcode"] = s(myGroupCode);
  body["usercode"] = s(myCode);
  body["del_yn"] = "Y";
  body["message"] = "";
  return listText(std::move(body));
}

QString userRoomOurWithout(const QString& userRoomOur, const QString& roomCode) {
  QStringList codes = userRoomOur.split(QLatin1Char(','));
  // Entries are compared whole and one match goes: "12,123,12" without "12" leaves "123,12".
  codes.removeOne(roomCode);
  return foundation::lib_veko_data_foundation::genStringListToCommaSequence(codes);
}

}  // namespace tixo::chatlist::room_prefs
