/*
 * Filters and sorts group search answers, picks the column layout of the type board, and builds
 * the texts and file names of the invite card. The functions keep no state of their own: results
 * come from the arguments, the label table, the type names of member_form and, for the share text,
 * the settings. The user type, a string such as "1" or "2", picks the card's wording.
 */
#include "membership/group_rules.h"

#include "api/download_names.h"
#include "foundation/labels.h"
#include "foundation/settings.h"
#include "membership/member_form_rules.h"

#include <algorithm>

namespace tixo::membership::group_rules {

// Null entries are dropped before the sort, because the comparison dereferences both sides. The
// sort is stable, so groups with equal names keep the order of the answer.
QList<GroupMainPtr> searchResults(const QList<GroupMainPtr>& answer) {
  QList<GroupMainPtr> out;
  for (const GroupMainPtr& g : answer)
    if (g && g->groupCode != QLatin1String("0")) out.append(g);
  std::stable_sort(out.begin(), out.end(), [](const GroupMainPtr& a, const GroupMainPtr& b) {
    return QStringView(a->groupName).compare(QStringView(b->groupName), Qt::CaseSensitive) < 0;
  });
  return out;
}

// Tests the length alone; letters or spaces count as much as digits.
bool isCheckableCode(const QString& code) { return code.size() == kInviteCodeLength; }

// The widest matching step wins, so the tests must stay in descending order: 800 gives 8 columns
// with an add tile of 3, while 799 falls through to 6 columns and 3.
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

// Type "1" is addressed by the user's name alone; types "2" and "3" name the group first, then the
// user.
QString helpComment(const GroupMain& group, const User& user) {
  if (user.userType == QLatin1String("1"))
    return getLocalizedLabel(QStringLiteral("invite_help_family_self")).arg(user.userName);
  if (user.userType == QLatin1String("2"))
    return getLocalizedLabel(QStringLiteral("invite_help_guardian")).arg(group.groupName, user.userName);
  if (user.userType == QLatin1String("3"))
    return getLocalizedLabel(QStringLiteral("invite_help_family")).arg(group.groupName, user.userName);
  return getLocalizedLabel(QStringLiteral("등록할 사용자에게 초대코드를 전달해주세요..."));
}

QString cardLine(const GroupMain& group, const User& user) {
  QString key = QStringLiteral("invite_card_line_family");
  if (user.userType == QLatin1String("1")) key = QStringLiteral("invite_card_line_family_self");
  if (user.userType == QLatin1String("2")) key = QStringLiteral("invite_card_line_guardian");
  // One pass over the text: a name holding "%2" stays as it is.
  return getLocalizedLabel(key).arg(group.groupName, user.userName);
}

// The label's placeholders are filled in this order: user, group, code, base URL, company URL. The
// base URL also stands in when companyWebUrl is not set.
QString shareText(const GroupMain& group, const User& user, const InviteCode& code) {
  const tixo::Settings& s = tixo::settings();
  return getLocalizedLabel(QStringLiteral("invite_code_share_text"))
      .arg(user.userName, group.groupName, code.invitationcode, s.webBaseUrl(),
           s.value(QStringLiteral("companyWebUrl"), s.webBaseUrl()));
}

QString shareSubject() { return getLocalizedLabel(QStringLiteral("invite_code_share_subject")); }

QString galleryNamePrefix() { return getLocalizedLabel(QStringLiteral("invite_code_gallery_prefix")); }

QString savedCardName(const InviteCode& code) {
  return api::dio_helper::safeBaseName(getLocalizedLabel(QStringLiteral("invite_code_file_prefix")) +
                                       code.invitationname + QLatin1Char('_') + code.invitationcode +
                                       QStringLiteral(".png"));
}

QString sharedCardName(const InviteCode& code) {
  return api::dio_helper::safeBaseName(QStringLiteral("temp_InviteCode_") + code.invitationname +
                                       QLatin1Char('_') + code.invitationcode + QStringLiteral(".png"));
}

}  // namespace tixo::membership::group_rules
