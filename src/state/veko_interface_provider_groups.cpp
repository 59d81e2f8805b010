// The holder's groups and user pool: the current group, the refresh of the
// logged-in user, the group list update with the pool rebuild, the pool
// table, the look-ups and the run-time member refreshes.

#include "api/http_helper.h"
#include "foundation/async.h"
#include "foundation/date_time.h"
#include "foundation/debug_channels.h"
#include "foundation/json_view.h"
#include "foundation/json_write.h"
#include "foundation/string_intern.h"
#include "models/model_user_hooks.h"
#include "state/after_first_screen.h"
#include "state/model_box_sync.h"
#include "state/model_chat_message_pool.h"
#include "state/model_chat_message_read_ahead.h"
#include "state/model_room_pool.h"
#include "state/model_user_pool.h"
#include "state/veko_interface_provider.h"
#include "state/veko_interface_provider_codes.h"
#include "store/read_ahead.h"
#include "store/store_schema.h"
#include "store/veko_database_helper.h"

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using namespace tixo::state::holder_codes;

namespace {

QString poolTable() { return QString::fromLatin1(tixo::store::table::userpool); }

// model_user.getUserListByGroupCode, with an answer the request layer could
// not read taken as the empty answer of a failed call.
QCoro::Task<QList<UserPtr>> membersFromServer(QString groupcode, QString usercode, bool force,
                                              bool withretired, QString caller) {
  try {
    auto asking = tixo::models::model_user::getUserListByGroupCode(std::move(groupcode), std::move(usercode),
                                                                   force, withretired);
    QList<UserPtr> answer = co_await asking;
    answer.removeAll(nullptr);
    co_return answer;
  } catch (const std::exception& e) {
    tixoDebugPrint(caller + QStringLiteral("() member request failed: ") + QString::fromUtf8(e.what()));
  }
  co_return QList<UserPtr>{};
}

// Updates the pooled record of the member's pair in place, or pools the
// member.
void mergeIntoPool(UserPool& pool, const UserPtr& member) {
  const UserPtr held = pool.find(member->groupCode, member->userCode);
  if (!held) {
    pool.append(member);
  } else if (held != member) {
    held->setUserData(*member);
  }
}

// The stored text of a record, for telling whether it changed.
std::string recordText(const User& user) { return tixo::jsonText(user.toJson()); }

}  // namespace

// --- the current group ---

GroupMainPtr VEKO_INTERFACE_PROVIDER::heldGroup(const QString& groupcode) const {
  for (const GroupMainPtr& g : userGroups) {
    if (g && g->groupCode == groupcode) return g;
  }
  return nullptr;
}

GroupMainPtr VEKO_INTERFACE_PROVIDER::fnCurrentGroupInfo() {
  if (!currentGroupInfo) {
    setCurrentGroupInfo(GroupMain::fromJson(tixo::Json{{"grouptype", "default"}, {"groupcode", "0"}}));
  }
  if (GroupMainPtr held = heldGroup(currentGroupInfo->groupCode)) currentGroupInfo = std::move(held);
  return currentGroupInfo;
}

void VEKO_INTERFACE_PROVIDER::setCurrentGroupInfo(GroupMainPtr group) {
  if (!group) return;
  currentGroupInfo = std::move(group);
  if (const GroupMainPtr held = heldGroup(currentGroupInfo->groupCode)) {
    if (held != currentGroupInfo) held->setGroupData(*currentGroupInfo);
  }
}

QList<GroupMainPtr> VEKO_INTERFACE_PROVIDER::getUserGroup(const QString& groupcode) const {
  if (GroupMainPtr held = heldGroup(groupcode)) return {held};
  return {};
}

// --- the logged-in user ---

namespace {

// A group's member record of the signed-in user carries no account fields
// (the server fills the e-mail only in the account's own record): the ones
// the user already held stay, so the account pages still know the address.
void keepAccountFields(User& merged, const UserPtr& held, const UserPtr& account) {
  for (const UserPtr& from : {held, account}) {
    if (!from || from->userCode != merged.userCode) continue;
    if (merged.userEmail.isEmpty()) merged.userEmail = from->userEmail;
    if (merged.accountProvider.isEmpty()) merged.accountProvider = from->accountProvider;
    if (!merged.hasPassword && from->hasPassword) merged.hasPassword = from->hasPassword;
  }
}

}  // namespace

