// The member and group fetches of the user model against a loopback server:
// merges that keep the held group instances, look-ups asked once per key,
// the admin window's lists, grouping by room, the administrator test, and
// the announcements of member changes.

#include "accounts_test_support.h"
#include "api_test_support.h"
#include "models/model_group_hooks.h"
#include "state/model_user_pool.h"
#include "state/veko_interface_provider.h"
#include "support/fake_http_server.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

using tixo::test::FakeAnswer;
using tixo::test::FakeHttpServer;
using namespace tixo::api::test;

GroupMainPtr group(const char* json) { return GroupMain::fromJson(tixo::Json::parse(json)); }

UserPtr member(const QString& groupcode, const QString& usercode, const QString& resultcode = QString()) {
  User::Init init;
  init.groupCode = groupcode;
  init.userCode = usercode;
  init.resultCode = resultcode;
  return std::make_shared<User>(init);
}

class UserPoolFetches : public ::testing::Test {
 protected:
  void SetUp() override {
    pointApiAt(server.port());
    signInAs(QStringLiteral("34"), QStringLiteral("12"));
    tixo::models::model_hooks::setRecordToUserPool([this](UserPtr user) -> QCoro::Task<> {
      written.append(user);
      return []() -> QCoro::Task<> { co_return; }();
    });
    tixo::state::model_user_pool_hooks::setSendTaskSignal_UPDATE_USERINFO([this] { ++announced; });
  }
  void TearDown() override {
    tixo::models::model_hooks::setLoggedInUser({});
    tixo::models::model_hooks::setRecordToUserPool({});
    tixo::state::model_user_pool_hooks::setSendTaskSignal_UPDATE_USERINFO({});
    VEKO_INTERFACE_INSTANCE().userGroups.clear();
  }
  FakeHttpServer server;
  QList<UserPtr> written;
  int announced = 0;
};

TEST_F(UserPoolFetches, GetGroupUpdatesHeldEntriesInPlaceAppendsNewOnesAndDropsUnlisted) {
  auto held9 = group(R"({"groupcode":"9","grouptype":"FAMILY","groupname":"old","isgroupadmin":1})");
  auto held4 = group(R"({"groupcode":"4","grouptype":"FAMILY","groupname":"gone"})");
  auto& groups = VEKO_INTERFACE_INSTANCE().userGroups;
  groups = {held9, held4};
  server.setAnswer("/getgroup2Gzip",
                   FakeAnswer::gzipJson(R"([{"groupcode":"2","grouptype":"CORP","groupname":"new"},)"
                                        R"({"groupcode":"9","grouptype":"FAMILY","groupname":"renamed"}])"));

  auto got = run(tixo::models::model_user::getGroup(QStringLiteral("34")));
  ASSERT_TRUE(got->value) << got->error.value_or("");
  ASSERT_EQ(got->value->size(), 2);
  EXPECT_EQ(got->value->at(0)->groupCode, "2");
  EXPECT_EQ(got->value->at(1), held9);  // the held instance, not the fetched copy
  EXPECT_EQ(held9->groupName, "renamed");
  EXPECT_TRUE(held9->isGroupAdmin);  // kept by the merge
  ASSERT_EQ(groups.size(), 2);
  EXPECT_EQ(groups.at(0), held9);
  EXPECT_EQ(groups.at(1), got->value->at(0));
}

TEST_F(UserPoolFetches, GetGroupFailuresLeaveTheGroupListAsItWas) {
  auto held = group(R"({"groupcode":"9","grouptype":"FAMILY","groupname":"held"})");
  auto& groups = VEKO_INTERFACE_INSTANCE().userGroups;
  groups = {held};

  // The server failed: the endpoint answers the held list itself.
  server.setAnswer("/getgroup2Gzip", FakeAnswer::json(R"({"error":"x"})", 500));
  auto failed = run(tixo::models::model_user::getGroup(QStringLiteral("34")));
  ASSERT_TRUE(failed->value) << failed->error.value_or("");
  ASSERT_EQ(groups.size(), 1);
  EXPECT_EQ(groups.at(0), held);
  EXPECT_EQ(held->groupName, "held");

  // An unlisted group type fails the read before anything is merged.
  server.setAnswer("/getgroup2Gzip", FakeAnswer::gzipJson(R"([{"groupcode":"2","grouptype":"SPACESHIP"}])"));
  auto unreadable = run(tixo::models::model_user::getGroup(QStringLiteral("34")));
  EXPECT_TRUE(unreadable->error);
  ASSERT_EQ(groups.size(), 1);
  EXPECT_EQ(groups.at(0), held);
}

