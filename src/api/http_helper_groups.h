#pragma once
// HttpHelper's groups and invitations operations.

#include "api/http_api_client.h"
#include "api/http_helper_paths.h"

namespace tixo::api {

class HttpHelperGroups : public virtual HttpApiClient {
 public:
  using Path = HttpHelperPaths::Path;

 protected:
  HttpHelperGroups() = default;
};

}  // namespace tixo::api
