#include "state/socket_conn_hooks.h"

#include "foundation/debug_channels.h"
#include "foundation/hook_table.h"

#include <utility>

namespace tixo::state::socket_conn_hooks {

namespace {

void notSet(const char* name) {
  tixoDebugSOCKET(QStringLiteral("socket hook not set: %1").arg(QLatin1String(name)));
}

QCoro::Task<> nothingDone(const char* name) {
  notSet(name);
  co_return;
}

}  // namespace

Hooks& hooks() {
  static Hooks installed;
  return installed;
}

void resetHooks() { hooks() = Hooks{}; }

QStringList unsetHooks() {
  const Hooks& h = hooks();
  static_assert(tixo::hook_table::slotCount<Hooks>() == 6, "name every hook below");
  QStringList names;
  tixo::hook_table::noteUnset(names, h.saveFMCToken, "saveFMCToken");
  tixo::hook_table::noteUnset(names, h.setInactiveCif, "setInactiveCif");
  tixo::hook_table::noteUnset(names, h.updateRecentChatMessages, "updateRecentChatMessages");
  tixo::hook_table::noteUnset(names, h.refreshChatList, "refreshChatList");
  tixo::hook_table::noteUnset(names, h.refreshGroupList, "refreshGroupList");
  tixo::hook_table::noteUnset(names, h.catchUp, "catchUp");
  return names;
}

QCoro::Task<> saveFMCToken(QString usercode, QString deviceId) {
  if (hooks().saveFMCToken) return hooks().saveFMCToken(std::move(usercode), std::move(deviceId));
  return nothingDone("saveFMCToken");
}

bool setInactiveCif() {
  if (hooks().setInactiveCif) return hooks().setInactiveCif();
  notSet("setInactiveCif");
  return false;
}

bool updateRecentChatMessages(QString description) {
  if (hooks().updateRecentChatMessages) return hooks().updateRecentChatMessages(std::move(description));
  notSet("updateRecentChatMessages");
  return false;
}

bool refreshChatList() {
  if (hooks().refreshChatList) return hooks().refreshChatList();
  notSet("refreshChatList");
  return false;
}

bool refreshGroupList() {
  if (hooks().refreshGroupList) return hooks().refreshGroupList();
  notSet("refreshGroupList");
  return false;
}

QCoro::Task<> catchUp(QString reason) {
  if (hooks().catchUp) return hooks().catchUp(std::move(reason));
  return nothingDone("catchUp");
}

}  // namespace tixo::state::socket_conn_hooks
