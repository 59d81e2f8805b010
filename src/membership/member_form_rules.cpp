/*
 * Works out which fields, grade choices and labels the two member forms get for a group kind and
 * user type, and turns the entries into JSON. Kinds are told apart by the text of the type's name,
 * so the school rules hang on its prefix. A self-update goes in three steps: selfUpdateChanges
 * builds the differences, hasUpdates tells whether there are any, and applyChanges copies them
 * into a record. These three share their key names, so a key renamed in one must be renamed in the
 * others.
 */
#include "membership/member_form_rules.h"

#include "foundation/labels.h"
#include "models/group_role_mapper.h"

namespace tixo::membership::member_form {

using tixo::Json;

namespace {

QString nameOf(GroupType type) { return models::group_type::nameText(type); }

std::string utf8(const QString& text) { return text.toStdString(); }

}  // namespace

bool isSchool(GroupType type) { return nameOf(type).startsWith(QLatin1String("SCH")); }
bool isCorp(GroupType type) { return nameOf(type).startsWith(QLatin1String("CORP")); }
bool isChurch(GroupType type) { return nameOf(type).startsWith(QLatin1String("CHURCH")); }

// The upper grade comes from words inside the type's name. A university gets 4, so its values run
// "1" to "4"; a name that matches no test, such as a middle school's or a company's, keeps 3.
QList<Choice> gradeItems(GroupType type) {
  QList<Choice> out;
  const QString name = nameOf(type);
  int last = 3;
  if (name.contains(QLatin1String("ELEMENTARY")) || name.contains(QLatin1String("ALTERNATIVE"))) {
    last = 6;
  } else if (name.contains(QLatin1String("UNIVERSITY"))) {
    last = 4;
  }
  // Only the label is localized. The value stays the bare number, so what is stored does not
  // depend on the user's language.
  for (int grade = 1; grade <= last; ++grade)
    out.append({getLocalizedLabel(QStringLiteral("grade_choice"))
                    .replace(QStringLiteral("{n}"), QString::number(grade)),
                QString::number(grade)});
  return out;
}

QList<Choice> teacherGradeItems(GroupType type) {
  // The empty value equals having made no choice once it reaches selfUpdateChanges, where a
  // missing grade also becomes an empty string.
  QList<Choice> out{{QStringLiteral("비담임"), QString()}};
  out.append(gradeItems(type));
  return out;
}

namespace {

// The table's key of a group type's name (its Korean name).
QString typeNameKey(GroupType type) {
  // There is no default branch, so a compiler can warn when a new kind is not handled. UNDEFINED
  // leaves the switch and gets the general word below it.
  switch (type) {
    case GroupType::SCH_ELEMENTARY:
      return QStringLiteral("초등학교");
    case GroupType::SCH_MIDDLE:
      return QStringLiteral("중학교");
    case GroupType::SCH_HIGH:
      return QStringLiteral("고등학교");
    case GroupType::SCH_ALTERNATIVE:
      return QStringLiteral("대안학교");
    case GroupType::SCH_UNIVERSITY:
      return QStringLiteral("대학교");
    case GroupType::SCH_INTERNATIONAL:
      return QStringLiteral("국제학교");
    case GroupType::EDU_ACADEMY:
      return QStringLiteral("학원");
    case GroupType::CORP:
      return QStringLiteral("기업");
    case GroupType::CHURCH:
      return QStringLiteral("교회");
    case GroupType::COMMUNITY:
      return QStringLiteral("커뮤니티");
    case GroupType::FAMILY:
      return QStringLiteral("가족모임");
    case GroupType::UNDEFINED:
      break;
  }
  return QStringLiteral("그룹");
}

}  // namespace

QString typeName(GroupType type) { return getLocalizedLabel(typeNameKey(type)); }

QString userTypeLabel(GroupType type, const QString& usertype) {
  return getGroupRoleDisplay(type, models::model_user::userTypeFromText(usertype)).label;
}

// A text of blanks alone counts as empty.
std::optional<QString> requiredText(const QString& text) {
  if (text.trimmed().isEmpty()) return kRequiredMessage;
  return std::nullopt;
}

// Only the presence of a choice is tested, so a chosen item whose value is empty passes.
std::optional<QString> requiredChoice(const std::optional<QString>& choice) {
  if (!choice) return kRequiredMessage;
  return std::nullopt;
}

// Fields not set here stay false, so a pair without a rule asks for nothing extra. User type "2"
// in a university gets the grade without class and number; in a church it gets none of the four.
InvitationFields invitationFields(GroupType type, const QString& usertype) {
  InvitationFields f;
  if (usertype == QLatin1String("2")) {
    if (isCorp(type)) {
      f.department = true;
    } else if (isSchool(type)) {
      f.grade = true;
      f.classNumber = !nameOf(type).contains(QLatin1String("UNIVERSITY"));
    }
  } else if (usertype == QLatin1String("1")) {
    if (isCorp(type) || isChurch(type)) {
      f.department = true;
    } else if (isSchool(type)) {
      f.department = true;
      f.subject = true;
    }
  }
  return f;
}

// Every key is written whichever fields the form showed, so a hidden field goes out as an empty
// text.
Json invitationResult(const InvitationValues& v) {
  Json out = Json::object();
  out["username"] = utf8(v.username.trimmed());
  out["userdescription"] = "";
  const QString type = v.usertype.trimmed();
  out["usertype"] = utf8(type.isEmpty() ? QStringLiteral("3") : type);
  // Null marks a missing grade, unlike the other entries, which become empty texts.
  out["usergrade"] = v.grade ? Json(utf8(*v.grade)) : Json(nullptr);
  out["userclass"] = utf8(v.userclass.trimmed());
  out["usernumber"] = utf8(v.usernumber.trimmed());
  out["userdept"] = utf8(v.userdept.trimmed());
  out["userduty"] = utf8(v.userduty.trimmed());
  out["usersubject"] = utf8(v.usersubject.trimmed());
  return out;
}

// The user type matters only in schools: type "3" there gets no block, while in a company or
// church any type gets department and duty.
SelfUpdateFields selfUpdateFields(GroupType type, const QString& usertype) {
  SelfUpdateFields f;
  if (isSchool(type)) {
    f.studentBlock = usertype == QLatin1String("2");
    f.teacherBlock = usertype == QLatin1String("1");
  } else if (isCorp(type) || isChurch(type)) {
    f.departmentOnly = true;
  }
  return f;
}

Json selfUpdateChanges(const User& record, const QString& groupcode, GroupType type,
                       const SelfUpdateValues& v, bool canEdit) {
  Json out = Json::object();
  out["groupcode"] = utf8(groupcode);
  out["usercode"] = utf8(record.userCode);
  if (!canEdit) return out;
  // A held "Kim " against an entered "Kim" adds no key. An entry cleared to "" against a held
  // "Kim" adds the key with "", which is how a value gets erased.
  const auto compare = [&out](const char* key, const QString& now, const QString& held) {
    if (now.trimmed() != held.trimmed()) out[key] = utf8(now.trimmed());
  };
  compare("username", v.username, record.userName);
  compare("userdesc", v.userdesc, record.userDesc);
  if (isSchool(type)) {
    compare("usergrade", v.grade.value_or(QString()), record.userGrade);
    compare("userclass", v.userclass, record.userClass);
    compare("usernumber", v.usernumber, record.userNumber);
  }
  // These are compared for every group kind, shown or not. A caller must fill hidden fields with
  // the record's values, or an empty one is taken as an erasure.
  compare("userdept", v.userdept, record.userDept);
  compare("userduty", v.userduty, record.userDuty);
  compare("subject", v.subject, record.userSubject);
  return out;
}

bool hasUpdates(const Json& changes) {
  for (const auto& [key, value] : changes.items()) {
    if (key != "groupcode" && key != "usercode") return true;
  }
  return false;
}

// A key that is absent or not a string leaves its field as it was, so a partial object is fine.
// The two codes are never taken over.
void applyChanges(User& record, const Json& changes) {
  const auto take = [&changes](const char* key, QString& field) {
    const auto it = changes.find(key);
    if (it != changes.end() && it->is_string()) field = QString::fromStdString(it->get<std::string>());
  };
  take("username", record.userName);
  take("userdesc", record.userDesc);
  take("usergrade", record.userGrade);
  take("userclass", record.userClass);
  take("usernumber", record.userNumber);
  take("userdept", record.userDept);
  take("userduty", record.userDuty);
  take("subject", record.userSubject);
}

}  // namespace tixo::membership::member_form
