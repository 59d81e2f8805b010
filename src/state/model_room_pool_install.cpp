/*
 * Wraps the pool coroutines in functions that fit the hook slots and stores their addresses there.
 * A call comes in through a hook, runs the pool coroutine inside a try block and waits for it
 * there, so a std::exception thrown before or after a suspension ends in the log. Results that the
 * pool function has already merged into shared state are dropped; the room and message lists are
 * handed back. An empty list therefore means either no result or a logged failure, and the caller
 * cannot tell which.
 */
#include "state/model_room_pool_install.h"

#include "foundation/debug_channels.h"
#include "models/model_user_hooks.h"
#include "state/model_box_sync.h"
#include "state/model_chat_message_pool.h"
#include "state/model_room_pool.h"
#include "state/model_room_pool_wrappers.h"
#include "state/socket_hooks.h"
#include "state/veko_interface_hooks.h"

#include <exception>
#include <utility>

namespace {

void logFailure(const char* what, const std::exception& e) {
  tixoDebugPrint(QString::fromLatin1(what) + QStringLiteral("() failed: ") + QString::fromUtf8(e.what()));
}

// Runs with the default options: both time flags are false, so initTimeSetup returns at once
// without touching the local table, and the mark is the newest room of "all" groups. The returned
// structure is ignored because mergeFetchedRooms has by then changed the holder's own.
QCoro::Task<> roomStructureForSocket(QString usercode) {
  try {
    auto fetching = tixo::models::model_room::getRoomStructure(std::move(usercode));
    co_await fetching;
  } catch (const std::exception& e) {
    logFailure("getRoomStructure", e);
  }
}

QCoro::Task<> postProcessForSocket() {
  try {
    auto aligning = tixo::models::model_room::postProcessRoomStructure();
    co_await aligning;
  } catch (const std::exception& e) {
    logFailure("postProcessRoomStructure", e);
  }
}

QCoro::Task<QList<RoomMainPtr>> privateRoomOrNone(QString usercode, QString groupCode,
                                                  QString otherUserCode) {
  try {
    auto asking = tixo::models::model_room::getPrivateRoom(std::move(usercode), std::move(groupCode),
                                                           std::move(otherUserCode));
    QList<RoomMainPtr> rooms = co_await asking;
    co_return rooms;
  } catch (const std::exception& e) {
    logFailure("getPrivateRoom", e);
  }
  co_return QList<RoomMainPtr>{};
}

QCoro::Task<> boxPoolForSocket(QString groupcode) {
  try {
    // Looked up when the hook runs, not at installation, so a later login is picked up.
    const QString me = tixo::models::model_hooks::loggedInUser()->userCode;
    auto syncing = tixo::box::model::model_box_main::updateBoxPool(std::move(groupcode), me);
    co_await syncing;
  } catch (const std::exception& e) {
    logFailure("updateBoxPool", e);
  }
}

QCoro::Task<ChatMessageList> messagePoolForHolder(QString usercode, QString description) {
  try {
    tixo::models::model_chat_message::UpdateChatMessagePoolOptions options;
    options.description = std::move(description);
    auto syncing =
        tixo::models::model_chat_message::updateChatMessagePool(std::move(usercode), std::move(options));
    ChatMessageList fresh = co_await syncing;
    co_return fresh;
  } catch (const std::exception& e) {
    logFailure("updateChatMessagePool", e);
  }
  co_return ChatMessageList{};
}

}  // namespace

void installPoolHooks() {
  tixo::state::socket_hooks::Hooks& socket = tixo::state::socket_hooks::hooks();
  socket.getRoomStructure = &roomStructureForSocket;
  socket.postProcessRoomStructure = &postProcessForSocket;
  socket.getPrivateRoom = &privateRoomOrNone;
  // Order matters here: a hook that is already set stays, while the other slots are overwritten on
  // each call.
  if (!socket.updateBoxPool) socket.updateBoxPool = &boxPoolForSocket;
  tixo::state::holder_hooks::setUpdateChatMessagePool(&messagePoolForHolder);
  tixo::state::holder_hooks::setGetPrivateRoom(&privateRoomOrNone);
}
