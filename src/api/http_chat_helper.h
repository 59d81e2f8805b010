#pragma once
// HttpChatHelper: the client of the chat endpoints (the gzip message list,
// storing a message, room articles).

#include "api/http_api_client.h"

#include <array>

namespace tixo::api {

class HttpChatHelper : public HttpApiClient {
 public:
  HttpChatHelper() = default;

  struct Path {
    static constexpr char getchat2Gzip[] = "getchat2Gzip";
    static constexpr char setchatonly[] = "setchatonly";
    static constexpr char setchatarticle[] = "setchatarticle";
    static constexpr char getarticles[] = "getarticles";
  };

  static constexpr std::array<const char*, 4> kPaths = {Path::getchat2Gzip, Path::setchatonly,
                                                        Path::setchatarticle, Path::getarticles};
};

}  // namespace tixo::api
