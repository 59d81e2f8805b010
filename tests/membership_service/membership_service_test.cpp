// The invitation, group editing, role and invite-code families of the local
// service with its demo data, driven through the client's own request code.

#include "api/http_helper.h"
#include "api/http_permission_helper.h"
#include "api/http_sauth_helper.h"
#include "api/service_credential.h"
#include "foundation/json_view.h"
#include "foundation/json_write.h"
#include "membership/invitation_api.h"
#include "service/accounts_service_support.h"
#include "state/model_user_pool.h"
#include "support/service_credentials.h"
#include "support/sign_in.h"

#include <QHash>
#include <QUrlQuery>

namespace {

using namespace accounts_service_test;
using tixo::api::HttpResult;
using tixo::membership::InvitationClient;

// Sends the client's own requests to a local service filled with demo data, and checks both the
// answers and what a later fetch finds stored. A request goes out under the credential presented
// last, so the tests change users with as, and the order of as and the call decides who is asking.
// SetUp signs the demo teacher in and notes her code and her school; signUp adds accounts and
// hands the client back to her. The fixture keeps the credentials by user code, so a test can
// switch between users without signing in again.
constexpr char kTeacherEmail[] = "teacher@demo.tixo";
constexpr char kTeacherPassword[] = "demo1234";

// With exceptions turned off, a body that is not JSON parses to a discarded value instead of
// throwing out of the parser.
Json bodyOf(const HttpResult& r) { return Json::parse(r.body.toStdString(), nullptr, false); }

// Fixture with the teacher as the current user at the start of each test; what a test creates is
// reached through the codes the service hands back.
class MembershipService : public AccountsServiceTest {
 protected:
  void SetUp() override {
    startService(true);
    tixo::api::HttpHelper http;
    const QList<UserPtr> teacher = tixo::test::signInByEmail(kTeacherEmail, kTeacherPassword);
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can take
    // teacherCode and school as filled.
    ASSERT_EQ(teacher.size(), 1);
    teacherCode = teacher.first()->userCode;
    // Signing in leaves the new credential as the client's current one. It is filed under the
    // user's code now, because the next sign-in replaces it.
    credentials.insert(teacherCode, tixo::api::serviceCredential());
    signIn(teacher.first());
    const QList<GroupMainPtr> groups = run(http.getGroup(teacherCode));
    // The demo teacher is expected in exactly one group, so the first is the school the tests work
    // in.
    ASSERT_EQ(groups.size(), 1);
    school = groups.first()->groupCode;
  }

  // A new e-mail account, signed up with the mailed code and signed in on its
  // own client; its user code. The teacher's client goes on as hers.
  QString signUp(const QString& mail) {
    tixo::api::HttpHelper http;
    run(http.sendMail(mail));
    // No mailbox is read: the code comes straight from the service's own state, filed under the
    // address and the purpose.
    const std::optional<QString> code = state().mailCode(mail, QStringLiteral("signup"));
    EXPECT_TRUE(code.has_value());
    // If no code was stored, an empty one is sent and the checks report the failure, where reading
    // the empty optional would be undefined.
    const QList<Result> made =
        run(http.regUser(mail, QStringLiteral("pass1234"), QStringLiteral("0"), code.value_or(QString())));
    EXPECT_EQ(made.size(), 1);
    const QList<UserPtr> in = tixo::test::signInByEmail(mail, QStringLiteral("pass1234"));
    // An empty result tells the caller that the sign-in failed; first() on an empty list is not
    // allowed.
    if (in.isEmpty()) return QString();
    // Filed before the switch on the next line, which puts the teacher's credential in place of
    // this one.
    credentials.insert(in.first()->userCode, tixo::api::serviceCredential());
    as(teacherCode);
    return in.first()->userCode;
  }
  // The calls from now on are that user's client's (an empty code: a client
  // nobody signed in to).
  void as(const QString& usercode) { tixo::test::presentCredential(credentials.value(usercode)); }

