#pragma once
// HttpHelper: the client of the classic endpoint families (accounts and users,
// groups and invitations, school data, device and service, rooms and read
// state, boxes by code). It holds one HttpClientWithTimeout (30 s) and its
// path names; callers make one for the call they make and drop it afterwards.
//
// Each family's operations live in their own header (http_helper_*.h) as a
// part of the class that shares the one client through the virtual base.

#include "api/http_api_client.h"
#include "api/http_helper_accounts.h"
#include "api/http_helper_boxes.h"
#include "api/http_helper_groups.h"
#include "api/http_helper_paths.h"
#include "api/http_helper_rooms.h"
#include "api/http_helper_school.h"
#include "api/http_helper_utils.h"

namespace tixo::api {

class HttpHelper final : public HttpHelperAccounts,
                         public HttpHelperGroups,
                         public HttpHelperSchool,
                         public HttpHelperRooms,
                         public HttpHelperBoxes,
                         public HttpHelperPaths {
 public:
  HttpHelper() : HttpApiClient(kRequestTimeout) {}

  // The gzip answer reader of this class's gzip reads (groups, members,
  // rooms): its failure line goes to the general channel and the report.
  static QCoro::Task<std::optional<JsonDocument>> _decodeGzipResponse(HttpResult answer) {
    return http_helper_utils::decodeGzipResponseLogged(std::move(answer));
  }
};

}  // namespace tixo::api