TEST_F(UserPoolFetches, GetGroupWithAnEmptyAnswerEmptiesTheGroupList) {
  VEKO_INTERFACE_INSTANCE().userGroups = {group(R"({"groupcode":"9","grouptype":"FAMILY"})")};
  server.setAnswer("/getgroup2Gzip", FakeAnswer::gzipJson("[]"));
  auto got = run(tixo::models::model_user::getGroup(QStringLiteral("34")));
  ASSERT_TRUE(got->value) << got->error.value_or("");
  EXPECT_TRUE(got->value->isEmpty());
  EXPECT_TRUE(VEKO_INTERFACE_INSTANCE().userGroups.isEmpty());
}

TEST(UserPoolGroups, MostRecentlyUpdatedGroupSkipsGroupsWithoutADate) {
  auto& groups = VEKO_INTERFACE_INSTANCE().userGroups;
  EXPECT_EQ(tixo::models::model_user::getMostRecentlyUpdatedGroup(), nullptr);
  groups = {group(R"({"groupcode":"1","grouptype":"FAMILY"})")};
  EXPECT_EQ(tixo::models::model_user::getMostRecentlyUpdatedGroup(), nullptr);
  auto older = group(R"({"groupcode":"2","grouptype":"FAMILY","modifydate":"2024-03-01T10:00:00Z"})");
  auto newer = group(R"({"groupcode":"3","grouptype":"FAMILY","modifydate":"2024-05-01T10:00:00Z"})");
  groups = {older, groups.at(0), newer};
  EXPECT_EQ(tixo::models::model_user::getMostRecentlyUpdatedGroup(), newer);
}

TEST_F(UserPoolFetches, MemberLookUpAsksOncePerKeyUnlessForcedAndRecordsEachMember) {
  server.setAnswer("/getuserbygroupcode", FakeAnswer::json(R"([{"usercode":"7","groupcode":"53"}])"));
  auto first =
      run(tixo::models::model_user::getUserListByGroupCode(QStringLiteral("53"), QStringLiteral("7")));
  ASSERT_TRUE(first->value) << first->error.value_or("");
  ASSERT_EQ(first->value->size(), 1);
  EXPECT_EQ(tixo::models::model_user::userListSelect(), *first->value);
  ASSERT_EQ(written.size(), 1);
  EXPECT_EQ(written.at(0), first->value->at(0));
  EXPECT_TRUE(tixo::models::model_user::codeBuffer().contains(QStringLiteral("53.7")));

  auto second =
      run(tixo::models::model_user::getUserListByGroupCode(QStringLiteral("53"), QStringLiteral("7")));
  ASSERT_TRUE(second->value);
  EXPECT_TRUE(second->value->isEmpty());
  EXPECT_EQ(server.requestCount(), 1);

  auto forced =
      run(tixo::models::model_user::getUserListByGroupCode(QStringLiteral("53"), QStringLiteral("7"), true));
  ASSERT_TRUE(forced->value);
  EXPECT_EQ(forced->value->size(), 1);
  EXPECT_EQ(server.requestCount(), 2);
  EXPECT_EQ(tixo::models::model_user::codeBuffer().count(QStringLiteral("53.7")), 1);
}

TEST_F(UserPoolFetches, MemberLookUpWithAnEmptyAnswerIsAskedAgain) {
  server.setAnswer("/getuserbygroupcode", FakeAnswer::json("[]"));
  for (int i = 0; i < 2; ++i) {
    auto got =
        run(tixo::models::model_user::getUserListByGroupCode(QStringLiteral("53"), QStringLiteral("8")));
    ASSERT_TRUE(got->value) << got->error.value_or("");
    EXPECT_TRUE(got->value->isEmpty());
  }
  EXPECT_EQ(server.requestCount(), 2);
  EXPECT_TRUE(tixo::models::model_user::codeBuffer().isEmpty());
  EXPECT_TRUE(written.isEmpty());
}