QCoro::Task<> VEKO_INTERFACE_PROVIDER::updateLoginUserInfo(GroupMainPtr group, UserPtr user,
                                                           bool updatefromyora) {
  if (!group || !user) co_return;
  const QString groupcode = group->groupCode;
  const QString usercode = user->userCode;
  if (!updatefromyora && groupcode == noCode() && usercode != noCode() && usercode == myCode()) {
    userinfo = accountUser;
    co_return;
  }
  if (usercode == noCode() || groupcode == addGroupCard()) co_return;

  const UserPtr picked = PickUserFromPool(groupcode, usercode);
  if (updatefromyora) {
    auto asking = membersFromServer(groupcode, usercode, /*force=*/true, /*withretired=*/false,
                                    QStringLiteral("updateLoginUserInfo"));
    const QList<UserPtr> answer = co_await asking;
    if (answer.isEmpty()) co_return;
    const UserPtr fresh = answer.first();
    if (fresh->groupCode == noCode()) {
      // The account record: the stored row follows when it changed.
      const std::string text = recordText(*fresh);
      if (text != recordText(*user)) {
        tixo::Json row = tixo::Json::object();
        row["usercode"] = usercode.toStdString();
        row["data"] = text;
        auto storing = databaseHelper->updateUser(std::move(row));
        const qint64 written = co_await storing;
        if (written < 0) tixoDebugLOCALDB(QStringLiteral("updateLoginUserInfo(): account row not written"));
      }
    }
    keepAccountFields(*fresh, userinfo, accountUser);
    userinfo = fresh;
    if (userinfo->groupCode.isEmpty()) userinfo->groupCode = groupcode;
    const qsizetype at = userPool.indexOf(userinfo->groupCode, userinfo->userCode);
    if (at >= 0) userPool.replaceAt(at, userinfo);
    if (GroupMainPtr held = heldGroup(userinfo->groupCode)) setCurrentGroupInfo(std::move(held));
    QList<UserPtr>& models = tixo::models::model_user::userList();
    models.clear();
    models.append(userinfo);
    co_return;
  }

  if (!picked) co_return;
  keepAccountFields(*picked, userinfo, accountUser);
  userinfo = picked;
  if (userinfo->groupCode.isEmpty()) userinfo->groupCode = groupcode;
  if (GroupMainPtr held = heldGroup(groupcode)) setCurrentGroupInfo(std::move(held));
}

// --- the group list and the pool rebuild ---

QCoro::Task<> VEKO_INTERFACE_PROVIDER::set_UserGroups_And_Update_UserPool(QList<GroupMainPtr> groups,
                                                                          bool fromDatabase, bool forceRemove,
                                                                          bool initUserPool) {
  groups.removeAll(nullptr);
  bool tableWasEmpty = false;
  if (fromDatabase) {
    auto reading = readUserPoolFromDB(groups);
    const QString newest = co_await reading;
    tableWasEmpty = newest.isEmpty();
    QStringList pooledGroups;
    for (const UserPtr& u : userPool) {
      if (!pooledGroups.contains(u->groupCode)) pooledGroups.append(u->groupCode);
    }
    tixoDebugPrint(QStringLiteral("set_UserGroups_And_Update_UserPool() pooled groups: ") +
                   pooledGroups.join(QLatin1Char(',')) + QStringLiteral(" newest: ") + newest);
  }

  if ((initUserPool || forceRemove) && !userGroups.isEmpty()) {
    QSet<QString> listed;
    for (const GroupMainPtr& g : std::as_const(groups)) listed.insert(g->groupCode);
    for (qsizetype i = userGroups.size() - 1; i >= 0; --i) {
      const GroupMainPtr& g = userGroups.at(i);
      if (!g || !listed.contains(g->groupCode)) userGroups.removeAt(i);
    }
  }

  for (qsizetype i = 0; i < groups.size(); ++i) {
    const GroupMainPtr& group = groups.at(i);
    const GroupMainPtr held = heldGroup(group->groupCode);
    if (fromDatabase) {
      if (i == 0 && tableWasEmpty) userPool.clear();
      try {
        // The pool already holds what the table gave: the fresh member lists
        // wait for the first screen when the start holds such work. The
        // epoch is the one of now, so a cache reset meanwhile drops them.
        tixo::startup::afterFirstScreen().start(
            [target = held ? held : group, initUserPool, epoch = poolEpoch_] {
              return fetchGroupMembers(target, initUserPool, epoch);
            },
            QStringLiteral("set_UserGroups_And_Update_UserPool getGroupMemberList"));
      } catch (const std::exception& e) {
        tixoDebugPrint(QStringLiteral("set_UserGroups_And_Update_UserPool() member fetch of ") +
                       group->groupCode + QStringLiteral(" failed: ") + QString::fromUtf8(e.what()));
      }
    }
    if (!held) userGroups.append(group);
  }
}

