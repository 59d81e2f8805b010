#pragma once
// The group roles family.
//   GET  /api/role/list?target_type=group&target_code=N:
//        {"success": true, "data": [{"ROLE", "USER_CODE", "TARGET_TYPE",
//        "TARGET_CODE", "GRANT_BY"}, ...]}
//   POST /api/role/assign (JSON target_type, target_code, user_code, role,
//        grant_by): {"success": true}
//   POST /api/role/revoke (JSON target_type, target_code, user_code, role,
//        revoke_by): {"success": true} when the role was held, else false
// Roles are "admin" and "meal_admin"; others are refused with 400. Only an
// administrator of the group changes its roles: the caller, whom grant_by
// and revoke_by name (or they name nobody); anyone else is refused with 403
// {"success": false}. The list is public.

#include "families/service_context.h"

#include <QString>

namespace tixo::service {

bool registerRolesFamily(ServiceContext& context, QString* error);

}  // namespace tixo::service
