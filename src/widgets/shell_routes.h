#pragma once
// The shell's screens as other screens open them, with their typed
// arguments (widgets/screen_args.h): the two shells, the routes of the route
// table, the homes, the maintenance page and the sub window's root; and the
// side pages this build does not have yet, which open the navigator's
// placeholder under their names.

#include "models/model_group.h"
#include "widgets/screen_args.h"

#include <QString>

namespace tixo::routes {

using tixo::shell::arg;
using tixo::shell::requiredArg;

// The desktop shell (the main window's root) and the mobile shell.
struct DesktopShellArgs {
  static constexpr char kScreen[] = "TixoForDesktop";
  static constexpr auto fields() { return std::tuple{}; }
};
struct MobileShellArgs {
  static constexpr char kScreen[] = "TixoForMobile";
  static constexpr auto fields() { return std::tuple{}; }
};

// The named route of the invitation QR scan; it opens InviteQrScanArgs.
struct InviteQrScanRouteArgs {
  static constexpr char kScreen[] = "/invite_qr_scan";
  static constexpr auto fields() { return std::tuple{}; }
};
// The invitation QR scan screen (the membership screens register it).
struct InviteQrScanArgs {
  static constexpr char kScreen[] = "InviteQrScanView";
  static constexpr auto fields() { return std::tuple{}; }
};

// The main home (the group list).
struct HomeArgs {
  static constexpr char kScreen[] = "Veko_Home";
  static constexpr auto fields() { return std::tuple{}; }
};

// A group's home with its tabs: the group record, or its code when the
// caller holds none.
struct GroupHomeArgs {
  static constexpr char kScreen[] = "Veko_GroupHome";
  GroupMainPtr group{};
  QString groupcode = QStringLiteral("0");
  int initialTab = 0;
  bool sendInitialSignal = false;
  static constexpr auto fields() {
    return std::tuple{arg("group", &GroupHomeArgs::group), arg("groupcode", &GroupHomeArgs::groupcode),
                      arg("initialTab", &GroupHomeArgs::initialTab),
                      arg("sendInitialSignal", &GroupHomeArgs::sendInitialSignal)};
  }
};

struct MoreViewArgs {
  static constexpr char kScreen[] = "MoreView";
  static constexpr auto fields() { return std::tuple{}; }
};

// The maintenance or new-version notice as a page: the service's answer as
// JSON text.
struct MaintenanceArgs {
  static constexpr char kScreen[] = "UnderMaintenance";
  QString data{};
  bool enableExit = false;
  static constexpr auto fields() {
    return std::tuple{arg("data", &MaintenanceArgs::data), arg("enableExit", &MaintenanceArgs::enableExit)};
  }
};

// The sub window's root (the admin manager's frame): the start data as JSON
// text and the window's id.
struct MainFrameArgs {
  static constexpr char kScreen[] = "MainFrame";
  QString startData{};
  qint64 windowId = 0;
  static constexpr auto fields() {
    return std::tuple{arg("startData", &MainFrameArgs::startData), arg("windowId", &MainFrameArgs::windowId)};
  }
};

// --- the side pages ---

struct TermsOfServiceArgs {
  static constexpr char kScreen[] = "TermsOfServicePage";
  static constexpr auto fields() { return std::tuple{}; }
};
struct TermsOfService2Args {
  static constexpr char kScreen[] = "TermsOfServicePage2";
  static constexpr auto fields() { return std::tuple{}; }
};
struct OpenSourceUsageArgs {
  static constexpr char kScreen[] = "OpenSourceUsagePage";
  static constexpr auto fields() { return std::tuple{}; }
};
struct DebugReportArgs {
  static constexpr char kScreen[] = "DebugReport";
  static constexpr auto fields() { return std::tuple{}; }
};
struct ShoppingHomeArgs {
  static constexpr char kScreen[] = "ShoppingHomePage";
  int number = 0;
  static constexpr auto fields() { return std::tuple{arg("number", &ShoppingHomeArgs::number)}; }
};
// The main home's other pages (only the group list is ever shown).
struct LocationFriendsArgs {
  static constexpr char kScreen[] = "LocationFriendsView";
  static constexpr auto fields() { return std::tuple{}; }
};
struct ShoppingViewArgs {
  static constexpr char kScreen[] = "ShoppingView";
  static constexpr auto fields() { return std::tuple{}; }
};

}  // namespace tixo::routes
