#pragma once
// HttpHelper's rooms and read state operations.

#include "api/http_api_client.h"
#include "api/http_helper_paths.h"

namespace tixo::api {

class HttpHelperRooms : public virtual HttpApiClient {
 public:
  using Path = HttpHelperPaths::Path;

 protected:
  HttpHelperRooms() = default;
};

}  // namespace tixo::api
