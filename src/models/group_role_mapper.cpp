#include "models/group_role_mapper.h"

#include "foundation/labels.h"

namespace tixo::models::group_role_mapper {

namespace {

// One row per group family: the keys for PRIMARY, MEMBER and ASSOCIATE.
struct FamilyKeys {
  RoleKeys primary;
  RoleKeys member;
  RoleKeys associate;
};

constexpr FamilyKeys kSchool = {
    {"group_role_teacher", "group_role_desc_teacher"},
    {"group_role_student", "group_role_desc_student"},
    {"group_role_general", "group_role_desc_general_guardian"},
};
constexpr FamilyKeys kCorp = {
    {"group_role_employee", "group_role_desc_employee"},
    {"group_role_staff", "group_role_desc_staff"},
    {"group_role_general", "group_role_desc_general_corp"},
};
constexpr FamilyKeys kChurch = {
    {"group_role_church_staff", "group_role_desc_church_staff"},
    {"group_role_believer", "group_role_desc_believer"},
    {"group_role_general", "group_role_desc_general_church"},
};
constexpr FamilyKeys kCommunity = {
    {"group_role_admin", "group_role_desc_admin"},
    {"group_role_member", "group_role_desc_member"},
    {"group_role_regular", "group_role_desc_regular"},
};
constexpr FamilyKeys kFamily = {
    {"group_role_family", "group_role_desc_family"},
    {"group_role_guest", "group_role_desc_guest"},
    {"group_role_other", "group_role_desc_other"},
};

const FamilyKeys& familyOf(GroupType groupType) {
  if (group_type::isSchoolOrAcademy(groupType)) return kSchool;
  switch (groupType) {
    case GroupType::CORP:
      return kCorp;
    case GroupType::CHURCH:
      return kChurch;
    case GroupType::FAMILY:
      return kFamily;
    default:
      return kCommunity;  // COMMUNITY and UNDEFINED
  }
}

}  // namespace

RoleKeys roleKeys(GroupType groupType, UserType userType) {
  const FamilyKeys& family = familyOf(groupType);
  switch (userType) {
    case UserType::PRIMARY:
      return family.primary;
    case UserType::MEMBER:
      return family.member;
    case UserType::ASSOCIATE:
      return family.associate;
  }
  return family.associate;
}

GroupUserRoleDisplay getGroupRoleDisplay(GroupType groupType, UserType userType) {
  const RoleKeys keys = roleKeys(groupType, userType);
  return {getLocalizedLabel(QString::fromLatin1(keys.label)),
          getLocalizedLabel(QString::fromLatin1(keys.description))};
}

}  // namespace tixo::models::group_role_mapper
