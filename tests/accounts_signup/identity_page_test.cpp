// The identity-check page of pending accounts: what it returns, the record
// link, and the close after an accepted self or guardian check.

#include "accounts/identity_check_page.h"
#include "accounts/signup_page_result.h"
#include "signup_test_support.h"
#include "support/screens.h"

#include <QLabel>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

using namespace tixo::accounts;
using namespace signup_test;
using namespace std::chrono_literals;

// A user still waiting for the identity check: del_yn is "P" here, and an accepted link turns it
// into "N".
UserPtr pendingUser(const QString& code) {
  User::Init init;
  init.userCode = code;
  init.del_yn = QStringLiteral("P");
  return std::make_shared<User>(init);
}

// The navigator only records what is pushed, so open() builds the recorded page itself. A test
// then feeds that page a check result and moves the fake clock to reach its delayed close.
class IdentityPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pointApiAt(server_.port());
    // The default is a link that succeeds; a test that needs another outcome replaces it.
    server_.setAnswer("/kyc/setusercode", FakeAnswer::json(R"({"ok": true})"));
    nav_.nav.push(tixo::test::screenNamed(QStringLiteral("Root")));
  }

  // Opens the page the way the social login does and keeps what it returns.
  VekoIdentityCertification* open(UserPtr user) {
    // Two levels of optional keep three outcomes apart: outer empty, the check is still running;
    // outer set and inner empty, it ended without an answer; both set, it returned one.
    returned_ = std::make_shared<std::optional<std::optional<Json>>>();
    // The coroutine takes what it needs as parameters, which are copied into its frame. Captures
    // would live in the temporary lambda and be gone once this statement ends, while the coroutine
    // still runs.
    run_ = std::make_unique<Running>([](UserPtr u, std::shared_ptr<std::optional<std::optional<Json>>> into,
                                        std::shared_ptr<QList<Json>> calls) -> QCoro::Task<> {
      auto check =
          identity_check::runIdentityCheck(std::move(u), [calls](const Json& a) { calls->append(a); });
      *into = co_await check;
    }(std::move(user), returned_, calls_));
    // Starting the check pushes the page at once, so its name and arguments can be read here
    // without waiting.
    EXPECT_EQ(nav_.nav.current().name, QString::fromLatin1(kIdentityCheckPageName));
    page_ = static_cast<VekoIdentityCertification*>(
        tixo::test::makeScreenNamed(QString::fromLatin1(kIdentityCheckPageName), nav_.nav.current().args));
    return page_;
  }

  tixo::test::FakeClock clock_;
  FakeHttpServer server_;
  RecordedAlerts alerts_;
  RecordedNavigator nav_;
  std::shared_ptr<std::optional<std::optional<Json>>> returned_;
  std::shared_ptr<QList<Json>> calls_ = std::make_shared<QList<Json>>();
  std::unique_ptr<Running> run_;
  // Not owned by the fixture: each test deletes the page, and in one of them that deletion is the
  // very event under test.
  VekoIdentityCertification* page_ = nullptr;
};

TEST_F(IdentityPageTest, AcceptedSelfCheckLinksAndReturnsTheAnswer) {
  // makeScreenNamed() in open() builds the page by name, so it has to be registered first.
  tixo::shell::registerScreen<tixo::routes::IdentityCheckArgs>(&VekoIdentityCertification::fromArgs);
  UserPtr user = pendingUser(QStringLiteral("88"));
  VekoIdentityCertification* page = open(user);
  page->ageSection()->radio(AgeGroup::over14)->click();
  page->onResultFunction(Json::parse(R"({"ok": true, "age": 20, "pk": 12})"));
  EXPECT_FALSE(page->ageSection()->showsChoices());
  ASSERT_TRUE(tixo::test::waitUntil([&] { return calls_->size() == 1; }));
  // The answer's pk becomes "userid" and the account's code "usercode": 12 and "88" here.
  EXPECT_EQ(server_.requestsTo("/kyc/setusercode")[0].readBody(), R"({"userid":12,"usercode":"88"})");
  EXPECT_EQ(user->del_yn, QStringLiteral("N"));
  EXPECT_EQ((*calls_)[0]["userCode"], "88");
  // The callback comes as soon as the record is linked, but the caller gets its answer only when
  // the page closes 3 s later. The two steps of 2999 ms and 1 ms pin that moment.
  EXPECT_FALSE(run_->done());
  clock_.advance(2999ms);
  EXPECT_FALSE(run_->done());
  clock_.advance(1ms);
  ASSERT_TRUE(run_->waitDone());
  ASSERT_TRUE(returned_->has_value() && (*returned_)->has_value());
  EXPECT_EQ((**returned_)->dump(), R"({"ok":true,"age":20,"pk":12,"userCode":"88"})");
  EXPECT_EQ(nav_.nav.stackNames(), QStringList{QStringLiteral("Root")});
  delete page;
}

