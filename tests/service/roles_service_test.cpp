// The group roles family of the local service, through HttpPermissionHelper,
// over the demonstration school: its teacher administers it, and a second
// group she creates.

#include "accounts_service_support.h"
#include "api/http_permission_helper.h"
#include "foundation/json_write.h"
#include "membership/invitation_api.h"

#include <gtest/gtest.h>

namespace {

using namespace accounts_service_test;
using tixo::api::HttpPermissionHelper;

// Grants, lists and revokes group roles through the client's helper and checks the outcome by
// listing the roles again or by reading the stored row. SetUp starts the service with the
// demonstration data, looks up the codes it needs and presents the administrator's credential.
// presentAs() then changes the caller, while the granter is an argument of each call, so the two
// can be made to differ. A second group shows that roles in one group give no rights in another.
class RolesFamily : public AccountsServiceTest {
 protected:
  void SetUp() override {
    startService(true);
    StateReader s = state();
    admin = s.text("SELECT usercode FROM accounts WHERE email = 'teacher@demo.tixo'").value_or(QString());
    school = s.text("SELECT groupcode FROM group_admins WHERE usercode = ?1", {admin}).value_or(QString());
    // The lowest code that is not the administrator's, while other below is the highest in the
    // group. Ordering makes the choice the same on every run.
    member = s.text("SELECT usercode FROM members WHERE groupcode = ?1 AND usercode <> ?2 ORDER BY usercode",
                    {school, admin})
                 .value_or(QString());
    other = s.text("SELECT max(usercode) FROM members WHERE groupcode = ?1", {school}).value_or(QString());
    // A query without a row became an empty string above, so this one check catches each failed
    // look-up. A fatal failure in SetUp also keeps the test body from running.
    ASSERT_FALSE(admin.isEmpty() || school.isEmpty() || member.isEmpty() || other.isEmpty());
    // With a single member beside the administrator, the lowest and the highest code could be the
    // same person, and the separate grants to member and other would fall together.
    ASSERT_NE(member, other);
    presentAs(admin);
  }

  // A group the administrator creates: she administers it too.
  QString createGroup() {
    tixo::membership::InvitationClient client;
    const tixo::api::HttpResult made = run(client.createGroup(Json{{"adminusername", "김하늘"},
                                                                   {"adminusercode", admin.toStdString()},
                                                                   {"group_type", "COMMUNITY"},
                                                                   {"group_name", "독서 동아리"},
                                                                   {"group_desc", "설명"}}));
    // Parsing without exceptions turns a bad body into a discarded value, which is no object, so
    // the result is an empty code that callers must check.
    const Json answer = Json::parse(made.body.toStdString(), nullptr, false);
    return answer.is_object() && answer.contains("groupcode")
               ? QString::fromStdString(tixo::jsonText(answer["groupcode"]))
               : QString();
  }

