// The school-record task and the user-block task.

#include "foundation/debug_channels.h"
#include "models/model_group_hooks.h"
#include "models/model_user.h"
#include "models/model_user_hooks.h"
#include "socket/socket_dispatch.h"
#include "socket/task_handlers_common.h"
#include "state/socket_hooks.h"

#include <exception>
#include <utility>

using namespace tixo::socket::socket_handlers;

// Incoming tasks about a school record or about one user blocking another end here, already parsed
// to JSON. A record task is compared with the record that is open; on a match its update scope
// picks the one pool to refresh. A block task edits the block lists in memory, both on the
// logged-in user and on the copies in the user pool. Both store a word in lastTaskSignal, but only
// the block path notifies the socket listeners itself.
QCoro::Task<> SocketDispatcher::subProcess_about_task_EDR(tixo::Json task) {
  logSocket([&] { return QStringLiteral("subProcess_about_task_EDR() ") + jsonLog(task); });
  const std::optional<QString> open = tixo::state::socket_hooks::currentEdrCode();
  if (!open) {
    tixoDebugSOCKET(QStringLiteral("현재 열람중인 생기부 문서 정보가 없음"));
    co_return;
  }
  // Record tasks set the word without notifying: the record holders refresh
  // their own screens when their pools change.
  lastTaskSignal = QStringLiteral("TASK_EDR");
  const tixo::Json& edrinfo = memberOf(task, "edrinfo");
  // Without this test a missing code would go on as the text "null" and be compared with the open
  // record's code.
  if (!hasMember(edrinfo, "edrcode")) co_return;
  // With record "E1" open, a task for "E2" stops here: no pool is refreshed, though lastTaskSignal
  // has already changed.
  if (textOf(edrinfo, "edrcode") != *open) co_return;
  tixoDebugSOCKET(QStringLiteral("내가 열람 중인 문서가 변경되었음."));
  auto synced = updateModifiedDataScopePool(edrinfo);
  co_await std::move(synced);
}

// Refreshes one pool and waits for it. Sections, activities and contents are requested by the code
// list of the level above them: sections by tab codes, activities by section codes, contents by
// activity codes.
QCoro::Task<> SocketDispatcher::updateModifiedDataScopePool(tixo::Json edrinfo) {
  const QString scope = textOf(edrinfo, "updatescope");
  static const QStringList kScopes{QStringLiteral("EDR_MAIN"),
                                   QStringLiteral("EDR_TAB"),
                                   QStringLiteral("EDR_SECTION"),
                                   QStringLiteral("EDR_ACTIVITY"),
                                   QStringLiteral("EDR_ACTIVITY_CONTENT"),
                                   QStringLiteral("EDR_PERMISSION"),
                                   QStringLiteral("EDR_USER"),
                                   QStringLiteral("EDR_FINAL")};
  // The match is exact and case-sensitive. A missing scope reads as "null" and ends here, as does
  // a scope that is not listed, so a new scope needs both an entry in the list and a branch below.
  if (!kScopes.contains(scope)) co_return;
  tixoDebugSOCKET(scope + QStringLiteral(" 에 변화 있었음"));
  const QString edrCode = tixo::state::socket_hooks::currentEdrCode().value_or(QString());
  if (scope == QLatin1String("EDR_MAIN")) {
    auto sync = tixo::state::socket_hooks::updateEdrMainPool();
    co_await std::move(sync);
  } else if (scope == QLatin1String("EDR_TAB")) {
    auto sync = tixo::state::socket_hooks::updateEdrTabPool(
        edrCode, QStringLiteral("소켓 서버에 의한 Tab 데이터 동기화"));
    co_await std::move(sync);
  } else if (scope == QLatin1String("EDR_SECTION")) {
    auto sync = tixo::state::socket_hooks::updateEdrSectionPool(
        tixo::state::socket_hooks::getTabCodeList(),
        QStringLiteral("소켓 서버에 의한 EdrSection 데이터 동기화"));
    co_await std::move(sync);
  } else if (scope == QLatin1String("EDR_ACTIVITY")) {
    auto sync = tixo::state::socket_hooks::updateEdrActivityPool(
        tixo::state::socket_hooks::getSectionCodeList(),
        QStringLiteral("소켓 서버에 의한 EdrActivity 데이터 동기화"));
    co_await std::move(sync);
  } else if (scope == QLatin1String("EDR_ACTIVITY_CONTENT")) {
    auto sync = tixo::state::socket_hooks::updateEdrActivityContentPool(
        tixo::state::socket_hooks::getActivityCodeList(),
        QStringLiteral("소켓 서버에 의한 EdrActivityContent 데이터 동기화"));
    co_await std::move(sync);
  } else if (scope == QLatin1String("EDR_PERMISSION")) {
    // Permissions go by the logged-in user's code, not by the record's code as tabs, users and the
    // final pool do.
    auto sync = tixo::state::socket_hooks::updateEdrPermissionPool(
        tixo::models::model_hooks::loggedInUser()->userCode, false,
        QStringLiteral("소켓 서버에 의한 Permission 데이터 동기화"));
    co_await std::move(sync);
  } else if (scope == QLatin1String("EDR_USER")) {
    auto sync = tixo::state::socket_hooks::updateEdrUserPool(
        edrCode, QStringLiteral("소켓 서버에 의한 EDR_USER 데이터 동기화"));
    co_await std::move(sync);
  } else if (scope == QLatin1String("EDR_FINAL")) {
    auto sync = tixo::state::socket_hooks::updateEdrFinalPool(
        edrCode, QStringLiteral("소켓 서버에 의한 EDR_FINAL 데이터 동기화"));
    co_await std::move(sync);
  }
}

