// The group roles family of the local service, through HttpPermissionHelper.

#include "api/http_permission_helper.h"
#include "school_service_support.h"

#include <gtest/gtest.h>

namespace school_service_test {
namespace {

using tixo::api::HttpPermissionHelper;

class RolesFamily : public ServiceTest {};

TEST_F(RolesFamily, GrantsListsAndTakesBackRoles) {
  HttpPermissionHelper helper;
  EXPECT_TRUE(run(helper.fetchGroupRoles(kGroup)).isEmpty());
  EXPECT_TRUE(run(helper.assignGroupRole(kMe, kGroup, "admin", "21")));
  EXPECT_TRUE(run(helper.assignGroupRole(kMe, kGroup, "meal_admin", "22")));
  EXPECT_TRUE(run(helper.assignGroupRole(kMe, "4", "admin", "23")));

  QList<J> roles = run(helper.fetchGroupRoles(kGroup));
  ASSERT_EQ(roles.size(), 2);
  EXPECT_EQ(roles[0]["ROLE"], "admin");
  EXPECT_EQ(roles[0]["USER_CODE"], "21");
  EXPECT_EQ(roles[1]["ROLE"], "meal_admin");

  EXPECT_TRUE(run(helper.revokeGroupRole(kGroup, kMe, "admin", "21")));
  EXPECT_FALSE(run(helper.revokeGroupRole(kGroup, kMe, "admin", "21")));  // no longer held
  roles = run(helper.fetchGroupRoles(kGroup));
  ASSERT_EQ(roles.size(), 1);
  EXPECT_EQ(roles[0]["USER_CODE"], "22");
}

TEST_F(RolesFamily, RefusesUnknownRolesAndIncompleteRequests) {
  HttpPermissionHelper helper;
  EXPECT_FALSE(run(helper.assignGroupRole(kMe, kGroup, "owner", "21")));
  EXPECT_FALSE(run(helper.assignGroupRole("", kGroup, "admin", "21")));
  EXPECT_TRUE(run(helper.fetchGroupRoles(kGroup)).isEmpty());
  QNetworkRequest request(url("/api/role/list?target_type=group"));
  request.setSslConfiguration(tixo::test::FakeHttpServer::trustingTestCa());
  EXPECT_EQ(tixo::test::fetch(request).status, 400);
}

}  // namespace
}  // namespace school_service_test
