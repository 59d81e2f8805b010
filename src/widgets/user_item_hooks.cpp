/*
 * Holds one process-wide function for opening profiles, which the setter replaces and a tap on the
 * tile runs.
 */
#include "widgets/user_item_hooks.h"

#include "foundation/debug_channels.h"
#include "foundation/hook_table.h"

namespace tixo::widgets::user_item_hooks {

namespace {
OpenUserProfileFn& installed() {
  static OpenUserProfileFn fn;
  return fn;
}
}  // namespace

void setOpenUserProfile(OpenUserProfileFn fn) { installed() = std::move(fn); }

QStringList unsetHooks() {
  QStringList names;
  tixo::hook_table::noteUnset(names, installed(), "openUserProfile");
  return names;
}

QCoro::Task<> openUserProfile(QObject* context, GroupMainPtr group, RoomMainPtr room, UserPtr user) {
  // Calling an empty std::function would throw, so this case is logged and ends early.
  if (!installed()) {
    tixoDebugPrint(QStringLiteral("widget hook not set: openUserProfile"));
    co_return;
  }
  auto opening = installed()(context, std::move(group), std::move(room), std::move(user));
  co_await opening;
}

}  // namespace tixo::widgets::user_item_hooks
