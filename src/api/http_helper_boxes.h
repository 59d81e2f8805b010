#pragma once
// HttpHelper's boxes by code operations.

#include "api/http_api_client.h"
#include "api/http_helper_paths.h"

namespace tixo::api {

class HttpHelperBoxes : public virtual HttpApiClient {
 public:
  using Path = HttpHelperPaths::Path;

 protected:
  HttpHelperBoxes() = default;
};

}  // namespace tixo::api
