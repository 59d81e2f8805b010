#pragma once
// The room screen's pure rules: the header's title, which bottom area a
// member gets in a notice-only room and its comment, who may invite, the
// reply bar's texts, and where the floating buttons stand.

#include "models/group_type.h"
#include "models/model_chat_message.h"
#include "models/model_room_main.h"
#include "models/model_user.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace tixo::chatroom {

// The notice-only comment for the user in a group of that type.
QString getNotiCommentString(GroupType groupType, bool isTeacher);

// What stands at the bottom of the room.
enum class BottomArea {
  input,                  // the input (or reply bar, or search navigation)
  teacherNoticeAndInput,  // the 36-high comment strip above the input
  noticeOnly,             // the 48-high comment strip, no input
};
BottomArea bottomAreaFor(bool isTeacher, bool allowChat);
inline constexpr int kTeacherNoticeStripHeight = 36;
inline constexpr int kNoticeOnlyStripHeight = 48;

// The header's title. nameOf gives a member's display name (the pool user of
// the room's group, retired included).
struct TitleFacts {
  QString title;  // getRoomTitle over getAndsetRoomTitle
  QString privateType;
  QString roomGroupCode;
  QString userGroupCode;
  QString userCode;
  QString userName;  // the logged-in user's display name
  QStringList memberCodes;
};
QString roomHeaderTitle(const TitleFacts& facts, const std::function<QString(const QString&)>& nameOf);

// The invite button shows outside the user's own and one-to-one rooms, in
// personal rooms for everyone and in public rooms for group administrators
// and teachers.
bool showsInviteButton(const QString& privateType, const QString& roomType, bool isGroupAdmin,
                       bool isTeacher);

// The reply bar's second line: "내가 보낸 메시지" for one's own message, else
// the sender's name and " 에게 답장하기.".
QString replyBarSenderLine(bool ownMessage, const QString& senderName);
// The reply bar's first line: the first link's title when not empty, else
// the text; line breaks as blanks.
QString replyBarText(const ChatMessage& message);

// The scroll-to-bottom button's distance from the bottom.
int scrollButtonBottomOffset(bool replyMode, int bottomInset, bool desktop);
// The " prompt" button's distance from the bottom.
int promptButtonBottomOffset(bool replyMode, int bottomInset, bool desktop);

}  // namespace tixo::chatroom
