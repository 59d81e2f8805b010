#pragma once
// The invitations family: invitations to a group (room code "-1") or to one
// of its rooms, which a member creates with a role and an optional message
// and an invitee opens from its link or QR code and accepts.
//
//   POST /api/invitation/request {invitercode, groupcode, roomcode, usertype,
//        description}: the new invitation (status "OPEN", valid 7 days);
//        403 {"error": "NOT_MEMBER"} when the inviter is no active member of
//        the group (or, for a room, of the room)
//   POST /api/invitation/getinvitations {usercode, groupcode, roomcode}: the
//        invitations of that group and room, oldest first
//   POST /api/invitation/setstatus {request_id, status}: {"success": true};
//        400 {"error": "INVALID_ID" | "INVALID_STATUS" | "REVOKED" | "EXPIRED"}
//   GET  /api/invitation/getinvitation?request_id=ID: the invitation and
//        "groupinfo" (the group as a visitor sees it); 400 {"error":
//        "INVALID_ID"} for an unknown or withdrawn one
//   POST /api/invitation/accept {request_id, usercode, information | null}:
//        {"status": "ACCEPT_INVITATION" | "ALREADY_EXISTED" |
//        "INVALID_REQUEST"}; 400 {"error": "INVALID_ID" | "INVALID_USER"},
//        403 {"error": <the status>} for an invitation that is not open
//
// An invitation's record: request_id, inviter_code, groupcode, roomcode,
// usertype, status, description, expires_at, created_at, updated_at and
// qr_url ("https://<the API host>/invitation/<id>"). Past its end an open or
// held invitation reads "EXPIRED". An accepted group invitation makes the
// invitee a joined member with the invitation's role and the names the form
// gave; a room invitation also seats them in the room.
//
// The caller is the user of the request's login credential; the codes a
// body names for her ("invitercode", "usercode") name her or nobody. The
// group's administrators and teachers create invitations (a room
// invitation from their seat in a room that is not a personal one); their
// creator and the group's administrators change their status; a caller
// lists her own invitations, and all of the group's when she administers
// it. 403 {"error": "NOT_ALLOWED"} refuses the rest.
//
// Also the one-time sign-in credential the invite-code check hands a
// signed-out member (see signInCredential) and the demo invitations.
//
// Tables: room_invitations (one row per invitation), invite_code_signins
// (the codes that have signed their member in once).

#include "families/service_context.h"

#include <QHash>
#include <QString>

#include <optional>

namespace tixo::service {

bool registerInvitationsFamily(ServiceContext& context, QString* error);

namespace invitations {

// A login credential for the member of an invite code, issued once per code
// (device: the signing-in client's label); nothing when the code has signed
// somebody in before or the member signs in by other means.
std::optional<QString> signInCredential(StateStore& store, const QString& invitecode, qint64 usercode,
                                        const QString& device = {});

// The request ids and invite codes of the demo data set.
inline constexpr char kDemoStudentInvitation[] = "demo-student-invitation";
inline constexpr char kDemoGuardianInvitation[] = "demo-guardian-invitation";
inline constexpr char kDemoHeldInvitation[] = "demo-held-invitation";
// Typed by a signed-in newcomer: links them to the first demo student as a
// family member of the school.
inline constexpr char kDemoFamilyInviteCode[] = "24681357";

// Fills the demo school's invitations, its family-link code and the
// teacher's admin role (codes: the demo members by key, "teacher" and "student1" at least).
bool loadDemo(StateStore& store, qint64 groupcode, const QHash<QString, qint64>& codes, QString* error);

}  // namespace invitations
}  // namespace tixo::service
