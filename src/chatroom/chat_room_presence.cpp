// VekoChatInterfaceState: the room's presence message and its tasks.

#include "chatroom/chat_room_state.h"

#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "socket/socket_protocol.h"
#include "socket/veko_socketservice_provider.h"
#include "state/veko_interface_provider.h"

#include <utility>

// Builds the presence and sends it. A non-empty override goes in front of the room code with an
// underscore: "inactive" and room 12 give "inactive_12", a form _onDataReceived() also takes as
// this room's. A missing or empty override leaves the plain room code.
QCoro::Task<> VekoChatInterfaceState::sendKestilSignal(QString description,
                                                       std::optional<QString> override_roomcode) {
  const RoomMainPtr info = room();
  const QString roomcode = override_roomcode && !override_roomcode->isEmpty()
                               ? *override_roomcode + QLatin1Char('_') + info->roomCode
                               : info->roomCode;
  const UserPtr me = mCURRENT_USER ? mCURRENT_USER : VEKO_INTERFACE_INSTANCE().userinfo;
  // Code and name come from the same user: mCURRENT_USERNAME goes with mCURRENT_USER, the
  // logged-in user's own name with the fallback. With neither, the code is "0" and the name is
  // empty.
  tixo::Json presence = tixo::chatroom::roomPresence(
      VEKO_INTERFACE_INSTANCE().buildnumber, info->groupCode, roomcode,
      me ? me->userCode : QStringLiteral("0"),
      mCURRENT_USER ? mCURRENT_USERNAME : (me ? me->userName : QString()), description);
  // The last presence tells the other screens what the user looks at; the
  // heartbeat repeats it.
  VEKO_SOCKETSERVICE_PROVIDER& socket = VEKO_SOCKETSERVICE_INSTANCE();
  socket.presenceMap = tixo::socket::makeSocketMessage(std::move(presence));
  auto sending = socket.sendSignal(socket.presenceMap);
  co_await sending;
}

// The flag is set before the send, so a batch filed from now on lists this user among the
// non-readers and starts no read count.
void VekoChatInterfaceState::setInactiveCif() {
  isInactive_ = true;
  // The task comes in as a parameter and nothing is captured, so the coroutine's frame holds what
  // it needs after this function returns. The idle interval is set only once the send has
  // completed.
  auto inactive = [](QCoro::Task<> sending) -> QCoro::Task<> {
    co_await std::move(sending);
    VEKO_SOCKETSERVICE_INSTANCE().setHeartbeatInterval(kIdleHeartbeatSeconds);
  };
  tixo::detach(inactive(sendKestilSignal(QStringLiteral("CIF.inactive"), QStringLiteral("inactive"))),
               QStringLiteral("chat room: inactive"));
}

QCoro::Task<> VekoChatInterfaceState::sendTask(QString taskcode) {
  const RoomMainPtr info = room();
  const UserPtr me = mCURRENT_USER ? mCURRENT_USER : VEKO_INTERFACE_INSTANCE().userinfo;
  QStringList receivers;
  tixo::Json data = tixo::chatroom::roomTaskData(taskcode, info->groupCode, info->roomCode, me->userCode);
  // The receiver list stays empty; the last argument names the room instead.
  auto sending = VEKO_SOCKETSERVICE_INSTANCE().sendTaskSignal(me, receivers, std::move(data), taskcode,
                                                              QStringList{info->roomCode});
  co_await sending;
}

void VekoChatInterfaceState::sendEmotionUpdateTask() {
  tixo::detach(sendTask(QStringLiteral("EMOTION")), QStringLiteral("chat room: reaction task"));
}

void VekoChatInterfaceState::sendScheduleUpdateTask() {
  tixo::detach(sendTask(QStringLiteral("SCHEDULE")), QStringLiteral("chat room: schedule task"));
}

void VekoChatInterfaceState::sendEnteringTask() {
  tixo::detach(sendTask(QStringLiteral("USER_ENTERING")), QStringLiteral("chat room: entering task"));
}
