/*
 * Fetches groups and members through a request helper made for each call and hands them to the
 * screens, partly through process-wide lists shared by reference. Member fetches that fill a
 * shared list clear it before they wait and append the answer afterwards, so a reader may find it
 * empty while a request runs. getGroup merges its answer into the holder's group list without a
 * wait in between; the administrator test and the newest-group search read that same list. Changes
 * to member data go to the server first and are then announced through a replaceable sender.
 */
#include "state/model_user_pool.h"

#include "api/http_helper.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "models/model_group_hooks.h"
#include "state/veko_interface_provider.h"

#include <QSet>

#include <algorithm>

namespace tixo::state::model_user_pool_hooks {
namespace {

// The static is built on the first call, so a setter that runs during the start-up of another
// source file still finds it ready. It stays empty until a sender is set.
SendUpdateUserInfoFn& sendUpdateUserInfoSlot() {
  static SendUpdateUserInfoFn fn;
  return fn;
}

SendUpdateUserInfoFn& socketSendUpdateUserInfoSlot() {
  static SendUpdateUserInfoFn fn;
  return fn;
}

}  // namespace

void setSendTaskSignal_UPDATE_USERINFO(SendUpdateUserInfoFn fn) { sendUpdateUserInfoSlot() = std::move(fn); }
void setSocketSendTaskSignal_UPDATE_USERINFO(SendUpdateUserInfoFn fn) {
  socketSendUpdateUserInfoSlot() = std::move(fn);
}

// The override is tried first, then the socket service's sender, and the first slot holding a
// function ends the call. Storing an empty function in the override therefore brings the socket
// sender back. With both empty a debug line is written and the caller carries on.
void sendTaskSignal_UPDATE_USERINFO() {
  if (const auto& fn = sendUpdateUserInfoSlot()) {
    fn();
    return;
  }
  if (const auto& fn = socketSendUpdateUserInfoSlot()) {
    fn();
    return;
  }
  tixoDebugPrint(QStringLiteral("sendTaskSignal_UPDATE_USERINFO: no socket service"));
}

}  // namespace tixo::state::model_user_pool_hooks

