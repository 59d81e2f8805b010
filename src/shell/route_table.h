#pragma once
// The application's named routes and the shell screens, registered with the
// navigator by name:
//
//   "/invite_qr_scan"  the invitation QR scan screen (InviteQrScanView); the
//                      group list's QR button opens it by this name
//   "TixoForDesktop"   the desktop shell (the main window's root)
//   "TixoForMobile"    the mobile shell
//
// Both window kinds carry the same table.

#include "widgets/shell_routes.h"

#include <QString>
#include <QStringList>

namespace tixo::shell {

inline constexpr const char* kInviteQrScanRoute = tixo::routes::InviteQrScanRouteArgs::kScreen;
inline constexpr const char* kInviteQrScanScreen = tixo::routes::InviteQrScanArgs::kScreen;
inline constexpr const char* kDesktopShellScreen = tixo::routes::DesktopShellArgs::kScreen;
inline constexpr const char* kMobileShellScreen = tixo::routes::MobileShellArgs::kScreen;
// The sub window's root (admin manager).
inline constexpr const char* kSubWindowRootScreen = tixo::routes::MainFrameArgs::kScreen;

// Registers the routes and the shells; calling it again changes nothing.
void installRouteTable();
// The named routes (not the shells), in registration order.
QStringList namedRoutes();

}  // namespace tixo::shell
