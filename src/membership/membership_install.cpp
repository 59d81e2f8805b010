#include "membership/membership_install.h"

#include "membership/invitation_accept_page.h"
#include "membership/invitation_page.h"
#include "membership/invite_qr_scan_view.h"

namespace membership {

void installMembershipScreens() {
  installInvitationPages();
  installQrScanScreen();
  installAcceptPage();
}

}  // namespace membership
