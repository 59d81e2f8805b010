/*
 * Runs the install function of each membership screen in turn; they share no arguments or results
 * here, and a screen left out of this list is not installed by this call.
 */
#include "membership/membership_install.h"

#include "membership/group_edit_page.h"
#include "membership/group_search_screen.h"
#include "membership/invitation_accept_page.h"
#include "membership/invitation_page.h"
#include "membership/invite_code_share.h"
#include "membership/invite_qr_scan_view.h"
#include "membership/user_self_update_form.h"

namespace tixo::membership {

void installMembershipScreens() {
  installInvitationPages();
  installQrScanScreen();
  installAcceptPage();
  installGroupSearchScreen();
  installGroupEditPage();
  installInviteCodeShare();
  installUserSelfUpdateScreen();
}

}  // namespace tixo::membership
