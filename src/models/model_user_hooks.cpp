/*
 * Keeps two callbacks in function-local statics and routes each member lookup through the one
 * installed. A lookup tests both the callback and its answer, so an empty hook and a null result
 * end in the same fallback record. The setters overwrite the stored callback, and the latest one
 * is used from the next call on.
 */
#include "models/model_user_hooks.h"

#include "foundation/hook_table.h"
#include "foundation/labels.h"

#include <utility>

namespace tixo::models::model_hooks {

namespace {

PickUserFromPoolFn& pickHook() {
  // Built on first use, so a hook can be installed during another file's static initialisation.
  static PickUserFromPoolFn fn;
  return fn;
}

LoggedInUserFn& loggedInHook() {
  static LoggedInUserFn fn;
  return fn;
}

// Nobody is logged in: the member record whose codes are "0".
const UserPtr& nobody() {
  // One shared record serves these calls, so a field changed through the returned pointer shows up
  // for later callers.
  static const UserPtr user = std::make_shared<User>();
  return user;
}

}  // namespace

void setPickUserFromPool(PickUserFromPoolFn fn) { pickHook() = std::move(fn); }
void setLoggedInUser(LoggedInUserFn fn) { loggedInHook() = std::move(fn); }

UserPtr pickUserFromPool(const QString& groupcode, const QString& usercode, bool withretired) {
  if (const auto& fn = pickHook()) {
    if (UserPtr found = fn(groupcode, usercode, withretired)) return found;
  }
  return placeholderUser(groupcode, usercode);
}

UserPtr loggedInUser() {
  if (const auto& fn = loggedInHook()) {
    if (UserPtr me = fn()) return me;
  }
  return nobody();
}

UserPtr placeholderUser(const QString& groupcode, const QString& usercode) {
  auto u = std::make_shared<User>();
  u->groupCode = groupcode;
  u->userCode = usercode;
  u->userName = getLocalizedLabel(QStringLiteral("unknown_user"));
  u->userType = QStringLiteral("3");
  u->del_yn = QStringLiteral("Y");
  u->isDeleted = true;
  return u;
}

QStringList unsetUserHooks() {
  QStringList names;
  tixo::hook_table::noteUnset(names, pickHook(), "pickUserFromPool");
  tixo::hook_table::noteUnset(names, loggedInHook(), "loggedInUser");
  return names;
}

}  // namespace tixo::models::model_hooks
