#pragma once
// Rooms for the send and share routines: creating on the server a room that
// exists only on the client (apiCreateNewRoom), and working out the
// conversation for a set of chosen people (complete_makeChat): the user's
// own room, the existing one-to-one room, or a new room that the first send
// creates.

#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

class User;
class VekoChatData;
using UserPtr = std::shared_ptr<User>;
using VekoChatDataPtr = std::shared_ptr<VekoChatData>;

namespace tixo::socket::api_chatDrive {

// The alert shown when the server does not create a room.
QString roomCreationAlertText();

// Texts of the conversation alerts (title: the localized "caution_wait_label").
inline const QString kNoPartnerSelectedText =
    QStringLiteral("선택 된 대화 상대가 적절히 추가되지 않았습니다. 다시 시도해 주세요.");
inline const QString kMixedGroupsText =
    QStringLiteral("채팅방 구성원은 그룹에 속해 있어야합니다. 다시 시도해 주세요.");
inline const QString kGroupNotHeldText =
    QStringLiteral("선택 된 대화 상대의 그룹을 적절히 추가되지 않았습니다. 다시 시도해 주세요.");

// How a room creation ended.
enum class RoomCreation {
  created,    // the room has the server's code and joined the room lists
  notNeeded,  // a kind of room that is not created here (private "2", others)
  refused,    // no members, no answer or no code: the room stays new
};

// Creates the room by its private value ("0" group conversation, "1" the
// user's own room, "3" one-to-one). On success the room takes the new code
// and the current local time as its dates and is added to the public or
// personal room list by its type. A refusal shows the creation alert (not
// waited for) and changes nothing.
QCoro::Task<RoomCreation> apiCreateNewRoom(QObject* context, VekoChatDataPtr room);

// The conversation for the selected users, started by user (the logged-in
// user or the support user); null when there is none (with an alert where
// the reason is the user's choice). A conversation whose room code is "0"
// does not exist on the server yet.
QCoro::Task<VekoChatDataPtr> complete_makeChat(QObject* context, QList<UserPtr> selectedUsers, UserPtr user);

}  // namespace tixo::socket::api_chatDrive
