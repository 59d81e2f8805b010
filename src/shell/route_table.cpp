#include "shell/route_table.h"

#include "shell/tixo_for_desktop.h"
#include "shell/tixo_for_mobile.h"
#include "widgets/navigator.h"

#include <QStringList>

namespace tixo::shell {

void installRouteTable() {
  // The route opens whatever the group-membership screens register under the
  // screen's own name (its placeholder until they do).
  using namespace tixo::routes;
  registerScreen<InviteQrScanRouteArgs>(
      [](const InviteQrScanRouteArgs&) { return makeScreen(InviteQrScanArgs{}); });
  registerScreen<DesktopShellArgs>([](const DesktopShellArgs&) -> QWidget* { return new TixoForDesktop; });
  registerScreen<MobileShellArgs>([](const MobileShellArgs&) -> QWidget* { return new TixoForMobile; });
}

QStringList namedRoutes() { return {QString::fromLatin1(kInviteQrScanRoute)}; }

}  // namespace tixo::shell
