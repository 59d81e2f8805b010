#pragma once
// What the chat records (messages, chat data, schedules) need of the interface
// holder, reached through hooks so that the record layer does not depend on
// the state layer. The interface holder installs the real operations when it
// starts; tests install doubles. Until then the defaults answer as an empty
// holder would.

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class VekoChatData;
using VekoChatDataPtr = std::shared_ptr<VekoChatData>;

namespace tixo::models::model_hooks {

// VEKO_INTERFACE_PROVIDER.getChatDataByRoomCode(roomcode): the held chat data
// of that room, or null (the default).
using GetChatDataByRoomCodeFn = std::function<VekoChatDataPtr(const QString& roomcode)>;

// An empty function restores the default.
void setGetChatDataByRoomCode(GetChatDataByRoomCodeFn fn);
// The hooks nobody installed whose default stands in for the operation.
QStringList unsetChatDataHooks();

VekoChatDataPtr getChatDataByRoomCode(const QString& roomcode);

}  // namespace tixo::models::model_hooks