TEST_F(IdentityPageTest, NoRecordKeyOrFailedLinkReturnsWithoutUserCode) {
  tixo::shell::registerScreen<tixo::routes::IdentityCheckArgs>(&VekoIdentityCertification::fromArgs);
  // Without a pk there is nothing to link, so no request is sent. With pk 3 one request is sent
  // and refused. Both times the answer still returns, without userCode, and the user stays
  // pending.
  struct Case {
    const char* answer;
    FakeAnswer link;
    int linkRequests;
  } cases[] = {
      {R"({"ok": true, "age": 20})", FakeAnswer::json(R"({"ok": true})"), 0},
      {R"({"ok": true, "age": 20, "pk": 3})", FakeAnswer::json(R"({"ok": false})"), 1},
  };
  for (const Case& c : cases) {
    // The log is emptied for each case, so the count below belongs to that case alone.
    server_.clearRequests();
    server_.setAnswer("/kyc/setusercode", c.link);
    UserPtr user = pendingUser(QStringLiteral("88"));
    VekoIdentityCertification* page = open(user);
    page->onResultFunction(Json::parse(c.answer));
    clock_.advance(100ms);
    ASSERT_TRUE(tixo::test::waitUntil([&] { return !calls_->isEmpty(); }));
    clock_.advance(4s);
    ASSERT_TRUE(run_->waitDone());
    ASSERT_TRUE((*returned_)->has_value());
    EXPECT_FALSE((**returned_)->contains("userCode"));
    EXPECT_EQ(user->del_yn, QStringLiteral("P"));
    EXPECT_EQ(server_.requestsTo("/kyc/setusercode").size(), c.linkRequests);
    // The list is shared between the cases. A leftover entry would satisfy the next wait before
    // its callback had come.
    calls_->clear();
    delete page;
  }
}

TEST_F(IdentityPageTest, RefusedOrClosedPageReturnsNothing) {
  tixo::shell::registerScreen<tixo::routes::IdentityCheckArgs>(&VekoIdentityCertification::fromArgs);
  VekoIdentityCertification* page = open(pendingUser(QStringLiteral("88")));
  // The answer says ok, yet at age 14 with no group chosen the page keeps its choices open and
  // shows the guardian notice. No close is scheduled: 5 s, well past the usual 3 s, change
  // nothing.
  page->onResultFunction(Json::parse(R"({"ok": true, "age": 14, "pk": 4})"));
  EXPECT_EQ(page->ageSection()->statusLabel()->text(),
            QStringLiteral("14세 미만 이용자는 보호자 동의 및 인증이 필요합니다."));
  EXPECT_TRUE(page->ageSection()->showsChoices());
  clock_.advance(5s);
  EXPECT_FALSE(run_->done());
  // The check button (or the back button) closes the page: nothing returns.
  delete page;
  // Destroying the page is what ends the waiting caller. The outer optional is then set and the
  // inner one empty.
  ASSERT_TRUE(run_->waitDone());
  ASSERT_TRUE(returned_->has_value());
  EXPECT_FALSE(returned_->value().has_value());
  EXPECT_TRUE(calls_->isEmpty());
  EXPECT_TRUE(server_.requestsTo("/kyc/setusercode").isEmpty());
}

TEST_F(IdentityPageTest, AcceptedGuardianCheckAlsoClosesThePage) {
  tixo::shell::registerScreen<tixo::routes::IdentityCheckArgs>(&VekoIdentityCertification::fromArgs);
  VekoIdentityCertification* page = open(pendingUser(QStringLiteral("88")));
  page->ageSection()->radio(AgeGroup::under14)->click();
  // The guardian's answer comes in through its own entry point but shares the callback and the 3 s
  // close with the self check.
  page->onGVResultFunction(Json::parse(R"({"ok": true, "guardian_age": 45})"));
  EXPECT_TRUE(alerts_.alerts.isEmpty());  // over 30: no notice
  ASSERT_TRUE(tixo::test::waitUntil([&] { return calls_->size() == 1; }));
  clock_.advance(3s);
  ASSERT_TRUE(run_->waitDone());
  ASSERT_TRUE((*returned_)->has_value());
  EXPECT_EQ((**returned_)->dump(), R"({"ok":true,"guardian_age":45})");
  EXPECT_TRUE(server_.requestsTo("/kyc/setusercode").isEmpty());  // a guardian answer names no record
  delete page;
}

}  // namespace
