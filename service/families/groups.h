#pragma once
// The groups family: groups (schools, academies, companies, churches,
// communities, families), their administrators, the group search and the
// invite codes, answered in the shapes the client's GroupMain and
// InviteCode records read.
//
// Tables:
// - school_groups: one row per group; `data` holds the group's own fields as
//   a JSON object under the record's keys; `modifystamp` is its last change.
// - group_admins: (group, user) pairs of the group's administrators.
// - invite_codes: one row per code. `istempuser` "1" opens an invited
//   member's own place (the code signs them in and joins them), "0" the same
//   for a joined member, "2" links the one who enters it to the issuer as a
//   family member (used once).
//
// A code is minted by the caller as its inviter, an administrator of the
// group (or, for a member still invited, the one who invited them); typed
// while signed out, a member's own code signs that member in once with a
// login credential, when she has no sign-in of her own and its inviter may
// still invite her. Family-link codes are any member's own.
//
// Members themselves live in the accounts family's tables.

#include "families/service_context.h"

#include <QString>

#include <optional>

namespace tixo::service {

bool registerGroupsFamily(ServiceContext& context, QString* error);

namespace groups {

// The invite codes people type are this long.
inline constexpr int kInviteCodeLength = 8;

bool groupExists(StateStore& store, qint64 groupcode);
bool isGroupAdmin(StateStore& store, qint64 groupcode, qint64 usercode);
// The group lets members change their own information (allow_userinfo_edit).
bool allowsOwnEdits(StateStore& store, qint64 groupcode);
// A new group from its fields (groupcode 0: a new code). Nothing on failure.
std::optional<qint64> createGroup(StateStore& store, const Json& fields, qint64 groupcode = 0);
void addAdmin(StateStore& store, qint64 groupcode, qint64 usercode);
// The group as the viewer sees it (their administrator flags).
std::optional<Json> groupRecord(StateStore& store, qint64 groupcode, qint64 viewer);
// Stores a new code for the member (istempuser "0" or "1") or, with
// istempuser "2", a family-link code of the issuer; `fields` carries the
// invited member's name and school position under the InviteCode keys.
// Answers the code.
std::optional<QString> createInviteCode(StateStore& store, qint64 groupcode, qint64 invitercode,
                                        qint64 usercode, const QString& istempuser, const Json& fields);

}  // namespace groups
}  // namespace tixo::service
