/*
 * Keeps one process-wide set of replaceable callbacks and forwards badge calls to them. While a
 * callback is not set, reading the counts gives a default GroupBadgeInfo, and the two notifying
 * calls log the hook's name and return.
 */
#include "models/model_chat_message_pool_hooks.h"

#include "foundation/debug_channels.h"

#include <QString>

namespace model_chat_message_pool_hooks {

namespace {

void notSet(const char* name) {
  tixoDebugCHATMSG(QStringLiteral("pool hook not set: ") + QString::fromLatin1(name));
}

}  // namespace

Hooks& hooks() {
  static Hooks installed;
  return installed;
}

// Assigns into the existing object, so a reference obtained earlier from hooks() stays valid.
void resetHooks() { hooks() = Hooks{}; }

GroupBadgeInfo storedBadgeCounts() {
  const auto fn = hooks().storedBadgeCounts;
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

}  // namespace model_chat_message_pool_hooks
