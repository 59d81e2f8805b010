// The room screen's pure rules: the notice-only comment by group type, the
// bottom area by role, the header's title, who may invite, the reply bar's
// lines and the floating buttons' places.

#include "chatroom/chat_room_view_rules.h"

#include <gtest/gtest.h>

namespace {

using namespace tixo::chatroom;

// The rows pair each group type with the flag so both its effects show: CORP appears twice and its
// text changes with the flag, while the school and academy types share one staff text. UNDEFINED
// expects the same words as CHURCH, which pins the fallback for a type with no text of its own.
TEST(ChatRoomViewRules, TheNoticeOnlyCommentFollowsTheGroupType) {
  struct Case {
    GroupType type;
    bool teacher;
    const char* text;
  };
  const Case cases[] = {
      {GroupType::SCH_MIDDLE, false, "공지 전용방: 이 방은 메시지를 보낼 수 없습니다."},
      {GroupType::CORP, false, "공지 전용방: 이 방은 메시지를 보낼 수 없습니다."},
      {GroupType::SCH_ELEMENTARY, true, "공지 전용방: 이 방은 교직원만 메시지를 보낼 수 있습니다."},
      {GroupType::EDU_ACADEMY, true, "공지 전용방: 이 방은 교직원만 메시지를 보낼 수 있습니다."},
      {GroupType::CORP, true, "공지 전용방: 이 방은 사원/일반 권한 사용자는 메시지 보기만 허용됩니다."},
      {GroupType::FAMILY, true, "공지 전용방: 이 방은 가족구성원만 메시지를 보낼 수 있습니다."},
      {GroupType::CHURCH, true, "공지 전용방: 이 방은 운영진만 메시지를 보낼 수 있습니다."},
      {GroupType::UNDEFINED, true, "공지 전용방: 이 방은 운영진만 메시지를 보낼 수 있습니다."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(getNotiCommentString(c.type, c.teacher), QString::fromUtf8(c.text)) << int(c.type) << c.teacher;
  }
  // With both flags false no input is offered. The pair true, true is not pinned here.
  EXPECT_EQ(bottomAreaFor(false, false), BottomArea::noticeOnly);
  EXPECT_EQ(bottomAreaFor(true, false), BottomArea::teacherNoticeAndInput);
  EXPECT_EQ(bottomAreaFor(false, true), BottomArea::input);
}

TEST(ChatRoomViewRules, TheHeaderTitleAndTheInvitation) {
  TitleFacts f;
  f.userCode = QStringLiteral("7");
  f.userName = QStringLiteral("김선생");
  f.userGroupCode = QStringLiteral("G1");
  f.roomGroupCode = QStringLiteral("G1");
  f.privateType = QStringLiteral("1");
  EXPECT_EQ(roomHeaderTitle(f, {}), QStringLiteral("(본인)김선생"));
  // The two group codes still match, yet the self marker goes: a shared code of "0" does not count
  // as a common group.
  f.userGroupCode = f.roomGroupCode = QStringLiteral("0");
  EXPECT_EQ(roomHeaderTitle(f, {}), QStringLiteral("김선생"));
  // For this type the title is the other member's name: "7" is the user's own code and is passed
  // over, and "8" goes through the lookup.
  f.privateType = QStringLiteral("3");
  f.memberCodes = {QStringLiteral("7"), QStringLiteral("8")};
  EXPECT_EQ(
      roomHeaderTitle(
          f, [](const QString& c) { return c == QLatin1String("8") ? QStringLiteral("박하나") : QString(); }),
      QStringLiteral("박하나"));
  // With the user as sole member there is no name to look up, so the empty function is enough.
  f.memberCodes = {QStringLiteral("7")};
  EXPECT_EQ(roomHeaderTitle(f, {}), QStringLiteral("대화 상대가 없습니다."));
  // A set title wins even though the member list still holds just the user.
  f.title = QStringLiteral("2학년 3반");
  EXPECT_EQ(roomHeaderTitle(f, {}), QStringLiteral("2학년 3반"));

  // Types "1" and "3" refuse even with both flags true. For type "0", the second argument "2"
  // allows the button by itself, while "1" needs one of the two flags.
  EXPECT_FALSE(showsInviteButton(QStringLiteral("1"), QStringLiteral("2"), true, true));
  EXPECT_FALSE(showsInviteButton(QStringLiteral("3"), QStringLiteral("2"), true, true));
  EXPECT_TRUE(showsInviteButton(QStringLiteral("0"), QStringLiteral("2"), false, false));
  EXPECT_FALSE(showsInviteButton(QStringLiteral("0"), QStringLiteral("1"), false, false));
  EXPECT_TRUE(showsInviteButton(QStringLiteral("0"), QStringLiteral("1"), true, false));
  EXPECT_TRUE(showsInviteButton(QStringLiteral("0"), QStringLiteral("1"), false, true));
}

TEST(ChatRoomViewRules, TheReplyBarLinesAndTheButtonsPlaces) {
  EXPECT_EQ(replyBarSenderLine(true, QStringLiteral("김선생")), QStringLiteral("내가 보낸 메시지"));
  EXPECT_EQ(replyBarSenderLine(false, QStringLiteral("박하나")), QStringLiteral("박하나 에게 답장하기."));
  ChatMessage m(ChatMessage::Init{.code = QStringLiteral("1"), .message = QStringLiteral("첫 줄\n둘째 줄")});
  EXPECT_EQ(replyBarText(m), QStringLiteral("첫 줄 둘째 줄"));
  m.editExtras().linkdatas.push_back(tixo::Json{{"url", "https://a.example"}, {"title", "학교 소식"}});
  EXPECT_EQ(replyBarText(m), QStringLiteral("학교 소식"));
  // An empty link title must not blank the bar, so the message text returns, its line break shown
  // as a space.
  m.editExtras().linkdatas.front()["title"] = "";
  EXPECT_EQ(replyBarText(m), QStringLiteral("첫 줄 둘째 줄"));
  // The three results fit a base of 69, plus 50 for the last flag, plus the middle number when the
  // first flag is false: 69 + 50 = 119, and 69 + 50 + 20 = 139.
  EXPECT_EQ(scrollButtonBottomOffset(true, 20, true), 119);
  EXPECT_EQ(scrollButtonBottomOffset(false, 20, true), 139);
  EXPECT_EQ(scrollButtonBottomOffset(false, 0, false), 69);
  EXPECT_EQ(promptButtonBottomOffset(false, 10, true), 98);
  EXPECT_EQ(promptButtonBottomOffset(true, 10, false), 116);
}

}  // namespace
