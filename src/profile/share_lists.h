#pragma once
// The lists of the share screen's two tabs, without a screen: the rooms of
// the user's groups and the people the user may send to, their order,
// their search, the texts of their cards, and turning the tabs' selection
// keys back into users and rooms. Everything reads the interface holder.
//
// Selection keys are the group code, "_" and the user code (people) or the
// room code (rooms); the group part is the text before the first "_", the
// code the text after the last "_".

#include "models/model_user.h"
#include "models/model_veko_chat_data.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tixo::profile::share_lists {

// --- keys ---
QString userKey(const User& user);
QString roomKey(VekoChatData& room);
QString groupPartOf(const QString& key);
QString codePartOf(const QString& key);

// --- rooms ---

// The whole list: every live room of the user's groups (only the current
// group's with onlyCurrentGroup), the support user's conversation left out
// when the forwarded message comes from it, each room once, sorted by
// group code and then by safeParse of the display name.
QList<VekoChatDataPtr> roomWholeList(bool onlyCurrentGroup, const QString& forwardedRoomCode);
// 9999 for the empty text and for any text that is not a whole number.
int safeParse(const QString& text);
// The stable recency order the card list draws: rooms with messages first,
// newest last message first; rooms without messages keep their order after
// them. A last message whose time cannot be read counts as the oldest.
void sortByRecency(QList<VekoChatDataPtr>& rooms);
// The rooms that match every blank-separated word of the text (the whole
// list for an empty text).
QList<VekoChatDataPtr> searchRooms(const QList<VekoChatDataPtr>& whole, const QString& text);
bool roomMatchesWord(VekoChatData& room, const QString& word);

struct RoomCard {
  QString title;
  QString description;  // the group's name
  QString image;
  bool isPublic = false;  // drawn on a faint grey ground
};
RoomCard roomCard(VekoChatData& room);

// --- people ---

// The whole list: the user's own entry first, then group by group the
// members of the user's rooms and the group members the user's type may
// reach, each (group, user) once; logged in as the support user, the whole
// pool. Empty while nobody is logged in.
QList<UserPtr> friendWholeList(bool onlyCurrentGroup);
QList<UserPtr> searchFriends(const QList<UserPtr>& whole, const QString& text);
bool friendMatchesWord(const User& user, const QString& word);

struct FriendCard {
  QString title;
  QString description;
  bool guardianColour = false;  // the title in orange
};
FriendCard friendCard(const User& user, const User& me);

// --- the page's result ---

// The users of the keys, in order, each user code once (the first key's
// group wins); a key the pool lacks gives the pool's placeholder user.
QList<UserPtr> usersOfKeys(const QStringList& keys);
// The live rooms of the keys, in order, each room once; unknown rooms are
// left out.
QList<VekoChatDataPtr> roomsOfKeys(const QStringList& keys);

}  // namespace tixo::profile::share_lists
