#include "membership/group_rules.h"

#include "api/download_names.h"
#include "foundation/settings.h"
#include "membership/member_form_rules.h"

#include <algorithm>

namespace tixo::membership::group_rules {

QList<GroupMainPtr> searchResults(const QList<GroupMainPtr>& answer) {
  QList<GroupMainPtr> out;
  for (const GroupMainPtr& g : answer)
    if (g && g->groupCode != QLatin1String("0")) out.append(g);
  std::stable_sort(out.begin(), out.end(), [](const GroupMainPtr& a, const GroupMainPtr& b) {
    return QStringView(a->groupName).compare(QStringView(b->groupName), Qt::CaseSensitive) < 0;
  });
  return out;
}

bool isCheckableCode(const QString& code) { return code.size() == kInviteCodeLength; }

BoardGrid boardGrid(int width) {
  if (width >= 1280) return {12, 4};
  if (width >= 1024) return {10, 4};
  if (width >= 800) return {8, 3};
  if (width >= 600) return {6, 3};
  return {4, 2};
}

QString boardLabel(GroupType type) {
  if (type == GroupType::UNDEFINED) return QStringLiteral("UNDEFINED");
  return member_form::typeName(type);
}

QString helpComment(const GroupMain& group, const User& user) {
  if (user.userType == QLatin1String("1"))
    return QStringLiteral("가족으로 등록할 사용자에게 초대코드를 전달해주세요. 수락하면 ") + user.userName +
           QStringLiteral(" 님의 프로필에 표시됩니다.");
  if (user.userType == QLatin1String("2"))
    return QStringLiteral("보호자로 등록할 사용자에게 초대코드를 전달해주세요. 수락하면 ") + group.groupName +
           QStringLiteral(" 선생님이 ") + user.userName +
           QStringLiteral(" 님의 프로필을 올려보기로 확인할 수 있습니다.");
  if (user.userType == QLatin1String("3"))
    return QStringLiteral("가족으로 등록할 사용자에게 초대코드를 전달해주세요. 수락하면 ") + group.groupName +
           QStringLiteral(" 선생님이 ") + user.userName +
           QStringLiteral(" 님의 프로필을 올려보기로 확인할 수 있습니다.");
  return QStringLiteral("등록할 사용자에게 초대코드를 전달해주세요...");
}

QString cardLine(const GroupMain& group, const User& user) {
  const QString lead = group.groupName + QStringLiteral("에서 ") + user.userName;
  if (user.userType == QLatin1String("1")) return lead + QStringLiteral(" 님이 가족로 초대했습니다.");
  if (user.userType == QLatin1String("2")) return lead + QStringLiteral(" 님이 보호자로 초대했습니다.");
  return lead + QStringLiteral(" 님이 가족으로 초대했습니다.");
}

QString shareText(const GroupMain& group, const User& user, const InviteCode& code) {
  const tixo::Settings& s = tixo::settings();
  return QStringLiteral("학교 공동체를 위한 메신저 플랫폼 '키보라'\n") + user.userName +
         QStringLiteral(" 님이 ") + group.groupName + QStringLiteral("에 초대하였습니다.\n 초대코드:") +
         code.invitationcode + QStringLiteral("\n홈페이지: ") + s.webBaseUrl() + QStringLiteral(" 또는 ") +
         s.value(QStringLiteral("companyWebUrl"), s.webBaseUrl()) +
         QStringLiteral(" 을 이용주세요.\n감사합니다.");
}

QString savedCardName(const InviteCode& code) {
  return api::dio_helper::safeBaseName(QStringLiteral("초대코드_") + code.invitationname + QLatin1Char('_') +
                                       code.invitationcode + QStringLiteral(".png"));
}

QString sharedCardName(const InviteCode& code) {
  return api::dio_helper::safeBaseName(QStringLiteral("temp_InviteCode_") + code.invitationname +
                                       QLatin1Char('_') + code.invitationcode + QStringLiteral(".png"));
}

}  // namespace tixo::membership::group_rules
