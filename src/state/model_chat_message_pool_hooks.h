#pragma once
// What the chat message pool needs of the badge holder, which is built with
// the app state above this layer, reached through hooks named after the
// operation they stand for. The badge holder installs the real operations
// when it starts; tests install doubles. Until then the defaults answer as
// a holder that never stored a count: (0, 0) last stored, and the update and
// the notification log "pool hook not set: <name>" on the message channel
// and do nothing else.

#include <QStringList>

#include <functional>

namespace tixo::state::model_chat_message_pool_hooks {

// The badge holder's two unread counts of the current group.
struct GroupBadgeInfo {
  int publicUnread = 0;
  int personalUnread = 0;
  friend bool operator==(const GroupBadgeInfo&, const GroupBadgeInfo&) = default;
};

struct Hooks {
  // The counts Badgeprovider last stored (publicBadgeCount,
  // personalBadgeCount).
  std::function<GroupBadgeInfo()> storedBadgeCounts;
  // Badgeprovider.updateBadgeCountFunction(info, notiFlag): stores both
  // counts and notifies its listeners when notiFlag is true.
  std::function<void(GroupBadgeInfo info, bool notiFlag)> updateBadgeCountFunction;
  // Notifies Badgeprovider's listeners without changing a count.
  std::function<void()> badgeNotifyListeners;
};

// The installed hooks (one set per process).
Hooks& hooks();
// Every hook back to its default.
void resetHooks();
// The names of the hooks nobody installed, in declaration order.
QStringList unsetHooks();

GroupBadgeInfo storedBadgeCounts();
void updateBadgeCountFunction(GroupBadgeInfo info, bool notiFlag);
void badgeNotifyListeners();

}  // namespace tixo::state::model_chat_message_pool_hooks