  QString admin, school, member, other;
};

TEST_F(RolesFamily, GrantsListsAndTakesBackRoles) {
  HttpPermissionHelper helper;
  // Turns each role into "user:role" and sorts the list, so comparisons do not depend on the order
  // of the service's answer. Expected lists must be sorted too.
  const auto holders = [&](const QString& group) {
    QStringList out;
    for (const Json& role : run(helper.fetchGroupRoles(group)))
      out << tixo::valueText(role, "USER_CODE") + QLatin1Char(':') + tixo::valueText(role, "ROLE");
    out.sort();
    return out;
  };
  // The demo school lists its administrator's roles (administrator and meal
  // administrator).
  const QStringList demo{admin + ":admin", admin + ":meal_admin"};  // sorted
  EXPECT_EQ(holders(school), demo);
  // Mind the argument order: assignGroupRole takes the granter before the group, revokeGroupRole
  // the group before the granter.
  EXPECT_TRUE(run(helper.assignGroupRole(admin, school, "admin", member)));
  EXPECT_TRUE(run(helper.assignGroupRole(admin, school, "meal_admin", other)));
  const QString club = createGroup();
  ASSERT_FALSE(club.isEmpty());
  // A role in the second group. The school's list below must not show it.
  EXPECT_TRUE(run(helper.assignGroupRole(admin, club, "admin", other)));

  const QStringList granted{member + ":admin", other + ":meal_admin"};
  QStringList all = demo + granted;
  all.sort();
  EXPECT_EQ(holders(school), all);

  EXPECT_TRUE(run(helper.revokeGroupRole(school, admin, "admin", member)));
  EXPECT_FALSE(run(helper.revokeGroupRole(school, admin, "admin", member)));  // no longer held
  const QStringList kept{other + ":meal_admin"};
  all = demo + kept;
  all.sort();
  EXPECT_EQ(holders(school), all);
  // The creator, who administers the new group, and the member just granted the role.
  EXPECT_EQ(run(helper.fetchGroupRoles(club)).size(), 2);
}

TEST_F(RolesFamily, RefusesUnknownRolesIncompleteRequestsAndThoseWhoAdministerNothing) {
  HttpPermissionHelper helper;
  EXPECT_FALSE(run(helper.assignGroupRole(admin, school, "owner", member)));
  EXPECT_FALSE(run(helper.assignGroupRole(admin, school, "admin", "")));
  // A member who is no administrator, and the administrator of another
  // group, change nothing here: naming themselves, naming the
  // administrator, or naming nobody.
  presentAs(member);
  // The caller stays the plain member for these five calls while the named granter varies, so
  // naming the administrator must not lend her rights.
  EXPECT_FALSE(run(helper.assignGroupRole(member, school, "admin", member)));
  EXPECT_FALSE(run(helper.assignGroupRole(admin, school, "admin", member)));
  EXPECT_FALSE(run(helper.assignGroupRole("", school, "admin", member)));
  EXPECT_FALSE(run(helper.revokeGroupRole(school, member, "admin", admin)));
  EXPECT_FALSE(run(helper.revokeGroupRole(school, "", "admin", admin)));
  presentAs(admin);
  const QString club = createGroup();
  ASSERT_FALSE(club.isEmpty());
  // ASSERT, because the refusal below means something only if other really administers a group.
  ASSERT_TRUE(run(helper.assignGroupRole(admin, club, "admin", other)));
  presentAs(other);
  EXPECT_FALSE(run(helper.assignGroupRole(other, school, "meal_admin", other)));
  // Still two roles, so none of the refused grants and revocations above took effect.
  EXPECT_EQ(run(helper.fetchGroupRoles(school)).size(), 2);  // the demo's own two
  // Signed out, the list still reads (it is public); changes are refused.
  presentAs(QString());
  EXPECT_EQ(run(helper.fetchGroupRoles(school)).size(), 2);
  EXPECT_FALSE(run(helper.assignGroupRole(admin, school, "admin", other)));
  // Built by hand because the helper takes the group as an argument; this request names a target
  // type but no target.
  QNetworkRequest request(
      QUrl(QStringLiteral("https://127.0.0.1:%1/api/role/list?target_type=group").arg(service_->port())));
  request.setSslConfiguration(tixo::test::FakeHttpServer::trustingTestCa());
  EXPECT_EQ(tixo::test::fetch(request).status, 400);
}

TEST_F(RolesFamily, AGrantThatNamesNoGranterIsTheCallers) {
  HttpPermissionHelper helper;
  // The granter is left empty and the credential is the administrator's, so hers is the code
  // expected in grant_by.
  EXPECT_TRUE(run(helper.assignGroupRole("", school, "meal_admin", member)));
  StateReader s = state();
  // The query does not filter by role; the grant above is the one this test gives the member.
  EXPECT_EQ(
      s.text("SELECT grant_by FROM group_roles WHERE target_code = ?1 AND user_code = ?2", {school, member}),
      admin);
  EXPECT_TRUE(run(helper.revokeGroupRole(school, "", "meal_admin", member)));
}

}  // namespace