  // The user's groups, as her own client fetches them.
  QList<GroupMainPtr> groupsOf(const QString& usercode) {
    // The current credential is kept and put back, so this can be called in the middle of a test
    // whoever is the current user. After as(newcomer), a call for the teacher still leaves the
    // client with the newcomer.
    const QString before = tixo::api::serviceCredential();
    as(usercode);
    tixo::api::HttpHelper http;
    QList<GroupMainPtr> groups = run(http.getGroup(usercode));
    tixo::test::presentCredential(before);
    return groups;
  }

  // Both codes are taken from the service's answers in SetUp, so the tests do not depend on how
  // the demo data numbers its users and groups.
  QString teacherCode;
  QString school;
  QHash<QString, QString> credentials;  // each user's login credential, by code
};

TEST_F(MembershipService, ANewAccountJoinsTheSchoolThroughAnInvitation) {
  InvitationClient client;
  // "-1" in place of a room code asks for an invitation to the whole group, and "2" is the user
  // type that the one who accepts it will have.
  const HttpResult made = run(client.requestInvitation(teacherCode, school, "-1", "2", "반갑습니다"));
  ASSERT_EQ(made.status, 200) << made.body.toStdString();
  const RoomInvitationPtr inv = tixo::membership::readInvitation(made);
  EXPECT_EQ(inv->status, "OPEN");
  EXPECT_EQ(inv->inviterCode, teacherCode);
  EXPECT_EQ(*inv->description, "반갑습니다");
  EXPECT_TRUE(inv->qrUrl.endsWith("/invitation/" + inv->requestId));
  // Both times are optional, and the comparison below dereferences them.
  ASSERT_TRUE(inv->expiresAt && inv->createdAt);
  EXPECT_GT(*inv->expiresAt, *inv->createdAt);

  // The list holds the demo invitations and the new one.
  const auto listed = tixo::membership::readInvitationList(run(client.getInvitations(school, "-1")));
  ASSERT_TRUE(listed.has_value());
  QStringList ids;
  for (const auto& i : *listed) ids << i->requestId;
  EXPECT_TRUE(ids.contains("demo-student-invitation"));
  EXPECT_TRUE(ids.contains("demo-held-invitation"));
  // The new invitation is expected last, after the demo ones, so the order of the list is checked
  // here too.
  EXPECT_EQ(ids.last(), inv->requestId);

  const HttpResult opened = run(client.getInvitation(inv->requestId));
  ASSERT_EQ(opened.status, 200);
  EXPECT_EQ(bodyOf(opened)["groupinfo"]["groupname"], "타익소 데모중학교");

  const QString newcomer = signUp(QStringLiteral("newcomer@demo.tixo"));
  ASSERT_FALSE(newcomer.isEmpty());
  // Signing up alone gives no membership; this is the starting point for the single group found
  // after the acceptance.
  EXPECT_TRUE(groupsOf(newcomer).isEmpty());
  as(newcomer);
  // Without the personal information someone who is not yet a member cannot be entered, so the
  // same call is refused here and accepted below.
  EXPECT_EQ(bodyOf(run(client.accept(inv->requestId, newcomer, std::nullopt)))["status"], "INVALID_REQUEST");
  // The blanks around the name and the user type "1" are there on purpose. The checks at the end
  // expect the name trimmed and the type "2", which comes from the invitation and not from the
  // person who accepts it.
  const Json information{{"username", " 새친구 "}, {"userdescription", ""}, {"usertype", "1"},
                         {"usergrade", "2"},       {"userclass", "3"},      {"usernumber", "9"},
                         {"userdept", ""},         {"userduty", ""},        {"usersubject", ""}};
  EXPECT_EQ(bodyOf(run(client.accept(inv->requestId, newcomer, information)))["status"], "ACCEPT_INVITATION");
  // Accepting twice is answered with its own word and adds nothing: the list below still has one
  // group.
  EXPECT_EQ(bodyOf(run(client.accept(inv->requestId, newcomer, information)))["status"], "ALREADY_EXISTED");
  const QList<GroupMainPtr> joined = groupsOf(newcomer);
  ASSERT_EQ(joined.size(), 1);
  EXPECT_EQ(joined.first()->groupCode, school);

  // The teacher sees the new member, with the role the invitation gave.
  as(teacherCode);
  tixo::api::HttpHelper http;
  // Read as the teacher, so this shows what the service stored and not what the newcomer's client
  // remembers.
  const QList<UserPtr> seen = run(http.getUserByGroupCode(school, newcomer, false));
  ASSERT_EQ(seen.size(), 1);
  EXPECT_EQ(seen.first()->userName, "새친구");
  EXPECT_EQ(seen.first()->userType, "2");
  EXPECT_EQ(seen.first()->userClass, "3");
}

TEST_F(MembershipService, StatusesGateTheAcceptanceAndARevocationIsFinal) {
  InvitationClient client;
  const QString id =
      tixo::membership::readInvitation(run(client.requestInvitation(teacherCode, school, "-1", "3", "")))
          ->requestId;
  // signUp leaves the teacher as the current user, so the change to CLOSED that follows is made by
  // the invitation's creator.
  const QString other = signUp(QStringLiteral("other@demo.tixo"));
  const Json information{{"username", "보호자"}};
  EXPECT_EQ(run(client.setStatus(id, "CLOSED")).status, 200);
  as(other);
  // The answer is kept and checked further down, once the teacher is the current user again; what
  // counts is that the call is made as the other user.
  const HttpResult closed = run(client.accept(id, other, information));
  // Only its creator and the group's administrators change its status.
  EXPECT_EQ(run(client.setStatus(id, "OPEN")).status, 403);
  as(teacherCode);
  EXPECT_EQ(closed.status, 403);
  EXPECT_EQ(bodyOf(closed)["error"], "CLOSED");
  // A status word the service does not know is refused with 400 even for the creator, who may
  // change the status.
  EXPECT_EQ(run(client.setStatus(id, "BOGUS")).status, 400);
  EXPECT_EQ(run(client.setStatus(id, "REVOKED")).status, 200);
  // Once REVOKED, an invitation cannot be opened again, and the error names the state that stands
  // in the way. CLOSED is weaker: the creator could still move on from it above.
  const HttpResult again = run(client.setStatus(id, "OPEN"));
  EXPECT_EQ(again.status, 400);
  EXPECT_EQ(bodyOf(again)["error"], "REVOKED");
  // A revoked invitation can no longer be read either; it answers with INVALID_ID, as though the
  // id did not fit.
  const HttpResult gone = run(client.getInvitation(id));
  EXPECT_EQ(gone.status, 400);
  EXPECT_EQ(bodyOf(gone)["error"], "INVALID_ID");
  // A held demo invitation answers, and refuses the acceptance with its word.
  const HttpResult held = run(client.getInvitation("demo-held-invitation"));
  EXPECT_EQ(bodyOf(held)["status"], "PENDING");
  as(other);
  EXPECT_EQ(bodyOf(run(client.accept("demo-held-invitation", other, information)))["error"], "PENDING");
  // A stranger's request; nobody signed in; an odd id.
  EXPECT_EQ(run(client.requestInvitation(other, school, "-1", "2", "")).status, 403);
  // No credential is filed under an empty code, so the lookup gives an empty string and the client
  // has none to present.
  as(QString());
  // The refusal is 401 and not 403: without a login the service does not get as far as asking what
  // the user may do.
  EXPECT_EQ(run(client.accept("demo-student-invitation", "0", information)).status, 401);
  as(teacherCode);
  // The id is full of characters that have a meaning in an address. The client has to send them as
  // one value, so that the service turns down an id and does not see another path or further
  // parameters.
  EXPECT_EQ(run(client.getInvitation("a&b=c#d/../e")).status, 400);
  // The teacher may invite, so this 400 is about the user type "9" and not about her rights,
  // unlike the 403 for the stranger above.
  EXPECT_EQ(run(client.requestInvitation(teacherCode, school, "-1", "9", "")).status, 400);
}

TEST_F(MembershipService, ARoomInvitationSeatsAGroupMemberInTheRoom) {
  // The demo school's one-to-one room is not the class room: take the class room.
  const QString classRoom =
      state()
          .text("SELECT roomcode FROM rooms WHERE roomname = ?1", {QStringLiteral("2학년 3반")})
          .value_or(QString());
  // The lookup falls back to an empty code when the room is not found; the test stops here so that
  // an empty room code is not sent.
  ASSERT_FALSE(classRoom.isEmpty());
  InvitationClient client;
  // The same request as for a group, with the room's code where "-1" stood.
  const QString id =
      tixo::membership::readInvitation(run(client.requestInvitation(teacherCode, school, classRoom, "3", "")))
          ->requestId;
  const QString newcomer = signUp(QStringLiteral("room@demo.tixo"));
  as(newcomer);
  // The newcomer is not yet in the school, so the information has to come along; a name is enough
  // here.
  EXPECT_EQ(bodyOf(run(client.accept(id, newcomer, Json{{"username", "방손님"}})))["status"],
            "ACCEPT_INVITATION");
  // The second call brings no information and is still answered with ALREADY_EXISTED, so
  // membership is looked at before the information. For someone outside, the same call gives
  // INVALID_REQUEST.
  EXPECT_EQ(bodyOf(run(client.accept(id, newcomer, std::nullopt)))["status"], "ALREADY_EXISTED");
  as(teacherCode);
  // Asked as the teacher through the client's room call, so the seat is confirmed apart from the
  // word the acceptance returned.
  const QStringList seated = run(tixo::models::model_user::getCodesOfRoomMembers(classRoom));
  EXPECT_TRUE(seated.contains(newcomer));
}

TEST_F(MembershipService, AMembersCodeSignsInOnceWithACredentialThatProvesThem) {
  // The admin window's code for a member invited before they joined.
  tixo::api::HttpHelper http;
  // The call takes a list of invitations; one entry in it gives one code back.
  const Json invite = Json::array({Json{{"groupcode", school.toStdString()},
                                        {"invitercode", teacherCode.toStdString()},
                                        {"invitationname", "한지민"},
                                        {"usertype", "2"}}});
  const QList<InviteCodePtr> created =
      run(http.setInviteCode(QByteArray::fromStdString(tixo::jsonText(invite))));
  ASSERT_EQ(created.size(), 1);
  const QString code = created.first()->invitationcode;
  InvitationClient client;
  // Signed in, the code hands out nothing.
  EXPECT_TRUE(run(client.checkInviteCode(teacherCode, code)).credential.isEmpty());
  // A desktop nobody signed in to.
  as(QString());
  // The check by the signed-in teacher did not use the code up: the same code still answers here,
  // and now with a credential.
  const tixo::membership::InviteCodeCheck first = run(client.checkInviteCode(QString(), code));
  ASSERT_EQ(first.entries.size(), 1);
  EXPECT_EQ(first.entries.first()->resultcode, "0");
  const QString member = first.entries.first()->usercode;
  // The user code is already fixed when the invitation code is made, so the member exists as a
  // record before anyone signs in with it.
  EXPECT_EQ(member, created.first()->usercode);
  EXPECT_FALSE(first.credential.isEmpty());
  // Once only.
  EXPECT_TRUE(run(client.checkInviteCode(QString(), code)).credential.isEmpty());
  // The credential is a login credential of that member: it approves a QR
  // login from her client.
  credentials.insert(member, first.credential);
  // From here on the client presents the credential that the code check handed out, with no
  // password involved.
  as(member);
  tixo::api::HttpSauthHelper sauth;
  const Json opened = bodyOf(run(sauth.requestLogin(QStringLiteral("test"), QStringLiteral("t"))));
  const QString requestId = QString::fromStdString(opened["request_id"].get<std::string>());
  // The same credential goes along as an argument too. An answer of 200 is the evidence that the
  // service takes it as a login of this member.
  EXPECT_EQ(run(sauth.approveLogin(requestId, member, QStringLiteral("email"), first.credential)).status,
            200);
  // The member joined with the code.
  const QList<GroupMainPtr> groups = groupsOf(member);
  ASSERT_EQ(groups.size(), 1);
  EXPECT_EQ(groups.first()->groupCode, school);
}

TEST_F(MembershipService, AFamilyCodeLinksASignedInNewcomerOnce) {
  const QString newcomer = signUp(QStringLiteral("family@demo.tixo"));
  as(newcomer);
  InvitationClient client;
  // This code comes with the demo data and is not made by the test.
  const tixo::membership::InviteCodeCheck linked = run(client.checkInviteCode(newcomer, "24681357"));
  ASSERT_EQ(linked.entries.size(), 1);
  // The result is "2" and there is no credential, because the newcomer is signed in already and is
  // just linked to the group. The code used by nobody signed in gave "0" and a credential.
  EXPECT_EQ(linked.entries.first()->resultcode, "2");
  EXPECT_TRUE(linked.credential.isEmpty());
  ASSERT_EQ(groupsOf(newcomer).size(), 1);
  // Using the code again is answered with "1": the link is there already.
  EXPECT_EQ(run(client.checkInviteCode(newcomer, "24681357")).entries.first()->resultcode, "1");
}

TEST_F(MembershipService, CreatedGroupsAreTheirCreatorsAndUpdatesChangeTheRecord) {
  InvitationClient client;
  // A full record with the two call switches set differently, one false and one true, so that
  // mixing them up shows in the checks below.
  const Json create{{"adminusername", "김하늘"},
                    {"adminusercode", teacherCode.toStdString()},
                    {"group_type", "CORP"},
                    {"group_name", "타익소 주식회사"},
                    {"group_desc", "데모 회사"},
                    {"group_image", "https://127.0.0.1/getimage?type=group&code=default"},
                    {"homepage", ""},
                    {"properties",
                     {{"communication_method", {{"voice_call", false}, {"video_call", true}}},
                      {"allow_userinfo_edit", false},
                      {"allow_use_schedule", true},
                      {"allow_use_edr", true},
                      {"edr_ai_model", "gpt-4o-mini"},
                      {"available_time", {{"start", nullptr}, {"end", nullptr}}},
                      {"announcement", {{"show_writer", true}}},
                      {"permission", {{"meal_admin_codes", Json::array()}}}}}};
  const HttpResult made = run(client.createGroup(create));
  ASSERT_EQ(made.status, 200) << made.body.toStdString();
  const Json answer = bodyOf(made);
  EXPECT_EQ(answer["success"], true);
  // The service answers with the group code as a number while the client keeps codes as text, so
  // it is turned into a string before the comparison.
  const QString code = QString::number(answer["groupcode"].get<qint64>());
  GroupMainPtr corp;
  // The teacher is now in the demo school as well as in the new company, so the group is picked by
  // its code and not by its place in the list. corp stays null if it is missing.
  for (const GroupMainPtr& g : groupsOf(teacherCode))
    if (g->groupCode == code) corp = g;
  ASSERT_TRUE(corp);
  EXPECT_TRUE(corp->isGroupAdmin);
  EXPECT_EQ(corp->type, GroupType::CORP);
  // voice_call false arrives as enable_teethTalk, and video_call true as enable_faceTalk.
  EXPECT_FALSE(corp->enable_teethTalk);
  EXPECT_TRUE(corp->enable_faceTalk);
  tixo::api::HttpPermissionHelper roles;
  const QList<Json> held = run(roles.fetchGroupRoles(code));
  // The list of meal admins was sent empty, so the creator's admin role is the one entry.
  ASSERT_EQ(held.size(), 1);
  EXPECT_EQ(tixo::valueText(held[0], "ROLE"), "admin");

  // Just the name and the meal admins are sent. The description checked below must come back
  // unchanged, so a field left out keeps its value.
  EXPECT_EQ(run(client.updateGroup(
                    code, Json{{"group_name", "타익소 본사"},
                               {"properties",
                                {{"permission", {{"meal_admin_codes", {teacherCode.toStdString()}}}}}}}))
                .status,
            200);
  // corp still points to the group as it was fetched before the update, so it is fetched again.
  for (const GroupMainPtr& g : groupsOf(teacherCode))
    if (g->groupCode == code) corp = g;
  EXPECT_EQ(corp->groupName, "타익소 본사");
  EXPECT_EQ(corp->groupDesc, "데모 회사");
  EXPECT_TRUE(corp->isMealAdmin);
  EXPECT_EQ(run(client.updateGroup("99999", Json{{"group_name", "x"}})).status, 404);
  // A copy of the record that was accepted above, with nothing but the name emptied, so the
  // refusal can be put down to the name.
  Json nameless = create;
  nameless["group_name"] = "";
  EXPECT_EQ(run(client.createGroup(nameless)).status, 400);
}

TEST_F(MembershipService, TheAdminRoleIsTheAdministratorFlag) {
  const QString newcomer = signUp(QStringLiteral("admin@demo.tixo"));
  InvitationClient client;
  as(newcomer);
  // The newcomer has to join before the checks below, which take the first group of the newcomer's
  // list.
  run(client.accept("demo-student-invitation", newcomer, Json{{"username", "새선생님"}}));
  as(teacherCode);
  tixo::api::HttpPermissionHelper roles;
  // The demo teacher holds the admin role already (and the meal admin's).
  const QList<Json> before = run(roles.fetchGroupRoles(school));
  ASSERT_EQ(before.size(), 2);
  for (const Json& role : before) EXPECT_EQ(tixo::valueText(role, "USER_CODE"), teacherCode);
  // The starting point: joining by invitation does not make an administrator.
  EXPECT_FALSE(groupsOf(newcomer).first()->isGroupAdmin);
  EXPECT_TRUE(run(roles.assignGroupRole(teacherCode, school, "admin", newcomer)));
  // The groups are fetched anew as the newcomer, so the flag seen here comes from the service
  // after the role was given.
  EXPECT_TRUE(groupsOf(newcomer).first()->isGroupAdmin);
  EXPECT_TRUE(run(roles.assignGroupRole(teacherCode, school, "meal_admin", newcomer)));
  // The order of arguments differs from assignGroupRole: here the group comes first and the acting
  // user second. Both are strings, so a swap would still compile.
  EXPECT_TRUE(run(roles.revokeGroupRole(school, teacherCode, "admin", newcomer)));
  EXPECT_FALSE(groupsOf(newcomer).first()->isGroupAdmin);
  // Two roles at the start, two given and one taken back make three. The newcomer keeps the meal
  // admin role, so a revocation takes away the named role alone.
  EXPECT_EQ(run(roles.fetchGroupRoles(school)).size(), 3);
}

TEST_F(MembershipService, AMemberUpdatesTheirOwnRecordWhereTheGroupAllowsIt) {
  tixo::api::HttpHelper http;
  // The record travels as JSON text inside a single form field, so this wraps it the same way for
  // both updates.
  const auto form = [&](const Json& info) {
    return tixo::api::FormFields{{QStringLiteral("userinfo"), QString::fromStdString(tixo::jsonText(info))}};
  };
  // The demo school lets members edit their information.
  const std::optional<Json> ok =
      run(http.updateUserInfomation(form(Json{{"groupcode", school.toStdString()},
                                              {"usercode", teacherCode.toStdString()},
                                              {"userdesc", "수업 중"}})));
  ASSERT_TRUE(ok.has_value());
  // The answer to the update is not taken as proof; the record is read back from the service.
  const QList<UserPtr> me = run(http.getUserByGroupCode(school, teacherCode, false));
  ASSERT_EQ(me.size(), 1);
  EXPECT_EQ(me.first()->userDesc, "수업 중");
  // A company created without the switch forbids it.
  InvitationClient client;
  // The record has no properties at all, so the switch for editing is missing, and a missing
  // switch counts as off.
  const Json made = bodyOf(run(client.createGroup(Json{{"adminusername", "김하늘"},
                                                       {"adminusercode", teacherCode.toStdString()},
                                                       {"group_type", "COMMUNITY"},
                                                       {"group_name", "동아리"},
                                                       {"group_desc", "설명"}})));
  const std::string corp = std::to_string(made["groupcode"].get<qint64>());
  // The teacher made this group herself and is still refused, so the switch binds its creator too.
  // The refusal arrives as an empty optional.
  EXPECT_FALSE(run(http.updateUserInfomation(form(Json{
                       {"groupcode", corp}, {"usercode", teacherCode.toStdString()}, {"username", "x"}})))
                   .has_value());
}

}  // namespace
