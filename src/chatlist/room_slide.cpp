#include "chatlist/room_slide.h"

#include "chatlist/room_prefs.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/labels.h"
#include "models/model_room_pool_wrappers.h"
#include "state/veko_interface_provider.h"

#include <QMessageBox>
#include <QPushButton>

#include <exception>

namespace room_slide {

namespace {

ConfirmLeaveFn& confirmHook() {
  static ConfirmLeaveFn fn;
  return fn;
}

QString myCode() {
  const UserPtr& me = VEKO_INTERFACE_INSTANCE().userinfo;
  return me ? me->userCode : QStringLiteral("0");
}

QCoro::Task<> sendPreference(QByteArray body, RoomMainPtr room) {
  try {
    auto sending = model_room::updateUserRoomInformation(std::move(body), std::move(room));
    co_await sending;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("updataUserRoomPreference failed: ") + QString::fromUtf8(e.what()));
  }
}

void toggle(const VekoChatDataPtr& chat, bool RoomMain::*flag, bool pin) {
  if (!chat) return;
  const RoomMainPtr room = chat->roomInfo();
  room.get()->*flag = !(room.get()->*flag);
  const bool value = room.get()->*flag;
  auto storing = pin ? room_prefs::storePinned(room->groupCode, room->roomCode, value)
                     : room_prefs::storeMuted(room->groupCode, room->roomCode, value);
  tixo::detach(std::move(storing), QStringLiteral("room flag preference"));
  updataUserRoomPreference(chat);
}

}  // namespace

void pinAction(const VekoChatDataPtr& chat) { toggle(chat, &RoomMain::pined, true); }
void muteAction(const VekoChatDataPtr& chat) { toggle(chat, &RoomMain::mute, false); }

void updataUserRoomPreference(const VekoChatDataPtr& chat) {
  if (!chat) return;
  const RoomMainPtr room = chat->roomInfo();
  QByteArray body = room_prefs::preferenceRequestBody(myCode(), chat->groupCode, *room);
  tixo::detach(sendPreference(std::move(body), room), QStringLiteral("updataUserRoomPreference"));
}

void setConfirmLeave(ConfirmLeaveFn fn) { confirmHook() = std::move(fn); }

bool confirmLeave(QWidget* over) {
  if (confirmHook()) return confirmHook()(over);
  QMessageBox box(over);
  box.setWindowTitle(getLocalizedLabel(QStringLiteral("caution_wait_label")));
  box.setText(getLocalizedLabel(QStringLiteral("caution_wait_label")));
  box.setInformativeText(QStringLiteral("채팅방에서 나가기를 선택하셨습니다. 채팅방에서 나갈까요?"));
  box.addButton(getLocalizedLabel(QStringLiteral("no")), QMessageBox::RejectRole);
  QPushButton* leave = box.addButton(QStringLiteral("나갈래요"), QMessageBox::AcceptRole);
  box.exec();
  return box.clickedButton() == leave;
}

QCoro::Task<> leaveAction(VekoChatDataPtr chat, QPointer<QWidget> over, std::function<void()> afterwards) {
  if (!chat || !confirmLeave(over.data())) co_return;
  co_await leaveRoom(chat);
  if (afterwards) afterwards();
}

QCoro::Task<> leaveRoom(VekoChatDataPtr chat) {
  if (!chat) co_return;
  auto& holder = VEKO_INTERFACE_INSTANCE();
  const RoomMainPtr room = chat->roomInfo();
  const QString roomCode = room->roomCode;
  QString myGroup = QStringLiteral("0");
  QString userRoomOur;
  if (holder.userinfo) {
    holder.userinfo->userRoomOur = room_prefs::userRoomOurWithout(holder.userinfo->userRoomOur, roomCode);
    userRoomOur = holder.userinfo->userRoomOur;
    myGroup = holder.userinfo->groupCode;
  }
  QByteArray body = room_prefs::leaveRequestBody(myCode(), roomCode, userRoomOur, myGroup);
  try {
    auto sending = model_room::updateUserRoomInformation(std::move(body), room);
    co_await sending;
  } catch (const std::exception& e) {
    // The room leaves this device whatever the server made of the request.
    tixoDebugPrint(QStringLiteral("leave room request failed: ") + QString::fromUtf8(e.what()));
  }
  const qsizetype at = holder.chatDataPersonal.indexOf(roomCode);
  if (at >= 0) {
    const VekoChatDataPtr entry = holder.chatDataPersonal.at(at);
    try {
      auto removing = entry->removeChatData();
      co_await removing;
    } catch (const std::exception& e) {
      tixoDebugPrint(QStringLiteral("leave room local removal failed: ") + QString::fromUtf8(e.what()));
    }
    // Other work may have changed the list while the rows were deleted.
    const qsizetype now = holder.chatDataPersonal.indexOf(roomCode);
    if (now >= 0) holder.chatDataPersonal.removeAt(now);
  }
  if (holder.roomStructure.personalRooms) holder.roomStructure.personalRooms->removeFirst(roomCode);
  if (holder.roomStructure.publicRooms) holder.roomStructure.publicRooms->removeFirst(roomCode);
  holder.getAllChatData();
}

}  // namespace room_slide
