/*
 * Turns a member, the viewer and both relation lists into finished texts, colours and a mark,
 * without touching any widget or keeping state. The order of the steps matters: the extra words
 * are taken from the display name first, the guardian branch may then extend that name and replace
 * the description, and only after that are the two visible lines chosen. The mark comes last and
 * depends on the flags set at the start.
 */
#include "widgets/user_item_facts.h"

#include "domain/relation_texts.h"
#include "foundation/labels.h"

namespace tixo::widgets {

namespace {

constexpr QRgb kMeCircle = 0xFF000000u;
constexpr QRgb kMarkIcon = 0xFFEEEEEEu;
constexpr QRgb kHeartCircle = 0xFFEFEFEFu;
constexpr QRgb kHeartIcon = 0xFFFF5500u;
constexpr QRgb kGuardianCircle = 0xFFFF8A00u;
constexpr QRgb kOtherCircle = 0xFF0095FFu;

// The string is built on first use and then shared, so no QString has to be constructed during
// static initialisation.
const QString& kTeacher() {
  static const QString v = QStringLiteral("1");
  return v;
}
const QString& kStudent() {
  static const QString v = QStringLiteral("2");
  return v;
}
const QString& kGuardian() {
  static const QString v = QStringLiteral("3");
  return v;
}

}  // namespace

TinyUserFacts tinyUserFacts(const User& u, const QList<UserPtr>& uRelations, const User& me,
                            const QList<UserPtr>& meRelations,
                            const std::function<QString(const User&)>& displayName) {
  TinyUserFacts f;
  for (const UserPtr& r : meRelations) {
    // Null entries are skipped, and one matching code is enough.
    if (r && r->userCode == u.userCode) f.relatedToMe = true;
  }
  f.isMe = u.userCode == me.userCode;
  f.displayName = displayName(u);
  QString extras = f.displayName;
  // Each occurrence of the user name is cut out: "Kim (Math)" with user name "Kim" leaves "
  // (Math)", trimmed further down.
  if (!u.userName.isEmpty()) extras.replace(u.userName, QString());

  f.nameColor = QColor::fromRgba(kTinyNameColor);
  f.descriptionColor = QColor::fromRgba(kTinyDescriptionColor);
  f.description = u.userDesc;

  const bool teacherSeesGuardian = me.userType == kTeacher() && u.userType == kGuardian();
  if (teacherSeesGuardian) {
    QList<UserPtr> relations;
    // Null entries are dropped first, so first() can be dereferenced and the counts cover real
    // members only.
    for (const UserPtr& r : uRelations) {
      if (r) relations << r;
    }
    QList<UserPtr> students;
    for (const UserPtr& r : relations) {
      if (r->userType == kStudent()) students << r;
    }
    f.nameColor = QColor::fromRgba(kTinyGuardianNameColor);
    // Students take precedence over other relations: for a guardian followed by students A and B,
    // the text names A with a count of 2.
    if (!students.isEmpty()) {
      const QString first = displayName(*students.first());
      f.description = domain::relation_texts::guardianOfStudents(first, students.size());
      f.displayName += domain::relation_texts::guardianTitleSuffix();
    } else if (!relations.isEmpty()) {
      const QString first = displayName(*relations.first());
      const QString linked = getLocalizedLabel(QStringLiteral("linked_user"));
      f.description = domain::relation_texts::linkedUserOf(first, relations.size());
      f.displayName += QStringLiteral(" - ") + linked;
    } else {
      f.description = getLocalizedLabel(QStringLiteral("no_registered_children_or_linked_users"));
      f.descriptionColor = QColor::fromRgba(kTinyWarningColor);
    }
  }

  // A user name of spaces only counts as blank, but one that is shown keeps its own spacing.
  f.nameLine = u.userName.trimmed().isEmpty() ? f.displayName : u.userName;
  // The extra words come from the display name before a guardian suffix.
  f.descriptionLine = extras.trimmed().isEmpty() ? f.description : extras.trimmed();

  const bool marked = f.relatedToMe || f.isMe || (me.userType == kTeacher() && u.userType != kTeacher());
  if (marked) {
    if (f.isMe) {
      f.mark = TinyUserMark::me;
      f.markCircle = QColor::fromRgba(kMeCircle);
      f.markIcon = QColor::fromRgba(kMarkIcon);
    } else if (!uRelations.isEmpty()) {
      if (f.relatedToMe) {
        f.mark = TinyUserMark::heart;
        f.markCircle = QColor::fromRgba(kHeartCircle);
        f.markIcon = QColor::fromRgba(kHeartIcon);
      } else {
        // The list is not empty here, so the last choice, group, means three or more.
        const auto n = uRelations.size();
        f.mark = n == 1 ? TinyUserMark::onePerson : n == 2 ? TinyUserMark::twoPersons : TinyUserMark::group;
        f.markCircle = QColor::fromRgba(u.userType == kGuardian() ? kGuardianCircle : kOtherCircle);
        f.markIcon = QColor::fromRgba(kMarkIcon);
      }
    }
  }
  return f;
}

}  // namespace tixo::widgets
