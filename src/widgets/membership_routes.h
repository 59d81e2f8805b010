#pragma once
// The group membership screens as other screens open them, with their
// typed arguments (widgets/screen_args.h). Callers include this header, not
// the screens'.
//
//   RoomInvitationPage        a room's (or the whole group's) invitations
//   RoomInvitationCardPage    one invitation card: a new one or a review
//   RoomInvitationAcceptPage  an invitation met through its QR code or link
//   GroupEditPage             a group's editor, or a new group's
//   InviteCode_Share          a linked-user invite code as a card to share
//   SearchVekoScreen          the group search
//   UserSelfUpdateForm        the member's own record in a group
//
// The invitation QR scan screen's arguments are the shell's (shell_routes.h:
// the route "/invite_qr_scan" opens it).

#include "models/model_group.h"
#include "models/model_user.h"
#include "widgets/screen_args.h"

#include <QString>

namespace tixo::routes {

using tixo::shell::arg;
using tixo::shell::requiredArg;

// "-1" as the room: the whole group.
struct RoomInvitationArgs {
  static constexpr char kScreen[] = "RoomInvitationPage";
  QString groupcode{};
  QString groupType{};  // the name of the group's GroupType value
  QString roomcode = QStringLiteral("-1");
  static constexpr auto fields() {
    return std::tuple{requiredArg("groupcode", &RoomInvitationArgs::groupcode),
                      arg("groupType", &RoomInvitationArgs::groupType),
                      arg("roomcode", &RoomInvitationArgs::roomcode)};
  }
};

// mode "create" (with role and description) or "review" (with requestId).
struct InvitationCardArgs {
  static constexpr char kScreen[] = "RoomInvitationCardPage";
  QString mode = QStringLiteral("create");
  QString groupcode{};
  QString groupType{};
  QString roomcode = QStringLiteral("-1");
  QString role = QStringLiteral("2");
  QString description{};
  QString requestId{};
  static constexpr auto fields() {
    return std::tuple{arg("mode", &InvitationCardArgs::mode),
                      requiredArg("groupcode", &InvitationCardArgs::groupcode),
                      arg("groupType", &InvitationCardArgs::groupType),
                      arg("roomcode", &InvitationCardArgs::roomcode),
                      arg("role", &InvitationCardArgs::role),
                      arg("description", &InvitationCardArgs::description),
                      arg("requestId", &InvitationCardArgs::requestId)};
  }
};

struct InvitationAcceptArgs {
  static constexpr char kScreen[] = "RoomInvitationAcceptPage";
  QString requestId{};
  static constexpr auto fields() {
    return std::tuple{requiredArg("requestId", &InvitationAcceptArgs::requestId)};
  }
};

// mode "edit": the held group (or its code); mode "create": a new group of
// the server's type code grouptype.
struct GroupEditArgs {
  static constexpr char kScreen[] = "GroupEditPage";
  QString mode = QStringLiteral("create");
  GroupMainPtr group{};
  QString groupcode{};
  QString grouptype{};
  static constexpr auto fields() {
    return std::tuple{arg("mode", &GroupEditArgs::mode), arg("group", &GroupEditArgs::group),
                      arg("groupcode", &GroupEditArgs::groupcode),
                      arg("grouptype", &GroupEditArgs::grouptype)};
  }
};

// The group and the member as records, or by their codes (none: the current
// group, the logged-in user); the code as its JSON text.
struct InviteCodeShareArgs {
  static constexpr char kScreen[] = "InviteCode_Share";
  GroupMainPtr group{};
  QString groupcode{};
  UserPtr user{};
  QString usercode{};
  QString inviteCode{};
  static constexpr auto fields() {
    return std::tuple{
        arg("group", &InviteCodeShareArgs::group), arg("groupcode", &InviteCodeShareArgs::groupcode),
        arg("user", &InviteCodeShareArgs::user), arg("usercode", &InviteCodeShareArgs::usercode),
        requiredArg("inviteCode", &InviteCodeShareArgs::inviteCode)};
  }
};

struct GroupSearchArgs {
  static constexpr char kScreen[] = "SearchVekoScreen";
  static constexpr auto fields() { return std::tuple{}; }
};

// None given: the current group, the logged-in user.
struct UserSelfUpdateArgs {
  static constexpr char kScreen[] = "UserSelfUpdateForm";
  GroupMainPtr group{};
  UserPtr user{};
  static constexpr auto fields() {
    return std::tuple{arg("group", &UserSelfUpdateArgs::group), arg("user", &UserSelfUpdateArgs::user)};
  }
};

}  // namespace tixo::routes