QCoro::Task<> VEKO_INTERFACE_PROVIDER::fetchGroupMembers(GroupMainPtr group, bool initUserPool,
                                                         quint64 epoch) {
  VEKO_INTERFACE_PROVIDER& holder = instance();
  try {
    auto fetching = group->getGroupMemberList(QStringLiteral("set_UserGroups_And_Update_UserPool()"));
    const QList<UserPtr> arrived = co_await fetching;
    if (epoch != holder.poolEpoch_) {
      // The cache was reset meanwhile: these members belong to the state
      // before it.
      tixoDebugPrint(QStringLiteral("set_UserGroups_And_Update_UserPool() members of ") + group->groupCode +
                     QStringLiteral(" arrived after a cache reset; not merged"));
      co_return;
    }
    holder.mergeArrivedMembers(group, arrived, initUserPool);
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("set_UserGroups_And_Update_UserPool() members of ") + group->groupCode +
                   QStringLiteral(": ") + QString::fromUtf8(e.what()));
  }
}

void VEKO_INTERFACE_PROVIDER::mergeArrivedMembers(const GroupMainPtr& group, const QList<UserPtr>& arrived,
                                                  bool initUserPool) {
  if (!initUserPool) {
    for (const UserPtr& member : arrived) {
      if (!member) continue;
      member->searching_table = genSearchingTable(*group, *member);
      mergeIntoPool(userPool, member);
    }
    return;
  }

  const UserPtr support = supportUser(group->groupCode);
  for (const UserPtr& member : arrived) {
    if (!member) continue;
    member->searching_table = genSearchingTable(*group, *member);
    const qsizetype at = userPool.indexOf(member->groupCode, member->userCode);
    if (at >= 0) {
      userPool.replaceAt(at, member);
    } else {
      userPool.append(member);
    }
  }

  // The member list takes every pooled member of the group (each user once).
  QList<UserPtr>& members = group->groupMembers;
  QSet<QString> listed;
  for (const UserPtr& m : std::as_const(members)) {
    if (m && m->groupCode == group->groupCode) listed.insert(m->userCode);
  }
  for (const UserPtr& u : userPool) {
    if (u->groupCode != group->groupCode || listed.contains(u->userCode)) continue;
    listed.insert(u->userCode);
    members.append(u);
  }

  qsizetype supportAt = -1;
  for (qsizetype i = 0; i < members.size(); ++i) {
    const UserPtr& m = members.at(i);
    if (m && m->groupCode == group->groupCode && m->userCode == supportCode()) {
      supportAt = i;
      break;
    }
  }
  support->searching_table = genSearchingTable(*group, *support);
  if (supportAt >= 0) {
    members[supportAt] = support;
    return;
  }
  members.append(support);
  userPool.append(support);
  tixo::detach(recordToUserPool(support),
               QStringLiteral("set_UserGroups_And_Update_UserPool recordToUserPool"));
}

// --- the pool table ---

namespace {

// Text per parsed chunk of the pool table: a few hundred members.
constexpr std::size_t kUserChunkBytes = 256 * 1024;

// A modifyDate value in SQLite's order: NULL, then numbers, then texts
// (byte by byte).
struct ModifyKey {
  int rank = 0;  // 0 NULL, 1 number, 2 text
  double number = 0;
  std::string text;

