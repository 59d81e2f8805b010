#pragma once
// The rules the two member forms share: the new member's form of an
// invitation (InvitationInputForm) and a member's own update form
// (UserSelfUpdateForm). Which fields a group kind and a user type ask for,
// the grade choices, the required-entry checks, the role words and the
// objects each form hands on.

#include "foundation/json.h"
#include "models/group_type.h"
#include "models/model_user.h"

#include <QList>
#include <QString>

#include <optional>

namespace tixo::membership::member_form {

inline const QString kRequiredMessage = QStringLiteral("필수 입력항목입니다.");

// By the type's name: "SCH..." schools, "CORP..." companies, "CHURCH..."
// churches. Academies, communities, families and UNDEFINED are none.
bool isSchool(GroupType type);
bool isCorp(GroupType type);
bool isChurch(GroupType type);

struct Choice {
  QString label;
  QString value;
};
// Grades 1-3; 4-6 too for elementary and alternative schools; 4 too for
// universities.
QList<Choice> gradeItems(GroupType type);
// "비담임" (the empty value) before the student grades: a teacher without a
// class of their own.
QList<Choice> teacherGradeItems(GroupType type);

// The name of a group kind in the user's language ("중학교" in Korean);
// UNDEFINED has none, and reads "그룹" ("Group").
QString typeName(GroupType type);
// The role word of user type "1", "2" or any other ("3") in the group kind.
QString userTypeLabel(GroupType type, const QString& usertype);

// nullopt when the entry passes, else the message.
std::optional<QString> requiredText(const QString& text);
std::optional<QString> requiredChoice(const std::optional<QString>& choice);

// --- the invitation form ---

struct InvitationFields {
  bool grade = false;        // the student grade choice (required)
  bool classNumber = false;  // "반" and "번호" (optional)
  bool department = false;   // "부서", "직책"
  bool subject = false;      // "과목"
};
InvitationFields invitationFields(GroupType type, const QString& usertype);

struct InvitationValues {
  QString username;
  QString usertype;
  std::optional<QString> grade;
  QString userclass;
  QString usernumber;
  QString userdept;
  QString userduty;
  QString usersubject;
};
// The nine members in order, every text trimmed; "usertype" "3" when empty;
// "usergrade" null without a grade; "userdescription" always empty.
tixo::Json invitationResult(const InvitationValues& values);

// --- the self-update form ---

struct SelfUpdateFields {
  bool studentBlock = false;    // grade, class, number: all required
  bool teacherBlock = false;    // department, duty, subject, grade (with "비담임"), class: optional
  bool departmentOnly = false;  // companies and churches: department and duty
};
SelfUpdateFields selfUpdateFields(GroupType type, const QString& usertype);

struct SelfUpdateValues {
  QString username;
  QString userdesc;
  std::optional<QString> grade;
  QString userclass;
  QString usernumber;
  QString userdept;
  QString userduty;
  QString subject;
};
// "groupcode" and "usercode", then each value that differs (both sides
// trimmed) from the record, trimmed; school values only in school groups.
// With canEdit false only the two codes remain.
tixo::Json selfUpdateChanges(const User& record, const QString& groupcode, GroupType type,
                             const SelfUpdateValues& values, bool canEdit);
// Whether the object holds anything besides the two codes.
bool hasUpdates(const tixo::Json& changes);
// Writes the changed members back into the record (the trimmed values).
void applyChanges(User& record, const tixo::Json& changes);

}  // namespace tixo::membership::member_form
