/*
 * Keeps one process-wide HeldState and reads through its two function members, falling back to an
 * empty list or a static PackageInfo while a member is unset.
 */
#include "api/held_state.h"

namespace tixo::api {

HeldState& heldState() {
  static HeldState state;
  return state;
}

QList<GroupMainPtr> heldUserGroups() {
  const HeldState& state = heldState();
  if (state.userGroups) return state.userGroups();
  return {};
}

PackageInfo& heldPackageInfo() {
  const HeldState& state = heldState();
  if (state.packageInfo) return state.packageInfo();
  static PackageInfo fallback;
  return fallback;
}

}  // namespace tixo::api
