// Single members: the refresh of the logged-in user, the run-time look-ups
// and refreshes of one member, the bulk member update and the look-ups by
// role and by change time.

#include "foundation/json_write.h"
#include "groups_fixture.h"
#include "state/model_user_pool.h"

using namespace groups_test;
using tixo::test::FakeAnswer;

namespace {

// Gives the array text the fake server answers with; a single member is also sent as a list of
// one.
QByteArray listOf(std::initializer_list<tixo::Json> maps) {
  tixo::Json list = tixo::Json::array();
  for (const tixo::Json& m : maps) list.push_back(m);
  return QByteArray::fromStdString(list.dump());
}

class LoginUser : public GroupsTest {};

// Without the third argument updateLoginUserInfo works from what is held: group "0" gives the
// account, another group gives the pool's member with that group and user code.
TEST_F(LoginUser, WithoutServerTheAccountOrThePooledMemberBecomesUserinfo) {
  const GroupMainPtr g1 = group("G1", "CORP", "회사");
  holder().userGroups = {g1};
  const UserPtr pooled = person({.groupCode = "G1", .userCode = "7", .userName = "풀의 나"});
  holder().userPool.append(pooled);

  run(holder().updateLoginUserInfo(group("0", "default", ""), holder().userinfo));
  EXPECT_EQ(holder().userinfo, holder().accountUser);

  run(holder().updateLoginUserInfo(g1, holder().userinfo));
  // Compares pointers: userinfo shares the pool's instance and is not a copy of it.
  EXPECT_EQ(holder().userinfo, pooled);
  EXPECT_EQ(holder().fnCurrentGroupInfo(), g1);

  // A member the pool lacks gives the placeholder; the card and nobody
  // change nothing.
  run(holder().updateLoginUserInfo(group("G2", "CORP", ""), pooled));
  // G2 has no member 7 in the pool, so userinfo becomes a record marked as deleted instead of
  // staying on the member of G1.
  EXPECT_EQ(holder().userinfo->del_yn, "Y");
  const UserPtr before = holder().userinfo;
  // The code add_group stands for the card and user code "0" for nobody. Either one must leave
  // userinfo on the very same instance.
  run(holder().updateLoginUserInfo(group("add_group", "default", ""), pooled));
  run(holder().updateLoginUserInfo(g1, person({.groupCode = "G1", .userCode = "0"})));
  EXPECT_EQ(holder().userinfo, before);
  EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(LoginUser, FromTheServerReplacesUserinfoItsPoolEntryAndTheStoredAccount) {
  const GroupMainPtr g1 = group("G1", "CORP", "회사");
  holder().userGroups = {g1};
  // The old name differs from the server's, so the checks below can tell a replaced entry from one
  // left in place.
  holder().userPool.append(person({.groupCode = "G1", .userCode = "7", .userName = "옛 이름"}));
  server.setAnswer("/getuserbygroupcode", FakeAnswer::json(listOf({memberMap("G1", "7", "새 이름", "1")})));

  run(holder().updateLoginUserInfo(g1, holder().userinfo, /*updatefromyora=*/true));
  EXPECT_EQ(holder().userinfo->userName, "새 이름");
  // Pool and userinfo must share the new instance, and the size of 1 shows that the old entry was
  // replaced and not joined by a second.
  EXPECT_EQ(holder().userPool.find(kGroup, kMe), holder().userinfo);
  EXPECT_EQ(holder().userPool.size(), 1);
  EXPECT_EQ(holder().currentGroupInfo, g1);
  ASSERT_EQ(tixo::models::model_user::userList().size(), 1);
  EXPECT_EQ(tixo::models::model_user::userList().first(), holder().userinfo);

  // The account record: the stored user row follows when it changed.
  tixo::Json stored = tixo::Json::object();
  // The row has to exist beforehand, holding the account as it was, because the check is that a
  // changed record rewrites it.
  stored["usercode"] = "7";
  stored["data"] = tixo::jsonText(holder().accountUser->toJson());
  run(holder().databaseHelper->insert(QStringLiteral("veko_user"), kMe, stored));
  // The account's own record, group "0", is asked for under a different path than a group's
  // member.
  server.setAnswer("/getuser", FakeAnswer::json(listOf({memberMap("0", "7", "계정 새 이름", "1")})));
  run(holder().updateLoginUserInfo(group("0", "default", ""), holder().accountUser, true));
  EXPECT_EQ(holder().userinfo->groupCode, "0");
  const auto rows = run(holder().databaseHelper->queryAllRows(QStringLiteral("veko_user"), QString()));
  // Still one row: the update goes to the row with key "7" and adds no other.
  ASSERT_EQ(rows.size(), 1u);
  // The data column holds the record as JSON text, so the new name is searched for in that text.
  EXPECT_NE(rows[0]["data"].get<std::string>().find("계정 새 이름"), std::string::npos);

  // A failed request changes nothing.
  server.setAnswer("/getuserbygroupcode", FakeAnswer::json("[]", 500));
  const UserPtr before = holder().userinfo;
  run(holder().updateLoginUserInfo(g1, holder().userinfo, true));
  // The answer with status 500 carries a well-formed empty list, so it is the status that must
  // keep userinfo on the same instance.
  EXPECT_EQ(holder().userinfo, before);
}

// The member record of a group has no e-mail (the server gives it only in
// the account's own record): opening the group keeps the account's address
// and password state, so the account page can still name and delete it.
TEST_F(LoginUser, TheGroupsMemberRecordKeepsTheAccountsEmailAndPassword) {
  holder().accountUser->userEmail = QStringLiteral("me@demo.tixo");
  holder().accountUser->hasPassword = true;
  holder().accountUser->accountProvider = QStringLiteral("email");
  // Starts from the account itself, the state before a group is opened.
  holder().userinfo = holder().accountUser;
  const GroupMainPtr g1 = group("G1", "CORP", "회사");
  holder().userGroups = {g1};
  holder().userPool.append(person({.groupCode = "G1", .userCode = "7", .userName = "풀의 나"}));

  // The second pass starts from the group record left by the first, so the account's fields must
  // survive a change from one group record to another as well.
  for (bool fromServer : {false, true}) {
    SCOPED_TRACE(fromServer ? "from the server" : "from the pool");
    if (fromServer) {
      tixo::Json record = memberMap("G1", "7", "새 이름", "1");
      // memberMap fills in an address, which would take the place of the missing one this test is
      // about.
      record["email"] = "";  // as the service answers for a group's member
      server.setAnswer("/getuserbygroupcode", FakeAnswer::json(listOf({record})));
    }
    run(holder().updateLoginUserInfo(g1, holder().userinfo, fromServer));
    ASSERT_EQ(holder().userinfo->groupCode, "G1");
    EXPECT_EQ(holder().userinfo->userEmail, "me@demo.tixo");
    // Compared as an optional, so a state that was lost (no value) fails just as a wrong one
    // would.
    EXPECT_EQ(holder().userinfo->hasPassword, std::optional<bool>(true));
    EXPECT_EQ(holder().userinfo->accountProvider, "email");
  }

  // Another member's record never takes the account's fields.
  const UserPtr other = person({.groupCode = "G1", .userCode = "9", .userName = "민수"});
  holder().userPool.append(other);
  // Code 9 is not the account's code 7, so the address must not be copied into this pooled record.
  run(holder().updateLoginUserInfo(g1, other));
  EXPECT_TRUE(other->userEmail.isEmpty());
}

class RunTimeMembers : public GroupsTest {};

TEST_F(RunTimeMembers, CheckAndSetupAsksOnlyForMembersThePoolLacks) {
  const UserPtr held = person({.groupCode = "G1", .userCode = "9", .userName = "민수"});
  holder().userPool.append(held);
  // The answer is the pooled instance itself, found without a request.
  EXPECT_EQ(run(holder().checkAndSetupUserPool(kGroup, QStringLiteral("9"))), QList<UserPtr>{held});
  EXPECT_EQ(server.requestCount(), 0);

  server.setAnswer("/getuserbygroupcode", FakeAnswer::json(listOf({memberMap("G1", "11", "새 멤버")})));
  const QList<UserPtr> answer = run(holder().checkAndSetupUserPool(kGroup, QStringLiteral("11")));
  ASSERT_EQ(answer.size(), 1);
  // The fetched member is returned and pooled as one instance, so later changes to it show in both
  // places.
  EXPECT_EQ(holder().userPool.find(kGroup, QStringLiteral("11")), answer.first());

  // An answer about somebody else is not pooled.
  server.setAnswer("/getuserbygroupcode", FakeAnswer::json(listOf({memberMap("G1", "13", "딴사람")})));
  // Member 12 was asked for and 13 came back. The caller still gets one entry, but the pool must
  // not grow by it.
  EXPECT_EQ(run(holder().checkAndSetupUserPool(kGroup, QStringLiteral("12"))).size(), 1);
  EXPECT_EQ(holder().userPool.find(kGroup, QStringLiteral("13")), nullptr);
  // Members 9 and 11 are the two; nothing was pooled for 12 either.
  EXPECT_EQ(holder().userPool.size(), 2);
}

TEST_F(RunTimeMembers, TargetUpdateChangesThePooledRecordInPlace) {
  // The group is needed for the search text, which starts with the group's name; the member record
  // itself carries only the group code.
  holder().userGroups = {group("G1", "CORP", "회사")};
  const UserPtr held = person({.groupCode = "G1", .userCode = "9", .userName = "민수", .userType = "2"});
  holder().userPool.append(held);
  server.setAnswer("/getuserbygroupcode", FakeAnswer::json(listOf({memberMap("G1", "9", "민수2", "1")})));

  const QList<UserPtr> answer =
      run(holder().runTime_TargetUserInformationUpdate(kGroup, QStringLiteral("9")));
  ASSERT_EQ(answer.size(), 1);
  EXPECT_EQ(holder().userPool.size(), 1);
  // Room and group lists may share this pointer, so a refresh has to write into the instance
  // rather than swap it.
  EXPECT_EQ(holder().userPool.at(0), held);  // the same instance, updated
  EXPECT_EQ(held->userName, "민수2");
  EXPECT_EQ(held->userType, "1");
  // The search text has to be rebuilt along with the name, or a search would still find the member
  // under the old one.
  EXPECT_TRUE(held->searching_table.startsWith(QStringLiteral("회사 민수2 ")));
  const auto fields = server.lastRequest().body;
  EXPECT_TRUE(fields.contains("withretired=true")) << fields.toStdString();

  // Not pooled yet: the answer is pooled.
  server.setAnswer("/getuserbygroupcode", FakeAnswer::json(listOf({memberMap("G1", "20", "새")})));
  run(holder().runTime_TargetUserInformationUpdate(kGroup, QStringLiteral("20")));
  EXPECT_NE(holder().userPool.find(kGroup, QStringLiteral("20")), nullptr);
}

class BulkMembers : public GroupsTest {};

TEST_F(BulkMembers, AsksSinceTheNewestChangeAndRebuildsTheMemberLists) {
  const GroupMainPtr g1 = group("G1", "CORP", "회사");
  const GroupMainPtr g2 = group("G2", "CORP", "다른");
  holder().userGroups = {g1, g2};
  const UserPtr old9 = person(
      {.groupCode = "G1", .userCode = "9", .userName = "민수", .userModifyTime = "2024-02-01 10:00:00"});
  holder().userPool.append(old9);
  holder().userPool.append(person({.groupCode = "G2", .userCode = "5", .userModifyTime = "not a time"}));
  // Its time is the latest of the three, so it would be picked if group "0" were not ranked last.
  holder().userPool.append(
      person({.groupCode = "0", .userCode = "7", .userModifyTime = "2030-01-01 00:00:00"}));
  EXPECT_EQ(holder().getMostRecentlyUpdatedMemberForBulk(), old9);  // group "0" and bad times rank last

  // Three entries for three cases: 9 is held and gets updated, 12 is new and gets added, and code
  // "0" is dropped.
  server.setAnswer(
      "/getgroupuserbulkGzip",
      FakeAnswer::gzipJson(listOf({memberMap("G1", "9", "민수 새", "2", "2024-03-01 00:00:00"),
                                   memberMap("G1", "12", "새 멤버"), memberMap("G1", "0", "nobody")})));
  run(holder().getGroupMemberListBulk(kGroup));

  const tixo::Json body = tixo::Json::parse(server.lastRequest().decodedBody().toStdString());
  // G2 is held as well, but the request names just the group that was passed in.
  EXPECT_EQ(body["groupcodes"], tixo::Json::array({"G1"}));
  EXPECT_FALSE(body["modifydate"].get<std::string>().empty());
  EXPECT_EQ(old9->userName, "민수 새");  // updated in place
  EXPECT_TRUE(old9->searching_table.startsWith(QStringLiteral("회사 민수 새 ")));
  EXPECT_EQ(holder().userPool.find(kGroup, QStringLiteral("0")), nullptr);
  ASSERT_EQ(g1->groupMembers.size(), 2);
  EXPECT_EQ(g1->groupMembers.at(0), old9);
  // G2 was not asked for, yet its list is filled from the pool too, with its one member 5.
  EXPECT_EQ(g2->groupMembers.size(), 1);
  // Members 5 and 7 were put in the pool by hand and get no row; just the two fetched members are
  // stored. The keys are sorted as text, so "G1/12" comes before "G1/9".
  EXPECT_EQ(poolRowKeys(), (QStringList{"G1/12", "G1/9"}));
}

TEST_F(GroupsTest, LookUpsByRoleGroupAndOwnCode) {
  holder().userGroups = {group("G1", "SCH_HIGH", "a")};
  const UserPtr teacher =
      person({.groupCode = "G1", .userCode = "20", .userGrade = "1", .userClass = "3", .userType = "1"});
  // A member of the same grade and class with type "2" stands ahead of the teacher, so taking the
  // first match without looking at the type would fail.
  holder().userPool.append(
      person({.groupCode = "G1", .userCode = "21", .userGrade = "1", .userClass = "3", .userType = "2"}));
  holder().userPool.append(teacher);
  holder().userPool.append(person({.groupCode = "G1", .userCode = "22", .userGrade = "1", .userType = "1"}));
  holder().userPool.append(person({.groupCode = "G1", .userCode = kMe}));
  holder().userPool.append(person({.groupCode = "G2", .userCode = kMe}));

  EXPECT_EQ(
      holder().PickTeacherFromPool_By_GradeAnClassNumber(kGroup, QStringLiteral("1"), QStringLiteral("3")),
      teacher);
  // Member 22 has type "1", grade 1 and no class, so an empty class number could match it. The
  // look-up must give nothing instead.
  EXPECT_EQ(holder().PickTeacherFromPool_By_GradeAnClassNumber(kGroup, QStringLiteral("1"), QString()),
            nullptr);
  EXPECT_EQ(holder().PickTeacherFromPool_By_GradeAnClassNumber(QStringLiteral("G2"), QStringLiteral("1"),
                                                               QStringLiteral("3")),
            nullptr);
  // The user's own code is matched across groups, here once in G1 and once in G2.
  EXPECT_EQ(holder().getMyInfomationFromUserPool().size(), 2);
  // The pool has four members in G1, but this look-up answers from the group list, which holds G1
  // once.
  EXPECT_EQ(holder().getUserGroup(kGroup).size(), 1);
  EXPECT_TRUE(holder().getUserGroup(QStringLiteral("G9")).isEmpty());
}

}  // namespace
