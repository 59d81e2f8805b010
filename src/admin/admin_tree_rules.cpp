/*
 * Flattens the rooms and their expansion state into the list of rows to show, and works out the
 * texts and rate colours for them. visibleRows numbers rooms and members in one running sequence
 * that also counts members hidden in closed rooms, so opening or closing a room leaves the other
 * keys unchanged. roomKey computes a room's number without building the rows. The remaining
 * functions turn member records and counts into display texts.
 */
#include "admin/admin_tree_rules.h"

#include "domain/display_names.h"
#include "domain/relation_texts.h"
#include "foundation/labels.h"
#include "state/model_user_pool.h"

namespace tixo::admin::tree {

namespace {

constexpr qsizetype kSubLineLimit = 20;

// Grade 3, class 2, number 15 gives "3-2-15". The dashes stay even when the parts are empty.
QString gradeClassNumber(const User& u) { return u.userGrade + u'-' + u.userClass + u'-' + u.userNumber; }

bool isTemporaryMessage(const User& u) {
  return u.resultMessage == QLatin1String(models::model_user::kTemporaryUserMarker);
}

}  // namespace

TreeNodeKey roomKey(const QList<RoomMainPtr>& rooms, int roomIndex) {
  int number = 0;
  // Each earlier room takes one number for itself and one per member. After rooms with 2 and 3
  // members, the third room gets 3 + 4 = 7. An index past the end sums the whole list.
  for (int i = 0; i < roomIndex && i < rooms.size(); ++i)
    number += 1 + int(rooms[i] ? rooms[i]->members.size() : 0);
  return TreeNodeKey::numbered(number);
}

QList<TreeRow> visibleRows(const QList<RoomMainPtr>& rooms, const TreeController& controller) {
  QList<TreeRow> out;
  TreeRow root;
  root.kind = RowKind::root;
  root.key = TreeNodeKey::owner(QStringLiteral("tree_main"));
  root.hasChildren = !rooms.isEmpty();
  root.expanded = controller.isNodeExpanded(root.key);
  out << root;
  // A closed root hides everything below it, so the result is this single row.
  if (!root.expanded) return out;
  int number = 0;
  for (const RoomMainPtr& room : rooms) {
    if (!room) continue;
    TreeRow row;
    row.kind = RowKind::room;
    row.depth = 1;
    row.key = TreeNodeKey::numbered(number++);
    row.room = room;
    row.hasChildren = !room->members.isEmpty();
    row.expanded = controller.isNodeExpanded(row.key);
    out << row;
    const qsizetype count = room->members.size();
    if (!row.expanded) {
      // Hidden members still use up their numbers; without this, closing a room would shift the
      // keys of all rooms after it and mix up their expansion state.
      number += int(count);
      continue;
    }
    for (qsizetype i = 0; i < count; ++i) {
      TreeRow member;
      member.kind = RowKind::member;
      member.depth = 2;
      member.key = TreeNodeKey::numbered(number++);
      member.room = room;
      // The entry is not checked for null, so readers of the row must allow for a missing member.
      member.member = room->members[i];
      member.isLast = i == count - 1;
      out << member;
    }
  }
  return out;
}

// A counted label takes one count, so the people part is built as its own label and put in place
// of the placeholder.
QString rootText(qsizetype memberRows, qsizetype rooms) {
  QString text = getCountedLabel(QStringLiteral("all_members_and_rooms"), rooms);
  text.replace(QStringLiteral("{people}"), getCountedLabel(QStringLiteral("people_count"), memberRows));
  return text;
}

ParticipationRate involvement_rate_widgt(const QList<UserPtr>& members,
                                         const std::function<bool(const User&)>& countsAsTemporary) {
  ParticipationRate out;
  const qsizetype n = members.size();
  qsizetype t = 0;
  // A null member adds to the total but not to the temporary count, so it raises the rate. Without
  // a test function nobody is temporary.
  for (const UserPtr& m : members)
    if (m && countsAsTemporary && countsAsTemporary(*m)) ++t;
  // Whole-number arithmetic: the exact ceiling of the share in percent.
  out.rate = n == 0 ? 0 : int(((n - t) * 100 + n - 1) / n);
  // With 3 members and 1 temporary, (2 * 100 + 2) / 3 gives 67. Rounding up means 1 temporary in
  // 200 still shows 100%. Without temporary members the text stays empty.
  if (t > 0) out.text = u' ' + QString::number(out.rate) + u'%';
  // 70 and above is blue, 50 to 69 red and anything lower pink; an empty list has rate 0 and is
  // therefore pink.
  out.colour = QColor::fromRgba(out.rate >= 70 ? kRateBlue : out.rate >= 50 ? kRateRed : kRatePink);
  return out;
}

QString cutSubLine(const QString& text) {
  // Exactly 20 characters stay whole; 21 become the first 20 plus three dots.
  return text.size() > kSubLineLimit ? text.left(kSubLineLimit) + QStringLiteral("...") : text;
}

QString relationLabel(User& member) {
  QStringList students;
  QStringList staff;
  for (const UserPtr& related : member.userRelations()) {
    if (!related) continue;
    if (related->userType == QLatin1String("2")) students << getUserNameFromInfomation(related);
    if (related->userType == QLatin1String("1")) staff << getUserNameFromInfomation(related);
  }
  QString label;
  if (!students.isEmpty()) label = domain::relation_texts::guardianOf(students.join(u','));
  // Assigned last on purpose of precedence: when both kinds of relation exist, the staff label
  // replaces the student one.
  if (!staff.isEmpty()) label = domain::relation_texts::familyOf(staff.join(u','));
  return label;
}

MemberLines memberLines(User& member) {
  MemberLines out;
  out.temporary = isTemporaryMessage(member);
  const QString& type = member.userType;
  if (type == QLatin1String("1")) {
    out.name = member.userName + u' ' + member.userSubject;
    if (!member.userDept.isEmpty() && !member.userDuty.isEmpty()) {
      out.sub = member.userDept + QStringLiteral(" / ") + member.userDuty;
    } else {
      // At most one of the two is filled here, so the line shows that one, or nothing when both
      // are empty.
      out.sub = member.userDept.isEmpty() ? member.userDuty : member.userDept;
    }
  } else if (type == QLatin1String("2")) {
    out.name = member.userName;
    out.sub = gradeClassNumber(member);
  } else if (type == QLatin1String("3")) {
    out.name = member.userName + QStringLiteral(" (") +
               getLocalizedLabel(QStringLiteral("group_role_general")) + u')';
    out.sub = relationLabel(member);
  } else {
    out.name = member.userName + getLocalizedLabel(QStringLiteral("other_member_suffix"));
    out.sub = gradeClassNumber(member);
  }
  // Applied after all branches, so long relation labels and department lines are shortened by the
  // same limit.
  out.sub = cutSubLine(out.sub);
  return out;
}

}  // namespace tixo::admin::tree
