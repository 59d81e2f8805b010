/*
 * Turns facts about a room, its group and the user into label texts, choices and pixel offsets.
 * Apart from the label lookup each function works from its arguments alone, so they can be called
 * in any order and nothing is remembered between calls.
 */
#include "chatroom/chat_room_view_rules.h"

#include "bubble/bubble_inputs.h"
#include "foundation/labels.h"
#include "foundation/text_helpers.h"

namespace tixo::chatroom {

QString getNotiCommentString(GroupType groupType, bool isTeacher) {
  if (!isTeacher) return getLocalizedLabel(QStringLiteral("공지 전용방: 이 방은 메시지를 보낼 수 없습니다."));
  switch (groupType) {
    case GroupType::SCH_ELEMENTARY:
    case GroupType::SCH_MIDDLE:
    case GroupType::SCH_HIGH:
    case GroupType::SCH_ALTERNATIVE:
    case GroupType::SCH_UNIVERSITY:
    case GroupType::SCH_INTERNATIONAL:
    case GroupType::EDU_ACADEMY:
      return getLocalizedLabel(QStringLiteral("공지 전용방: 이 방은 교직원만 메시지를 보낼 수 있습니다."));
    case GroupType::CORP:
      return getLocalizedLabel(
          QStringLiteral("공지 전용방: 이 방은 사원/일반 권한 사용자는 메시지 보기만 허용됩니다."));
    case GroupType::FAMILY:
      return getLocalizedLabel(
          QStringLiteral("공지 전용방: 이 방은 가족구성원만 메시지를 보낼 수 있습니다."));
    default:
      return getLocalizedLabel(QStringLiteral("공지 전용방: 이 방은 운영진만 메시지를 보낼 수 있습니다."));
  }
}

BottomArea bottomAreaFor(bool isTeacher, bool allowChat) {
  // With chat allowed, isTeacher no longer matters. It decides only in a notice-only room, where a
  // teacher keeps the input.
  if (allowChat) return BottomArea::input;
  return isTeacher ? BottomArea::teacherNoticeAndInput : BottomArea::noticeOnly;
}

QString roomHeaderTitle(const TitleFacts& f, const std::function<QString(const QString&)>& nameOf) {
  // This check comes before the title, so a room of this type shows the user's name even when a
  // title is set.
  if (f.privateType == QLatin1String("1")) {
    if (f.roomGroupCode == QLatin1String("0") && f.userGroupCode == QLatin1String("0")) return f.userName;
    return getLocalizedLabel(QStringLiteral("(본인)")) + f.userName;
  }
  if (!f.title.isEmpty()) return f.title;
  // The first code that isn't the user's own wins: for user "a" and members "a", "b", "c" the
  // header names "b". An empty list, or one with only the user, falls through to the last label.
  for (const QString& code : f.memberCodes) {
    if (code != f.userCode) return nameOf ? nameOf(code) : code;
  }
  return getLocalizedLabel(QStringLiteral("대화 상대가 없습니다."));
}

bool showsInviteButton(const QString& privateType, const QString& roomType, bool isGroupAdmin,
                       bool isTeacher) {
  // Tested first, so administrators and teachers get no button in these rooms either.
  if (privateType == QLatin1String("1") || privateType == QLatin1String("3")) return false;
  return roomType == QLatin1String("2") || isGroupAdmin || isTeacher;
}

QString replyBarSenderLine(bool ownMessage, const QString& senderName) {
  if (ownMessage) return getLocalizedLabel(QStringLiteral("내가 보낸 메시지"));
  return getLocalizedLabel(QStringLiteral("reply_to_line")).replace(QStringLiteral("{name}"), senderName);
}

QString replyBarText(const ChatMessage& message) {
  const ChatMessage::EntryList& links = message.extras().linkdatas;
  const QString title = links.empty() ? QString() : bubble::jsonText(links.front(), "title");
  return foundation::lib_veko_data_foundation::removeNewLines(title.isEmpty() ? message.message : title);
}

int scrollButtonBottomOffset(bool replyMode, int bottomInset, bool desktop) {
  if (replyMode) return 119;
  return 69 + bottomInset + (desktop ? 50 : 0);
}

// bottomInset counts only in reply mode: with an inset of 34 off the desktop that gives 48 + 84 +
// 8 = 140, and without a reply 56.
int promptButtonBottomOffset(bool replyMode, int bottomInset, bool desktop) {
  return 48 + (replyMode ? bottomInset + 50 : 0) + (desktop ? 50 : 8);
}

}  // namespace tixo::chatroom
