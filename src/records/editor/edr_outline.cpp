/*
 * Turns the flat record pools into the single depth-first list of rows the editor shows: a tab,
 * its sections, their activities, and the members under each activity. Parents and children are
 * matched only by code, so a record whose parent is left out never appears. buildRows filters tabs
 * and members first, groups the notes by activity and student, then walks down the tree.
 */
#include "records/editor/edr_outline.h"

#include <QHash>
#include "foundation/labels.h"

#include <algorithm>

namespace tixo::records::editor::edr_editor {

namespace {

// By display order, then code (whole-number codes in their numeric order,
// before the others), as the tab list orders.
template <typename Ptr>
void sortOutline(QList<Ptr>& list) {
  std::stable_sort(list.begin(), list.end(), [](const Ptr& a, const Ptr& b) {
    if (a->displayorder != b->displayorder) return a->displayorder < b->displayorder;
    // Numeric codes compare as numbers, so "2" comes before "10", and "10" before "a1". Codes of
    // equal value, such as "7" and "07", tie and keep their pool order.
    bool aNum = false;
    bool bNum = false;
    const qlonglong an = a->no.toLongLong(&aNum);
    const qlonglong bn = b->no.toLongLong(&bNum);
    if (aNum != bNum) return aNum;
    if (aNum) return an < bn;
    return a->no < b->no;
  });
}

template <typename Ptr>
QList<Ptr> childrenOf(const QList<Ptr>& pool, const QString& parent) {
  QList<Ptr> out;
  for (const Ptr& r : pool) {
    if (r && !r->no.isEmpty() && !r->isDeleted() && r->parentcode == parent) out << r;
  }
  sortOutline(out);
  return out;
}

// The separator keeps pairs apart: without it, activity "1" with student "23" and activity "12"
// with student "3" would share the key "123".
QString key(const QString& activity, const QString& student) {
  return activity + QLatin1Char('\x1f') + student;
}

}  // namespace

Sources processHolders() {
  return {&EDR_TAB_INSTANCE(), &EDR_SECTION_INSTANCE(), &EDR_ACTIVITY_INSTANCE(),
          &EDR_ACTIVITY_CONTENT_INSTANCE(), &EDR_USER_INSTANCE()};
}

QString memberSubtitle(const EdrUser& member) {
  QStringList parts;
  const auto add = [&parts](const QString& value, const char* key) {
    if (!value.isEmpty())
      parts << getLocalizedLabel(QString::fromLatin1(key)).replace(QStringLiteral("{n}"), value);
  };
  add(member.usergrade, "grade_of_member");
  add(member.userclass, "class_of_member");
  add(member.usernumber, "number_of_member");
  return parts.join(QLatin1Char(' '));
}

QList<Row> buildRows(const QString& edrCode, const Sources& from) {
  QList<Row> rows;
  // A missing holder gives a list with no rows at all, not even the empty row.
  if (!from.tabs || !from.sections || !from.activities || !from.notes || !from.members) return rows;
  QList<EdrTabPtr> tabs;
  for (const EdrTabPtr& t : from.tabs->tabList()) {
    if (t && !t->no.isEmpty() && !t->isDeleted() && t->parentcode == edrCode) tabs << t;
  }
  QList<EdrUserPtr> members;
  for (const EdrUserPtr& m : from.members->userList()) {
    if (m && !m->usercode.isEmpty() && m->del_yn == QLatin1String("N") && m->edrcode == edrCode) members << m;
  }
  // The notes of each activity and student, sorted once.
  QHash<QString, QList<EdrActivityContentPtr>> notesOf;
  // Notes are not checked against the document here; the later lookup by activity and member code
  // drops those that don't belong.
  for (const EdrActivityContentPtr& n : from.notes->pool) {
    if (!n || n->isDeleted() || n->activitycode.isEmpty()) continue;
    notesOf[key(n->activitycode, n->studentusercode)] << n;
  }
  for (auto it = notesOf.begin(); it != notesOf.end(); ++it) {
    std::stable_sort(it->begin(), it->end(),
                     [](const EdrActivityContentPtr& a, const EdrActivityContentPtr& b) {
                       return a->displayorder < b->displayorder;
                     });
  }
  for (const EdrTabPtr& tab : tabs) {
    rows.append(Row{Row::Kind::tab, tab->no, tab->title, {}, {}, {}});
    for (const EdrSectionPtr& section : childrenOf(from.sections->pool, tab->no)) {
      rows.append(Row{Row::Kind::section, section->no, section->title, {}, {}, {}});
      for (const EdrActivityPtr& activity : childrenOf(from.activities->pool, section->no)) {
        rows.append(Row{Row::Kind::activity, activity->no, activity->title, {}, {}, {}});
        for (const EdrUserPtr& member : members) {
          Row row{Row::Kind::member,       activity->no,
                  member->username,        member->usercode,
                  memberSubtitle(*member), {}};
          // value() yields an empty list for an unknown key, so a member without notes still gets
          // a row.
          for (const EdrActivityContentPtr& n : notesOf.value(key(activity->no, member->usercode)))
            row.notes << n->content;
          rows.append(std::move(row));
        }
      }
    }
  }
  // Each kept tab adds a row, so this is reached only without tabs; a default Row has Kind::empty.
  if (rows.isEmpty()) rows.append(Row{});
  return rows;
}

}  // namespace tixo::records::editor::edr_editor
