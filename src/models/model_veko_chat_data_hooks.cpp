#include "models/model_veko_chat_data_hooks.h"

#include <utility>

namespace model_hooks {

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

}  // namespace model_hooks
