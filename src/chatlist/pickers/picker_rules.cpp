/*
 * Works out who a picker may offer and in what order, what each row says, and what follows once a
 * choice is made. A candidate list is gathered without duplicates, narrowed by picker kind, then
 * searched, sorted or cut into grid rows by separate helpers. For a conversation, the checked
 * entries become a member list with the viewer first, and the chat built from it relies on that
 * order. Apart from label and name lookups, the functions work on what they are passed, though
 * some change those objects in place.
 */
#include "chatlist/pickers/picker_rules.h"

#include "domain/display_names.h"
#include "domain/relation_texts.h"
#include "domain/room_title.h"
#include "foundation/json_write.h"
#include "foundation/labels.h"
#include "state/veko_interface_provider.h"

#include <QSet>

#include <algorithm>

namespace tixo::chatlist::picker_rules {

namespace {

// These strings belong to different fields, so equal values are not interchangeable: "1" is a user
// code in kSupport but a user type in kTeacher. "0" also marks a room code that has not been
// assigned yet.
const QString kNobody = QStringLiteral("0");
const QString kSupport = QStringLiteral("1");
const QString kTeacher = QStringLiteral("1");
const QString kStudent = QStringLiteral("2");
const QString kAssociate = QStringLiteral("3");
const QString kSupportRoom = QStringLiteral("2");

// The entries so far, keyed by group and user code.
class Entries {
 public:
  // The first entry for a group and code wins and keeps its place. The same user code in two
  // groups gives two entries, because the group is part of the key.
  bool add(const UserPtr& u) {
    if (!u) return false;
    const QString key = u->groupCode + u'/' + u->userCode;
    if (seen_.contains(key)) return false;
    seen_.insert(key);
    list_.append(u);
    return true;
  }
  QList<UserPtr>& list() { return list_; }

