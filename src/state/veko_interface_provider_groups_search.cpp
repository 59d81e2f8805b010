// The members' search texts, the support member's record and the member
// search that the pickers share.

#include "domain/display_names.h"
#include "foundation/chosung.h"
#include "foundation/settings.h"
#include "models/group_role_mapper.h"
#include "models/group_type.h"
#include "state/veko_interface_provider.h"

#include <QStringList>

namespace {

// Role words by user type: "1" names the PRIMARY role, "2" MEMBER, "3"
// ASSOCIATE. Any other type (the empty type, the support member's "0")
// adds no role words.
std::optional<UserType> roleOf(const QString& userType) {
  if (userType == QLatin1String("1")) return UserType::PRIMARY;
  if (userType == QLatin1String("2")) return UserType::MEMBER;
  if (userType == QLatin1String("3")) return UserType::ASSOCIATE;
  return std::nullopt;
}

QString roleWord(GroupType groupType, UserType role) {
  return tixo::models::group_role_mapper::getGroupRoleDisplay(groupType, role).label;
}

// Each name followed by a blank, without separator.
QString namesOf(const QList<UserPtr>& users) {
  QString out;
  for (const UserPtr& u : users) out += u->userName + u' ';
  return out;
}

// The linked-member words of teachers and guardians: students after the
// guardian words, everybody else after the family and link words; each part
// only when it has names.
QString schoolRelationWords(const QList<UserPtr>& related) {
  QList<UserPtr> students;
  QList<UserPtr> others;
  for (const UserPtr& u : related) (u->userType == QLatin1String("2") ? students : others).append(u);
  QString out;
  if (!students.isEmpty()) out += QStringLiteral("학부모 보호자 ") + namesOf(students);
  if (!others.isEmpty()) {
    out += QStringLiteral("가족 연계 연계사용자 관계 관계사용자 연결 연결사용자 ") + namesOf(others);
  }
  return out;
}

// "<grade>학년 <class>반 " then the same joined: "<grade>학년<class>반 ".
QString gradeClassWords(const QString& grade, const QString& paddedClass) {
  return grade + QStringLiteral("학년 ") + paddedClass + QStringLiteral("반 ") + grade +
         QStringLiteral("학년") + paddedClass + QStringLiteral("반 ");
}

// Widths the class and number take in the search text, so that "3학년 02반
// 007번" is found however the user types it.
constexpr int kClassWidth = 2;
constexpr int kNumberWidth = 3;

}  // namespace

QString VEKO_INTERFACE_PROVIDER::genSearchingTable(const GroupMain& group, User& user) {
  QString text = group.groupName + u' ' + user.userName + u' ';
  const std::optional<UserType> role = roleOf(user.userType);
  if (!role) return text;

  const QString grade = user.userGrade;
  const QString paddedClass = user.userClass.rightJustified(kClassWidth, u'0');
  const QString paddedNumber = user.userNumber.rightJustified(kNumberWidth, u'0');

  if (!tixo::models::group_type::isSchoolOrAcademy(group.type)) {
    text += roleWord(group.type, *role) + u' ' + user.userDept + u' ' + user.userDuty + u' ';
    const QList<UserPtr> related = user.userRelations();
    if (!related.isEmpty()) text += QStringLiteral("연계사용자 ") + namesOf(related);
    return text;
  }

  switch (*role) {
    case UserType::PRIMARY: {  // teachers and staff
      text += roleWord(group.type, *role) + u' ' + user.userDept + u' ' + user.userDuty + u' ';
      const QString& subject = user.userSubject;
      if (user.userGrade.isEmpty() || user.userClass.isEmpty()) {
        if (!subject.isEmpty())
          text += QStringLiteral("교사 교과교사 교과선생님 선생님 평교사 ") + subject + u' ';
      } else if (subject.isEmpty()) {
        text += QStringLiteral("교사 선생님 담임 ") + gradeClassWords(grade, paddedClass);
      } else {
        text += QStringLiteral("교사 교과교사 교과선생님 선생님 담임 담임선생님 ") + subject + u' ' +
                gradeClassWords(grade, paddedClass);
      }
      text += schoolRelationWords(user.userRelations());
      break;
    }
    case UserType::MEMBER:  // students
      text += roleWord(group.type, *role) + u' ' + grade + QStringLiteral("학년 ") + paddedClass +
              QStringLiteral("반 ") + paddedNumber + QStringLiteral("번 ") + grade + QStringLiteral("학년") +
              paddedClass + QStringLiteral("반") + paddedNumber + QStringLiteral("번 ");
      break;
    case UserType::ASSOCIATE:  // guardians
      text += roleWord(group.type, *role) + u' ' + schoolRelationWords(user.userRelations());
      break;
  }
  return text;
}

UserPtr VEKO_INTERFACE_PROVIDER::supportUser(const QString& groupcode) {
  // The address and the picture are the service's own, kept in the settings
  // (supportEmail, supportUserImage); both are empty when not configured.
  tixo::Json map = tixo::Json::object();
  map["email"] = tixo::settings().value(QStringLiteral("supportEmail")).toStdString();
  map["groupcode"] = groupcode.toStdString();
  map["usercode"] = "1";
  map["username"] = "벤지기";
  map["userdesc"] = "이용 불편신고는 저에게 메시지를 남겨주세요.";
  map["userimage"] = tixo::settings().value(QStringLiteral("supportUserImage")).toStdString();
  map["usertype"] = "0";
  map["userrelations"] = tixo::Json::array();
  for (const char* key : {"userimagebg", "userdept", "subject", "usergrade", "userclass", "usernumber",
                          "userinserttime", "usermodifytime"}) {
    map[key] = "";
  }
  return User::fromJson(map);
}

bool VEKO_INTERFACE_PROVIDER::memberMatchesWord(const User& user, const QString& word) {
  const QString needle = word.toLower();
  const QString haystack = (getUserNameFromInfomation(user) + user.searching_table).toLower();
  if (haystack.contains(needle)) return true;
  return CHO_HANGUL::matchesByCho(user.userName.toLower(), needle);
}

QList<UserPtr> VEKO_INTERFACE_PROVIDER::searchMembers(const QList<UserPtr>& members, const QString& query) {
  const QStringList words = query.split(u' ', Qt::SkipEmptyParts);
  QList<UserPtr> kept;
  for (const UserPtr& u : members) {
    if (!u) continue;
    bool all = true;
    for (const QString& w : words) {
      if (!memberMatchesWord(*u, w)) {
        all = false;
        break;
      }
    }
    if (all) kept.append(u);
  }
  return kept;
}
