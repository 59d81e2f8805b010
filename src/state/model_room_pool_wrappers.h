#pragma once
// The thin room wrappers the screens call: each makes a request helper for
// its one call, waits for the rooms endpoint and answers what it answers.
// The two room-change wrappers then announce the change to the room's
// members with the task "UPDATE_ROOMINFO" when given the room.
//
// Failures follow the request layer: a failed request gives the empty
// answer; a 200 answer of the wrong shape fails the call with that error.

#include "api/request_styles.h"
#include "foundation/json.h"
#include "models/model_room_main.h"
#include "models/model_user.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tixo::state::model_room_pool_hooks {

// VEKO_SOCKETSERVICE_PROVIDER.sendTaskSignal_UPDATE_ROOMINFO(room), started
// without waiting. Tests install a double; an empty function restores the
// socket service's own.
using SendUpdateRoomInfoFn = std::function<void(RoomMainPtr room)>;
void setSendTaskSignal_UPDATE_ROOMINFO(SendUpdateRoomInfoFn fn);
// The socket service's own sender, installed when the service is made; a
// sender set above takes its place while set.
void setSocketSendTaskSignal_UPDATE_ROOMINFO(SendUpdateRoomInfoFn fn);
void sendTaskSignal_UPDATE_ROOMINFO(RoomMainPtr room);

}  // namespace tixo::state::model_room_pool_hooks

namespace tixo::models::model_room {

// The rooms of one group for the admin manager, replaced by
// getroomListOurGroup; alive for the process.
QList<RoomMainPtr>& roomListOurGroup();

QCoro::Task<QList<RoomMainPtr>> getRoomByRoomCode(QString usercode, QString roomcode);
// The existing one-to-one room of the two users, if any.
QCoro::Task<QList<RoomMainPtr>> getPrivateRoom(QString usercode, QString groupCode = QString(),
                                               QString otherUserCode = QString());
// A new personal room; its code as text, empty on failure. Callers pass 3
// with usercode1 and usercode2 (and roomcode when known) in
// private_information for a one-to-one room.
QCoro::Task<QString> makeChatRoom(QString groupcode, tixo::Json interlocutors, int privateNumber = 0,
                                  tixo::Json private_information = tixo::Json::object());
// A new public room: the reply maps.
QCoro::Task<QList<tixo::Json>> makeChatRoom2(QString groupcode, QString roomname, tixo::Json interlocutors);
// The code of the user's room with himself, as text.
QCoro::Task<QString> makeMyPrivateChatRoom(UserPtr user);
// The server's answer; then, when roomInfo is given, "UPDATE_ROOMINFO" for it.
QCoro::Task<std::optional<tixo::Json>> updateRoomInformation(tixo::api::FormFields map,
                                                             RoomMainPtr roomInfo = nullptr);
QCoro::Task<std::optional<QString>> updateUserRoomInformation(QByteArray jsonText,
                                                              RoomMainPtr room = nullptr);
// Empties roomListOurGroup, then appends the group's rooms to it; true.
QCoro::Task<bool> getroomListOurGroup(QString groupcode);
// The public rooms (type "1") of the group, in answer order.
QCoro::Task<QList<RoomMainPtr>> admin_getRoomInfomationForGroup(QString groupcode);

}  // namespace tixo::models::model_room
