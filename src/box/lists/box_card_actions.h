#pragma once
// The work behind the box card's menu entries and its read marking. Each is
// started from the card without waiting; its result reaches the lists
// through the box pools and the box state holder's notification.
//
// A type change or a deletion changes the box only once the server accepted
// it (the box writes then announce it); a refused one leaves the box as it
// was and shown, the pools are synchronised again all the same, and the user
// is told in a short notice.

#include "box/model/model_box_main.h"
#include "box/model/model_box_user_response.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace tixo::box::box_card_actions {

inline const QString kTypeChangeRefused =
    QStringLiteral("박스를 변경하지 못했습니다. 잠시 후 다시 시도해주세요.");
inline const QString kDeleteRefused =
    QStringLiteral("박스를 삭제하지 못했습니다. 잠시 후 다시 시도해주세요.");

// A copy of the box saved as the signed-in user's "PRIVATE" box (title
// followed by "_사본", a temporary code), then the pools synchronised for the
// box's group, then the lists told. Nothing for a box of another owner.
QCoro::Task<> copyBox(BoxMainPtr box);
// The box's new type; whether the server accepted it.
QCoro::Task<bool> changeType(BoxMainPtr box, QString type);
// The box marked deleted; whether the server accepted it. Nothing for a box
// of another owner.
QCoro::Task<bool> deleteBox(BoxMainPtr box);
// The answer marked "READ" once the server stored it; every failure is
// ignored.
QCoro::Task<> markRead(BoxUserResponsePtr answer);

}  // namespace tixo::box::box_card_actions
