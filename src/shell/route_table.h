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

#include <QString>
#include <QStringList>

namespace tixo::shell {

inline constexpr char kInviteQrScanRoute[] = "/invite_qr_scan";
inline constexpr char kInviteQrScanScreen[] = "InviteQrScanView";
inline constexpr char kDesktopShellScreen[] = "TixoForDesktop";
inline constexpr char kMobileShellScreen[] = "TixoForMobile";
// The sub window's root (admin manager).
inline constexpr char kSubWindowRootScreen[] = "MainFrame";

// Registers the routes and the shells; calling it again changes nothing.
void installRouteTable();
// The named routes (not the shells), in registration order.
QStringList namedRoutes();

}  // namespace tixo::shell