TEST_F(UserPoolFetches, AdminWindowListsHoldTheLastAnswer) {
  tixo::models::model_user::userListDownload() = {member("12", "99")};
  server.setAnswer(
      "/getgroupuserbulkGzip",
      FakeAnswer::gzipJson(R"([{"usercode":"56","groupcode":"12"},{"usercode":"57","groupcode":"12"}])"));
  auto got = run(tixo::models::model_user::getGroupUserList2(QStringLiteral("12")));
  ASSERT_TRUE(got->value) << got->error.value_or("");
  EXPECT_EQ(got->value->size(), 2);
  EXPECT_EQ(tixo::models::model_user::userListDownload(), *got->value);
  const auto body = jsonOf(server.request(0)).dump();
  EXPECT_NE(body.find("getGroupUserList2(12)"), std::string::npos) << body;

  // A failed fetch leaves the list empty and still answers true.
  server.setAnswer("/getgroupuserbulkGzip", FakeAnswer::json(R"({"error":"x"})", 500));
  auto failed = run(tixo::models::model_user::getGroupUserList(QStringLiteral("12")));
  ASSERT_TRUE(failed->value) << failed->error.value_or("");
  EXPECT_TRUE(*failed->value);
  EXPECT_TRUE(tixo::models::model_user::userListDownload().isEmpty());
}

TEST_F(UserPoolFetches, OnlyTheSecondTemporaryFetchMarksTheMembers) {
  server.setAnswer("/getgroupusertempGzip",
                   FakeAnswer::gzipJson(R"([{"usercode":"0","groupcode":"12","message":"sent"}])"));
  auto plain = run(tixo::models::model_user::getGroupUserListTemp(QStringLiteral("12")));
  ASSERT_TRUE(plain->value) << plain->error.value_or("");
  ASSERT_EQ(tixo::models::model_user::userListGroupTemp().size(), 1);
  EXPECT_NE(tixo::models::model_user::userListGroupTemp().at(0)->resultMessage,
            tixo::models::model_user::kTemporaryUserMarker);

  auto marked = run(tixo::models::model_user::getGroupUserListTemp2(QStringLiteral("12")));
  ASSERT_TRUE(marked->value) << marked->error.value_or("");
  ASSERT_EQ(marked->value->size(), 1);
  EXPECT_EQ(tixo::models::model_user::userListGroupTemp(), *marked->value);
  EXPECT_EQ(marked->value->at(0)->resultMessage, tixo::models::model_user::kTemporaryUserMarker);
}

TEST(UserPoolGrouping, UserGroupByRoomCodeKeepsFirstSeenKeyOrder) {
  const QList<UserPtr> users = {member("12", "1", "11"), member("12", "2", "12"), member("12", "3", "11")};
  const auto grouped = tixo::models::model_user::UserGroupByRoomCode(users);
  ASSERT_EQ(grouped.size(), 2u);
  EXPECT_EQ(grouped[0].first, "11");
  EXPECT_EQ(grouped[0].second, (QList<UserPtr>{users[0], users[2]}));
  EXPECT_EQ(grouped[1].first, "12");
  EXPECT_EQ(grouped[1].second, (QList<UserPtr>{users[1]}));
  EXPECT_TRUE(tixo::models::model_user::UserGroupByRoomCode({}).empty());
}

TEST_F(UserPoolFetches, RoomMemberFetchesPassTheAnswersOn) {
  server.setAnswer("/getuserroomallgroup",
                   FakeAnswer::json(R"([{"usercode":"56","groupcode":"12","resultcode":"11"}])"));
  auto members = run(tixo::models::model_user::getUserListRoomAllGroupByRoomType(QStringLiteral("12")));
  ASSERT_TRUE(members->value) << members->error.value_or("");
  EXPECT_EQ(members->value->size(), 1);

  server.setAnswer("/getcodelistofroommember", FakeAnswer::json(R"({"error":"x"})", 503));
  auto codes = run(tixo::models::model_user::getCodesOfRoomMembers(QStringLiteral("11")));
  ASSERT_TRUE(codes->value) << codes->error.value_or("");
  EXPECT_TRUE(codes->value->isEmpty());
}

