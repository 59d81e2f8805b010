/*
 * Routes five operations through replaceable functions held in one process-wide table. A setter
 * fills a slot, and the function of the operation's name reads that slot at each call and forwards
 * its arguments. With an empty slot the two room queries ask the server themselves, while the
 * other three log the missing hook and return without doing anything.
 */
#include "state/veko_interface_hooks.h"

#include "api/http_helper.h"
#include "foundation/debug_channels.h"
#include "foundation/hook_table.h"

#include <exception>
#include <utility>

namespace tixo::state::holder_hooks {

namespace {

struct Hooks {
  GetPrivateRoomFn getPrivateRoom;
  GetRoomByRoomCodeFn getRoomByRoomCode;
  UpdateChatMessagePoolFn updateChatMessagePool;
  MoveToCIFFn moveToCIF;
  PushVekoChatInterfaceFn pushVekoChatInterface;
};

// Built at the first call, so a setter can run before main without depending on the order in which
// files are initialized.
Hooks& hooks() {
  static Hooks h;
  return h;
}

void notSet(const char* name) {
  tixoDebugPrint(QStringLiteral("holder hook not set: ") + QString::fromLatin1(name));
}

QCoro::Task<QList<RoomMainPtr>> privateRoomFromServer(QString usercode, QString groupCode,
                                                      QString otherUserCode) {
  try {
    // The helper lives in the coroutine's frame and so outlasts the suspended request below.
    tixo::api::HttpHelper helper;
    auto asking = helper.getPrivateRoom(std::move(usercode), std::move(groupCode), std::move(otherUserCode));
    QList<RoomMainPtr> rooms = co_await asking;
    co_return rooms;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("getPrivateRoom() failed: ") + QString::fromUtf8(e.what()));
  }
  co_return QList<RoomMainPtr>{};
}

QCoro::Task<QList<RoomMainPtr>> roomFromServer(QString usercode, QString roomcode) {
  try {
    tixo::api::HttpHelper helper;
    auto asking = helper.getRoomByRoomCode(std::move(usercode), std::move(roomcode));
    QList<RoomMainPtr> rooms = co_await asking;
    co_return rooms;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("getRoomByRoomCode() failed: ") + QString::fromUtf8(e.what()));
  }
  co_return QList<RoomMainPtr>{};
}

}  // namespace

// The assertion ties this list to the table: a sixth slot in Hooks stops the build until someone
// decides whether its name belongs here.
QStringList unsetHooks() {
  const Hooks& h = hooks();
  // getPrivateRoom and getRoomByRoomCode default to the request itself.
  static_assert(tixo::hook_table::slotCount<Hooks>() == 5, "name every hook below");
  QStringList names;
  tixo::hook_table::noteUnset(names, h.updateChatMessagePool, "updateChatMessagePool");
  tixo::hook_table::noteUnset(names, h.moveToCIF, "moveToCIF");
  tixo::hook_table::noteUnset(names, h.pushVekoChatInterface, "pushVekoChatInterface");
  return names;
}

void setGetPrivateRoom(GetPrivateRoomFn fn) { hooks().getPrivateRoom = std::move(fn); }
void setGetRoomByRoomCode(GetRoomByRoomCodeFn fn) { hooks().getRoomByRoomCode = std::move(fn); }
void setUpdateChatMessagePool(UpdateChatMessagePoolFn fn) { hooks().updateChatMessagePool = std::move(fn); }
void setMoveToCIF(MoveToCIFFn fn) { hooks().moveToCIF = std::move(fn); }
void setPushVekoChatInterface(PushVekoChatInterfaceFn fn) { hooks().pushVekoChatInterface = std::move(fn); }

// The arguments are taken by value because the coroutine may resume after the caller's own strings
// are gone.
QCoro::Task<QList<RoomMainPtr>> getPrivateRoom(QString usercode, QString groupCode, QString otherUserCode) {
  const GetPrivateRoomFn fn = hooks().getPrivateRoom;  // a copy: the hook may be replaced meanwhile
  if (!fn) {
    auto asking = privateRoomFromServer(std::move(usercode), std::move(groupCode), std::move(otherUserCode));
    QList<RoomMainPtr> rooms = co_await asking;
    co_return rooms;
  }
  // Only the default turns a failure into an empty list; what an installed function throws reaches
  // whoever awaits this task.
  auto asking = fn(std::move(usercode), std::move(groupCode), std::move(otherUserCode));
  QList<RoomMainPtr> rooms = co_await asking;
  co_return rooms;
}

QCoro::Task<QList<RoomMainPtr>> getRoomByRoomCode(QString usercode, QString roomcode) {
  const GetRoomByRoomCodeFn fn = hooks().getRoomByRoomCode;  // a copy: the hook may be replaced meanwhile
  if (!fn) {
    auto asking = roomFromServer(std::move(usercode), std::move(roomcode));
    QList<RoomMainPtr> rooms = co_await asking;
    co_return rooms;
  }
  auto asking = fn(std::move(usercode), std::move(roomcode));
  QList<RoomMainPtr> rooms = co_await asking;
  co_return rooms;
}

QCoro::Task<ChatMessageList> updateChatMessagePool(QString usercode, QString description) {
  // The copy also keeps captures alive: when the installed function is a coroutine lambda, its
  // captures live in the function object, not in the coroutine's frame, so that object has to
  // exist until the co_await below is over.
  const UpdateChatMessagePoolFn fn = hooks().updateChatMessagePool;
  if (!fn) {
    notSet("updateChatMessagePool");
    co_return ChatMessageList{};
  }
  auto updating = fn(std::move(usercode), std::move(description));
  ChatMessageList fresh = co_await updating;
  co_return fresh;
}

QCoro::Task<> moveToCIF(QString payload, QString description) {
  const MoveToCIFFn fn = hooks().moveToCIF;
  if (!fn) {
    // Logged at each call, not just the first, and the task then completes normally, so the
    // awaiter can't tell this from a finished move.
    notSet("moveToCIF");
    co_return;
  }
  auto moving = fn(std::move(payload), std::move(description));
  co_await moving;
}

void pushVekoChatInterface(QObject* context, VekoChatDataPtr chatData, VEKOROOMTYPE roomType, bool isNew,
                           bool isPrivate) {
  // A reference, not a copy: this is no coroutine, so nothing suspends between reading the slot
  // and calling it. The installed function must not replace its own slot while it runs.
  const PushVekoChatInterfaceFn& fn = hooks().pushVekoChatInterface;
  if (!fn) {
    notSet("pushVekoChatInterface");
    return;
  }
  fn(context, std::move(chatData), roomType, isNew, isPrivate);
}

}  // namespace tixo::state::holder_hooks
