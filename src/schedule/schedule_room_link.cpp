/*
 * Decides who announces a changed schedule and sends the socket task for it.
 * announceScheduleChange() first asks openRoomOf() for a matching open room and hands the job to
 * it; otherwise it finds the room through the schedule's chat data and sends to the members
 * itself. Both sends here build their payload with scheduleTaskData().
 */
#include "schedule/schedule_room_link.h"

#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "models/model_veko_chat_data.h"
#include "socket/veko_socketservice_provider.h"
#include "state/veko_interface_provider.h"

namespace tixo::schedule::schedule_room {

namespace {

const QString kTaskCode = QStringLiteral("SCHEDULE");

}  // namespace

// One instance for the process, created on first use and returned by reference, so a hook is
// installed by assigning to it.
Hooks& hooks() {
  static Hooks h;
  return h;
}

void resetHooks() { hooks() = Hooks{}; }

ScheduleRoomApi* openRoomOf(const VekoSchedule& schedule) {
  // Calling an empty std::function throws, so it is tested first; a schedule without an origin
  // code matches no room.
  if (!hooks().openRoom || !schedule.originCode) return nullptr;
  ScheduleRoomApi* room = hooks().openRoom();
  // Compared as text: origin code 42 matches a room whose code is "42", but not "042".
  if (!room || room->scheduleRoomCode() != QString::number(*schedule.originCode)) return nullptr;
  return room;
}

tixo::Json scheduleTaskData(const QString& groupcode, const QString& roomcode, const QString& usercode) {
  tixo::Json data = tixo::Json::object();
  data["method"] = "SCHEDULE";
  data["groupcode"] = groupcode.toStdString();
  data["roomcode"] = roomcode.toStdString();
  data["usercode"] = usercode.toStdString();
  return data;
}

QCoro::Task<> sendScheduleUpdateTask(UserPtr sender, RoomMainPtr room) {
  if (!sender || !room) co_return;
  auto sending = VEKO_SOCKETSERVICE_INSTANCE().sendTaskSignalTo(
      sender, QStringList{}, scheduleTaskData(room->groupCode, room->roomCode, sender->userCode), kTaskCode,
      QStringList{room->roomCode});
  co_await sending;
}

QCoro::Task<bool> announceScheduleChange(VekoSchedulePtr schedule) {
  if (!schedule) co_return false;
  if (ScheduleRoomApi* room = openRoomOf(*schedule)) {
    room->sendScheduleUpdateTask();
    co_return true;
  }
  const VekoChatDataPtr chat = schedule->_getChatDriver();
  if (!chat) co_return false;
  const RoomMainPtr room = chat->getRoomInfo();
  const UserPtr me = VEKO_INTERFACE_INSTANCE().userinfo;
  if (!room || !me) co_return false;
  // sendTaskSignalTo adds the sender to its own copy of the list; the room
  // keeps its member codes as they were.
  auto sending = VEKO_SOCKETSERVICE_INSTANCE().sendTaskSignalTo(
      me, room->memberCodes, scheduleTaskData(room->groupCode, room->roomCode, me->userCode), kTaskCode,
      QStringList{room->roomCode});
  const tixo::Json sent = co_await sending;
  tixoDebugSCHEDULE(QStringLiteral("일정 변경 알림: ") + QString::fromStdString(tixo::jsonText(sent)));
  // True once the send has finished, whatever the reply holds; the reply is only logged.
  co_return true;
}

}  // namespace tixo::schedule::schedule_room
