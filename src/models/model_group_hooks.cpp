#include "models/model_group_hooks.h"

#include "foundation/hook_table.h"
#include "models/model_group.h"

#include <utility>

namespace tixo::models::model_hooks {

namespace {

struct GroupHooks {
  UserPoolFn userPool;
  FindInUserPoolFn findInUserPool;
  AppendToUserPoolFn appendToUserPool;
  RecordToUserPoolFn recordToUserPool;
  GetGroupUsersFn getGroupUsers;
  CurrentGroupInfoFn currentGroupInfo;
};

GroupHooks& hooks() {
  static GroupHooks h;
  return h;
}

// Stands for "no group" until the holder answers: made once, so that label
// code asking per row does not build addresses each time.
const GroupMainPtr& noGroup() {
  static const GroupMainPtr group =
      std::make_shared<GroupMain>(QStringLiteral("0"), QString(), QString(), QString(), false, false);
  return group;
}

QCoro::Task<> noWrite(UserPtr) { co_return; }

QCoro::Task<QList<UserPtr>> noMembers(QString, QString, QString) { co_return QList<UserPtr>(); }

}  // namespace

void setUserPool(UserPoolFn fn) { hooks().userPool = std::move(fn); }
void setFindInUserPool(FindInUserPoolFn fn) { hooks().findInUserPool = std::move(fn); }
void setAppendToUserPool(AppendToUserPoolFn fn) { hooks().appendToUserPool = std::move(fn); }
void setRecordToUserPool(RecordToUserPoolFn fn) { hooks().recordToUserPool = std::move(fn); }
void setGetGroupUsers(GetGroupUsersFn fn) { hooks().getGroupUsers = std::move(fn); }
void setFnCurrentGroupInfo(CurrentGroupInfoFn fn) { hooks().currentGroupInfo = std::move(fn); }

QList<UserPtr> userPool() {
  if (const auto& fn = hooks().userPool) return fn();
  return {};
}

UserPtr findInUserPool(const QString& groupcode, const QString& usercode) {
  if (const auto& fn = hooks().findInUserPool) return fn(groupcode, usercode);
  const QList<UserPtr> pool = userPool();
  for (const UserPtr& u : pool) {
    if (u && u->groupCode == groupcode && u->userCode == usercode) return u;
  }
  return nullptr;
}

void appendToUserPool(UserPtr user) {
  if (const auto& fn = hooks().appendToUserPool) fn(std::move(user));
}

QCoro::Task<> recordToUserPool(UserPtr user) {
  if (const auto& fn = hooks().recordToUserPool) return fn(std::move(user));
  return noWrite(std::move(user));
}

QCoro::Task<QList<UserPtr>> getGroupUsers(QString groupCode, QString description, QString since) {
  if (const auto& fn = hooks().getGroupUsers)
    return fn(std::move(groupCode), std::move(description), std::move(since));
  return noMembers(std::move(groupCode), std::move(description), std::move(since));
}

GroupMainPtr fnCurrentGroupInfo() {
  if (const auto& fn = hooks().currentGroupInfo) {
    if (GroupMainPtr group = fn()) return group;
  }
  return noGroup();
}

QStringList unsetGroupHooks() {
  const GroupHooks& h = hooks();
  // findInUserPool walks userPool() by default.
  static_assert(tixo::hook_table::slotCount<GroupHooks>() == 6, "name every hook below");
  QStringList names;
  tixo::hook_table::noteUnset(names, h.userPool, "userPool");
  tixo::hook_table::noteUnset(names, h.appendToUserPool, "appendToUserPool");
  tixo::hook_table::noteUnset(names, h.recordToUserPool, "recordToUserPool");
  tixo::hook_table::noteUnset(names, h.getGroupUsers, "getGroupUsers");
  tixo::hook_table::noteUnset(names, h.currentGroupInfo, "fnCurrentGroupInfo");
  return names;
}

}  // namespace tixo::models::model_hooks
