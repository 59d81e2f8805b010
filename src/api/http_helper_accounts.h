#pragma once
// HttpHelper's accounts and users operations.

#include "api/http_api_client.h"
#include "api/http_helper_paths.h"

namespace tixo::api {

class HttpHelperAccounts : public virtual HttpApiClient {
 public:
  using Path = HttpHelperPaths::Path;

 protected:
  HttpHelperAccounts() = default;
};

}  // namespace tixo::api
