#pragma once
// GroupType: the kind of a group, and GroupTypeConverter, which reads the
// server's type codes. The order of the values is fixed: screens and stored
// choices rely on the index.

#include <QString>

#include <array>
#include <string_view>

enum class GroupType {
  SCH_ELEMENTARY = 0,
  SCH_MIDDLE = 1,
  SCH_HIGH = 2,
  SCH_ALTERNATIVE = 3,
  SCH_UNIVERSITY = 4,
  SCH_INTERNATIONAL = 5,
  EDU_ACADEMY = 6,
  CORP = 7,
  CHURCH = 8,
  COMMUNITY = 9,
  FAMILY = 10,
  UNDEFINED = 11,
};

namespace tixo::models::group_type {

// Every value, in declaration order.
inline constexpr std::array<GroupType, 12> kAll = {
    GroupType::SCH_ELEMENTARY,  GroupType::SCH_MIDDLE,     GroupType::SCH_HIGH,
    GroupType::SCH_ALTERNATIVE, GroupType::SCH_UNIVERSITY, GroupType::SCH_INTERNATIONAL,
    GroupType::EDU_ACADEMY,     GroupType::CORP,           GroupType::CHURCH,
    GroupType::COMMUNITY,       GroupType::FAMILY,         GroupType::UNDEFINED,
};

// The value's name ("SCH_HIGH"): its JSON form.
std::string_view name(GroupType type);
QString nameText(GroupType type);
// "GroupType." followed by the name: its text form.
QString toString(GroupType type);

// The school kinds and academies (SCH_ELEMENTARY to SCH_INTERNATIONAL and
// EDU_ACADEMY), whose members are teachers, students and guardians.
bool isSchoolOrAcademy(GroupType type);

}  // namespace tixo::models::group_type

class GroupTypeConverter {
 public:
  // The server codes that read as a value, in table order: "SCH_ACADEMY" and
  // "EDU_ACADEMY" for EDU_ACADEMY, "UNDEFINED" and "default" for UNDEFINED,
  // the value's name and an empty second entry for every other value.
  static std::array<std::string_view, 2> serverCodes(GroupType type);

  // The value of a server code: the code is trimmed, then compared exactly
  // (case-sensitive) with the server codes of every value in order. Throws
  // tixo::RecordError("Invalid group type code: " + code as passed) for a
  // code that matches none.
  static GroupType fromServerCode(const QString& code);
};
