// A signed-in user whose credential the service refuses goes back to the
// start screen with her cache kept, and her next sign-in keeps it; every
// other failure of a call leaves her signed in.

#include "accounts/credential_refusal.h"
#include "accounts/login_processing.h"
#include "accounts/qr_login_hooks.h"
#include "api/http_helper.h"
#include "foundation/async.h"
#include "login_fixture.h"
#include "store/store_schema.h"
#include "support/work_in_flight.h"

namespace accounts_login_test {
namespace {

using tixo::accounts::TixoLoginScreen;

class CredentialRefusalTest : public LoginTest {
 protected:
  void SetUp() override {
    LoginTest::SetUp();
    // As the shell wires it.
    tixo::api::setCredentialRefusedHandler([](const QString& reason) {
      tixo::detach(tixo::accounts::credential_refusal::returnToStartScreen(reason),
                   QStringLiteral("credential refused"));
    });
  }
  void TearDown() override {
    tixo::api::setCredentialRefusedHandler({});
    LoginTest::TearDown();
  }

  // Signs user "7" in through the e-mail login screen.
  void signIn() {
    auto page = screen();
    ASSERT_TRUE(page->loginButton()->isVisible());
    page->loginButton()->click();
    ASSERT_TRUE(tixo::test::waitUntil([&] { return nav_.stackNames() == QStringList{"VekoGroupListView"}; }))
        << nav_.stackNames().join(',').toStdString();
    ASSERT_TRUE(VEKO_LOGIN_INTERFACE().isSignedIn());
    ASSERT_EQ(tixo::api::serviceCredential(), QString::fromLatin1(kCredential));
  }

  // One call of the signed-in user, answered as the case says, and what it
  // leads to settled.
  void callAnswered(const FakeAnswer& answer) {
    api_.setAnswer("/getgroup2Gzip", answer);
    tixo::api::HttpHelper http;
    // A bad answer throws toward the caller: that is its business, not the
    // sign-in's.
    runTask([](tixo::api::HttpHelper* h) -> QCoro::Task<> {
      auto fetching = h->getGroup(QStringLiteral("7"));
      const auto groups = co_await fetching;
      Q_UNUSED(groups);
    }(&http));
    ASSERT_TRUE(tixo::test::waitForBackgroundWorkToEnd());
    tixo::test::processReadyEvents();
    ASSERT_TRUE(tixo::test::waitForBackgroundWorkToEnd());
  }

  qsizetype cachedMessages() {
    auto rows = holder().databaseHelper->queryAllRows(QString::fromLatin1(tixo::store::table::messagepool),
                                                      QString());
    qsizetype count = -1;
    EXPECT_EQ(runTask([](QCoro::Task<VekoDatabaseHelper::Rows> t, qsizetype* n) -> QCoro::Task<> {
                const VekoDatabaseHelper::Rows r = co_await t;
                *n = qsizetype(r.size());
              }(std::move(rows), &count)),
              "");
    return count;
  }

