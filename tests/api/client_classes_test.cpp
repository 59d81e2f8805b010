// The client classes: their path names and what every one of them holds.

#include "api/http_box_helper.h"
#include "api/http_chat_helper.h"
#include "api/http_emotion_helper.h"
#include "api/http_helper.h"
#include "api/http_permission_helper.h"
#include "api/http_schedule_helper.h"
#include "api_test_support.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tixo::api {
namespace {

// Pins the path lists of the client classes and the settings their objects share. The name tests
// read the static kPaths lists directly and send no request; distinct() turns a list into a set,
// to compare contents or expose repeats. The last test builds six helpers and checks them through
// their common HttpApiClient base.
template <typename Paths>
std::set<std::string> distinct(const Paths& paths) {
  return std::set<std::string>(paths.begin(), paths.end());
}

TEST(ClientClasses, HttpHelperHoldsItsPathsInOrder) {
  // A set drops repeats, so equal sizes mean that no path is listed twice.
  EXPECT_EQ(distinct(HttpHelper::kPaths).size(), HttpHelper::kPaths.size());
  EXPECT_STREQ(HttpHelper::kPaths.front(), "status");
  // Checks at fixed indexes catch a path inserted or removed ahead of them, which would shift what
  // stands there.
  EXPECT_STREQ(HttpHelper::kPaths[9], "removetoken");
  EXPECT_STREQ(HttpHelper::kPaths[31], "getgroup2Gzip");
  EXPECT_STREQ(HttpHelper::kPaths.back(), "getlastreadsfromroomcode");
}

TEST(ClientClasses, OtherClassesHoldTheirPaths) {
  // Sets compare without regard to order, so these lists may be reordered but not gain or lose a
  // name.
  EXPECT_EQ(distinct(HttpBoxHelper::kPaths),
            (std::set<std::string>{"savebox", "updatebox", "setboxmessage", "setboxresponse",
                                   "updateuserboxresponses", "getboxbycode", "getboxGzip", "getpublicboxGzip",
                                   "getreceivedboxesGzip", "getboxresponsesGzip"}));
  EXPECT_EQ(distinct(HttpChatHelper::kPaths),
            (std::set<std::string>{"getchat2Gzip", "setchatonly", "setchatarticle", "getarticles"}));
  EXPECT_EQ(distinct(HttpEmotionHelper::kPaths), (std::set<std::string>{"getemotion", "setemotion"}));
  EXPECT_EQ(distinct(HttpPermissionHelper::kPaths),
            (std::set<std::string>{"/api/role/assign", "/api/role/revoke", "/api/role/list"}));
}

TEST(ClientClasses, EachHoldsOneThirtySecondClientAndTheSameDomain) {
  test::pointApiAt(22319);
  HttpHelper a;
  HttpBoxHelper b;
  HttpChatHelper c;
  HttpEmotionHelper d;
  HttpScheduleHelper e;
  HttpPermissionHelper f;
  // Base-class pointers let one loop hold all six helpers to the same timeout and domain.
  for (HttpApiClient* client : std::initializer_list<HttpApiClient*>{&a, &b, &c, &d, &e, &f}) {
    EXPECT_EQ(client->client().timeout(), kRequestTimeout);
    EXPECT_EQ(client->domain(), "127.0.0.1:22319");
  }
  EXPECT_EQ(kRequestTimeout, std::chrono::seconds(30));
  EXPECT_EQ(kUploadTimeout, std::chrono::seconds(600));
}

}  // namespace
}  // namespace tixo::api
