#pragma once
// HttpScheduleHelper: the client of the schedules that belong to chat
// messages. The class holds no path list of its own; its operations spell
// their paths, named here once.

#include "api/http_api_client.h"

namespace tixo::api {

class HttpScheduleHelper : public HttpApiClient {
 public:
  HttpScheduleHelper() = default;

  struct Path {
    static constexpr char getchatschedule2Gzip[] = "getchatschedule2Gzip";
    static constexpr char getschedule[] = "getschedule";
    static constexpr char setschedule[] = "setschedule";
    static constexpr char updateschedule[] = "updateschedule";
  };

  // The owner label of its failure lines ("ERROR: VekoScheduleHttpHelper.<name>() [...").
  static constexpr char kFailureOwner[] = "VekoScheduleHttpHelper";
};

}  // namespace tixo::api
