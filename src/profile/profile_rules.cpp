/*
 * Works out what the profile page shows, sends and changes in memory, as free functions over data
 * handed in by the caller. The panel's position lives in the caller's PanelState: placePanel sets
 * the rest, and panelDrag turns one movement into a new top measured against that rest. Saving
 * goes through profileUpdateRecord, which writes only changed fields, and applyProfileUpdate,
 * which copies such a record back onto the member, so both must agree on the keys.
 */
#include "profile/profile_rules.h"

#include "foundation/date_time.h"
#include "foundation/json_write.h"
#include "state/veko_interface_provider.h"

#include <algorithm>

namespace tixo::profile::profile_rules {

QString toString(ProfileItemWidgetType type) {
  switch (type) {
    case ProfileItemWidgetType::home_userprofile:
      return QStringLiteral("ProfileItemWidgetType.home_userprofile");
    case ProfileItemWidgetType::chatlist_userprofile:
      return QStringLiteral("ProfileItemWidgetType.chatlist_userprofile");
    case ProfileItemWidgetType::group_userprofile:
      break;
  }
  return QStringLiteral("ProfileItemWidgetType.group_userprofile");
}

// Not the inverse of toString: it takes the bare name, so "ProfileItemWidgetType.home_userprofile"
// with its prefix matches nothing and yields group_userprofile.
ProfileItemWidgetType profileTypeFromName(const QString& name) {
  if (name == QLatin1String("home_userprofile")) return ProfileItemWidgetType::home_userprofile;
  if (name == QLatin1String("chatlist_userprofile")) return ProfileItemWidgetType::chatlist_userprofile;
  return ProfileItemWidgetType::group_userprofile;
}

// --- panel ---

void placePanel(PanelState& panel, double screenHeight, double bottomReserve) {
  // Placement settles over two builds. With height 800 and reserve 96 the first sets both values
  // to 800; the second gets d = -96 and moves both to 704, after which d is 0 until the height or
  // the reserve changes. Adding the same d to both keeps the drag offset.
  if (panel.top < 1) {
    panel.restTop = screenHeight;
    panel.top = screenHeight;
    return;
  }
  const double d = screenHeight - panel.restTop - bottomReserve;
  if (d != 0) {
    panel.restTop += d;
    panel.top += d;
  }
}

// The panel may rise as soon as one half fails. A teacher who opens a student's page from outside
// the group list fails the first half; a viewer who is no teacher passes it for anyone else's
// page, and the second half then holds the panel down for an unrelated member.
bool panelMovesDownOnly(const DragDirectionFacts& f) {
  const bool first = f.homeProfile || (!f.memberHasRelations && !f.memberIsStudent) ||
                     ((!f.meIsTeacher || f.memberIsTeacher) && !f.memberIsMe);
  const bool second = !f.memberAmongMyRelations || (f.memberRelationCount < 4 && !f.memberIsStudent);
  return first && second;
}

DragStep panelDrag(double t, double rest, double relationHeight, double dy, double primaryDelta,
                   bool downOnly, double dragScale) {
  DragStep step;
  const double p = primaryDelta;
  if (!downOnly || dy > 0) t += dy;
  const double upper = rest - (relationHeight + 80);
  if (t < upper) t = upper;
  if (rest - 80 < t && t < rest - 10 && p > 0) ++step.lightHaptics;
  // The pull upwards is 5% of the top itself, not of its distance to the rest: with rest 700, a
  // top of 685 and p = 0 it gives 650.75.
  if (rest - 20 < t && t < rest - 10 && p < 10) {
    t = t - 0.05 * t;
    ++step.lightHaptics;
  }
  // A downward movement is drawn towards the rest, each test seeing the top the previous one left.
  // With rest 700 and relationHeight 160 the zone starts at 588: a top of 600 becomes 612, while
  // 645 becomes 657.9, then 690.795, and snaps to 700.
  if (t > rest - 0.7 * relationHeight && p > 0) {
    t = t + 0.02 * t;
    if (t > rest - 50) t = t + 0.05 * t;
    if (t > rest - 10) t = rest;
  }
  // Stops at 1 because placePanel takes a top below 1 for a panel not placed yet and would send it
  // to the bottom edge.
  if (t < 5) t = 1;
  step.top = t;
  // The exact comparison of doubles works because the snap above assigns rest itself.
  step.closes = p > 25 * dragScale && step.top == rest;
  return step;
}

// --- action row ---

QList<ActionEntry> actionEntries(const ActionRowFacts& f) {
  QList<ActionEntry> out;
  if (!f.inPersonalRoom || f.isMe || f.profileType == ProfileItemWidgetType::chatlist_userprofile)
    out << ActionEntry::chat;
  if (f.isMe) out << ActionEntry::edit;
  if (!f.isMe && f.groupAllowsVoice) out << ActionEntry::voiceCall;
  if (!f.isMe && f.groupAllowsVideo) out << ActionEntry::videoCall;
  return out;
}

QString actionLabelKey(ActionEntry entry, bool isMe) {
  switch (entry) {
    case ActionEntry::chat:
      return isMe ? QStringLiteral("my_room") : QStringLiteral("chat");
    case ActionEntry::edit:
      return QStringLiteral("edit");
    case ActionEntry::voiceCall:
      return QStringLiteral("voice_call");
    case ActionEntry::videoCall:
      break;
  }
  return QStringLiteral("video_call");
}

// --- relation rows ---

QList<RelationRow> relationRows(const UserPtr& member, const UserPtr& me) {
  QList<RelationRow> rows;
  if (!member) return rows;
  auto& holder = VEKO_INTERFACE_INSTANCE();
  const QString myCode = me ? me->userCode : QStringLiteral("0");
  const QList<UserPtr> relations = member->userRelations();
  const auto isRelation = [&relations](const QString& code) {
    return std::any_of(relations.cbegin(), relations.cend(),
                       [&code](const UserPtr& u) { return u && u->userCode == code; });
  };

  // Kept outside the block because the loop below needs it too: a teacher who is already among the
  // relations gets no extra row here and is starred there instead.
  UserPtr teacher;
  const bool meIsStudent = me && me->userType == QLatin1String("2");
  // A student viewer gets the teacher's row on their own page only, not on another student's.
  if (member->userType == QLatin1String("2") && (!meIsStudent || member->userCode == myCode)) {
    teacher = holder.PickTeacherFromPool_By_GradeAnClassNumber(me ? me->groupCode : QString(),
                                                               member->userGrade, member->userClass);
    if (teacher && !isRelation(teacher->userCode) && teacher->userCode != myCode) {
      rows << RelationRow{teacher, true, QStringLiteral("담임 선생님"), teacher->userImage};
    }
  }
  for (const UserPtr& r : relations) {
    if (!r || r->userCode == myCode) continue;
    const bool star = teacher && teacher->userCode == r->userCode;
    rows << RelationRow{r, star, r->userDesc, r->userImage};
  }
  return rows;
}

// --- saving ---

QString modifyTimeText() { return tixo::DateTime::now().toLocal().toString(); }

bool nameIsSaved(const User& member, const GroupMain& group) {
  const bool primaryOrMember = member.userType == QLatin1String("1") || member.userType == QLatin1String("2");
  return group.isCanEditUserInfo || !primaryOrMember || group.groupCode == QLatin1String("0");
}

// Here the home profile type opens the field, where nameIsSaved looks at group code "0" instead,
// so the two can differ for the same member.
bool nameIsEditable(const User& member, const GroupMain& group, ProfileItemWidgetType type) {
  const bool primaryOrMember = member.userType == QLatin1String("1") || member.userType == QLatin1String("2");
  if (!primaryOrMember || type == ProfileItemWidgetType::home_userprofile) return true;
  return group.isCanEditUserInfo;
}

tixo::Json profileUpdateRecord(const User& member, const GroupMain& group, const ProfileEdit& edit,
                               const QString& modifyTime) {
  tixo::Json r = tixo::Json::object();
  r["editor"] = member.userCode.toStdString();
  r["groupcode"] = group.groupCode.toStdString();
  r["usercode"] = member.userCode.toStdString();
  r["message"] = "modify userProfile infomation";
  r["usermodifytime"] = modifyTime.toStdString();
  if (!edit.uploadedImage.isEmpty()) r["userimage"] = edit.uploadedImage.toStdString();
  if (!edit.uploadedBackground.isEmpty()) r["userimagebg"] = edit.uploadedBackground.toStdString();
  if (edit.name && nameIsSaved(member, group)) {
    const QString name = edit.name->trimmed();
    // Compared after trimming, so " Kim " typed over "Kim" adds no username to the record.
    if (name != member.userName) r["username"] = name.toStdString();
  }
  if (edit.description && *edit.description != member.userDesc)
    r["userdesc"] = edit.description->toStdString();
  return r;
}

namespace {

QString textOf(const tixo::Json& record, const char* key) {
  const auto it = record.find(key);
  return it != record.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// The part of a stored name before its first ".".
QString codeOfStoredName(const QString& name) {
  const qsizetype dot = name.indexOf(QLatin1Char('.'));
  return dot < 0 ? name : name.left(dot);
}

}  // namespace

void applyProfileUpdate(User& member, const tixo::Json& record) {
  // The contains test keeps an absent field unchanged; textOf alone would give empty text for it
  // and wipe the member's value.
  if (record.contains("username")) member.userName = textOf(record, "username");
  if (record.contains("userdesc")) member.userDesc = textOf(record, "userdesc");
  if (record.contains("userimage")) {
    // A stored name "ab12.png" gives the code "ab12", from which both the full picture's and the
    // thumbnail's address are built.
    const QString code = codeOfStoredName(textOf(record, "userimage"));
    member.userImage = models::model_user::imageAddress(QStringLiteral("user"), code);
    member.userImageThumb = models::model_user::imageAddress(QStringLiteral("userthumb"), code);
  }
  if (record.contains("userimagebg")) {
    member.userImageBg = models::model_user::imageAddress(QStringLiteral("user_bg"),
                                                          codeOfStoredName(textOf(record, "userimagebg")));
  }
}

// --- blocking ---

bool isBlockedByMe(const QList<UserPtr>& myRecords, const QString& memberCode) {
  return std::any_of(myRecords.cbegin(), myRecords.cend(), [&memberCode](const UserPtr& u) {
    return u && u->blockedUserCodes.contains(memberCode);
  });
}

void applyBlock(bool block, const UserPtr& loggedIn, const QList<UserPtr>& pool, const QString& myCode,
                const QString& memberCode) {
  const auto change = [block](QStringList& list, const QString& code) {
    if (block) {
      if (!list.contains(code)) list << code;
    } else {
      list.removeAll(code);
    }
  };
  if (loggedIn) change(loggedIn->blockedUserCodes, memberCode);
  for (const UserPtr& u : pool) {
    // The logged-in record was changed above and may sit in the pool too. The test is by pointer,
    // so another object with the same user code still gets its change below.
    if (!u || u == loggedIn) continue;
    if (u->userCode == myCode) {
      change(u->blockedUserCodes, memberCode);
    } else if (u->userCode == memberCode) {
      change(u->blockersUserCodes, myCode);
    }
  }
}

// --- navigation ---

QString navigationPayload(const QString& groupCode, const QString& roomCode) {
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

}  // namespace tixo::profile::profile_rules