namespace {

// Keeps a code at most once in a list, so a block task that arrives twice changes nothing the
// second time.
void addOnce(QStringList& list, const QString& code) {
  if (!list.contains(code)) list.append(code);
}

}  // namespace

// Applies a block or its removal from this user's side. With own code "7", ADD with blocker "7"
// and blocked "9" puts "9" into blockedUserCodes; with the two swapped, "9" goes into
// blockersUserCodes and "7" into the blockedUserCodes of user 9's pool entry.
void SocketDispatcher::subProcess_about_task_USER_BLOCK(const tixo::Json& task) {
  logSocket([&] { return QStringLiteral("subProcess_about_task_USER_BLOCK() ") + jsonLog(task); });
  const tixo::Json& data = memberOf(task, "data");
  const QString method = textOf(data, "method");
  const QString blocker = textOf(data, "blocker_usercode");
  const QString blocked = textOf(data, "blocked_usercode");
  const UserPtr me = tixo::models::model_hooks::loggedInUser();
  const QString myCode = me->userCode;

  lastTaskSignal = QStringLiteral("TASK_USER_BLOCK");
  // A block task changes this user's lists only when it names this user; a
  // task about two other members (misrouted or forged) must not touch them.
  // The listeners hear of every block task.
  const bool iAmBlocker = blocker == myCode;
  const bool iAmBlocked = blocked == myCode;
  // Code "0" means that nobody is logged in; without that test a task naming "0" would count as
  // being about this user.
  if (myCode == QLatin1String("0") || (!iAmBlocker && !iAmBlocked)) {
    tixoDebugSOCKET(
        QStringLiteral("subProcess_about_task_USER_BLOCK() ignored: the task does not name this user"));
    notifySocketListeners();
    return;
  }

  try {
    // The blocker's side is tested first. The guard above lets only the blocker or the blocked
    // user through, so the plain ADD and REMOVE branches below mean that this user is the blocked
    // one.
    if (method == QLatin1String("ADD") && iAmBlocker) {
      addOnce(me->blockedUserCodes, blocked);
      // The pool copies are edited besides the logged-in user; should one be the same object,
      // addOnce() keeps the code from being doubled.
      for (const UserPtr& mine : tixo::state::socket_hooks::getMyInfomationFromUserPool()) {
        if (mine) addOnce(mine->blockedUserCodes, blocked);
      }
    } else if (method == QLatin1String("ADD")) {
      addOnce(me->blockersUserCodes, blocker);
      for (const UserPtr& u : tixo::models::model_hooks::userPool()) {
        if (!u) continue;
        if (u->userCode == myCode) addOnce(u->blockersUserCodes, blocker);
        // The other member's entry is brought into line too, so both ends of the block agree in
        // the pool.
        if (u->userCode == blocker) addOnce(u->blockedUserCodes, myCode);
      }
    } else if (method == QLatin1String("REMOVE") && iAmBlocker) {
      me->blockedUserCodes.removeOne(blocked);
      for (const UserPtr& mine : tixo::state::socket_hooks::getMyInfomationFromUserPool()) {
        if (mine) mine->blockedUserCodes.removeOne(blocked);
      }
    } else if (method == QLatin1String("REMOVE")) {
      me->blockersUserCodes.removeOne(blocker);
      for (const UserPtr& u : tixo::models::model_hooks::userPool()) {
        if (!u) continue;
        if (u->userCode == myCode) u->blockersUserCodes.removeAll(blocker);
        if (u->userCode == blocker) u->blockedUserCodes.removeAll(myCode);
      }
    }
  } catch (const std::exception& e) {
    tixoDebugSOCKET(QStringLiteral("subProcess_about_task_USER_BLOCK() ERROR: ") +
                    QString::fromUtf8(e.what()));
  }
  // Also reached after a caught exception, when edits made before it stay in place, and for a
  // method other than ADD or REMOVE, which changes no list.
  notifySocketListeners();
}
