/*
 * Builds a member's label in two choices: the current group's kind selects the school, family or
 * organisation layout, and within a layout the member's userType selects the details. The group is
 * read through model_hooks on each call, so the same user can get another label once the current
 * group changes. The helpers join fields without checking each for emptiness, and the final trim
 * in getUserNameFromInfomation clears what is left at the ends.
 */
#include "domain/display_names.h"

#include "foundation/labels.h"
#include "models/group_type.h"
#include "models/model_group.h"
#include "models/model_group_hooks.h"

namespace tixo::foundation::lib_veko_data_foundation {

namespace {

enum class Word { Teacher, Student, Default, Other };

Word wordOf(const User& user) {
  const QString& t = user.userType;
  if (t == QLatin1StringView("1")) return Word::Teacher;
  if (t == QLatin1StringView("2")) return Word::Student;
  if (t == QLatin1StringView("3")) return Word::Default;
  return Word::Other;  // relation, bot and unknown show the name alone
}

// "default" members: the department on the detail line when there is one.
QString defaultMemberName(const User& u, const QString& sep) {
  if (!u.userDept.isEmpty()) return u.userName + sep + u.userDept;
  return u.userName;
}

// With department and duty both empty this yields the name followed by a blank and the separator,
// which the caller's trim removes.
QString deptAndDuty(const User& u, const QString& sep) {
  return u.userName + u' ' + u.userDept + sep + u.userDuty;
}

QString schoolName(const User& u, const QString& sep) {
  switch (wordOf(u)) {
    case Word::Teacher:
      // The most specific details win: a grade gives "Kim Math 3-2", a subject alone "Kim Math",
      // and with neither the department and duty are used.
      if (!u.userGrade.isEmpty()) {
        return u.userName + u' ' + u.userSubject + sep + u.userGrade + u'-' + u.userClass;
      }
      if (!u.userSubject.isEmpty()) return u.userName + sep + u.userSubject;
      return deptAndDuty(u, sep);
    case Word::Student:
      return u.userName + sep + u.userGrade + u'-' + u.userClass + u'-' + u.userNumber;
    case Word::Default:
      return defaultMemberName(u, sep);
    case Word::Other:
      break;
  }
  return u.userName;
}

// Companies, churches, communities and groups without a kind.
QString organisationName(const User& u, const QString& sep) {
  switch (wordOf(u)) {
    case Word::Teacher:
    case Word::Student:
      return deptAndDuty(u, sep);
    case Word::Default:
      return defaultMemberName(u, sep);
    case Word::Other:
      break;
  }
  return u.userName;
}

}  // namespace

// Keeps "relation" and "0" apart, which wordOf folds into Word::Other because they make no
// difference to the label.
QString getUserTypeENGCodeName(const User& user) {
  const QString& t = user.userType;
  if (t == QLatin1StringView("1")) return QStringLiteral("teacher");
  if (t == QLatin1StringView("2")) return QStringLiteral("student");
  if (t == QLatin1StringView("3")) return QStringLiteral("default");
  if (t == QLatin1StringView("relation")) return QStringLiteral("relation");
  if (t == QLatin1StringView("0")) return QStringLiteral("bot");
  return QStringLiteral("unknown");
}

QString getUserNameFromInfomation(const User* user, bool isTinyWidget) {
  if (!user) return getLocalizedLabel(QStringLiteral("unknown_user"));
  const QString sep = isTinyWidget ? QStringLiteral("\n") : QStringLiteral(" ");
  const GroupMainPtr group = models::model_hooks::fnCurrentGroupInfo();
  // Without a current group the kind is UNDEFINED, which ends in the organisation layout below.
  const GroupType kind = group ? group->type : GroupType::UNDEFINED;

  QString name;
  if (models::group_type::isSchoolOrAcademy(kind)) {
    name = schoolName(*user, sep);
  } else if (kind == GroupType::FAMILY) {
    name = user->userName;
  } else {
    name = organisationName(*user, sep);
  }
  return name.trimmed();
}

}  // namespace tixo::foundation::lib_veko_data_foundation
