#pragma once
// Registers the group-membership screens with the navigator by name:
//   "RoomInvitationPage"        {groupcode, groupType, roomcode}
//   "RoomInvitationCardPage"    {mode, groupcode, groupType, roomcode, role,
//                                description, requestId}
//   "InviteQrScanView"          (also the named route "/invite_qr_scan")
//   "RoomInvitationAcceptPage"  {requestId}
//   "SearchVekoScreen"
//   "GroupEditPage"             {mode: "create" | "edit", groupcode, grouptype}
//   "InviteCode_Share"          {groupcode, usercode, invitecode (JSON text)}
// The member self-update form opens in a sheet (openUserSelfUpdateSheet in
// user_self_update_form.h). The start-up calls this once.

namespace tixo::membership {

void installMembershipScreens();

}  // namespace tixo::membership
