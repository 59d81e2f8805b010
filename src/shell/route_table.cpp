#include "shell/route_table.h"

#include "shell/navigator.h"
#include "shell/tixo_for_desktop.h"
#include "shell/tixo_for_mobile.h"

#include <QStringList>

namespace tixo::shell {

void installRouteTable() {
  // The route opens whatever the group-membership screens register under the
  // screen's own name (its placeholder until they do).
  registerScreen(QString::fromLatin1(kInviteQrScanRoute), [](const QVariantMap& args) {
    return makeScreen(QString::fromLatin1(kInviteQrScanScreen), args);
  });
  registerScreen(QString::fromLatin1(kDesktopShellScreen),
                 [](const QVariantMap&) { return new TixoForDesktop; });
  registerScreen(QString::fromLatin1(kMobileShellScreen),
                 [](const QVariantMap&) { return new TixoForMobile; });
}

QStringList namedRoutes() { return {QString::fromLatin1(kInviteQrScanRoute)}; }

}  // namespace tixo::shell
