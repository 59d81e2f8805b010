/*
 * Carries out pin, mute and leave for a chat-list row. Pin and mute share toggle, which flips the
 * flag on the shared room object and then starts the preference write and the server request as
 * detached tasks. Leave is a chain of awaited steps: the question, the user's room list, the
 * request, then the local removal. Request errors derived from std::exception are caught and
 * logged here, so neither a flipped flag nor a leave is rolled back.
 */
#include "chatlist/room_slide.h"

#include "chatlist/room_prefs.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/labels.h"
#include "state/model_room_pool_wrappers.h"
#include "state/veko_interface_provider.h"
#include "widgets/dialog_answer.h"
#include "widgets/dialog_layer.h"
#include "widgets/lib_veko_ui.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace tixo::chatlist::room_slide {

namespace {

constexpr int kAlertWidth = 300;
constexpr char kLeaveQuestion[] = "채팅방에서 나가기를 선택하셨습니다. 채팅방에서 나갈까요?";

// The function-local static is built on first use and shared by setConfirmLeave and confirmLeave;
// while it is empty, the alert is shown.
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
    auto sending = models::model_room::updateUserRoomInformation(std::move(body), std::move(room));
    co_await sending;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("updataUserRoomPreference failed: ") + QString::fromUtf8(e.what()));
  }
}

// The member pointer picks the flag to flip, while pin picks the preference to write, so callers
// must pass a matching pair. The flip comes first because both the stored value and the request
// body, which is built from the room, must carry the new state: an unpinned room is stored as true
// and sent with "pined" true.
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
  // The body is built before the task starts and so holds the flags as they are now; a later tap
  // sends its own body and does not alter this one.
  QByteArray body = room_prefs::preferenceRequestBody(myCode(), chat->groupCode, *room);
  tixo::detach(sendPreference(std::move(body), room), QStringLiteral("updataUserRoomPreference"));
}

void setConfirmLeave(ConfirmLeaveFn fn) { confirmHook() = std::move(fn); }

QCoro::Task<bool> confirmLeave(QWidget* over) {
  // A set hook answers at once and no widget is created.
  if (confirmHook()) co_return confirmHook()(over);
  // Our own alert rather than a message box: the platform's button layout
  // would reorder the two actions, which stand in a fixed order.
  const QString title = getLocalizedLabel(QStringLiteral("caution_wait_label"));
  auto* box = new tixo::widgets::DialogLayer(over);
  box->setObjectName(QStringLiteral("leave_room_alert"));
  box->setCardWidth(kAlertWidth);
  QWidget* card = box->card();
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(20, 20, 20, 16);
  column->setSpacing(10);
  auto* heading = new QLabel(title, card);
  heading->setObjectName(QStringLiteral("dialog_title"));
  heading->setFont(widgets::lib_veko_ui::vekoFont(17, QFont::Bold));
  heading->setAlignment(Qt::AlignCenter);
  column->addWidget(heading);
  auto* text = new QLabel(getLocalizedLabel(QString::fromUtf8(kLeaveQuestion)), card);
  text->setFont(widgets::lib_veko_ui::vekoFont(14));
  text->setAlignment(Qt::AlignCenter);
  text->setWordWrap(true);
  column->addWidget(text);
  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  auto* no = new QPushButton(getLocalizedLabel(QStringLiteral("no")), card);
  no->setObjectName(QStringLiteral("leave_no"));
  auto* leave = new QPushButton(getLocalizedLabel(QStringLiteral("나갈래요")), card);
  leave->setObjectName(QStringLiteral("leave_yes"));
  for (QPushButton* button : {no, leave}) {
    button->setFont(widgets::lib_veko_ui::vekoFont(15));
    button->setMinimumHeight(36);
    // Without auto-default, Enter does not pick one of the answers as the dialog's default button.
    button->setAutoDefault(false);
    row->addWidget(button, 1);
  }
  column->addSpacing(4);
  column->addLayout(row);
  QObject::connect(no, &QPushButton::clicked, box, &QDialog::reject);
  QObject::connect(leave, &QPushButton::clicked, box, &QDialog::accept);
  box->setCancelAnswer(QDialog::Rejected);  // Escape is "아니오"
  auto asking = tixo::widgets::askDialog(box, over);
  const int answer = co_await asking;
  co_return answer == QDialog::Accepted;
}

QCoro::Task<> leaveAction(VekoChatDataPtr chat, QPointer<QWidget> over, std::function<void()> afterwards) {
  if (!chat) co_return;
  // The QPointer is read before the first suspension and gives null if the widget has already been
  // destroyed.
  auto asking = confirmLeave(over.data());
  const bool leaving = co_await asking;
  if (!leaving) co_return;
  auto removing = leaveRoom(chat);
  co_await removing;
  // Also reached after a failed request, since leaveRoom catches that error and goes on with the
  // local removal.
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
    // Shortened before the body is built, because the request carries the list as it stands after
    // leaving: with "A,B,C" and room B, both the user object and the request hold "A,C". Without a
    // signed-in user the list is sent empty and the group as "0".
    holder.userinfo->userRoomOur = room_prefs::userRoomOurWithout(holder.userinfo->userRoomOur, roomCode);
    userRoomOur = holder.userinfo->userRoomOur;
    myGroup = holder.userinfo->groupCode;
  }
  QByteArray body = room_prefs::leaveRequestBody(myCode(), roomCode, userRoomOur, myGroup);
  try {
    auto sending = models::model_room::updateUserRoomInformation(std::move(body), room);
    co_await sending;
  } catch (const std::exception& e) {
    // The room leaves this device whatever the server made of the request.
    tixoDebugPrint(QStringLiteral("leave room request failed: ") + QString::fromUtf8(e.what()));
  }
  const qsizetype at = holder.chatDataPersonal.indexOf(roomCode);
  if (at >= 0) {
    // A pointer of its own keeps the entry usable across the await, even if the pool drops it
    // meanwhile.
    const VekoChatDataPtr entry = holder.chatDataPersonal.at(at);
    try {
      auto removing = entry->removeChatData();
      co_await removing;
    } catch (const std::exception& e) {
      tixoDebugPrint(QStringLiteral("leave room local removal failed: ") + QString::fromUtf8(e.what()));
    }
    // Other work may have changed the list while the rows were deleted.
    const qsizetype now = holder.chatDataPersonal.indexOf(roomCode);
    // The index is looked up again because the old one could now point at a different room, or
    // past the end.
    if (now >= 0) holder.chatDataPersonal.removeAt(now);
  }
  if (holder.roomStructure.personalRooms) holder.roomStructure.personalRooms->removeFirst(roomCode);
  if (holder.roomStructure.publicRooms) holder.roomStructure.publicRooms->removeFirst(roomCode);
  // Comes last, so that the combined list is made from pools that no longer hold the room.
  holder.getAllChatData();
}

}  // namespace tixo::chatlist::room_slide