 private:
  QSet<QString> seen_;
  QList<UserPtr> list_;
};

bool neverOffered(const QString& code, const QString& me) {
  return code == kNobody || code == kSupport || code == me;
}

// Whether a member passes the viewer's type rule.
bool passesTypeRule(const User& viewer, const QSet<QString>& relations, const User& u) {
  if (viewer.userType == kTeacher) return true;
  // A student sees everyone but associates, plus those associates listed in the student's own
  // relations. An associate sees related users only, and an unknown viewer type sees nobody.
  if (viewer.userType == kStudent) return u.userType != kAssociate || relations.contains(u.userCode);
  if (viewer.userType == kAssociate) return relations.contains(u.userCode);
  return false;
}

}  // namespace

// Without source.me the viewer code becomes "0", so only the room pass can add entries. Without
// source.pick both passes yield nothing, and only the support branch, which reads the pool
// directly, still gives results.
QList<UserPtr> candidates(PickerKind kind, const CandidateSource& source, const Exclusions& exclusions) {
  Entries entries;
  const QString me = source.me ? source.me->userCode : kNobody;
  const auto pick = [&](const QString& group, const QString& code) {
    return source.pick ? source.pick(group, code) : UserPtr();
  };

  if (me == kSupport) {
    // The support user reaches every member of the group; only the new-chat
    // picker leaves out the deleted ones.
    for (const UserPtr& u : source.pool) {
      if (!u || u->userCode == me || u->groupCode != source.groupCode) continue;
      if (kind == PickerKind::newChat && u->del_yn != QLatin1String("N")) continue;
      entries.add(u);
    }
  } else {
    for (const RoomMainPtr& room : source.rooms) {
      // Room members come first and skip the type rule: a student who shares a room with an
      // unrelated associate is still offered that associate.
      if (!room || room->privateType == kSupportRoom) continue;
      for (const UserPtr& member : std::as_const(room->members)) {
        if (!member) continue;
        // The room's member supplies only the code; the entry is the user that pick returns, and a
        // code it cannot resolve is dropped.
        const UserPtr u = pick(room->groupCode, member->userCode);
        if (!u || neverOffered(u->userCode, me)) continue;
        entries.add(u);
      }
    }
    if (source.me) {
      QSet<QString> relations(source.me->relationUserCodes.cbegin(), source.me->relationUserCodes.cend());
      relations.remove(me);
      for (const UserPtr& m : source.groupMembers) {
        if (!m) continue;
        const UserPtr u = pick(source.groupCode, m->userCode);
        if (!u || neverOffered(u->userCode, me)) continue;
        if (!passesTypeRule(*source.me, relations, *u)) continue;
        entries.add(u);
      }
    }
  }

  QList<UserPtr>& out = entries.list();
  if (kind == PickerKind::inviteMembers && !exclusions.memberCodes.isEmpty()) {
    // Matching is by user code alone, so an excluded code disappears in every group.
    const QSet<QString> present(exclusions.memberCodes.cbegin(), exclusions.memberCodes.cend());
    out.removeIf([&](const UserPtr& u) { return present.contains(u->userCode); });
  }
  if (kind == PickerKind::pickUser) {
    const QSet<QString> types(exclusions.userTypes.cbegin(), exclusions.userTypes.cend());
    const QSet<QString> codes(exclusions.userCodes.cbegin(), exclusions.userCodes.cend());
    out.removeIf([&](const UserPtr& u) { return types.contains(u->userType); });
    out.removeIf([&](const UserPtr& u) { return codes.contains(u->userCode); });
  }
  // The reference points into the local entries object; returning by value copies the list out
  // before that object ends.
  return out;
}

RowTexts rowTexts(User& u, const User& viewer) {
  RowTexts out;
  const QString name = getUserNameFromInfomation(u);
  out.title = name;
  out.description = u.userDesc;
  // Only a teacher looking at an associate gets the extra texts. Related students take precedence
  // over other linked users, and the warning appears only when there are no relations at all.
  if (viewer.userType != kTeacher || u.userType != kAssociate) return out;

  out.titleColor = QColor::fromRgba(kGuardianTitleColor);
  const QList<UserPtr> related = u.userRelations();
  QList<UserPtr> students;
  for (const UserPtr& r : related)
    if (r && r->userType == kStudent) students << r;
  if (!students.isEmpty()) {
    const QString first = getUserNameFromInfomation(students.first());
    out.description = domain::relation_texts::guardianOfStudents(first, students.size());
    out.title = name + domain::relation_texts::guardianTitleSuffix();
    return out;
  }
  const QString linked = getLocalizedLabel(QStringLiteral("linked_user"));
  if (!related.isEmpty()) {
    const QString first = getUserNameFromInfomation(related.first());
    out.description = domain::relation_texts::linkedUserOf(first, related.size());
    out.title = name + QStringLiteral(" - ") + linked;
    return out;
  }
  out.description = getLocalizedLabel(QStringLiteral("no_registered_children_or_linked_users"));
  out.descriptionColor = QColor::fromRgba(kWarningColor);
  return out;
}

QList<UserPtr> search(const QList<UserPtr>& members, const QString& text) {
  if (text.isEmpty()) return members;
  return VEKO_INTERFACE_PROVIDER::searchMembers(members, text);
}

// A null entry sorts as an empty name, so it goes to the front. Equal names keep their earlier
// order.
void sortByUserName(QList<UserPtr>& members) {
  std::stable_sort(members.begin(), members.end(), [](const UserPtr& a, const UserPtr& b) {
    return (a ? a->userName : QString()) < (b ? b->userName : QString());
  });
}

QList<UserPtr> conversationMembers(const UserPtr& me, const QList<UserPtr>& shown,
                                   const std::function<bool(const QString& code)>& isChecked) {
  QList<UserPtr> out;
  // The viewer must be first, since newConversation takes the other party from index 1.
  if (me) out << me;
  for (const UserPtr& u : shown)
    if (u && isChecked && isChecked(u->userCode)) out << u;
  return out;
}

// With usercode1 "7" and usercode2 "9", viewer "9" reads urdelyn2 and viewer "7" reads urdelyn1.
bool viewerLeft(const RoomMain& room, const QString& me) {
  const tixo::Json& info = room.privateInformation;
  const QString one = tixo::valueText(info, "usercode1");
  const QString two = tixo::valueText(info, "usercode2");
  // The viewer's own flag; a record naming neither falls back to the first.
  const char* flag = two == me && one != me ? "urdelyn2" : "urdelyn1";
  return tixo::valueText(info, flag) == QLatin1String("Y");
}

OneToOne oneToOneOutcome(const RoomMain& answered, const QString& me, bool heldByClient) {
  // An unassigned room has to be ruled out first. After that, jumping needs a room the client
  // holds and the viewer has not left.
  if (answered.roomCode == kNobody || answered.roomCode.isEmpty()) return OneToOne::openNew;
  if (viewerLeft(answered, me) || !heldByClient) return OneToOne::openHeld;
  return OneToOne::jump;
}

QString jumpPayload(const QString& groupCode, const QString& roomCode) {
  tixo::Json p = tixo::Json::object();
  p["click_action"] = "";
  p["groupCode"] = groupCode.toStdString();
  p["roomCode"] = roomCode.toStdString();
  p["msgType"] = "instant";
  p["msgCode"] = "";
  p["pageRoute"] = "";
  p["analytics_label"] = "";
  return QString::fromStdString(tixo::jsonText(p));
}

VekoChatDataPtr newConversation(const QString& groupCode, const QString& privateType, RoomMainPtr room,
                                const QList<UserPtr>& members, const QString& me) {
  auto chat = std::make_shared<VekoChatData>();
  chat->groupCode = groupCode;
  chat->roomType = models::room_types::personalType();
  RoomMainPtr r = chat->storedRoomInfo();
  if (privateType == QLatin1String("3") && room) {
    const bool fresh = room->roomCode == kNobody || room->roomCode.isEmpty();
    room->roomType = models::room_types::personalType();
    room->privateType = privateType;
    // Only an unassigned room gets its group and user codes written. An existing one keeps its
    // private information, including the flags viewerLeft reads. Either way the caller's room
    // object itself is changed.
    if (fresh) {
      room->groupCode = groupCode;
      tixo::Json info = tixo::Json::object();
      info["usercode1"] = me.toStdString();
      const UserPtr other = members.size() > 1 ? members.at(1) : UserPtr();
      info["usercode2"] = other ? other->userCode.toStdString() : std::string("0");
      room->privateInformation = std::move(info);
    }
    // The setter also replaces the room structure's copy of a held room.
    chat->setRoomInfo(room);
    // Fetched again so that the title below is set on the room the chat now stores, not on the one
    // it started with.
    r = chat->storedRoomInfo();
  } else {
    r->roomType = models::room_types::personalType();
    r->groupCode = groupCode;
    r->privateType = privateType;
  }
  chat->setRoomMember(members);
  chat->messages.clear();
  domain::get_roomtitle_helper::getAndsetRoomTitle(r);
  return chat;
}

// The result follows the order of allEntries, not the order of selection, and codes without an
// entry are ignored.
QList<UserPtr> pickedUsers(const QList<UserPtr>& allEntries, const QStringList& selectedCodes) {
  const QSet<QString> picked(selectedCodes.cbegin(), selectedCodes.cend());
  QList<UserPtr> out;
  for (const UserPtr& u : allEntries)
    if (u && picked.contains(u->userCode)) out << u;
  return out;
}

// Rounds up: with five columns, 11 members give (11 + 4) / 5 = 3 rows, and none give 0.
int gridRowCount(qsizetype members) { return int((members + kGridColumns - 1) / kGridColumns); }

QList<UserPtr> gridRow(const QList<UserPtr>& members, int row) {
  if (row < 0) return {};
  // The last row may be short: row 2 of 11 members starts at index 10 and holds one. A row past
  // the end is empty.
  return members.mid(qsizetype(row) * kGridColumns, kGridColumns);
}

}  // namespace tixo::chatlist::picker_rules
