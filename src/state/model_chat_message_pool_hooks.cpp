/*
 * Holds one process-wide set of three replaceable callbacks and forwards calls to whichever are
 * installed. Each forwarder copies its callback out of the shared set before calling it, and an
 * empty slot gives zero counts or a log line where calling it would throw.
 */
#include "state/model_chat_message_pool_hooks.h"

#include "foundation/debug_channels.h"
#include "foundation/hook_table.h"

#include <QString>

namespace tixo::state::model_chat_message_pool_hooks {

namespace {

void notSet(const char* name) {
  tixoDebugCHATMSG(QStringLiteral("pool hook not set: ") + QString::fromLatin1(name));
}

}  // namespace

Hooks& hooks() {
  static Hooks installed;
  return installed;
}

void resetHooks() { hooks() = Hooks{}; }

QStringList unsetHooks() {
  const Hooks& h = hooks();
  // Stops the build when a hook is added to the struct but not to the list below.
  static_assert(tixo::hook_table::slotCount<Hooks>() == 3, "name every hook below");
  QStringList names;
  tixo::hook_table::noteUnset(names, h.storedBadgeCounts, "storedBadgeCounts");
  tixo::hook_table::noteUnset(names, h.updateBadgeCountFunction, "updateBadgeCountFunction");
  tixo::hook_table::noteUnset(names, h.badgeNotifyListeners, "badgeNotifyListeners");
  return names;
}

GroupBadgeInfo storedBadgeCounts() {
  const auto fn = hooks().storedBadgeCounts;
  // With no hook, a recount of (0, 0) matches this default and refreshBadges stops; (2, 0) goes on
  // to the update.
  return fn ? fn() : GroupBadgeInfo{};
}

void updateBadgeCountFunction(GroupBadgeInfo info, bool notiFlag) {
  const auto fn = hooks().updateBadgeCountFunction;  // a copy: a listener may replace the hook
  if (!fn) {
    notSet("updateBadgeCountFunction");
    return;
  }
  fn(info, notiFlag);
}

void badgeNotifyListeners() {
  const auto fn = hooks().badgeNotifyListeners;
  if (!fn) {
    notSet("badgeNotifyListeners");
    return;
  }
  fn();
}

}  // namespace tixo::state::model_chat_message_pool_hooks
