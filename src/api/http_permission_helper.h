#pragma once
// HttpPermissionHelper: the client of the group role endpoints (list, assign,
// revoke). These paths carry their leading "/".

#include "api/http_api_client.h"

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
};

}  // namespace tixo::api
