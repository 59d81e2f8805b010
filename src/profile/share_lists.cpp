/*
 * Builds the room and people lists of the share screen from the state held by the shared interface
 * holder, then filters them by search text, draws up card texts and resolves selection keys back
 * to live objects. Nothing is cached here, so each list reflects the holder at the moment of the
 * call. Rooms and people follow the same path: a whole list is gathered with duplicates removed, a
 * search narrows it without reordering, and a card is made per entry. Keys made by the two key
 * functions are later split at their underscores to find the same users and rooms again.
 */
#include "profile/share_lists.h"

#include "domain/display_names.h"
#include "domain/relation_texts.h"
#include "domain/room_title.h"
#include "foundation/chosung.h"
#include "foundation/date_time.h"
#include "foundation/labels.h"
#include "models/model_group.h"
#include "state/veko_interface_provider.h"

#include <QSet>

#include <algorithm>
#include <functional>
#include <limits>

namespace tixo::profile::share_lists {

namespace {

VEKO_INTERFACE_PROVIDER& hub() { return VEKO_INTERFACE_INSTANCE(); }

// Without a user record the code is "0", so a current-group filter then compares the groups
// against "0".
QString myGroupCode() {
  const UserPtr& me = hub().userinfo;
  return me ? me->groupCode : QStringLiteral("0");
}

// An unknown group and a null first entry both give an empty name, which friendCard relies on to
// leave the group line out.
QString groupNameOf(const QString& groupcode) {
  const QList<GroupMainPtr> groups = hub().getUserGroup(groupcode);
  return groups.isEmpty() || !groups.first() ? QString() : groups.first()->groupName;
}

bool isSupportRoom(const RoomMain& room) { return room.privateType == QLatin1String("2"); }

// The last message's instant; none without messages, the oldest possible
// time when its text cannot be read.
std::optional<qint64> lastMessageTime(const VekoChatData& room) {
  // "No message" and "unreadable time" must stay distinct: the lowest value still ranks a room
  // ahead of those that have no message at all.
  const ChatMessagePtr last = room.getRecentMesage();
  if (!last) return std::nullopt;
  const std::optional<tixo::DateTime> t = tixo::DateTime::tryParse(QStringView(last->utctime()));
  return t ? t->microsecondsSinceEpoch() : std::numeric_limits<qint64>::min();
}

bool allWordsMatch(const QString& text, const std::function<bool(const QString&)>& matches) {
  // Splitting keeps empty parts, so "a  b" with two blanks gives "a", "" and "b". In the room
  // search the empty word matches every room and so changes nothing.
  const QStringList words = text.split(QLatin1Char(' '));
  return std::all_of(words.cbegin(), words.cend(), matches);
}

}  // namespace

// --- keys ---

QString userKey(const User& user) { return user.groupCode + QLatin1Char('_') + user.userCode; }

QString roomKey(VekoChatData& room) {
  const RoomMainPtr r = room.getRoomInfo();
  return r->groupCode + QLatin1Char('_') + r->roomCode;
}

// The first and last parts are taken, so "12_x_7" gives group "12" and code "7". A key without an
// underscore gives the whole text for both.
QString groupPartOf(const QString& key) { return key.section(QLatin1Char('_'), 0, 0); }
QString codePartOf(const QString& key) { return key.section(QLatin1Char('_'), -1); }

// --- rooms ---

int safeParse(const QString& text) {
  if (text.isEmpty()) return 9999;
  bool ok = false;
  const int v = text.toInt(&ok);
  return ok ? v : 9999;
}

QList<VekoChatDataPtr> roomWholeList(bool onlyCurrentGroup, const QString& forwardedRoomCode) {
  QList<VekoChatDataPtr> out;
  QSet<QString> seen;
  const QString mine = myGroupCode();
  const QList<GroupMainPtr> groups = hub().userGroups;
  for (const GroupMainPtr& g : groups) {
    if (!g || (onlyCurrentGroup && g->groupCode != mine)) continue;
    for (const VekoChatDataPtr& c : hub().getChatDataByGroupInfo(*g)) {
      if (!c) continue;
      const RoomMainPtr r = c->getRoomInfo();
      // A support room is dropped only when it is the very room the message comes from; other
      // support rooms stay in the list.
      if (isSupportRoom(*r) && r->roomCode == forwardedRoomCode) continue;
      // This key serves the duplicate check alone and uses "/", so it is not interchangeable with
      // the selection keys.
      const QString key = g->groupCode + QLatin1Char('/') + r->roomCode;
      if (seen.contains(key)) continue;
      seen.insert(key);
      out << c;
    }
  }
  // Group codes compare as text, so "10" comes before "9", while display names compare as numbers,
  // so "9" comes before "10". Names that are not numbers tie at 9999 and keep the order in which
  // they were gathered.
  std::stable_sort(out.begin(), out.end(), [](const VekoChatDataPtr& a, const VekoChatDataPtr& b) {
    const RoomMainPtr ra = a->getRoomInfo();
    const RoomMainPtr rb = b->getRoomInfo();
    if (ra->groupCode != rb->groupCode) return ra->groupCode < rb->groupCode;
    return safeParse(ra->displayRoomName) < safeParse(rb->displayRoomName);
  });
  return out;
}

void sortByRecency(QList<VekoChatDataPtr>& rooms) {
  std::stable_sort(rooms.begin(), rooms.end(), [](const VekoChatDataPtr& a, const VekoChatDataPtr& b) {
    const std::optional<qint64> ta = lastMessageTime(*a);
    const std::optional<qint64> tb = lastMessageTime(*b);
    // If either room lacks a message, the first goes ahead only when it alone has one. Two rooms
    // without messages compare as equal, which the sort needs for a consistent order and which
    // keeps them in place.
    if (!ta || !tb) return ta.has_value() && !tb.has_value();
    return *ta > *tb;
  });
}

// Members' search texts are part of the searched text, so a room is also found through the people
// in it. The second attempt, by cho, looks at the display name only.
bool roomMatchesWord(VekoChatData& room, const QString& word) {
  const RoomMainPtr r = room.getRoomInfo();
  QString text = r->displayRoomName + r->roomName + r->overrideRoomName;
  for (const UserPtr& m : r->members)
    if (m) text += m->searching_table;
  const QString needle = word.toLower();
  if (text.toLower().contains(needle)) return true;
  return CHO_HANGUL::matchesByCho(r->displayRoomName.toLower(), needle);
}

QList<VekoChatDataPtr> searchRooms(const QList<VekoChatDataPtr>& whole, const QString& text) {
  if (text.isEmpty()) return whole;
  QList<VekoChatDataPtr> out;
  for (const VekoChatDataPtr& c : whole) {
    if (c && allWordsMatch(text, [&c](const QString& w) { return roomMatchesWord(*c, w); })) out << c;
  }
  return out;
}

RoomCard roomCard(VekoChatData& room) {
  const RoomMainPtr r = room.getRoomInfo();
  const domain::get_roomtitle_helper::RoomTitle title = domain::get_roomtitle_helper::getAndsetRoomTitle(r);
  r->memberSort();
  RoomCard card;
  card.title = domain::get_roomtitle_helper::getRoomTitle(*r, title);
  card.description = groupNameOf(room.groupCode);
  card.image = title.thumbImage;
  // The override image replaces the title's thumbnail only for room type "2", and only if one is
  // set.
  if (r->roomType == QLatin1String("2") && !r->overrideRoomImage.isEmpty()) card.image = r->overrideRoomImage;
  card.isPublic = r->roomType == QLatin1String("1");
  return card;
}

// --- people ---

QList<UserPtr> friendWholeList(bool onlyCurrentGroup) {
  QList<UserPtr> out;
  auto& h = hub();
  const UserPtr me = h.userinfo;
  if (!me || me->userCode == QLatin1String("0")) return out;
  const QString myGroup = me->groupCode;
  const QString myCode = me->userCode;
  const QString myType = me->userType;
  // Seeding the set with the user's own key keeps the entry added first from appearing again.
  QSet<QString> seen{userKey(*me)};
  out << me;

  // User code "1" takes this shortcut: the pool is listed in its own order, without the room, type
  // or duplicate checks below. Entries with the user's own code are skipped in whatever group they
  // are.
  if (myCode == QLatin1String("1")) {
    for (const UserPtr& u : h.userPool) {
      if (u && u->userCode != myCode && (!onlyCurrentGroup || u->groupCode == myGroup)) out << u;
    }
    return out;
  }

  QStringList relatedCodes;
  for (const UserPtr& r : me->userRelations())
    if (r) relatedCodes << r->userCode;
  // The user's own code is rejected in every group, not just the current one, so a record of the
  // same code elsewhere is not listed.
  const auto leftOut = [&myCode](const User& u) {
    return u.userCode == QLatin1String("1") || u.userCode == QLatin1String("0") || u.userCode == myCode;
  };

  bool firstGroup = true;
  const QList<GroupMainPtr> groups = h.userGroups;
  for (const GroupMainPtr& g : groups) {
    if (!g || (onlyCurrentGroup && g->groupCode != myGroup)) continue;
    // The flag is true for the first group that passes the filter, which need not be the first in
    // the list.
    const QList<VekoChatDataPtr> rooms = h.getChatDataByGroupCode(g->groupCode, firstGroup);
    firstGroup = false;
    for (const VekoChatDataPtr& c : rooms) {
      const RoomMainPtr r = c->getRoomInfo();
      if (onlyCurrentGroup && r->groupCode != myGroup) continue;
      if (isSupportRoom(*r)) continue;
      // Room members are taken without the type rules applied to group members below, so sharing a
      // room is enough to be listed. As rooms are read first, such people also precede the rest of
      // their group.
      for (const UserPtr& m : r->members) {
        if (!m) continue;
        const UserPtr u = h.PickUserFromPool(r->groupCode, m->userCode);
        if (leftOut(*u)) continue;
        const QString key = userKey(*u);
        if (seen.contains(key)) continue;
        seen.insert(key);
        out << u;
      }
    }
    for (const UserPtr& m : g->getGroupMembers()) {
      if (!m) continue;
      const UserPtr u = h.PickUserFromPool(g->groupCode, m->userCode);
      const QString key = userKey(*u);
      if (seen.contains(key) || leftOut(*u)) continue;
      bool take = false;
      // Type "1" reaches everyone, type "2" everyone except type "3" users not linked to them, and
      // type "3" only linked users; other types add nobody here. For a type "2" user linked to
      // code "57", a type "3" member "57" is taken and a type "3" member "58" is not.
      if (myType == QLatin1String("1")) {
        take = true;
      } else if (myType == QLatin1String("2")) {
        take = u->userType != QLatin1String("3") || relatedCodes.contains(u->userCode);
      } else if (myType == QLatin1String("3")) {
        take = relatedCodes.contains(u->userCode);
      }
      if (!take) continue;
      seen.insert(key);
      out << u;
    }
  }
  return out;
}

bool friendMatchesWord(const User& user, const QString& word) {
  return VEKO_INTERFACE_PROVIDER::memberMatchesWord(user, word);
}

QList<UserPtr> searchFriends(const QList<UserPtr>& whole, const QString& text) {
  if (text.isEmpty()) return whole;
  QList<UserPtr> out;
  for (const UserPtr& u : whole) {
    if (u && allWordsMatch(text, [&u](const QString& w) { return friendMatchesWord(*u, w); })) out << u;
  }
  return out;
}

FriendCard friendCard(const User& user, const User& me) {
  FriendCard card;
  // Only the user code is compared, so a record of the same code in another group also counts as
  // the user's own and gets no group line.
  const bool own = user.userCode == me.userCode;
  card.title = (own ? getLocalizedLabel(QStringLiteral("(본인)")).trimmed() + QLatin1Char(' ') : QString()) +
               getUserNameFromInfomation(user);
  if (!own && user.groupCode != QLatin1String("0")) {
    const QString name = groupNameOf(user.groupCode);
    if (!name.isEmpty()) card.description = name + QLatin1Char('\n');
  }
  if (me.userType == QLatin1String("1") && user.userType == QLatin1String("3")) {
    card.guardianColour = true;
    User copy = user;  // userRelations trims the record's own code for good
    const QList<UserPtr> related = copy.userRelations();
    // With linked users the description set above is replaced; without them the group name stays.
    // Linked type "2" users take precedence: with three linked users of whom two are type "2", the
    // text gets the first of those two and the count 2. If none is type "2", it gets the first
    // linked user and the full count.
    if (!related.isEmpty()) {
      QList<UserPtr> students;
      for (const UserPtr& r : related)
        if (r && r->userType == QLatin1String("2")) students << r;
      if (!students.isEmpty()) {
        const QString first = getUserNameFromInfomation(students.first());
        card.description = domain::relation_texts::guardianOfStudents(first, students.size());
        card.title += domain::relation_texts::guardianTitleSuffix();
      } else {
        const QString linked = getLocalizedLabel(QStringLiteral("linked_user"));
        const QString first = getUserNameFromInfomation(related.first());
        card.description = domain::relation_texts::linkedUserOf(first, related.size());
        card.title += QStringLiteral(" - ") + linked;
      }
    }
  }
  return card;
}

// --- result ---

QList<UserPtr> usersOfKeys(const QStringList& keys) {
  QList<UserPtr> out;
  for (const QString& key : keys) {
    const QString code = codePartOf(key);
    const bool known =
        std::any_of(out.cbegin(), out.cend(), [&code](const UserPtr& u) { return u->userCode == code; });
    // Skipping happens before the pool lookup: once "5_12" has yielded user "12", "6_12" is passed
    // over.
    if (known) continue;
    out << hub().PickUserFromPool(groupPartOf(key), code);
  }
  return out;
}

QList<VekoChatDataPtr> roomsOfKeys(const QStringList& keys) {
  QList<VekoChatDataPtr> out;
  for (const QString& key : keys) {
    const QString code = codePartOf(key);
    // Only the room code is looked up; the group part of the key plays no role, so two keys
    // differing just in their group lead to one room.
    const VekoChatDataPtr c = hub().getChatDataByRoomCode(code);
    if (!c) continue;
    const bool known = std::any_of(out.cbegin(), out.cend(), [&code](const VekoChatDataPtr& r) {
      return r->storedRoomInfo()->roomCode == code;
    });
    if (!known) out << c;
  }
  return out;
}

}  // namespace tixo::profile::share_lists
