/*
 * Holds the two replaceable operations the room record calls on other layers, each in a
 * function-local static. The setters replace the stored function, and the calling coroutines run
 * it or answer with an empty list when none is set.
 */
#include "models/model_room_hooks.h"

#include "foundation/hook_table.h"

#include <utility>

namespace tixo::models::model_hooks {

namespace {

SetChatLastReadFn& setChatLastReadHook() {
  static SetChatLastReadFn fn;
  return fn;
}

GetArticlesFn& getArticlesHook() {
  static GetArticlesFn fn;
  return fn;
}

}  // namespace

void setSetChatLastRead(SetChatLastReadFn fn) { setChatLastReadHook() = std::move(fn); }
void setGetArticles(GetArticlesFn fn) { getArticlesHook() = std::move(fn); }

QCoro::Task<QList<tixo::Json>> setChatLastRead(QString roomcode, QString msgcode) {
  const SetChatLastReadFn fn = setChatLastReadHook();  // a copy: the hook may be replaced meanwhile
  if (!fn) co_return QList<tixo::Json>{};
  // The task and the copied fn both live in this coroutine's frame, so a lambda's captures survive
  // until the await ends.
  auto asking = fn(std::move(roomcode), std::move(msgcode));
  QList<tixo::Json> answer = co_await asking;
  co_return answer;
}

QCoro::Task<tixo::Json> getArticles(QString roomcode, QString modifydate) {
  const GetArticlesFn fn = getArticlesHook();
  // The default is an empty JSON array, not null, so callers can walk the answer without a special
  // case.
  if (!fn) co_return tixo::Json::array();
  auto asking = fn(std::move(roomcode), std::move(modifydate));
  tixo::Json answer = co_await asking;
  co_return answer;
}

QStringList unsetRoomHooks() {
  QStringList names;
  tixo::hook_table::noteUnset(names, setChatLastReadHook(), "setChatLastRead");
  tixo::hook_table::noteUnset(names, getArticlesHook(), "getArticles");
  return names;
}

}  // namespace tixo::models::model_hooks
