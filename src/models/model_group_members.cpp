// The member operations of GroupMain: the member list derived from the user
// pool, the incremental member fetch that merges into the pool, and the
// removal of repeated members.

#include "foundation/async.h"
#include "foundation/date_format.h"
#include "foundation/debug_channels.h"
#include "models/model_group.h"
#include "models/model_group_hooks.h"

#include <QHash>

#include <utility>

namespace {

bool isDeletedMark(const User& u) { return u.del_yn.toUpper() == QLatin1StringView("Y"); }

// The code the pool keeps for nobody (placeholder and bot rows).
bool isNobodyCode(const QString& code) { return code == QLatin1StringView("0"); }

}  // namespace

QList<UserPtr> GroupMain::getGroupMembers() {
  const QList<UserPtr> pool = tixo::models::model_hooks::userPool();
  QList<UserPtr> members;
  for (const UserPtr& u : pool) {
    if (!u || u->groupCode != groupCode) continue;
    if (isDeletedMark(*u) || isNobodyCode(u->userCode)) continue;
    members.append(u);
  }
  groupMembers = std::move(members);
  return groupMembers;
}

UserPtr GroupMain::getMostRecentlyUpdatedMember(const QString& groupCode) {
  return tixo::models::model_user::newestModified(tixo::models::model_hooks::userPool(),
                                                  [&](const User& u) { return u.groupCode == groupCode; });
}

QCoro::Task<QList<UserPtr>> GroupMain::getGroupMemberList(QString description) {
  // The group may leave the group list while the request is out: hold it.
  const std::shared_ptr<GroupMain> keepAlive = weak_from_this().lock();

  const UserPtr newest = getMostRecentlyUpdatedMember(groupCode);
  const QString since = newest ? newest->userModifyTime : QString();
  const QString code = groupCode;

  QList<UserPtr> answer = co_await tixo::models::model_hooks::getGroupUsers(
      code, QStringLiteral("getGroupMemberList(") + description + u')', since);

  if (!answer.isEmpty()) {
    const QString newestTime = getLocalTimeFormatString(newest ? newest->userModifyTime : QString());
    tixoDebugPrint(QStringLiteral("getGroupMemberList() ========================>>>> 그룹코드: ") + code +
                   QStringLiteral("\n 변경됨: ") + QString::number(answer.size()) +
                   QStringLiteral(" 명\n userModifyDate: ") + newestTime + QStringLiteral("\n modifyDate: ") +
                   since + QStringLiteral("\n desc: ") + description);
  }

  for (const UserPtr& record : answer) {
    if (!record || isNobodyCode(record->userCode)) continue;
    tixo::detach(tixo::models::model_hooks::recordToUserPool(record),
                 QStringLiteral("GroupMain.getGroupMemberList recordToUserPool"));
    if (UserPtr held = tixo::models::model_hooks::findInUserPool(record->groupCode, record->userCode)) {
      if (held != record) held->setUserData(*record);
    } else {
      tixo::models::model_hooks::appendToUserPool(record);
    }
  }

  getGroupMembers();
  removeDuplicatedMembers();
  co_return groupMembers;
}

void GroupMain::removeDuplicatedMembers() {
  if (groupMembers.isEmpty()) return;
  QList<UserPtr> kept;
  QHash<QString, qsizetype> placeOf;  // user code -> index in kept
  for (const UserPtr& u : std::as_const(groupMembers)) {
    if (!u || isDeletedMark(*u)) continue;
    const auto it = placeOf.constFind(u->userCode);
    if (it == placeOf.constEnd()) {
      placeOf.insert(u->userCode, kept.size());
      kept.append(u);
    } else {
      kept[*it] = u;  // the later record of the code, at the first place
    }
  }
  groupMembers = std::move(kept);
}
