/*
 * Passes room requests on to the server helper and tells the rest of the program when a room's
 * information was updated. Each request makes its own HttpHelper as a local of the coroutine,
 * which keeps it alive until the awaited answer is there. Exceptions are not caught here, so they
 * reach whoever awaits the task. The two update calls also send a signal through one of two
 * replaceable function slots, after the server call has ended.
 */
#include "state/model_room_pool_wrappers.h"

#include "api/http_helper.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"

#include <utility>

namespace tixo::state::model_room_pool_hooks {

namespace {

// The slot is created on first use, so a setter can run at any point of start-up. It tests as
// false until a function is stored.
SendUpdateRoomInfoFn& sendUpdateRoomInfoSlot() {
  static SendUpdateRoomInfoFn fn;
  return fn;
}

SendUpdateRoomInfoFn& socketSendUpdateRoomInfoSlot() {
  static SendUpdateRoomInfoFn fn;
  return fn;
}

}  // namespace

void setSendTaskSignal_UPDATE_ROOMINFO(SendUpdateRoomInfoFn fn) { sendUpdateRoomInfoSlot() = std::move(fn); }
void setSocketSendTaskSignal_UPDATE_ROOMINFO(SendUpdateRoomInfoFn fn) {
  socketSendUpdateRoomInfoSlot() = std::move(fn);
}

void sendTaskSignal_UPDATE_ROOMINFO(RoomMainPtr room) {
  // This slot goes first and the socket's is the fallback, so one call reaches at most one
  // function. The call goes through a local copy, which stays valid even if the function replaces
  // the slot while it runs.
  if (const SendUpdateRoomInfoFn fn = sendUpdateRoomInfoSlot()) {
    fn(std::move(room));
    return;
  }
  if (const SendUpdateRoomInfoFn fn = socketSendUpdateRoomInfoSlot()) {
    fn(std::move(room));
    return;
  }
  tixoDebugPrint(QStringLiteral("sendTaskSignal_UPDATE_ROOMINFO: no socket service"));
}

}  // namespace tixo::state::model_room_pool_hooks

namespace tixo::models::model_room {

// Hands out the one shared list by reference. getroomListOurGroup changes it on both sides of a
// wait, so iterators into it must not be kept across a suspension.
QList<RoomMainPtr>& roomListOurGroup() {
  static QList<RoomMainPtr> list;
  return list;
}

// The arguments are taken by value, so the coroutine frame owns them and the caller's strings may
// go away during the wait.
QCoro::Task<QList<RoomMainPtr>> getRoomByRoomCode(QString usercode, QString roomcode) {
  tixo::api::HttpHelper helper;
  auto asking = helper.getRoomByRoomCode(std::move(usercode), std::move(roomcode));
  QList<RoomMainPtr> rooms = co_await asking;
  co_return rooms;
}

QCoro::Task<QList<RoomMainPtr>> getPrivateRoom(QString usercode, QString groupCode, QString otherUserCode) {
  tixo::api::HttpHelper helper;
  auto asking = helper.getPrivateRoom(std::move(usercode), std::move(groupCode), std::move(otherUserCode));
  QList<RoomMainPtr> rooms = co_await asking;
  co_return rooms;
}

QCoro::Task<QString> makeChatRoom(QString groupcode, tixo::Json interlocutors, int privateNumber,
                                  tixo::Json private_information) {
  tixo::api::HttpHelper helper;
  auto making = helper.makeChatRoom(std::move(groupcode), std::move(interlocutors), privateNumber,
                                    std::move(private_information));
  QString code = co_await making;
  co_return code;
}

QCoro::Task<QList<tixo::Json>> makeChatRoom2(QString groupcode, QString roomname, tixo::Json interlocutors) {
  tixo::api::HttpHelper helper;
  auto making = helper.makeChatRoom2(std::move(groupcode), std::move(roomname), std::move(interlocutors));
  QList<tixo::Json> answer = co_await making;
  co_return answer;
}

QCoro::Task<QString> makeMyPrivateChatRoom(UserPtr user) {
  tixo::api::HttpHelper helper;
  auto making = helper.makeMyPrivateChatRoom(std::move(user));
  QString code = co_await making;
  co_return code;
}

QCoro::Task<std::optional<tixo::Json>> updateRoomInformation(tixo::api::FormFields map,
                                                             RoomMainPtr roomInfo) {
  tixo::api::HttpHelper helper;
  auto updating = helper.updateRoomInformation(std::move(map));
  std::optional<tixo::Json> answer = co_await updating;
  // Reached when the request did not throw. The answer is not examined, so an empty optional still
  // sends the signal; a null room sends none.
  if (roomInfo) state::model_room_pool_hooks::sendTaskSignal_UPDATE_ROOMINFO(std::move(roomInfo));
  co_return answer;
}

QCoro::Task<std::optional<QString>> updateUserRoomInformation(QByteArray jsonText, RoomMainPtr room) {
  tixo::api::HttpHelper helper;
  auto updating = helper.updateUserRoomInformation(std::move(jsonText));
  std::optional<QString> answer = co_await updating;
  if (room) state::model_room_pool_hooks::sendTaskSignal_UPDATE_ROOMINFO(std::move(room));
  co_return answer;
}

QCoro::Task<bool> getroomListOurGroup(QString groupcode) {
  // Cleared before the request, so readers see an empty list during the wait, and it stays empty
  // if the request throws. The result is true even when the server answers no rooms.
  roomListOurGroup().clear();
  tixo::api::HttpHelper helper;
  auto asking = helper.getRoomOurGroup(std::move(groupcode));
  const QList<RoomMainPtr> rooms = co_await asking;
  roomListOurGroup().append(rooms);
  co_return true;
}

QCoro::Task<QList<RoomMainPtr>> admin_getRoomInfomationForGroup(QString groupcode) {
  tixo::api::HttpHelper helper;
  auto asking = helper.getRoomGroup(std::move(groupcode));
  const QList<RoomMainPtr> rooms = co_await asking;
  QList<RoomMainPtr> publicRooms;
  for (const RoomMainPtr& room : rooms) {
    // Null entries and other types are dropped and the answer's order is kept: types "1", "2", "1"
    // give the first and third room.
    if (room && room->roomType == QLatin1String("1")) publicRooms.append(room);
  }
  co_return publicRooms;
}

}  // namespace tixo::models::model_room