struct AdminCase {
  const char* name;
  const char* usercode;
  const char* groupcode;
  bool listed;
  bool expected;
};

// The case as its test name shows it.
void PrintTo(const AdminCase& c, std::ostream* os) { *os << c.name; }

class UserPoolAdmin : public ::testing::TestWithParam<AdminCase> {
 protected:
  void TearDown() override { VEKO_INTERFACE_INSTANCE().userGroups.clear(); }
};

TEST_P(UserPoolAdmin, IsGroupAdminReadsTheListedGroupOfTheLoggedInMember) {
  const AdminCase& c = GetParam();
  auto& holder = VEKO_INTERFACE_INSTANCE();
  holder.userinfo = member(QString::fromLatin1(c.groupcode), QString::fromLatin1(c.usercode));
  if (c.listed) {
    holder.userGroups = {group(R"({"groupcode":"0","grouptype":"FAMILY","isgroupadmin":1})"),
                         group(R"({"groupcode":"5","grouptype":"FAMILY","isgroupadmin":0})"),
                         group(R"({"groupcode":"12","grouptype":"FAMILY","isgroupadmin":1})")};
  }
  EXPECT_EQ(tixo::models::model_user::isGroupAdmin(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, UserPoolAdmin,
                         ::testing::Values(AdminCase{"nobody", "0", "12", true, false},
                                           AdminCase{"noGroup", "34", "0", true, false},
                                           AdminCase{"notListed", "34", "12", false, false},
                                           AdminCase{"admin", "34", "12", true, true},
                                           AdminCase{"member", "34", "5", true, false}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(UserPoolFetches, MemberChangesAnnounceEvenWhenTheServerFailedButBlocksDoNot) {
  server.setDefaultAnswer(FakeAnswer::json(R"({"error":"x"})", 500));
  auto info = run(
      tixo::models::model_user::updateUserInformation({{QStringLiteral("userinfo"), QStringLiteral("[]")}}));
  ASSERT_TRUE(info->value) << info->error.value_or("");
  EXPECT_FALSE(info->value->has_value());
  EXPECT_EQ(announced, 1);

  auto bulk = run(tixo::models::model_user::admin_updateUserInfomations("[]"));
  ASSERT_TRUE(bulk->value) << bulk->error.value_or("");
  EXPECT_EQ(announced, 2);

  auto relation = run(tixo::models::model_user::updateRelationUsers(
      QStringLiteral("12"), QStringLiteral("34"), QStringLiteral("56")));
  ASSERT_TRUE(relation->value) << relation->error.value_or("");
  EXPECT_EQ(announced, 3);

  auto block = run(tixo::models::model_user::setUserBlock(QStringLiteral("insert"), QStringLiteral("12"),
                                                          QStringLiteral("34"), QStringLiteral("56")));
  ASSERT_TRUE(block->value) << block->error.value_or("");
  EXPECT_TRUE(block->value->isEmpty());
  EXPECT_EQ(announced, 3);

  // The list uploads pass the refusal on.
  auto reset = run(tixo::models::model_user::resetUserList("[]"));
  EXPECT_TRUE(reset->error);
  auto temporary = run(tixo::models::model_user::record_Temporary_Users("[]"));
  EXPECT_TRUE(temporary->error);
}

TEST_F(UserPoolFetches, ListUploadsAnswerTheFirstCode) {
  server.setAnswer("/resetusers", FakeAnswer::json(R"([{"code":7}])"));
  server.setAnswer("/recordtemporaryusers", FakeAnswer::json(R"([{"code":3}])"));
  auto reset = run(tixo::models::model_user::resetUserList("[]"));
  ASSERT_TRUE(reset->value) << reset->error.value_or("");
  EXPECT_EQ(*reset->value, 7);
  auto temporary = run(tixo::models::model_user::record_Temporary_Users("[]"));
  ASSERT_TRUE(temporary->value) << temporary->error.value_or("");
  EXPECT_EQ(*temporary->value, 3);
}

}  // namespace
