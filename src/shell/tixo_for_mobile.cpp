/*
 * Runs the sign-in shell on phones: the first show hands the shell over as the current screen
 * context and queues a rebuild, and closing it ends the calls.
 */
#include "shell/tixo_for_mobile.h"

#include "foundation/async.h"
#include "foundation/clock.h"
#include "foundation/platform_kind.h"
#include "platform/push.h"
#include "widgets/notifications_provider.h"

namespace tixo::shell {

MobileShellHooks& mobileShellHooks() {
  static MobileShellHooks hooks;
  return hooks;
}

TixoForMobile::TixoForMobile(QWidget* parent) : SignInShell(QStringLiteral("TixoForMobile"), parent) {}

TixoForMobile::~TixoForMobile() {
  // The base clears isTalking after this.
  if (!platform::isDesktop()) {
    // The destructor cannot await, so the task is detached and must not rely on this shell still
    // existing.
    tixo::detach(platform::incomingCalls().endAllCalls(), QStringLiteral("TixoForMobile endAllCalls"));
  }
}

void TixoForMobile::firstShown() {
  if (mobileShellHooks().setCurrentScreenContext) {
    mobileShellHooks().setCurrentScreenContext(this);
  } else {
    NotificationsProvider::setContext(this);
  }
  QPointer<TixoForMobile> self(this);
  tixo::Timer::singleShot(tixo::Millis{0}, this, [self] {
    if (self) self->rebuild();
  });
}

}  // namespace tixo::shell
