/*
 * Forwards a room lookup to the one callback kept in a function-local static and passes its answer
 * on unchanged, so callers must test for null both before and after a callback is installed.
 */
#include "models/model_veko_chat_data_hooks.h"

#include "foundation/hook_table.h"

#include <utility>

namespace tixo::models::model_hooks {

namespace {
GetChatDataByRoomCodeFn& chatDataByRoomCodeFn() {
  static GetChatDataByRoomCodeFn fn;
  return fn;
}
}  // namespace

void setGetChatDataByRoomCode(GetChatDataByRoomCodeFn fn) { chatDataByRoomCodeFn() = std::move(fn); }

VekoChatDataPtr getChatDataByRoomCode(const QString& roomcode) {
  const auto& fn = chatDataByRoomCodeFn();
  return fn ? fn(roomcode) : nullptr;
}

QStringList unsetChatDataHooks() {
  QStringList names;
  tixo::hook_table::noteUnset(names, chatDataByRoomCodeFn(), "getChatDataByRoomCode");
  return names;
}

}  // namespace tixo::models::model_hooks
