/*
 * Counts the current group's unread messages and tells listeners when the numbers move. install()
 * routes the badge hooks of the message pool and the socket here, so both reach the same stored
 * counts. A recount fills groupBadgeInfo first, compares it with the announced pair, and passes it
 * to updateBadgeCountFunction only if they differ or force is set.
 */
#include "state/badge_provider.h"

#include "foundation/debug_channels.h"
#include "state/model_chat_message_pool_hooks.h"
#include "state/socket_hooks.h"
#include "state/veko_interface_provider.h"

#include <utility>

Badgeprovider& Badgeprovider::instance() {
  static auto* provider = new Badgeprovider;  // lives as long as the process
  return *provider;
}

namespace {

// Fits the recount to the socket's hook, which passes only a description: the default options
// apply, so unchanged counts are not announced and the system badge is not touched.
QCoro::Task<bool> recountForSocket(QString description) {
  auto counting = Badgeprovider::instance().updateBddgeCount(std::move(description));
  const bool announced = co_await counting;
  co_return announced;
}

}  // namespace

void Badgeprovider::install() {
  // The holder lives as long as the process, so the hooks may keep `this`.
  namespace pool = tixo::state::model_chat_message_pool_hooks;
  pool::Hooks& p = pool::hooks();
  // Reads the announced counts at each call, not those present at install time.
  p.storedBadgeCounts = [this] {
    return pool::GroupBadgeInfo{.publicUnread = publicBadgeCount, .personalUnread = personalBadgeCount};
  };
  // The pool has its own GroupBadgeInfo type, so the two numbers are carried over field by field.
  p.updateBadgeCountFunction = [this](pool::GroupBadgeInfo info, bool notiFlag) {
    updateBadgeCountFunction({.publicUnread = info.publicUnread, .personalUnread = info.personalUnread},
                             notiFlag);
  };
  p.badgeNotifyListeners = [this] { Q_EMIT changed(); };

  tixo::state::socket_hooks::Hooks& s = tixo::state::socket_hooks::hooks();
  s.updateBddgeCount = &recountForSocket;
  s.badgeNotifyListeners = [this] { Q_EMIT changed(); };
}

QCoro::Task<bool> Badgeprovider::updateBddgeCount(QString description, BadgeCountOptions options) {
  VEKO_INTERFACE_PROVIDER& holder = VEKO_INTERFACE_INSTANCE();
  const QString groupNow = holder.userinfo ? holder.userinfo->groupCode : QStringLiteral("0");
  bool changedCounts = false;
  // With no user or group "0" nothing is recounted: the earlier counts stay, and the result is
  // false.
  if (groupNow != QLatin1String("0")) {
    groupBadgeInfo.publicUnread = holder.getUnreadCountFromGroupCode(groupNow, VEKOROOMTYPE::public_);
    groupBadgeInfo.personalUnread = holder.getUnreadCountFromGroupCode(groupNow, VEKOROOMTYPE::personal);
    const bool same = groupBadgeInfo.personalUnread == personalBadgeCount &&
                      groupBadgeInfo.publicUnread == publicBadgeCount;
    // Announced 3 public and 1 personal: a recount of 3 and 1 stops here unless forced, while 4
    // and 1 goes on. With useNotify false the counts are stored and the result is still true, but
    // no signal is sent.
    if (!same || options.force) {
      updateBadgeCountFunction(groupBadgeInfo, options.useNotify);
      changedCounts = true;
    }
  }
  // The counts are stored before the only wait.
  const int debugCount = groupBadgeInfo.publicUnread + groupBadgeInfo.personalUnread;
  // Tests that both options were given, not what they hold; an empty text counts as given.
  if (options.groupCode && options.roomCode) {
    auto badge = holder.setAppBadgeCount(QStringLiteral("updateBddgeCount()"));
    co_await badge;
  }
  // groupNow and debugCount were taken before the wait, so the line describes this recount even if
  // another ran meanwhile.
  if (changedCounts && !description.isEmpty()) {
    using tixo::debug::text;
    tixoDebugPrint(QStringLiteral("Badgeprovider.updateBddgeCount() [groupCode:") + text(options.groupCode) +
                   QStringLiteral(",roomCode:") + text(options.roomCode) + QStringLiteral("] description: ") +
                   description + QStringLiteral(" groupCode:") + groupNow + QStringLiteral(" debugCount:") +
                   QString::number(debugCount) + QStringLiteral(" isChanged: ") + text(changedCounts));
  }
  co_return changedCounts;
}

void Badgeprovider::updateBadgeCountFunction(const GroupBadgeInfo& info, bool notiFlag) {
  // Both counts are stored before the signal, because listeners run inside the emit and read the
  // two together.
  publicBadgeCount = info.publicUnread;
  personalBadgeCount = info.personalUnread;
  if (notiFlag) Q_EMIT changed();
}
