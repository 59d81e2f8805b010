#pragma once
// HttpEmotionHelper: the client of the reaction endpoints (messages and meals).

#include "api/http_api_client.h"

#include <array>

namespace tixo::api {

class HttpEmotionHelper : public HttpApiClient {
 public:
  HttpEmotionHelper() = default;

  struct Path {
    static constexpr char getemotion[] = "getemotion";
    static constexpr char setemotion[] = "setemotion";
  };

  static constexpr std::array<const char*, 2> kPaths = {Path::getemotion, Path::setemotion};
};

}  // namespace tixo::api
