#pragma once
// HttpHelper's school data, device and service operations.

#include "api/http_api_client.h"
#include "api/http_helper_paths.h"

namespace tixo::api {

class HttpHelperSchool : public virtual HttpApiClient {
 public:
  using Path = HttpHelperPaths::Path;

 protected:
  HttpHelperSchool() = default;
};

}  // namespace tixo::api
