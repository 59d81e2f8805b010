// The login completion on its own: the placeholder user, staff switches,
// what the flush leaves for a mounted group list, the record holders, and a
// failure on the way.

#include "accounts/login_processing.h"
#include "accounts/flush_local_data.h"
#include "foundation/labels.h"
#include "login_fixture.h"
#include "state/edr_providers.h"
#include "state/screen_handles.h"

namespace accounts_login_test {
namespace {

using tixo::accounts::loginProcessing;

UserPtr loggedInUser(const std::string& code, const std::string& name) {
  return User::fromJson(memberJson("0", code, name));
}

// A mounted group list that records what the holder looked like when it
// was asked to refresh.
class FakeGroupList : public QObject, public VekoGroupListViewStateApi {
 public:
  QCoro::Task<> refreshList() override {
    QStringList codes;
    for (const auto& g : VEKO_INTERFACE_INSTANCE().userGroups)
      codes << (g ? g->groupCode : QStringLiteral("null"));
    groupsSeen << codes.join(',');
    userSeen << VEKO_INTERFACE_INSTANCE().userinfo->userCode;
    co_return;
  }
  QCoro::Task<> moveToGroup(GroupMainPtr, VekoChatDataPtr) override { co_return; }
  QStringList groupsSeen;
  QStringList userSeen;
};

class LoginProcessingTest : public LoginTest {};

TEST_F(LoginProcessingTest, PlaceholderUserChangesNothing) {
  holder().prefs->setString(QStringLiteral("recent_input_3_100"), QStringLiteral("kept"));
  holder().processingLabel = QStringLiteral("before");
  labels_.clear();
  EXPECT_EQ(runTask(loginProcessing(loggedInUser("0", "nobody"))), "");
  EXPECT_TRUE(labels_.isEmpty());
  EXPECT_EQ(holder().processingLabel, QStringLiteral("before"));
  EXPECT_FALSE(holder().isLoginProcess);
  EXPECT_TRUE(holder().prefs->contains(QStringLiteral("recent_input_3_100")));
  EXPECT_EQ(api_.requestCount(), 0);
  EXPECT_EQ(runTask(loginProcessing(nullptr)), "");
}

TEST_F(LoginProcessingTest, OnlyStaffKeepTheDeveloperSwitch) {
  struct Case {
    const char* staffCodes;
    const char* user;  // each case another user: the same one again keeps her preferences
    bool kept;
  };
  for (const Case& c : {Case{"7", "7", true}, Case{"12,34", "8", false}}) {
    SCOPED_TRACE(c.staffCodes);
    qputenv("TIXO_STAFF_CODES", c.staffCodes);
    tixo::settings().reload();
    cannedLoad();
    holder().prefs->setBool(QStringLiteral("dev_domain_enable__"), true);
    ASSERT_EQ(runTask(loginProcessing(loggedInUser(c.user, "김하늘"))), "");
    EXPECT_EQ(holder().prefs->getBool(QStringLiteral("dev_domain_enable__")).has_value(), c.kept);
    if (c.kept) {
      EXPECT_TRUE(*holder().prefs->getBool(QStringLiteral("dev_domain_enable__")));
    }
  }
  qunsetenv("TIXO_STAFF_CODES");
}

TEST_F(LoginProcessingTest, MountedGroupListRefreshesOnTheEmptiedHolder) {
  cannedLoad();
  FakeGroupList list;
  holder().groupListKey.attach(&list);
  holder().userGroups = {GroupMain::fromJson(Json{{"groupcode", "3"}, {"grouptype", "SCH_MIDDLE"}})};
  // The holder names the same user, but the cache holds no row of hers:
  // still everything is emptied and reloaded.
  holder().userinfo = loggedInUser("7", "김하늘");
  ASSERT_EQ(runTask(loginProcessing(loggedInUser("7", "김하늘"))), "");
  EXPECT_EQ(list.groupsSeen, QStringList{QStringLiteral("0")});
  EXPECT_EQ(list.userSeen, QStringList{QStringLiteral("0")});
  holder().groupListKey.detach(&list);
  // Reloaded afterwards.
  ASSERT_FALSE(holder().userGroups.isEmpty());
  EXPECT_EQ(holder().userGroups.first()->groupCode, QStringLiteral("3"));
}

TEST_F(LoginProcessingTest, RecordHoldersAreEmptiedAfterTheLogin) {
  cannedLoad();
  EDR_MAIN_INSTANCE().pool.append(EdrMain::fromJson(Json{{"no", "1"}}));
  EDR_TAB_INSTANCE().pool.append(EdrTab::fromJson(Json{{"no", "2"}}));
  EDR_FINAL_INSTANCE().pool.append(EdrFinal::fromJson(Json{{"no", "3"}}));
  EDR_USER_INSTANCE().pool.append(std::make_shared<EdrUser>());
  BOX_INTERFACE_INSTANCE().userBoxPool.clear();
  ASSERT_EQ(runTask(loginProcessing(loggedInUser("7", "김하늘"))), "");
  EXPECT_TRUE(EDR_MAIN_INSTANCE().pool.isEmpty());
  EXPECT_TRUE(EDR_TAB_INSTANCE().pool.isEmpty());
  EXPECT_TRUE(EDR_FINAL_INSTANCE().pool.isEmpty());
  EXPECT_TRUE(EDR_USER_INSTANCE().pool.isEmpty());
}

TEST_F(LoginProcessingTest, FlushLeavesThePlaceholderUserAndGroup) {
  holder().userGroups = {GroupMain::fromJson(Json{{"groupcode", "3"}, {"grouptype", "SCH_MIDDLE"}})};
  holder().userinfo = loggedInUser("7", "김하늘");
  ASSERT_EQ(runTask(tixo::accounts::flushLocalData()), "");
  ASSERT_EQ(holder().userGroups.size(), 1);
  EXPECT_EQ(holder().userGroups.first()->groupCode, QStringLiteral("0"));
  EXPECT_TRUE(holder().userGroups.first()->groupName.isEmpty());
  EXPECT_EQ(holder().userinfo->userCode, QStringLiteral("0"));
  EXPECT_EQ(holder().userinfo->userName, getLocalizedLabel(QStringLiteral("veko_copy_welcome")));
  EXPECT_EQ(holder().accountUser->userCode, QStringLiteral("0"));
  EXPECT_NE(holder().accountUser, holder().userinfo);  // two records
  EXPECT_TRUE(userRows().isEmpty());
  EXPECT_TRUE(holder().messagePool.isEmpty());
}

TEST_F(LoginProcessingTest, AFailedLoadClearsTheLoginProcessAndReachesTheCaller) {
  cannedLoad();
  // The user's groups come back as something other than a list.
  api_.setAnswer("/getgroup2Gzip", FakeAnswer::gzipJson(R"({"unexpected": 1})"));
  const std::string error = runTask(loginProcessing(loggedInUser("7", "김하늘")));
  EXPECT_NE(error, "");
  EXPECT_FALSE(holder().isLoginProcess);
  EXPECT_EQ(holder().processingLabel, endText());
  // The login state was never announced nor stored.
  EXPECT_FALSE(holder().prefs->getBool(QStringLiteral("isLoginState")).value_or(false));
}

TEST_F(LoginProcessingTest, AFailedCompletionLeavesTheLoginScreenUsable) {
  cannedLoad();
  api_.setAnswer("/getgroup2Gzip", FakeAnswer::gzipJson(R"({"unexpected": 1})"));
  auto page = screen();
  page->loginButton()->click();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !api_.requestsTo("/getgroup2Gzip").isEmpty(); }));
  ASSERT_TRUE(tixo::test::waitUntil([&] { return !page->isBusy(); }));
  EXPECT_FALSE(page->showsProcessingForm());
  EXPECT_TRUE(page->loginButton()->isVisible());
  EXPECT_TRUE(nav_.stackNames().isEmpty());
  EXPECT_FALSE(VEKO_LOGIN_INTERFACE().isSignedIn());
  EXPECT_TRUE(reportFreeOf(QString::fromLatin1(kPassword)));
}

}  // namespace
}  // namespace accounts_login_test
