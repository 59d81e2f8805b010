#pragma once
// The words under which each role class of a member is shown in a group of
// each kind: teacher / student / general in schools and academies, executive
// / staff / general in companies, and so on. Both texts come localized from
// the label table at the time of the call.

#include "models/group_type.h"
#include "models/model_user.h"

#include <QString>

struct GroupUserRoleDisplay {
  QString label;        // the role word
  QString description;  // its explanation
};

namespace tixo::models::group_role_mapper {

// The label-table keys of a role's word and explanation.
struct RoleKeys {
  const char* label;
  const char* description;
};
RoleKeys roleKeys(GroupType groupType, UserType userType);

// The localized word and explanation of a role class in a group kind.
GroupUserRoleDisplay getGroupRoleDisplay(GroupType groupType, UserType userType);

}  // namespace tixo::models::group_role_mapper

using tixo::models::group_role_mapper::getGroupRoleDisplay;
