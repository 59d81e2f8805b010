// The accounts family of localservice through the client's own HttpHelper:
// sign-up with a mailed code, sign-in, password reset and deletion, and the
// member reads and writes over the demonstration school.

#include "accounts_service_support.h"
#include "api/http_helper.h"

using namespace accounts_service_test;
using tixo::api::HttpHelper;

namespace {

const QString kMail = QStringLiteral("new.teacher@school.test");
const QString kPass = QStringLiteral("first pass 1");
// The demonstration school's joined members, and those it invited who have
// not joined yet.
constexpr qsizetype kDemoMembers = 16;
constexpr qsizetype kDemoInvited = 3;

class AccountsService : public AccountsServiceTest {
 protected:
  void SetUp() override { startService(false); }

  // Mails a sign-up code and registers with it.
  QList<Result> signUp(const QString& mail, const QString& pass) {
    HttpHelper helper;
    run(helper.sendMail(mail));
    const std::optional<QString> code = state().mailCode(mail, QStringLiteral("signup"));
    EXPECT_TRUE(code);
    return run(helper.regUser(mail, pass, QStringLiteral("0"), code.value_or(QString())));
  }
};

TEST_F(AccountsService, SignUpNeedsTheMailedCodeThenSignsIn) {
  HttpHelper helper;
  const QList<Registration> mailed = run(helper.sendMail(kMail));
  ASSERT_EQ(mailed.size(), 1);
  EXPECT_TRUE(mailed[0].result);
  EXPECT_EQ(mailed[0].mail, kMail);
  const std::optional<QString> code = state().mailCode(kMail, QStringLiteral("signup"));
  ASSERT_TRUE(code);
  EXPECT_EQ(code->size(), 7);
  EXPECT_NE(mailed[0].authkey, *code);  // the answer never carries the code

  // The page confirms the typed code before it shows the password fields.
  EXPECT_FALSE(run(helper.checkMailCode(kMail, QStringLiteral("XXXXXXX"))).value(0).result);
  EXPECT_TRUE(run(helper.checkMailCode(kMail, *code)).value(0).result);

  // Without the code, or with a wrong one, the server refuses (empty list).
  EXPECT_TRUE(run(helper.regUser(kMail, kPass, QStringLiteral("0"))).isEmpty());
  EXPECT_TRUE(run(helper.regUser(kMail, kPass, QStringLiteral("0"), QStringLiteral("WRONG77"))).isEmpty());
  const QList<Result> registered = run(helper.regUser(kMail, kPass, QStringLiteral("0"), *code));
  ASSERT_EQ(registered.size(), 1);
  EXPECT_EQ(registered[0].resultcode, "0");
  // The code is used up; the address is now taken.
  EXPECT_FALSE(state().mailCode(kMail, QStringLiteral("signup")));
  EXPECT_EQ(signUp(kMail, kPass).value(0).resultcode, "1");

  const QList<UserPtr> login = run(helper.loginUser(kMail, kPass));
  ASSERT_EQ(login.size(), 1);
  EXPECT_EQ(login[0]->resultCode, "0");
  EXPECT_NE(login[0]->userCode, "0");
  EXPECT_NE(login[0]->userCode, "1");  // the support user's code is never given out
  EXPECT_EQ(login[0]->userEmail, kMail);
  EXPECT_EQ(login[0]->hasPassword, std::optional<bool>(true));
  // The address is matched without regard to case.
  EXPECT_EQ(run(helper.loginUser(kMail.toUpper(), kPass)).value(0)->resultCode, "0");

  EXPECT_EQ(run(helper.loginUser(kMail, QStringLiteral("first pass 2"))).value(0)->resultCode, "2");
  EXPECT_EQ(run(helper.loginUser(QStringLiteral("nobody@school.test"), kPass)).value(0)->resultCode, "1");
}

TEST_F(AccountsService, PasswordsAreKeptOnlyAsSaltedDigests) {
  ASSERT_EQ(signUp(kMail, kPass).value(0).resultcode, "0");
  ASSERT_EQ(signUp(QStringLiteral("second@school.test"), kPass).value(0).resultcode, "0");
  StateReader reader = state();
  const auto salt1 = reader.text("SELECT hex(salt) FROM accounts WHERE email = ?1", {kMail});
  const auto salt2 = reader.text("SELECT hex(salt) FROM accounts WHERE email = ?1", {"second@school.test"});
  const auto digest1 = reader.text("SELECT hex(digest) FROM accounts WHERE email = ?1", {kMail});
  const auto digest2 =
      reader.text("SELECT hex(digest) FROM accounts WHERE email = ?1", {"second@school.test"});
  ASSERT_TRUE(salt1 && salt2 && digest1 && digest2);
  EXPECT_NE(*salt1, *salt2);
  EXPECT_NE(*digest1, *digest2);  // the same password, different salts
  EXPECT_GE(reader.text("SELECT iterations FROM accounts WHERE email = ?1", {kMail}).value_or("0").toInt(),
            10000);
  const QString hexPass = QString::fromLatin1(kPass.toUtf8().toHex().toUpper());
  EXPECT_FALSE(digest1->contains(hexPass));
}

TEST_F(AccountsService, PasswordResetNeedsTheResetCode) {
  ASSERT_EQ(signUp(kMail, kPass).value(0).resultcode, "0");
  HttpHelper helper;
  // An unknown address is told by authkey "0".
  const QList<Registration> unknown = run(helper.sendMailCheck(QStringLiteral("nobody@school.test")));
  ASSERT_EQ(unknown.size(), 1);
  EXPECT_EQ(unknown[0].authkey, "0");
  EXPECT_FALSE(unknown[0].result);

  const QList<Registration> mailed = run(helper.sendMailCheck(kMail));
  ASSERT_EQ(mailed.size(), 1);
  EXPECT_TRUE(mailed[0].result);
  EXPECT_NE(mailed[0].authkey, "0");
  const std::optional<QString> code = state().mailCode(kMail, QStringLiteral("reset"));
  ASSERT_TRUE(code);

  const QString newPass = QStringLiteral("second pass 2");
  EXPECT_TRUE(run(helper.passReset(kMail, newPass)).isEmpty());
  const QList<Result> reset = run(helper.passReset(kMail, newPass, *code));
  ASSERT_EQ(reset.size(), 1);
  EXPECT_EQ(reset[0].resultcode, "0");
  EXPECT_EQ(run(helper.loginUser(kMail, kPass)).value(0)->resultCode, "2");
  EXPECT_EQ(run(helper.loginUser(kMail, newPass)).value(0)->resultCode, "0");
}

TEST_F(AccountsService, AMailCodeDiesAfterFiveWrongTries) {
  HttpHelper helper;
  run(helper.sendMail(kMail));
  const std::optional<QString> code = state().mailCode(kMail, QStringLiteral("signup"));
  ASSERT_TRUE(code);
  for (int i = 0; i < 5; ++i)
    EXPECT_FALSE(run(helper.checkMailCode(kMail, QStringLiteral("ZZZZZZZ"))).value(0).result);
  EXPECT_FALSE(run(helper.checkMailCode(kMail, *code)).value(0).result);
  EXPECT_TRUE(run(helper.regUser(kMail, kPass, QStringLiteral("0"), *code)).isEmpty());
  // A new code starts afresh.
  EXPECT_EQ(signUp(kMail, kPass).value(0).resultcode, "0");
}

TEST_F(AccountsService, DeletionIsTheAccountOwnersAndEndsHerCredentials) {
  ASSERT_EQ(signUp(kMail, kPass).value(0).resultcode, "0");
  ASSERT_EQ(signUp(QStringLiteral("second@school.test"), kPass).value(0).resultcode, "0");
  HttpHelper helper;
  const QString code = run(helper.loginUser(kMail, kPass)).value(0)->userCode;
  const QString second =
      run(helper.loginUser(QStringLiteral("second@school.test"), kPass)).value(0)->userCode;
  // Signed out, or as another account, or naming another code: refused.
  EXPECT_TRUE(run(helper.delUser(kMail, code)).isEmpty());
  presentAs(second);
  EXPECT_TRUE(run(helper.delUser(kMail, code)).isEmpty());
  presentAs(code);
  EXPECT_TRUE(run(helper.delUser(kMail, second)).isEmpty());
  // The owner's own address and code, but another account's address: not hers.
  EXPECT_EQ(run(helper.delUser(QStringLiteral("second@school.test"), code)).value(0).resultcode, "1");
  EXPECT_EQ(run(helper.loginUser(kMail, kPass)).value(0)->resultCode, "0");

  EXPECT_EQ(run(helper.delUser(kMail, code)).value(0).resultcode, "0");
  EXPECT_EQ(run(helper.loginUser(kMail, kPass)).value(0)->resultCode, "1");
  // Her credential ends with the account: the next call is refused.
  EXPECT_EQ(state().text("SELECT count(*) FROM sauth_credentials WHERE usercode = ?1 AND revoked_ms IS NULL",
                         {code}),
            QStringLiteral("0"));
  EXPECT_TRUE(run(helper.getUser(code)).isEmpty());
  // The address may be registered again, as a new user.
  ASSERT_EQ(signUp(kMail, kPass).value(0).resultcode, "0");
  EXPECT_NE(run(helper.loginUser(kMail, kPass)).value(0)->userCode, code);
}

// --- members, over the demonstration school ---

class DemoMembers : public AccountsServiceTest {
 protected:
  void SetUp() override {
    startService(true);
    HttpHelper helper;
    const QList<UserPtr> login =
        run(helper.loginUser(QStringLiteral("teacher@demo.tixo"), QStringLiteral("demo1234")));
    ASSERT_EQ(login.size(), 1);
    teacher = login[0];
    ASSERT_EQ(teacher->resultCode, "0");
    signIn(teacher);
    const QList<GroupMainPtr> groups = run(helper.getGroup(teacher->userCode));
    ASSERT_EQ(groups.size(), 1);
    school = groups[0]->groupCode;
  }
  UserPtr teacher;
  QString school;
};

TEST_F(DemoMembers, MemberListsAreFullThenIncremental) {
  HttpHelper helper;
  const QList<UserPtr> all =
      run(helper.getGroupUsers(school, QStringLiteral("getGroupMemberList(test)"), QString()));
  ASSERT_EQ(all.size(), kDemoMembers);
  int teachers = 0, students = 0, guardians = 0;
  QString newest;
  for (const UserPtr& u : all) {
    EXPECT_EQ(u->groupCode, school);
    EXPECT_TRUE(u->userEmail.isEmpty());  // addresses only for one's own record
    teachers += u->userType == "1";
    students += u->userType == "2";
    guardians += u->userType == "3";
    if (u->userType == "3") {
      EXPECT_EQ(u->relationUserCodes.size(), 1);
    }
    newest = std::max(newest, u->userModifyTime);
  }
  // Two classes with their homeroom teachers, two more teachers, the vice
  // principal and the office's clerk; three guardians.
  EXPECT_EQ(teachers, 6);
  EXPECT_EQ(students, 7);
  EXPECT_EQ(guardians, 3);

  // Nothing changed since the newest stamp; a change brings back that member only.
  EXPECT_TRUE(run(helper.getGroupUsers(school, QStringLiteral("d"), newest)).isEmpty());
  const UserPtr student =
      *std::find_if(all.begin(), all.end(), [](const UserPtr& u) { return u->userType == "2"; });
  Json info{{"groupcode", school.toStdString()},
            {"usercode", student->userCode.toStdString()},
            {"editor", teacher->userCode.toStdString()},
            {"userdesc", "반장"}};
  const auto updated =
      run(helper.updateUserInfomation({{QStringLiteral("userinfo"), QString::fromStdString(info.dump())}}));
  ASSERT_TRUE(updated);
  const QList<UserPtr> changed = run(helper.getGroupUsers(school, QStringLiteral("d"), newest));
  ASSERT_EQ(changed.size(), 1);
  EXPECT_EQ(changed[0]->userCode, student->userCode);
  EXPECT_EQ(changed[0]->userDesc, QStringLiteral("반장"));

  // The bulk read gives the same members; a group the reader is not in gives none.
  EXPECT_EQ(run(helper.getGroupUsersBulk({school, QStringLiteral("999")}, QStringLiteral("d"))).size(),
            kDemoMembers);
}

TEST_F(DemoMembers, OnlyTheMemberOrAnAdministratorChangesMemberInformation) {
  HttpHelper helper;
  const QList<UserPtr> all = run(helper.getGroupUsers(school, QStringLiteral("d"), QString()));
  QList<UserPtr> students;
  for (const UserPtr& u : all) {
    if (u->userType == "2") students << u;
  }
  ASSERT_GE(students.size(), 2);
  const auto update = [&](const Json& info) {
    return run(
        helper.updateUserInfomation({{QStringLiteral("userinfo"), QString::fromStdString(info.dump())}}));
  };
  Json byOther{{"groupcode", school.toStdString()},
               {"usercode", students[0]->userCode.toStdString()},
               {"editor", students[1]->userCode.toStdString()},
               {"username", "바뀐 이름"}};
  signIn(students[1]);
  EXPECT_FALSE(update(byOther));
  Json withoutEditor = byOther;
  withoutEditor.erase("editor");
  EXPECT_FALSE(update(withoutEditor));  // naming no editor is no licence
  Json bySelf = byOther;
  bySelf["editor"] = students[0]->userCode.toStdString();
  EXPECT_FALSE(update(bySelf));  // nor is naming the member herself
  signIn(students[0]);
  EXPECT_TRUE(update(bySelf));
  EXPECT_EQ(run(helper.getUserByGroupCode(school, students[0]->userCode, false)).value(0)->userName,
            QStringLiteral("바뀐 이름"));

  // The admin grid's bulk edit is the whole list or nothing: a list holding
  // a change its caller may not make is refused before any change is made;
  // an allowed list answers one outcome per entry.
  Json refused = Json::array({bySelf, byOther});
  EXPECT_FALSE(run(helper.admin_updateUserInfomations(QByteArray::fromStdString(refused.dump()))));
  Json allowed = Json::array({bySelf});
  const auto outcome = run(helper.admin_updateUserInfomations(QByteArray::fromStdString(allowed.dump())));
  ASSERT_TRUE(outcome && outcome->is_array());
  ASSERT_EQ(outcome->size(), 1u);
  EXPECT_EQ((*outcome)[0]["result"], "ok");
}

TEST_F(DemoMembers, SingleLookUpsBlocksAndRelations) {
  HttpHelper helper;
  // One's own look-up carries the address; group "0" gives the account record.
  const QList<UserPtr> self = run(helper.getUser(teacher->userCode));
  ASSERT_EQ(self.size(), 1);
  EXPECT_EQ(self[0]->groupCode, "0");
  EXPECT_EQ(self[0]->userEmail, QStringLiteral("teacher@demo.tixo"));
  EXPECT_EQ(run(helper.getUserByGroupCode(school, teacher->userCode, false)).value(0)->userName,
            QStringLiteral("김하늘"));

  const QList<UserPtr> all = run(helper.getGroupUsers(school, QStringLiteral("d"), QString()));
  const UserPtr guardian =
      *std::find_if(all.begin(), all.end(), [](const UserPtr& u) { return u->userType == "3"; });
  const QString child = guardian->relationUserCodes.value(0);
  ASSERT_FALSE(child.isEmpty());

  const QList<Json> blocked =
      run(helper.setUserBlock(QStringLiteral("insert"), school, teacher->userCode, child));
  ASSERT_EQ(blocked.size(), 1);
  EXPECT_EQ(blocked[0]["blockedusercodes"], Json::array({child.toStdString()}));
  EXPECT_EQ(run(helper.getUserByGroupCode(school, child, false)).value(0)->blockersUserCodes,
            QStringList{teacher->userCode});
  run(helper.setUserBlock(QStringLiteral("remove"), school, teacher->userCode, child));
  EXPECT_TRUE(run(helper.getUserByGroupCode(school, child, false)).value(0)->blockersUserCodes.isEmpty());

  // A relation is ended by one of its sides: here the guardian.
  EXPECT_TRUE(run(helper.updateRelationUsers(school, guardian->userCode, child)).isEmpty());
  signIn(guardian);
  ASSERT_EQ(run(helper.updateRelationUsers(school, guardian->userCode, child)).size(), 1);
  EXPECT_TRUE(run(helper.getUserByGroupCode(school, guardian->userCode, false))
                  .value(0)
                  ->relationUserCodes.isEmpty());
  EXPECT_TRUE(run(helper.getUserByGroupCode(school, child, false)).value(0)->relationUserCodes.isEmpty());
}

TEST_F(DemoMembers, UploadedMembersWaitAsInvitedMembers) {
  HttpHelper helper;
  // The demo school has invited three who have not joined yet.
  EXPECT_EQ(run(helper.getGroupTempUsers(school)).size(), kDemoInvited);
  Json added =
      Json::array({Json{{"groupcode", school.toStdString()}, {"username", "새 학생"}, {"usertype", "2"}},
                   Json{{"groupcode", school.toStdString()}, {"username", "새 보호자"}, {"usertype", "3"}}});
  EXPECT_EQ(run(helper.record_Temporary_Users(QByteArray::fromStdString(added.dump()))), 0);
  Json list{{"groupcode", school.toStdString()},
            {"users", Json::array({Json{{"username", "전학생"}, {"usertype", "2"}}})}};
  EXPECT_EQ(run(helper.reSetUsers(QByteArray::fromStdString(list.dump()))), 0);

  const QList<UserPtr> waiting = run(helper.getGroupTempUsers(school));
  ASSERT_EQ(waiting.size(), kDemoInvited + 3);
  EXPECT_EQ(waiting[0]->resultMessage, "temporary_user_information");
  // They are not members yet.
  EXPECT_EQ(run(helper.getGroupUsers(school, QStringLiteral("d"), QString())).size(), kDemoMembers);

  // Someone who administers nothing sees no invited members.
  auto student = std::make_shared<User>();
  student->userCode = QStringLiteral("4");
  signIn(student);
  EXPECT_TRUE(run(helper.getGroupTempUsers(school)).isEmpty());
}

TEST_F(DemoMembers, TheDemoDataLoadsOnceAcrossRestarts) {
  service_.reset();
  startService(true);
  HttpHelper helper;
  EXPECT_EQ(run(helper.getGroupUsers(school, QStringLiteral("d"), QString())).size(), kDemoMembers);
  EXPECT_EQ(run(helper.getGroup(teacher->userCode)).size(), 1);
}

}  // namespace