namespace tixo::models::model_user {

QList<UserPtr>& userList() {
  static QList<UserPtr> list;
  return list;
}
QList<UserPtr>& userListSelect() {
  static QList<UserPtr> list;
  return list;
}
QList<UserPtr>& userListDownload() {
  static QList<UserPtr> list;
  return list;
}
QList<UserPtr>& userListGroupTemp() {
  static QList<UserPtr> list;
  return list;
}
QList<UserPtr>& userListUpload() {
  static QList<UserPtr> list;
  return list;
}
QList<UserPtr>& userListWarning() {
  static QList<UserPtr> list;
  return list;
}
QStringList& userListUploadDept() {
  static QStringList list;
  return list;
}
QStringList& codeBuffer() {
  static QStringList list;
  return list;
}

QCoro::Task<QList<GroupMainPtr>> getGroup(QString userCode) {
  tixo::api::HttpHelper helper;
  auto fetching = helper.getGroup(userCode);
  const QList<GroupMainPtr> fetched = co_await fetching;

  // One pass without waiting, so no other call sees a half-merged list.
  QList<GroupMainPtr>& groups = VEKO_INTERFACE_PROVIDER::instance().userGroups;
  QList<GroupMainPtr> result;
  result.reserve(fetched.size());
  QSet<QString> codes;
  // With A and B held and B and C answered, B is copied into its held entry, C is appended, and
  // the removal below drops A, which leaves B and C. A code answered twice finds the entry its
  // first occurrence added, so the held list gains no second one.
  for (const GroupMainPtr& group : fetched) {
    if (!group) continue;
    const auto held = std::find_if(groups.cbegin(), groups.cend(), [&](const GroupMainPtr& entry) {
      return entry && entry->groupCode == group->groupCode;
    });
    if (held != groups.cend()) {
      // The endpoint answers the held list itself when it failed: copying an
      // entry into itself would be a no-op at best.
      if (held->get() != group.get()) (*held)->setGroupData(*group);
      result.append(*held);
    } else {
      // From here on the fetched instance is the held one, and the result shares it.
      groups.append(group);
      result.append(group);
    }
    codes.insert(group->groupCode);
  }
  // Must follow the loop: codes is complete only then, and an earlier pass would drop groups that
  // come later in the answer. Null entries go as well, and an answer without groups leaves the
  // list empty.
  groups.removeIf([&](const GroupMainPtr& entry) { return !entry || !codes.contains(entry->groupCode); });
  co_return result;
}

// Groups without a date are passed over. The comparison is strict, so of two groups with the same
// date the one listed first wins.
GroupMainPtr getMostRecentlyUpdatedGroup() {
  GroupMainPtr newest;
  for (const GroupMainPtr& group : VEKO_INTERFACE_PROVIDER::instance().userGroups) {
    if (!group || !group->modifyDate) continue;
    if (!newest || *newest->modifyDate < *group->modifyDate) newest = group;
  }
  return newest;
}

QCoro::Task<QList<UserPtr>> getUserListByGroupCode(QString groupCode, QString userCode, bool force,
                                                   bool withretired) {
  const QString key = groupCode + QLatin1Char('.') + userCode;
  // A repeated key returns before the clear below, so userListSelect still holds the answer of the
  // earlier look-up. Group "12" and user "34" give the key "12.34".
  if (codeBuffer().contains(key) && !force) co_return QList<UserPtr>{};

  userListSelect().clear();
  tixo::api::HttpHelper helper;
  auto fetching = helper.getUserByGroupCode(groupCode, userCode, withretired);
  const QList<UserPtr> answer = co_await fetching;
  if (withretired) userListSelect().append(answer);
  // An empty answer leaves the key out, so the next call for the same member asks the server
  // again. The contains test keeps a forced repeat from adding the key twice.
  if (!answer.isEmpty() && !codeBuffer().contains(key)) codeBuffer().append(key);
  // Each write is awaited before the next one starts, so the records reach the pool table in
  // answer order.
  for (const UserPtr& user : answer) {
    auto writing = model_hooks::recordToUserPool(user);
    co_await writing;
  }
  // Without retired members the shared list is filled after the last pool write; with them it was
  // filled before the first.
  if (!withretired) userListSelect().append(answer);
  co_return answer;
}

namespace {

// Shared by both getGroupUserList variants; the description passed along names the one that asked.
// The answer is appended to the shared list and also returned, and both hold the same user
// instances.
QCoro::Task<QList<UserPtr>> fetchAllMembers(QString groupCode, QString description) {
  userListDownload().clear();
  tixo::api::HttpHelper helper;
  auto fetching = helper.getGroupUsersBulk(QStringList{groupCode}, description);
  QList<UserPtr> answer = co_await fetching;
  userListDownload().append(answer);
  co_return answer;
}

QCoro::Task<QList<UserPtr>> fetchTemporaryMembers(QString groupCode, bool mark) {
  userListGroupTemp().clear();
  tixo::api::HttpHelper helper;
  auto fetching = helper.getGroupTempUsers(groupCode);
  QList<UserPtr> answer = co_await fetching;
  // The marker is written into the records themselves, before they are appended, so whoever finds
  // them in the shared list sees it already. Without mark, resultMessage stays as the server
  // answered it.
  if (mark) {
    for (const UserPtr& user : answer) {
      if (user) user->resultMessage = QString::fromLatin1(kTemporaryUserMarker);
    }
  }
  userListGroupTemp().append(answer);
  co_return answer;
}

}  // namespace

QCoro::Task<bool> getGroupUserList(QString groupCode) {
  auto fetching =
      fetchAllMembers(groupCode, QStringLiteral("getGroupUserList(") + groupCode + QLatin1Char(')'));
  co_await fetching;
  co_return true;
}

QCoro::Task<QList<UserPtr>> getGroupUserList2(QString groupCode) {
  auto fetching =
      fetchAllMembers(groupCode, QStringLiteral("getGroupUserList2(") + groupCode + QLatin1Char(')'));
  QList<UserPtr> answer = co_await fetching;
  co_return answer;
}

QCoro::Task<bool> getGroupUserListTemp(QString groupCode) {
  auto fetching = fetchTemporaryMembers(groupCode, false);
  co_await fetching;
  co_return true;
}

QCoro::Task<QList<UserPtr>> getGroupUserListTemp2(QString groupCode) {
  auto fetching = fetchTemporaryMembers(groupCode, true);
  co_await fetching;
  // A shared copy of the list: co_return of the list itself would move it
  // out of the shared holder.
  QList<UserPtr> held = userListGroupTemp();
  co_return held;
}

QCoro::Task<QList<UserPtr>> getUserListRoomAllGroupByRoomType(QString groupCode) {
  tixo::api::HttpHelper helper;
  auto fetching = helper.getUserRoomAllGroup(groupCode);
  QList<UserPtr> answer = co_await fetching;
  co_return answer;
}

QCoro::Task<QStringList> getCodesOfRoomMembers(QString roomCode) {
  tixo::api::HttpHelper helper;
  auto fetching = helper.getCodesOfRoomMembers(roomCode);
  QStringList answer = co_await fetching;
  co_return answer;
}

// Records with the codes 7, 9, 7 give two groups: 7 with the first and third record, then 9 with
// the second. Null records are dropped.
UsersByCode UserGroupByRoomCode(const QList<UserPtr>& users) {
  UsersByCode grouped;
  // Holds indexes because grouped may move its elements when it grows, which would invalidate
  // pointers into it.
  QHash<QString, std::size_t> positions;  // key -> index in grouped
  for (const UserPtr& user : users) {
    if (!user) continue;
    const auto found = positions.constFind(user->resultCode);
    if (found != positions.constEnd()) {
      grouped[*found].second.append(user);
      continue;
    }
    // Has to run before the emplace_back: the size at this moment is the index the new group is
    // about to get.
    positions.insert(user->resultCode, grouped.size());
    grouped.emplace_back(user->resultCode, QList<UserPtr>{user});
  }
  return grouped;
}

// The code "0" stands for no member or no group and ends the test early. The first listed group
// with the member's group code decides, whatever follows it.
bool isGroupAdmin() {
  VEKO_INTERFACE_PROVIDER& holder = VEKO_INTERFACE_PROVIDER::instance();
  const UserPtr& me = holder.userinfo;
  if (!me || me->userCode == QLatin1String("0")) return false;
  if (me->groupCode == QLatin1String("0")) return false;
  for (const GroupMainPtr& group : holder.userGroups) {
    if (group && group->groupCode == me->groupCode) return group->isGroupAdmin;
  }
  return false;
}

// The announcement comes after the wait, so other clients are told once the server has answered.
// An empty answer is announced too, but an exception from the request leaves before that line. The
// two changes below follow the same order.
QCoro::Task<std::optional<tixo::Json>> updateUserInformation(FormFields map) {
  tixo::api::HttpHelper helper;
  auto sending = helper.updateUserInfomation(std::move(map));
  std::optional<tixo::Json> answer = co_await sending;
  state::model_user_pool_hooks::sendTaskSignal_UPDATE_USERINFO();
  co_return answer;
}

QCoro::Task<std::optional<tixo::Json>> admin_updateUserInfomations(QByteArray jsonText) {
  tixo::api::HttpHelper helper;
  auto sending = helper.admin_updateUserInfomations(std::move(jsonText));
  std::optional<tixo::Json> answer = co_await sending;
  state::model_user_pool_hooks::sendTaskSignal_UPDATE_USERINFO();
  co_return answer;
}

QCoro::Task<QList<tixo::Json>> updateRelationUsers(QString groupCode, QString userCode, QString otherCode) {
  tixo::api::HttpHelper helper;
  auto sending = helper.updateRelationUsers(groupCode, userCode, otherCode);
  QList<tixo::Json> answer = co_await sending;
  state::model_user_pool_hooks::sendTaskSignal_UPDATE_USERINFO();
  co_return answer;
}

QCoro::Task<QList<tixo::Json>> setUserBlock(QString method, QString groupCode, QString userCode,
                                            QString otherCode) {
  tixo::api::HttpHelper helper;
  auto sending = helper.setUserBlock(method, groupCode, userCode, otherCode);
  QList<tixo::Json> answer = co_await sending;
  co_return answer;
}

QCoro::Task<qint64> record_Temporary_Users(QByteArray jsonText) {
  tixo::api::HttpHelper helper;
  auto sending = helper.record_Temporary_Users(std::move(jsonText));
  const qint64 code = co_await sending;
  co_return code;
}

QCoro::Task<qint64> resetUserList(QByteArray jsonText) {
  tixo::api::HttpHelper helper;
  auto sending = helper.reSetUsers(std::move(jsonText));
  const qint64 code = co_await sending;
  co_return code;
}

}  // namespace tixo::models::model_user
