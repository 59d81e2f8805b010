#pragma once
// The lines member lists show for a member's relations, in the user's
// language: whose guardian or family member someone is, and whom a linked
// account belongs to. Each takes the names as the list shows them.
//
//   guardianOf(u"이서준")            "이서준 의 보호자" / "Guardian of 이서준"
//   guardianOfStudents(u"이서준", 3)  "이서준 외 2명 학생 의 보호자"
//                                   / "Guardian of 이서준 and 2 other students"

#include <QString>

namespace tixo::domain::relation_texts {

// The guardian of the named student(s); the family of the named staff.
QString guardianOf(const QString& names);
QString familyOf(const QString& names);
// The guardian of `count` students, the first of them named (the others
// counted); with one student the same as guardianOf(first).
QString guardianOfStudents(const QString& first, qsizetype count);
// The linked user of `count` members, the first of them named.
QString linkedUserOf(const QString& first, qsizetype count);
// What follows a guardian's name in a title: " - 보호자" / " - Guardian".
QString guardianTitleSuffix();

}  // namespace tixo::domain::relation_texts
