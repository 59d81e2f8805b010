// HttpPermissionHelper: the group role list, grant and take-back.

#include "api/http_permission_helper.h"
#include "school_test_fixture.h"

#include <gtest/gtest.h>

namespace tixo::api {
namespace {

using test::EndpointTest;
using test::FakeAnswer;

// Gives the role tests a suite name of their own and serves as the base of RoleChanges below.
class RoleEndpoints : public EndpointTest {};

TEST_F(RoleEndpoints, ListsTheRolesOfAGroupByQuery) {
  server.setAnswer("/api/role/list", FakeAnswer::json(R"({"success":true,"data":[
      {"ROLE":"admin","USER_CODE":"21"},{"ROLE":"meal_admin","USER_CODE":"22"}]})"));
  HttpPermissionHelper helper;
  auto out = test::run(helper.fetchGroupRoles("12"));
  // The outcome holds either a value or an error. Stopping here keeps the dereferences below from
  // running without a value, and prints the error instead.
  ASSERT_TRUE(out->value) << out->error.value_or("");
  ASSERT_EQ(out->value->size(), 2);
  EXPECT_EQ(out->value->at(1)["ROLE"], "meal_admin");
  const auto request = server.lastRequest();
  EXPECT_EQ(request.method, "GET");
  // Comparing the whole target fixes the order of the two query items as well as their values.
  EXPECT_EQ(request.target, "/api/role/list?target_type=group&target_code=12");
  EXPECT_TRUE(request.body.isEmpty());
}

TEST_F(RoleEndpoints, ListFailures) {
  HttpPermissionHelper helper;
  // The answer still carries a role, yet the result must be empty: a false success outweighs the
  // data, and nothing is reported.
  server.setAnswer("/api/role/list", FakeAnswer::json(R"({"success":false,"data":[{"ROLE":"admin"}]})"));
  auto refused = test::run(helper.fetchGroupRoles("12"));
  ASSERT_TRUE(refused->value);
  EXPECT_TRUE(refused->value->isEmpty());
  EXPECT_TRUE(reportLines().isEmpty()) << report().toStdString();

  // A refused status gives the same empty list as above; what tells the two apart is the report
  // line with the answer's body.
  server.setAnswer("/api/role/list", FakeAnswer::json(R"({"error":"denied"})", 403));
  auto failed = test::run(helper.fetchGroupRoles("12"));
  ASSERT_TRUE(failed->value);
  EXPECT_TRUE(failed->value->isEmpty());
  EXPECT_TRUE(reportLines().contains(R"([DEBUG] fetchGroupRoles() 실패: {"error":"denied"})"))
      << report().toStdString();

  // A list where an object is expected is neither of those cases: the task ends with an error
  // instead of an empty list.
  server.setAnswer("/api/role/list", FakeAnswer::json("[]"));
  EXPECT_TRUE(test::run(helper.fetchGroupRoles("12"))->error);
}

// A row for one direction of the change. byKey names the field that must come last in the body and
// hold the acting user.
struct RoleChange {
  const char* name;
  bool assign;
  const char* path;
  const char* byKey;
};
void PrintTo(const RoleChange& c, std::ostream* os) { *os << c.name; }

class RoleChanges : public RoleEndpoints, public ::testing::WithParamInterface<RoleChange> {
 protected:
  // This is no coroutine; it hands on the helper's task. The helper is a fixture member, so it
  // stays alive while that task runs.
  QCoro::Task<bool> change() {
    // The page passes the signed-in member as granting or revoking user;
    // the two calls take the group and that member in opposite orders.
    if (GetParam().assign) return helper.assignGroupRole("7", "12", "admin", "21");
    return helper.revokeGroupRole("12", "7", "admin", "21");
  }
  HttpPermissionHelper helper;
};

TEST_P(RoleChanges, SendTheChangeAndReadSuccess) {
  // The answers are used up in this order, one by each change() below: accepted, refused, then a
  // server error.
  server.queueAnswer(GetParam().path, FakeAnswer::json(R"({"success":true})"));
  server.queueAnswer(GetParam().path, FakeAnswer::json(R"({"success":false})"));
  server.queueAnswer(GetParam().path, FakeAnswer::json(R"({"error":"no"})", 500));

  auto ok = test::run(change());
  ASSERT_TRUE(ok->value) << ok->error.value_or("");
  EXPECT_TRUE(*ok->value);
  // Read before the next change(), which would replace the last request.
  const auto body = jsonBody(server.lastRequest());
  EXPECT_EQ(server.lastRequest().header("Content-Type"), "application/json; charset=utf-8");
  EXPECT_EQ(keys(body), (QStringList{"target_type", "target_code", "user_code", "role", GetParam().byKey}));
  EXPECT_EQ(body["target_type"], "group");
  EXPECT_EQ(body["target_code"], "12");
  EXPECT_EQ(body["user_code"], "21");
  // Both directions must end with group 12 and acting user 7, although change() passes them in
  // opposite orders.
  EXPECT_EQ(body[GetParam().byKey], "7");

  auto refused = test::run(change());
  ASSERT_TRUE(refused->value);
  EXPECT_FALSE(*refused->value);
  EXPECT_TRUE(reportLines().isEmpty()) << report().toStdString();

  auto failed = test::run(change());
  ASSERT_TRUE(failed->value);
  EXPECT_FALSE(*failed->value);
  const QString name = GetParam().assign ? "assignGroupRole" : "revokeGroupRole";
  EXPECT_TRUE(reportLines().contains("[DEBUG] " + name + R"(() 실패: {"error":"no"})"))
      << report().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, RoleChanges,
                         ::testing::Values(RoleChange{"Assign", true, "/api/role/assign", "grant_by"},
                                           RoleChange{"Revoke", false, "/api/role/revoke", "revoke_by"}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace tixo::api
