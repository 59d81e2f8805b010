// The groups family of localservice through the client's own HttpHelper:
// the user's groups, the group search, member and family invite codes, and
// the check of a typed code.

#include "accounts_service_support.h"
#include "api/http_helper.h"
#include "state/veko_interface_provider.h"

using namespace accounts_service_test;
using tixo::api::HttpHelper;

namespace {

// Each test starts signed in as the demo teacher, with her user and her one group already fetched
// through the running service. Tests that need another view sign in as someone else on the way.
class DemoGroups : public AccountsServiceTest {
 protected:
  // The order matters: the service must run before the login, and the login gives the user code
  // that the group fetch needs. The size checks are fatal, so an empty answer stops before the
  // [0], and googletest then skips the test body.
  void SetUp() override {
    startService(true);
    HttpHelper helper;
    const QList<UserPtr> login =
        run(helper.loginUser(QStringLiteral("teacher@demo.tixo"), QStringLiteral("demo1234")));
    ASSERT_EQ(login.size(), 1);
    teacher = login[0];
    signIn(teacher);
    const QList<GroupMainPtr> groups = run(helper.getGroup(teacher->userCode));
    ASSERT_EQ(groups.size(), 1);
    school = groups[0];
  }
  void TearDown() override {
    AccountsServiceTest::TearDown();
    // The provider's list is reached through a global accessor and not through the fixture, so it
    // is emptied here to keep one test's groups from showing up in the next.
    VEKO_INTERFACE_INSTANCE().userGroups.clear();
  }

  // Gives the first member of the demo school with this user type, or nullptr if there is none, so
  // callers assert the result before using it. The request goes out as whoever is signed in at
  // that moment.
  UserPtr memberOfType(const QString& type) {
    HttpHelper helper;
    for (const UserPtr& u : run(helper.getGroupUsers(school->groupCode, QStringLiteral("d"), QString()))) {
      if (u->userType == type) return u;
    }
    return nullptr;
  }

