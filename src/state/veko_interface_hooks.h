#pragma once
// What the interface holder needs of parts that are built later or above it
// (the message pool sync, the room fetch, the notification routing, the
// navigator), reached through hooks named after the operation they stand
// for. The owners install the real operations when they start; tests install
// doubles. A hook nobody installed logs "holder hook not set: <name>" on the general channel and
// answers as a failed call would.

#include "models/model_chat_message.h"
#include "models/model_room_main.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class VekoChatData;
using VekoChatDataPtr = std::shared_ptr<VekoChatData>;

namespace tixo::state::holder_hooks {

// model_room.getPrivateRoom(usercode, groupCode, otherUserCode): the
// one-to-one rooms of the two users (callers take the first; code "0" means
// none exists yet); empty when the server failed. Default: the request
// itself (HttpHelper.getPrivateRoom), any failure giving an empty list.
using GetPrivateRoomFn = std::function<QCoro::Task<QList<RoomMainPtr>>(QString usercode, QString groupCode,
                                                                       QString otherUserCode)>;
// model_room.getRoomByRoomCode(usercode, roomcode): the rooms of that code
// (empty when the server has none or failed). Default: the request itself
// (HttpHelper.getRoomByRoomCode), any failure giving an empty list.
using GetRoomByRoomCodeFn =
    std::function<QCoro::Task<QList<RoomMainPtr>>(QString usercode, QString roomcode)>;
// model_ChatMessage.updateChatMessagePool(usercode, description): the newly
// fetched messages. Default: none.
using UpdateChatMessagePoolFn =
    std::function<QCoro::Task<ChatMessageList>(QString usercode, QString description)>;
// NotificationsProvider.moveToCIF(payload JSON text, description). Default:
// nothing opens.
using MoveToCIFFn = std::function<QCoro::Task<>(QString payload, QString description)>;
// Pushes VekoChatInterface(chatData, chatInterfaceKey, roomType, isNew,
// isPrivate) from the given screen's navigation context, opening and
// closing without animation. Default: nothing opens.
using PushVekoChatInterfaceFn = std::function<void(QObject* context, VekoChatDataPtr chatData,
                                                   VEKOROOMTYPE roomType, bool isNew, bool isPrivate)>;

// An empty function restores the default.
void setGetPrivateRoom(GetPrivateRoomFn fn);
void setGetRoomByRoomCode(GetRoomByRoomCodeFn fn);
void setUpdateChatMessagePool(UpdateChatMessagePoolFn fn);
void setMoveToCIF(MoveToCIFFn fn);
void setPushVekoChatInterface(PushVekoChatInterfaceFn fn);
// The hooks nobody installed whose default stands in for the operation.
QStringList unsetHooks();

QCoro::Task<QList<RoomMainPtr>> getPrivateRoom(QString usercode, QString groupCode, QString otherUserCode);
QCoro::Task<QList<RoomMainPtr>> getRoomByRoomCode(QString usercode, QString roomcode);
QCoro::Task<ChatMessageList> updateChatMessagePool(QString usercode, QString description);
QCoro::Task<> moveToCIF(QString payload, QString description);
void pushVekoChatInterface(QObject* context, VekoChatDataPtr chatData, VEKOROOMTYPE roomType, bool isNew,
                           bool isPrivate);

}  // namespace tixo::state::holder_hooks