  static ModifyKey of(const tixo::store::TextRows& rows, std::size_t row) {
    ModifyKey k;
    if (rows.isNull(row, 1)) return k;
    k.text = std::string(rows.text(row, 1));
    k.rank = rows.isNumber(row, 1) ? 1 : 2;
    if (k.rank == 1) k.number = std::strtod(k.text.c_str(), nullptr);
    return k;
  }
  friend bool operator<(const ModifyKey& a, const ModifyKey& b) {
    if (a.rank != b.rank) return a.rank < b.rank;
    if (a.rank == 1) return a.number < b.number;
    return a.text < b.text;
  }
  // The value as a row read of the table gives it.
  QString valueText() const { return rank == 0 ? QStringLiteral("null") : tixo::valueText(tixo::Json(text)); }
};

// Members of one chunk of (data, modifyDate) rows, each with its key.
struct UserSlice {
  QList<UserPtr> users;
  std::vector<ModifyKey> keys;                          // beside users
  std::vector<std::pair<std::size_t, QString>> errors;  // (row in the chunk, why)
  std::size_t rows = 0;
  std::optional<ModifyKey> newest;  // the greatest key of all rows, the first on ties
};

UserSlice parseUserRows(const tixo::store::TextRows& rows, const QString& imageBase,
                        tixo::StringIntern* intern) {
  UserSlice out;
  out.rows = rows.rows();
  out.users.reserve(qsizetype(out.rows));
  out.keys.reserve(out.rows);
  tixo::JsonReader reader;
  for (std::size_t i = 0; i < out.rows; ++i) {
    ModifyKey key = ModifyKey::of(rows, i);
    if (!out.newest || *out.newest < key) out.newest = key;
    try {
      if (rows.isNull(i, 0)) throw std::runtime_error("no data text");
      const std::string_view text = rows.text(i, 0);
      // Read straight from the text. A text only the tolerant reader takes
      // (invalid UTF-8, huge integers) goes the strict way, which refuses it
      // as before.
      const tixo::JsonView root = reader.parse(text);
      if (reader.ok() && !reader.usedTolerantParse())
        out.users.append(User::fromJson(root, imageBase, intern));
      else
        out.users.append(User::fromJson(tixo::Json::parse(text)));
      out.keys.push_back(std::move(key));
    } catch (const std::exception& e) {
      out.errors.emplace_back(i, QString::fromUtf8(e.what()));
    }
  }
  return out;
}

using UserPoolAhead = tixo::store::ReadAhead<UserSlice>;

std::shared_ptr<UserPoolAhead>& pendingUserPoolRead() {
  static std::shared_ptr<UserPoolAhead> p;
  return p;
}

std::shared_ptr<UserPoolAhead> startUserPoolRead(const QString& table) {
  // In stored order: the newest-first order is made after the parse (an
  // ORDER BY would sort the whole table before the first row comes back).
  return UserPoolAhead::start(
      table, {QStringLiteral("data"), QStringLiteral("modifyDate")}, QString(), kUserChunkBytes,
      [base = User::imageBase(), intern = std::make_shared<tixo::StringIntern>()](
          const tixo::store::TextRows& rows) { return parseUserRows(rows, base, intern.get()); });
}

}  // namespace

void VEKO_INTERFACE_PROVIDER::readAheadUserPool() {
  if (!pendingUserPoolRead()) pendingUserPoolRead() = startUserPoolRead(poolTable());
}

void VEKO_INTERFACE_PROVIDER::dropReadAheads() {
  pendingUserPoolRead().reset();
  tixo::models::model_room::dropStoredRoomsReadAhead();
  tixo::box::model::model_box_main::dropStoredBoxesReadAhead();
  tixo::models::model_chat_message::dropStoredMessagesReadAhead();
  tixo::models::model_chat_message::dropLaunchSinceCode();
}

