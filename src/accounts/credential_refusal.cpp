/*
 * Takes a user whose login credential was refused back to the start screen while keeping her
 * cache. The coroutine closes the sub-windows, forgets the credential, starts the socket
 * disconnect, signs out and then resets the navigator, with a process-wide flag keeping a second
 * run out meanwhile.
 */
#include "accounts/credential_refusal.h"

#include "accounts/flush_local_data.h"
#include "accounts/login_credential.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/platform_kind.h"
#include "socket/veko_socketservice_provider.h"
#include "state/veko_auth_provider.h"
#include "state/veko_interface_provider.h"
#include "widgets/navigator.h"
#include "widgets/shell_routes.h"

namespace tixo::accounts::credential_refusal {

namespace {

bool& underWay() {
  static bool running = false;
  return running;
}

// Clears the mark however the sign-out ends.
struct UnderWay {
  // Lives in the coroutine's frame, so the flag stays set across the awaits and is cleared on an
  // exception too.
  UnderWay() { underWay() = true; }
  ~UnderWay() { underWay() = false; }
  UnderWay(const UnderWay&) = delete;
  UnderWay& operator=(const UnderWay&) = delete;
};

}  // namespace

QCoro::Task<> returnToStartScreen(QString reason) {
  VEKO_INTERFACE_PROVIDER& holder = VEKO_INTERFACE_INSTANCE();
  // Copied before the first await, because userinfo may change while the coroutine is suspended.
  const QString usercode = holder.userinfo ? holder.userinfo->userCode : QString();
  const bool signedIn =
      (!usercode.isEmpty() && usercode != QLatin1String("0")) || VEKO_LOGIN_INTERFACE().isSignedIn();
  // An empty code or "0" counts as nobody unless the login interface says signed in. No await lies
  // between this test and the mark, so two refusals on one thread cannot both pass.
  if (underWay() || !signedIn || holder.isLoginProcess || holder.issubwindow) co_return;
  const UnderWay mark;
  tixoDebugPrint(QStringLiteral("the login credential was refused (") + reason +
                 QStringLiteral("): back to the start screen, the cache kept"));
  auto closing = closeSubWindows();
  co_await closing;
  auto forgetting = login_credential::forget(usercode);
  co_await forgetting;
  // Nothing more goes out in her name: the relay connection closes, and the
  // next sign-in opens a new one.
  tixo::detach(VEKO_SOCKETSERVICE_PROVIDER::instance().disconnect(QStringLiteral("credential refused")),
               QStringLiteral("credential refused disconnect"));
  holder.signOutKeepingCache();
  if (platform::isDesktop()) {
    shell::navigator().resetTo(routes::DesktopShellArgs{});
  } else {
    shell::navigator().resetTo(routes::MobileShellArgs{});
  }
}

}  // namespace tixo::accounts::credential_refusal
