#pragma once
// HttpBoxHelper: the client of the box endpoints (saving, updating and
// sending boxes, answers, and the gzip box and response lists).

#include "api/http_api_client.h"

#include <array>

namespace tixo::api {

class HttpBoxHelper : public HttpApiClient {
 public:
  HttpBoxHelper() = default;

  struct Path {
    static constexpr char savebox[] = "savebox";
    static constexpr char updatebox[] = "updatebox";
    static constexpr char setboxmessage[] = "setboxmessage";
    static constexpr char setboxresponse[] = "setboxresponse";
    static constexpr char updateuserboxresponses[] = "updateuserboxresponses";
    static constexpr char getboxbycode[] = "getboxbycode";
    static constexpr char getboxGzip[] = "getboxGzip";
    static constexpr char getpublicboxGzip[] = "getpublicboxGzip";
    static constexpr char getreceivedboxesGzip[] = "getreceivedboxesGzip";
    static constexpr char getboxresponsesGzip[] = "getboxresponsesGzip";
  };

  static constexpr std::array<const char*, 10> kPaths = {
      Path::savebox,
      Path::updatebox,
      Path::setboxmessage,
      Path::setboxresponse,
      Path::updateuserboxresponses,
      Path::getboxbycode,
      Path::getboxGzip,
      Path::getpublicboxGzip,
      Path::getreceivedboxesGzip,
      Path::getboxresponsesGzip,
  };
};

}  // namespace tixo::api