QCoro::Task<QString> VEKO_INTERFACE_PROVIDER::readUserPoolFromDB(QList<GroupMainPtr> groups) {
  std::shared_ptr<UserPoolAhead> ahead = std::exchange(pendingUserPoolRead(), nullptr);
  if (!ahead) ahead = startUserPoolRead(poolTable());
  auto taking = UserPoolAhead::take(std::move(ahead));
  std::optional<std::vector<UserSlice>> slices = co_await taking;
  if (!slices) {
    // Read after the writes queued before this call, on the store's worker.
    auto reading = databaseHelper->queryTextColumns(
        poolTable(), {QStringLiteral("data"), QStringLiteral("modifyDate")}, QString());
    const tixo::store::TextRows rows = co_await reading;
    slices.emplace();
    tixo::StringIntern intern;
    if (!rows.empty()) slices->push_back(parseUserRows(rows, User::imageBase(), &intern));
  }
  if (slices->empty()) co_return QString();

  // Newest first, as the table's modifyDate orders them; rows of the same
  // moment keep their stored order.
  std::vector<std::pair<ModifyKey, UserPtr>> ordered;
  std::optional<ModifyKey> newest;
  std::size_t row = 0;
  for (UserSlice& slice : *slices) {
    if (DEBUGFLAG) {
      for (const auto& [at, why] : slice.errors) {
        tixoDebugPrint(QStringLiteral("readUserPoolFromDB() rowsUsers[") + QString::number(row + at) +
                       QStringLiteral("] error: ") + why);
      }
    }
    row += slice.rows;
    if (slice.newest && (!newest || *newest < *slice.newest)) newest = std::move(slice.newest);
    for (qsizetype i = 0; i < slice.users.size(); ++i)
      ordered.emplace_back(std::move(slice.keys[size_t(i)]), std::move(slice.users[i]));
  }
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const auto& a, const auto& b) { return b.first < a.first; });
  QList<UserPtr> users;
  users.reserve(qsizetype(ordered.size()));
  for (auto& [key, user] : ordered) users.append(std::move(user));
  const QString newestText = newest ? newest->valueText() : QString();
  userPool.assign(std::move(users));
  // The search texts are made once the whole pool is back, so that linked
  // members are found whatever their row order. Only a search reads them:
  // at a start they wait for the first screen, like the member lists.
  tixo::startup::afterFirstScreen().start(
      [groups = std::move(groups), epoch = poolEpoch_] {
        return instance().setPoolSearchTexts(groups, epoch);
      },
      QStringLiteral("readUserPoolFromDB search texts"));
  co_return newestText;
}

QCoro::Task<> VEKO_INTERFACE_PROVIDER::setPoolSearchTexts(QList<GroupMainPtr> groups, quint64 epoch) {
  if (epoch != poolEpoch_) co_return;  // another account's pool by now
  QHash<QString, const GroupMain*> byCode;
  for (const GroupMainPtr& g : std::as_const(groups)) {
    if (g && !byCode.contains(g->groupCode)) byCode.insert(g->groupCode, g.get());
  }
  for (const UserPtr& u : userPool) {
    if (const GroupMain* g = byCode.value(u->groupCode)) u->searching_table = genSearchingTable(*g, *u);
  }
}

QCoro::Task<> VEKO_INTERFACE_PROVIDER::recordToUserPool(UserPtr user) {
  if (!user) co_return;
  // Other members' e-mail addresses are never kept, in memory or on disk.
  if (user->userCode != myCode()) user->userEmail.clear();
  const QString key = UserPool::key(user->groupCode, user->userCode);
  tixo::Json row = tixo::Json::object();
  row["usercode"] = key.toStdString();
  row["data"] = tixo::jsonText(user->toJson());
  auto writing = databaseHelper->insert(poolTable(), key, std::move(row));
  const qint64 written = co_await writing;
  if (written < 0) tixoDebugLOCALDB(QStringLiteral("recordToUserPool(): row not written: ") + key);
}

// --- look-ups ---

UserPtr VEKO_INTERFACE_PROVIDER::PickUserFromPool(const QString& groupcode, const QString& usercode,
                                                  bool withretired) {
  if (groupcode == noCode() && usercode != noCode() && usercode == myCode() && accountUser) {
    return accountUser;
  }
  if (UserPtr pooled = userPool.pick(groupcode, usercode, withretired)) return pooled;
  return tixo::models::model_hooks::placeholderUser(groupcode, usercode);
}

UserPtr VEKO_INTERFACE_PROVIDER::PickTeacherFromPool_By_GradeAnClassNumber(const QString& groupcode,
                                                                           const QString& grade,
                                                                           const QString& userclass) const {
  if (grade.isEmpty() || userclass.isEmpty()) return nullptr;
  for (const UserPtr& u : userPool) {
    if (u->groupCode == groupcode && u->userType == teacherType() && u->userGrade == grade &&
        u->userClass == userclass) {
      return u;
    }
  }
  return nullptr;
}

QList<UserPtr> VEKO_INTERFACE_PROVIDER::getMyInfomationFromUserPool() const {
  const QString me = myCode();
  QList<UserPtr> mine;
  for (const UserPtr& u : userPool) {
    if (u->userCode == me) mine.append(u);
  }
  return mine;
}

// --- single members at run time ---