  QString keychainEntry() const {
    return keychain_.entries().value(tixo::accounts::qr_login_hooks::credentialKey(QStringLiteral("7")));
  }
};

TEST_F(CredentialRefusalTest, ADeadCredentialTakesHerToTheStartScreenWithHerCacheKept) {
  for (const char* reason : {"revoked", "unknown", "deleted", "missing"}) {
    SCOPED_TRACE(reason);
    cannedLoad();
    signIn();
    const qsizetype cached = cachedMessages();
    ASSERT_GT(cached, 0);
    callAnswered(FakeAnswer::json(QByteArray(R"({"error":"unauthorized","reason":")") + reason + "\"}", 401));
    ASSERT_TRUE(tixo::test::waitUntil([] { return !VEKO_LOGIN_INTERFACE().isSignedIn(); }));
    EXPECT_EQ(nav_.stackNames(), QStringList{QStringLiteral("TixoForDesktop")});
    EXPECT_EQ(holder().userinfo->userCode, QStringLiteral("0"));
    EXPECT_FALSE(holder().isLoginState());
    // The credential is gone from this run and from the keychain ...
    EXPECT_FALSE(tixo::api::hasServiceCredential());
    EXPECT_TRUE(keychainEntry().isEmpty());
    // ... her cache is not.
    const auto rows = userRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().first, QStringLiteral("7"));
    EXPECT_EQ(cachedMessages(), cached);
  }
}

TEST_F(CredentialRefusalTest, OtherFailuresNeverSignHerOut) {
  struct Case {
    const char* what;
    FakeAnswer answer;
  };
  const Case cases[] = {
      {"someone else named (403)",
       FakeAnswer::json(R"({"error":"forbidden","reason":"actor","field":"x"})", 403)},
      {"a repeated field (400)", FakeAnswer::json(R"({"error":"bad_request","reason":"repeated"})", 400)},
      {"the service overloaded (503)", FakeAnswer::json(R"({"error":"busy"})", 503)},
      {"a server error (500)", FakeAnswer::json("{}", 500)},
      {"unreachable", FakeAnswer::closed()},
      {"a bad answer", FakeAnswer::text("<html>", 200, "text/html")},
      {"a 401 of another kind", FakeAnswer::json(R"({"error":"unauthorized","reason":"later"})", 401)},
  };
  cannedLoad();
  signIn();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    callAnswered(c.answer);
    EXPECT_TRUE(VEKO_LOGIN_INTERFACE().isSignedIn());
    EXPECT_EQ(holder().userinfo->userCode, QStringLiteral("7"));
    EXPECT_EQ(nav_.stackNames(), QStringList{QStringLiteral("VekoGroupListView")});
    EXPECT_EQ(tixo::api::serviceCredential(), QString::fromLatin1(kCredential));
    EXPECT_EQ(keychainEntry(), QString::fromLatin1(kCredential));
  }
}

TEST_F(CredentialRefusalTest, HerNextSignInKeepsTheCacheAnotherUsersEmptiesIt) {
  cannedLoad();
  signIn();
  // A preference of hers, and from now on the server sends only a newer
  // message: the one of the first sign-in is in her cache alone.
  holder().prefs->setString(QStringLiteral("recent_input_3_100"), QStringLiteral("typed before"));
  api_.setAnswer("/getchat2Gzip",
                 FakeAnswer::gzipJson(listOf({Json{{"code", "1001"},
                                                   {"roomcode", "100"},
                                                   {"usercode", "30"},
                                                   {"username", "이서준"},
                                                   {"message", "오늘 보낸 말"},
                                                   {"utctime", "2024-05-02 00:00:00.000Z"},
                                                   {"type", "0"},
                                                   {"insertdate", "2024-05-02 00:00:00.000Z"}}})));
  const qsizetype before = cachedMessages();
  callAnswered(FakeAnswer::json(R"({"error":"unauthorized","reason":"revoked"})", 401));
  ASSERT_TRUE(tixo::test::waitUntil([] { return !VEKO_LOGIN_INTERFACE().isSignedIn(); }));

  // The same user again: nothing of hers was emptied.
  api_.clearRequests();
  signIn();
  EXPECT_GE(cachedMessages(), before);
  EXPECT_EQ(holder().prefs->getString(QStringLiteral("recent_input_3_100")).value_or(QString()),
            QStringLiteral("typed before"));
  QStringList pooled;
  for (const ChatMessagePtr& m : holder().messagePool) pooled << m->code;
  EXPECT_TRUE(pooled.contains(QStringLiteral("1000"))) << pooled.join(',').toStdString();

  // Someone else: the cache starts empty, as every login of another user.
  callAnswered(FakeAnswer::json(R"({"error":"unauthorized","reason":"revoked"})", 401));
  ASSERT_TRUE(tixo::test::waitUntil([] { return !VEKO_LOGIN_INTERFACE().isSignedIn(); }));
  Json other = memberJson("0", "8", "박하준");
  other["resultcode"] = "0";
  api_.setAnswer("/loginuser", FakeAnswer::json(listOf({other})));
  api_.setAnswer("/api/sauth/credential", FakeAnswer::json(R"({"usercode":"8","credential":"cred-8"})"));
  auto page = screen();
  page->loginButton()->click();
  ASSERT_TRUE(tixo::test::waitUntil([&] { return nav_.stackNames() == QStringList{"VekoGroupListView"}; }));
  EXPECT_EQ(holder().userinfo->userCode, QStringLiteral("8"));
  EXPECT_FALSE(holder().prefs->contains(QStringLiteral("recent_input_3_100")));
  for (const ChatMessagePtr& m : holder().messagePool) EXPECT_NE(m->code, QStringLiteral("1000"));
}

}  // namespace
}  // namespace accounts_login_test
