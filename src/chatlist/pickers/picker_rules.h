#pragma once
// The rules of the three member pickers (new chat, invite members, pick
// users) and of the room member list, without widgets: who is offered, how
// a row reads, search and order, and what a completion makes of the pick.
//
// Candidates: the support user (code "1") is offered the pooled members of
// the group (the new-chat picker only those not deleted); everybody else
// first the members of their rooms in the group (not the rooms with the
// support user), then the group's members by the viewer's type: a teacher
// every member, a student everyone but the guardians who are not his own,
// a guardian only his own related members, any other type nobody. Codes
// "0", "1" and the viewer's own are never offered; each member once.

#include "foundation/json.h"
#include "models/model_group.h"
#include "models/model_room_main.h"
#include "models/model_user.h"
#include "models/model_veko_chat_data.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace tixo::chatlist::picker_rules {

enum class PickerKind {
  newChat,        // VekoCreateChatView
  inviteMembers,  // VekoChatInviteMembersView
  pickUser,       // VekoPickUserView
};

// What the candidate rules read, gathered by the picker from the holders.
struct CandidateSource {
  UserPtr me;  // the logged-in user (as member of the group)
  QString groupCode;
  // The group's held rooms that are not deleted, members resolved.
  QList<RoomMainPtr> rooms;
  // The group's members (GroupMain::getGroupMembers).
  QList<UserPtr> groupMembers;
  // The whole user pool, for the support user.
  QList<UserPtr> pool;
  // The pooled member of (group, code), else a placeholder ("알 수 없는
  // 사용자", type "3"); never null.
  std::function<UserPtr(const QString& group, const QString& code)> pick;
};

// What a picker's caller keeps out.
struct Exclusions {
  QStringList memberCodes;  // the room's present members (invite picker)
  QStringList userCodes;    // the user picker's excluded codes
  QStringList userTypes;    // the user picker's excluded types
};

QList<UserPtr> candidates(PickerKind kind, const CandidateSource& source, const Exclusions& exclusions = {});

// --- rows ---

inline constexpr QRgb kTitleColor = 0xFF000000u;
inline constexpr QRgb kDescriptionColor = 0xBA000000u;
inline constexpr QRgb kGuardianTitleColor = 0xFFFF8A00u;
inline constexpr QRgb kWarningColor = 0xFFFF2A20u;

struct RowTexts {
  QString title;
  QString description;
  QColor titleColor = QColor::fromRgba(kTitleColor);
  QColor descriptionColor = QColor::fromRgba(kDescriptionColor);
};
// How member u's row reads for the viewer: a teacher sees a guardian (type
// "3") with the students or linked members related to him, or a red note
// when there are none; everybody else the display name and userdesc.
RowTexts rowTexts(User& u, const User& viewer);

// The members whose display name and search text (or name by Korean initial
// consonants) match every blank-separated word; order kept.
QList<UserPtr> search(const QList<UserPtr>& members, const QString& text);
// Ascending by username, compared code unit by code unit.
void sortByUserName(QList<UserPtr>& members);

// --- the new-chat completion ---

// The members of the conversation: the viewer, then the shown entries whose
// mark is set, in order.
QList<UserPtr> conversationMembers(const UserPtr& me, const QList<UserPtr>& shown,
                                   const std::function<bool(const QString& code)>& isChecked);

// What to do with the one-to-one room the server answered.
enum class OneToOne {
  jump,      // the room exists, the viewer is in it and the client holds it
  openNew,   // no room yet: a new one-to-one room, code "0"
  openHeld,  // the room exists but the viewer left it (or the client does not hold it):
             // it opens as new with its own code
};
// Whether the viewer left the room: the left flag of the participant who
// is the viewer ("urdelyn1" when he is usercode1, "urdelyn2" when usercode2).
bool viewerLeft(const RoomMain& room, const QString& me);
OneToOne oneToOneOutcome(const RoomMain& answered, const QString& me, bool heldByClient);

// The notification payload of a jump into a held room, as JSON text:
// click_action, groupCode, roomCode, msgType "instant", msgCode, pageRoute,
// analytics_label.
QString jumpPayload(const QString& groupCode, const QString& roomCode);

// The chat data of a conversation that the first message creates: a
// personal room of the group with private kind privateType. For "3" the
// room is `room` (the server's answer: code "0" for a new one, its own code
// for a room the viewer left) with private_information naming the two
// participants when it is new; for "0" a fresh room. The members are set
// and the title computed.
VekoChatDataPtr newConversation(const QString& groupCode, const QString& privateType, RoomMainPtr room,
                                const QList<UserPtr>& members, const QString& me);

// --- the user picker's completion ---

// The users of all entries whose code was picked, in the entries' order.
QList<UserPtr> pickedUsers(const QList<UserPtr>& allEntries, const QStringList& selectedCodes);

// --- the member list ---

// The rows of a member grid: five to a row, the last row holding the rest.
inline constexpr int kGridColumns = 5;
int gridRowCount(qsizetype members);
// The members of one grid row.
QList<UserPtr> gridRow(const QList<UserPtr>& members, int row);

}  // namespace tixo::chatlist::picker_rules
