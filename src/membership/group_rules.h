#pragma once
// Small rules of the group search screen, the group type board and the
// invite-code share card.

#include "models/group_type.h"
#include "models/model_group.h"
#include "models/model_invitecode.h"
#include "models/model_user.h"

#include <QList>
#include <QString>

namespace tixo::membership::group_rules {

// --- search ---
// The groups of a search answer worth showing: without group "0", sorted by
// name (UTF-16 code units).
QList<GroupMainPtr> searchResults(const QList<GroupMainPtr>& answer);
// An invite code is checked only when it is exactly this long.
inline constexpr int kInviteCodeLength = 8;
bool isCheckableCode(const QString& code);

// --- the board ---
struct BoardGrid {
  int columns = 4;
  int addTileSpan = 2;
  friend bool operator==(const BoardGrid&, const BoardGrid&) = default;
};
BoardGrid boardGrid(int width);
inline constexpr int kChipSpan = 2;
inline constexpr int kAddTileHeight = 152;
// The chip label of a type ("학원"; UNDEFINED reads "UNDEFINED").
QString boardLabel(GroupType type);

// --- the invite-code share card ---
// Its texts are in the user's language (the label table).
QString helpComment(const GroupMain& group, const User& user);
QString cardLine(const GroupMain& group, const User& user);
QString shareText(const GroupMain& group, const User& user, const InviteCode& code);
QString shareSubject();
// The gallery picture's name before its time stamp ("벤_" in Korean).
QString galleryNamePrefix();
// "초대코드_<name>_<code>.png" (the prefix in the user's language), made
// safe for the file system.
QString savedCardName(const InviteCode& code);
// "temp_InviteCode_<name>_<code>.png", made safe.
QString sharedCardName(const InviteCode& code);

}  // namespace tixo::membership::group_rules
