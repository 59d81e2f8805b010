#pragma once
// The rules of the profile page that do not need a screen: where the sliding
// information panel rests and how a drag moves it, which entries the action
// row shows, which related people get a row, what a save sends, how a block
// changes the pooled lists, and the navigation payload of an existing room.
// The page (profile_page.h) and its tests use them alike.

#include "foundation/json.h"
#include "models/model_group.h"
#include "models/model_user.h"
#include "widgets/profile_item_widget.h"

#include <QList>
#include <QString>

#include <optional>

namespace tixo::profile::profile_rules {

// "ProfileItemWidgetType." followed by the value name.
QString toString(ProfileItemWidgetType type);
// The value of a name ("home_userprofile", ...); group_userprofile for any
// other text (the default of openUserProfile).
ProfileItemWidgetType profileTypeFromName(const QString& name);

// --- the sliding information panel ---

// Height of one relation row.
inline constexpr double kRelationRowHeight = 80;
// The screen's longer side that a drag's speed is measured against.
inline constexpr double kDragReferenceSide = 852;
// Blank below the panel's rest above the bottom safe-area inset.
inline constexpr double kBottomReserveBase = 96;

struct PanelState {
  double top = 0;      // below 1: not placed yet
  double restTop = 0;  // the resting (lowest) top
};

// Placement on each build: the first build puts the panel at the screen's
// bottom edge; later builds keep it bottomReserve above the bottom (a drag
// offset is kept when the height changes).
void placePanel(PanelState& panel, double screenHeight, double bottomReserve);

// Whether the panel may only move down (see the page's drag rule): the
// inputs are the facts about the shown member and the logged-in member.
struct DragDirectionFacts {
  bool homeProfile = false;  // opened from the group list
  bool memberHasRelations = false;
  int memberRelationCount = 0;
  bool memberIsStudent = false;
  bool memberIsTeacher = false;
  bool meIsTeacher = false;
  bool memberIsMe = false;
  bool memberAmongMyRelations = false;
};
bool panelMovesDownOnly(const DragDirectionFacts& facts);

struct DragStep {
  double top = 0;
  int lightHaptics = 0;  // light impacts the step asks for
  bool closes = false;   // the page closes
};
// One drag update: t the panel's top, rest its rest, relationHeight the
// rows' height, dy the update's movement, primaryDelta its primary delta
// (positive downwards), dragScale the screen's scale.
DragStep panelDrag(double t, double rest, double relationHeight, double dy, double primaryDelta,
                   bool downOnly, double dragScale);

// --- the action row ---

enum class ActionEntry { chat, edit, voiceCall, videoCall };
struct ActionRowFacts {
  bool isMe = false;
  bool inPersonalRoom = false;
  ProfileItemWidgetType profileType = ProfileItemWidgetType::group_userprofile;
  bool groupAllowsVoice = false;
  bool groupAllowsVideo = false;
};
QList<ActionEntry> actionEntries(const ActionRowFacts& facts);
// The label key of an entry ("chat", "my_room", "edit", "voice_call",
// "video_call").
QString actionLabelKey(ActionEntry entry, bool isMe);

// --- relation rows ---

struct RelationRow {
  UserPtr user;
  bool isHomeroomTeacher = false;
  QString subtitle;
  QString imageUrl;
};
// The rows under the action row for the member as the logged-in member sees
// them: the homeroom teacher first (for a student, when found and not
// already a relation or the viewer), then the member's relations but the
// viewer, sorted by name. Reads the interface holder's pool.
QList<RelationRow> relationRows(const UserPtr& member, const UserPtr& me);

// --- saving ---

// The local time as the update record carries it: "yyyy-MM-dd HH:mm:ss.mmm"
// and three more digits of microseconds when they are not zero.
QString modifyTimeText();

// What the page's edit mode holds when the member saves.
struct ProfileEdit {
  std::optional<QString> name;         // typed (none: untouched)
  std::optional<QString> description;  // typed (none: untouched)
  QString uploadedImage;               // stored name of a new profile picture
  QString uploadedBackground;          // stored name of a new background
};

// Whether a typed name may be saved for this member in this group.
bool nameIsSaved(const User& member, const GroupMain& group);
// Whether the edit mode shows an editable name field.
bool nameIsEditable(const User& member, const GroupMain& group, ProfileItemWidgetType type);

// The update record: editor, groupcode, usercode, message, usermodifytime,
// then only what changed: userimage, userimagebg, username (trimmed, when it
// may be saved and differs), userdesc (when it differs).
tixo::Json profileUpdateRecord(const User& member, const GroupMain& group, const ProfileEdit& edit,
                               const QString& modifyTime);
// Applies an accepted record's changes to the shown member (name, status
// text and picture addresses).
void applyProfileUpdate(User& member, const tixo::Json& record);

// --- blocking ---

// Whether the logged-in member blocks the member: some pooled record of the
// logged-in member lists the member's code among its blocked codes.
bool isBlockedByMe(const QList<UserPtr>& myRecords, const QString& memberCode);

// Changes the in-memory lists after an accepted block or unblock: the
// logged-in record and every pooled record of the logged-in member get (or
// lose) the member's code among their blocked codes, every pooled record of
// the member gets (or loses) the logged-in code among its blockers.
void applyBlock(bool block, const UserPtr& loggedIn, const QList<UserPtr>& pool, const QString& myCode,
                const QString& memberCode);

// --- navigation ---

// The payload that hands an existing room to the notification routing:
// click_action, groupCode, roomCode, msgType "instant", msgCode, pageRoute,
// analytics_label, in this order.
QString navigationPayload(const QString& groupCode, const QString& roomCode);

}  // namespace tixo::profile::profile_rules