QCoro::Task<QList<UserPtr>> VEKO_INTERFACE_PROVIDER::checkAndSetupUserPool(QString groupcode,
                                                                           QString usercode) {
  if (UserPtr pooled = userPool.find(groupcode, usercode)) co_return QList<UserPtr>{pooled};
  auto asking = membersFromServer(groupcode, usercode, false, false, QStringLiteral("checkAndSetupUserPool"));
  const QList<UserPtr> answer = co_await asking;
  if (!answer.isEmpty() && answer.first()->userCode == usercode) {
    for (const UserPtr& u : std::as_const(answer)) {
      // Another call for the same member may have pooled it meanwhile.
      mergeIntoPool(userPool, u);
    }
  }
  co_return answer;
}

QCoro::Task<QList<UserPtr>> VEKO_INTERFACE_PROVIDER::runTime_TargetUserInformationUpdate(QString groupcode,
                                                                                         QString usercode) {
  const qsizetype position = userPool.indexOf(groupcode, usercode);
  tixoDebugPrint(QStringLiteral("runTime_TargetUserInformationUpdate() groupcode:") + groupcode +
                 QStringLiteral(" usercode:") + usercode + QStringLiteral(" position:") +
                 QString::number(position));
  auto asking = membersFromServer(groupcode, usercode, /*force=*/true, /*withretired=*/true,
                                  QStringLiteral("runTime_TargetUserInformationUpdate"));
  const QList<UserPtr> answer = co_await asking;
  QStringList codes;
  for (const UserPtr& u : std::as_const(answer)) codes.append(u->groupCode + QLatin1Char('/') + u->userCode);
  tixoDebugPrint(QStringLiteral("runTime_TargetUserInformationUpdate() temp: ") +
                 codes.join(QLatin1Char(',')));
  if (answer.isEmpty() || answer.first()->userCode != usercode) co_return answer;

  const UserPtr fresh = answer.first();
  if (const GroupMainPtr group = heldGroup(groupcode)) {
    fresh->searching_table = genSearchingTable(*group, *fresh);
  }
  // Looked up again: the pool may have changed while the request was out.
  const UserPtr held = userPool.find(groupcode, usercode);
  if (held) {
    if (held != fresh) {
      held->setUserData(*fresh);
      if (held->groupCode != groupcode) userPool.reindex();
    }
  } else {
    for (const UserPtr& u : std::as_const(answer)) {
      if (!userPool.find(u->groupCode, u->userCode)) userPool.append(u);
    }
  }
  co_return answer;
}

// --- bulk member update ---

UserPtr VEKO_INTERFACE_PROVIDER::getMostRecentlyUpdatedMemberForBulk() const {
  return tixo::models::model_user::newestModified(userPool,
                                                  [](const User& u) { return u.groupCode != noCode(); });
}

QCoro::Task<> VEKO_INTERFACE_PROVIDER::getGroupMemberListBulk(QString groupcode) {
  const UserPtr newest = getMostRecentlyUpdatedMemberForBulk();
  const QString since = newest ? newest->userModifyTime : QString();
  QList<UserPtr> answer;
  try {
    auto asking =
        apiClient->getGroupUsersBulk(QStringList{groupcode}, QStringLiteral("getGroupMemberListBulk()"),
                                     since.isEmpty() ? std::nullopt : std::optional<QString>(since));
    answer = co_await asking;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("getGroupMemberListBulk() failed: ") + QString::fromUtf8(e.what()));
  }
  QStringList groupCodes;
  for (const GroupMainPtr& g : std::as_const(userGroups)) {
    if (g) groupCodes.append(g->groupCode);
  }
  tixoDebugPrint(QStringLiteral("getGroupMemberListBulk(desc: ") + groupcode + QStringLiteral(") ") +
                 QString::number(userPool.size()) + QStringLiteral(" updatedMembers: ") +
                 QString::number(answer.size()) + QStringLiteral(" modifyDate: ") + since + u' ' +
                 QLatin1Char('[') + groupCodes.join(QStringLiteral(", ")) + QLatin1Char(']'));

  for (const UserPtr& u : std::as_const(answer)) {
    if (!u || u->userCode == noCode()) continue;
    tixo::detach(recordToUserPool(u), QStringLiteral("getGroupMemberListBulk recordToUserPool"));
    if (const GroupMainPtr group = heldGroup(u->groupCode))
      u->searching_table = genSearchingTable(*group, *u);
    mergeIntoPool(userPool, u);
  }

  for (const GroupMainPtr& g : std::as_const(userGroups)) {
    if (!g) continue;
    QList<UserPtr> members;
    for (const UserPtr& u : userPool) {
      if (u->groupCode == g->groupCode) members.append(u);
    }
    g->groupMembers = std::move(members);
  }
}
