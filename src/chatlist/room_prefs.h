#pragma once
// Per-room flags the user sets from a chat-list row (pin, mute) and leaving a
// personal room: the device preferences that remember them and the request
// texts the server takes for them.
//
// Preferences are booleans under name + "_" + group code + "_" + room code;
// the socket service reads "notification_mute" to keep a room silent.

#include "models/model_room_main.h"
#include "models/model_veko_chat_data.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

namespace tixo::chatlist::room_prefs {

inline constexpr char16_t kPinnedName[] = u"notification_pined";
inline constexpr char16_t kMutedName[] = u"notification_mute";

// Writes the flag's device preference; completes when the file holds it.
QCoro::Task<> storePinned(QString groupCode, QString roomCode, bool value);
QCoro::Task<> storeMuted(QString groupCode, QString roomCode, bool value);
bool storedPinned(const QString& groupCode, const QString& roomCode);
bool storedMuted(const QString& groupCode, const QString& roomCode);

// The flag request: a one-object JSON list {editor, groupcode, roomcode,
// usercode, preference, roomtype}, every value a text; preference is the
// JSON text of {"mute", "pined", "favorite"}.
QByteArray preferenceRequestBody(const QString& myCode, const QString& groupCode, const RoomMain& room);

// The leave request: a one-object JSON list {editor, roomcode, userroomour,
// groupcode, usercode, del_yn "Y", message ""}, every value a text.
QByteArray leaveRequestBody(const QString& myCode, const QString& roomCode, const QString& userRoomOur,
                            const QString& myGroupCode);

// The user's room-code list without the first occurrence of roomCode; a
// list without it comes back unchanged, an empty list stays empty.
QString userRoomOurWithout(const QString& userRoomOur, const QString& roomCode);

}  // namespace tixo::chatlist::room_prefs
