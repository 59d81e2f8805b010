#pragma once
// The actions of a chat-list row's slide pane: pin, mute and (personal rooms
// only) leave.
//
// Pin and mute invert the room's flag in memory at once, remember it on the
// device and send the three flags to the server without waiting; a failed
// request is only logged and the flag stays inverted. Leave asks first, then
// takes the room code out of the user's room list, tells the server and, what
// ever it answers (or when it cannot be reached), drops the room from the
// local pools and store.

#include "models/model_veko_chat_data.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

namespace tixo::chatlist::room_slide {

// Invert the flag, store its preference (not waited for), send the flags.
void pinAction(const VekoChatDataPtr& chat);
void muteAction(const VekoChatDataPtr& chat);

// Sends the room's mute, pined and favorite flags ("updateuserroominformation")
// and announces the room change; started without waiting, the answer is not
// read.
void updataUserRoomPreference(const VekoChatDataPtr& chat);

// The confirmation before leaving: true for "나갈래요". The default shows an
// alert in the window of `over` and waits for it (widgets/dialog_answer.h);
// tests of the list's rules may answer instead (an empty function restores
// the alert).
using ConfirmLeaveFn = std::function<bool(QWidget* over)>;
void setConfirmLeave(ConfirmLeaveFn fn);
QCoro::Task<bool> confirmLeave(QWidget* over);

// Leaves the room after the confirmation; nothing when it is declined.
// afterwards runs once the room is gone locally (the list refreshes there).
QCoro::Task<> leaveAction(VekoChatDataPtr chat, QPointer<QWidget> over, std::function<void()> afterwards);

// The leave itself, without asking: user list, request (awaited), local
// removal from the personal pool, the room structure and the all-rooms list.
QCoro::Task<> leaveRoom(VekoChatDataPtr chat);

}  // namespace tixo::chatlist::room_slide