  UserPtr teacher;
  GroupMainPtr school;
};

TEST_F(DemoGroups, TheTeachersGroupIsTheDemoSchoolWithHerAdminFlag) {
  EXPECT_EQ(school->type, GroupType::SCH_MIDDLE);
  EXPECT_EQ(school->groupName, QStringLiteral("타익소 데모중학교"));
  EXPECT_TRUE(school->isGroupAdmin);
  EXPECT_TRUE(school->modifyDate.has_value());

  // A student belongs to the same group without the flag; somebody who
  // belongs nowhere has none. Each asks for her own groups.
  HttpHelper helper;
  const UserPtr student = memberOfType(QStringLiteral("2"));
  ASSERT_TRUE(student);
  signIn(student);
  const QList<GroupMainPtr> theirs = run(helper.getGroup(student->userCode));
  ASSERT_EQ(theirs.size(), 1);
  EXPECT_FALSE(theirs[0]->isGroupAdmin);
  // A user without groups gets an empty list, which the helper must not fill with groups seen
  // earlier in the test.
  presentAs(QStringLiteral("999"));
  EXPECT_TRUE(run(helper.getGroup(QStringLiteral("999"))).isEmpty());
}

TEST_F(DemoGroups, SearchMatchesPartOfTheNameAndTreatsWildcardsAsText) {
  HttpHelper helper;
  // The typed text stands in the middle of "타익소 데모중학교", so a search that matched only the start of
  // names would find nothing here.
  const QList<GroupMainPtr> found = run(helper.searchGroup(QStringLiteral("데모")));
  ASSERT_EQ(found.size(), 1);
  EXPECT_EQ(found[0]->groupCode, school->groupCode);
  EXPECT_FALSE(found[0]->isGroupAdmin);  // a search shows no one's flags
  // As SQL LIKE wildcards, "%" would match every name and "_" any single character, so either
  // would find the demo school if it were not taken literally.
  EXPECT_TRUE(run(helper.searchGroup(QStringLiteral("%"))).isEmpty());
  EXPECT_TRUE(run(helper.searchGroup(QStringLiteral("_"))).isEmpty());
  // Every name contains the empty text, so an empty search needs its own rule to find nothing.
  EXPECT_TRUE(run(helper.searchGroup(QString())).isEmpty());
  EXPECT_TRUE(run(helper.searchGroup(QStringLiteral("없는 학교"))).isEmpty());
}

TEST_F(DemoGroups, AMemberCodeJoinsTheInvitedMember) {
  HttpHelper helper;
  // Those the demo school invited already.
  const qsizetype invited = run(helper.getGroupTempUsers(school->groupCode)).size();
  Json invite = Json::array({Json{{"groupcode", school->groupCode.toStdString()},
                                  {"invitercode", teacher->userCode.toStdString()},
                                  {"invitationname", "전학생"},
                                  {"usergrade", "2"},
                                  {"userclass", "3"},
                                  {"usernumber", "4"},
                                  {"usertype", "2"}}});
  const QList<InviteCodePtr> created = run(helper.setInviteCode(QByteArray::fromStdString(invite.dump())));
  ASSERT_EQ(created.size(), 1);
  const InviteCodePtr code = created[0];
  EXPECT_EQ(code->invitationcode.size(), 8);
  // Tells the two kinds of code apart: "1" for a member code here, "2" for the family code in the
  // test further down.
  EXPECT_EQ(code->istempuser, "1");
  EXPECT_EQ(code->groupname, QStringLiteral("타익소 데모중학교"));
  EXPECT_EQ(code->groupadmin, QStringList{teacher->userCode});
  // The invited member has a user code before anyone types the invitation. The same code is looked
  // for among the waiting users next, and among the joined ones at the end.
  EXPECT_NE(code->usercode, "0");
  const QList<UserPtr> waiting = run(helper.getGroupTempUsers(school->groupCode));
  ASSERT_EQ(waiting.size(), invited + 1);
  EXPECT_TRUE(std::any_of(waiting.cbegin(), waiting.cend(),
                          [&](const UserPtr& u) { return u->userCode == code->usercode; }));

  // The issuer sees the code among her invitations.
  const QList<Json> issued = run(helper.getInvitationsForUser(school->groupCode, teacher->userCode));
  ASSERT_EQ(issued.size(), 1);
  EXPECT_EQ(issued[0]["invitationcode"], code->invitationcode.toStdString());
  EXPECT_EQ(issued[0]["resultcode"], "0");

  // Typed in while nobody is signed in (lower case too): the member's own code.
  signOut();
  // Entering the code is what moves the member from waiting to joined, so this call changes the
  // state that the checks after it read.
  const QList<InviteCodePtr> checked = run(helper.ckInviteCode(QString(), code->invitationcode.toLower()));
  ASSERT_EQ(checked.size(), 1);
  EXPECT_EQ(checked[0]->resultcode, "0");
  EXPECT_EQ(checked[0]->usercode, code->usercode);
  EXPECT_EQ(checked[0]->invitationname, QStringLiteral("전학생"));
  signIn(teacher);
  EXPECT_EQ(run(helper.getGroupTempUsers(school->groupCode)).size(), invited);
  // Finding the member under the user code given at invitation shows that the waiting user was
  // taken over, not replaced by a new one. The name and number must be those sent in the
  // invitation.
  const QList<UserPtr> joined = run(helper.getUserByGroupCode(school->groupCode, code->usercode, false));
  ASSERT_EQ(joined.size(), 1);
  EXPECT_EQ(joined[0]->userName, QStringLiteral("전학생"));
  EXPECT_EQ(joined[0]->userNumber, "4");
}

TEST_F(DemoGroups, UnknownCodesAreTold) {
  HttpHelper helper;
  // An unknown code and an empty one both give one entry with result "1", not an empty list.
  for (const QString& typed : {QStringLiteral("ZZZZZZZZ"), QString()}) {
    const QList<InviteCodePtr> checked = run(helper.ckInviteCode(teacher->userCode, typed));
    ASSERT_EQ(checked.size(), 1);
    EXPECT_EQ(checked[0]->resultcode, "1");
  }
}

// The results seen here are "3" when the code cannot link this person, "2" when it links, and "1"
// once it is used up. The refused tries come first on purpose: the link afterwards works only if
// they did not spend the code.
TEST_F(DemoGroups, AFamilyCodeLinksWhoeverEntersItOnce) {
  HttpHelper helper;
  // Looked up while the teacher is still signed in; from the next sign-in on, the student acts as
  // the issuer.
  const UserPtr student = memberOfType(QStringLiteral("2"));
  ASSERT_TRUE(student);
  signIn(student);
  Json request = Json::array({Json{{"groupcode", school->groupCode.toStdString()},
                                   {"invitercode", student->userCode.toStdString()},
                                   {"invitationname", "아버지"}}});
  const QList<InviteCodePtr> created =
      run(helper.setInviteCodeForRelationUser(QByteArray::fromStdString(request.dump())));
  ASSERT_EQ(created.size(), 1);
  EXPECT_EQ(created[0]->istempuser, "2");
  const QString code = created[0]->invitationcode;

  // Nobody signed in cannot be linked; the issuer cannot link to himself.
  signOut();
  EXPECT_EQ(run(helper.ckInviteCode(QString(), code)).value(0)->resultcode, "3");
  // Naming a user the request does not sign in as links nobody.
  EXPECT_TRUE(run(helper.ckInviteCode(teacher->userCode, code)).isEmpty());
  signIn(student);
  EXPECT_EQ(run(helper.ckInviteCode(student->userCode, code)).value(0)->resultcode, "3");

  // The student is of type "2", so a member of type "1" is certainly someone other than the
  // issuer.
  const UserPtr other = memberOfType(QStringLiteral("1"));
  ASSERT_TRUE(other);
  signIn(other);
  const QList<InviteCodePtr> linked = run(helper.ckInviteCode(other->userCode, code));
  ASSERT_EQ(linked.size(), 1);
  EXPECT_EQ(linked[0]->resultcode, "2");
  EXPECT_EQ(linked[0]->invitercode, student->userCode);
  // The link is read back from the issuer's own record, which must now list the user who entered
  // the code.
  EXPECT_TRUE(run(helper.getUserByGroupCode(school->groupCode, student->userCode, false))
                  .value(0)
                  ->relationUserCodes.contains(other->userCode));
  // Used up.
  EXPECT_EQ(run(helper.ckInviteCode(other->userCode, code)).value(0)->resultcode, "1");
}

TEST_F(DemoGroups, AFailedGroupFetchKeepsTheHeldGroups) {
  // Filled by hand before the service goes, because an empty held list would look the same as a
  // fetch that lost the groups.
  VEKO_INTERFACE_INSTANCE().userGroups = {school};
  service_.reset();  // the service is gone: the fetch fails with the synthetic 503
  HttpHelper helper;
  const QList<GroupMainPtr> groups = run(helper.getGroup(teacher->userCode));
  ASSERT_EQ(groups.size(), 1);
  EXPECT_EQ(groups[0], school);
}

}  // namespace
