#pragma once
// HttpPermissionHelper: the client of the group role endpoints (list, assign,
// revoke). These paths carry their leading "/". Its caller, the group editing
// page, grants and takes back the roles "admin" and "meal_admin".

#include "api/http_api_client.h"
#include "foundation/json.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <array>

namespace tixo::api {

class HttpPermissionHelper : public HttpApiClient {
 public:
  HttpPermissionHelper() = default;

  struct Path {
    static constexpr char assign[] = "/api/role/assign";
    static constexpr char revoke[] = "/api/role/revoke";
    static constexpr char list[] = "/api/role/list";
  };

  static constexpr std::array<const char*, 3> kPaths = {Path::assign, Path::revoke, Path::list};

  // The role entries of a group (maps with "ROLE" and "USER_CODE"). Empty on
  // a failed call or an answer without success; throws HttpAnswerError for a
  // 200 answer that is not a JSON object.
  QCoro::Task<QList<Json>> fetchGroupRoles(QString groupCode);

  // Grants a role; true when the server answered success. Note the argument
  // order: the granting user first, the group second.
  QCoro::Task<bool> assignGroupRole(QString grantBy, QString groupCode, QString role, QString userCode);

  // Takes a role back; true when the server answered success. Here the group
  // comes first and the revoking user second.
  QCoro::Task<bool> revokeGroupRole(QString groupCode, QString revokeBy, QString role, QString userCode);
};

}  // namespace tixo::api
