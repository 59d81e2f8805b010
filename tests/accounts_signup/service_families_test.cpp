// The identity-check, guardian and social-login families of the local
// service with its fake gateway, driven as the client drives them.

#include "accounts/kyc_gateway.h"
#include "accounts/kyc_gateway_button.h"
#include "accounts/kyc_gateway_flow.h"
#include "accounts/signup_page_result.h"
#include "api/http_client_with_timeout.h"
#include "api/service_credential.h"
#include "signup_test_support.h"
#include "support/local_service_process.h"
#include "support/screens.h"

#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

using namespace tixo::accounts;
using namespace signup_test;
using tixo::api::HttpResult;

class ServiceFamiliesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(service_.port(), 0) << service_.errors().toStdString();
    pointApiAt(service_.port());
  }

  Json post(const char* path, const Json& body) {
    const HttpResult out = postAnswer(path, body);
    EXPECT_EQ(out.status, 200) << path << " " << out.body.toStdString();
    return Json::parse(out.body.toStdString(), nullptr, false);
  }

  // A JSON post whose answer may be a refusal.
  HttpResult postAnswer(const char* path, const Json& body) {
    auto out = std::make_shared<HttpResult>();
    Running run([](QString p, Json b, std::shared_ptr<HttpResult> into) -> QCoro::Task<> {
      auto task = kyc_gateway::postServiceJson(p, b);
      *into = co_await task;
    }(QString::fromLatin1(path), body, out));
    EXPECT_TRUE(run.waitDone());
    return *out;
  }

  HttpResult gateway(const QByteArray& method, const QString& pathAndQuery, const QByteArray& form = {}) {
    auto out = std::make_shared<HttpResult>();
    const QUrl url(QStringLiteral("http://127.0.0.1:%1%2").arg(service_.port()).arg(pathAndQuery));
    Running run([](QByteArray m, QUrl u, QByteArray f, std::shared_ptr<HttpResult> into) -> QCoro::Task<> {
      tixo::api::HttpClientWithTimeout client;
      tixo::api::HttpRequest request;
      request.method = m;
      request.url = u;
      if (m == "POST") request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
      request.body = f;
      auto task = client.fetch(request);
      *into = co_await task;
    }(method, url, form, out));
    EXPECT_TRUE(run.waitDone());
    return *out;
  }

  // What the certification page would hand back after the person entered
  // their birth date on the gateway's form.
  Json certify(const QString& merchantUid, const QString& birth,
               const QString& back = QStringLiteral("sorvani://invitation")) {
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("merchant_uid"), merchantUid);
    form.addQueryItem(QStringLiteral("m_redirect_url"), back);
    form.addQueryItem(QStringLiteral("birth"), birth);
    const HttpResult answer =
        gateway("POST", QStringLiteral("/gateway/certify"), form.toString(QUrl::FullyEncoded).toUtf8());
    if (answer.status != 302) return Json{{"status", answer.status}};
    const std::optional<Json> result =
        kyc_gateway::resultFromReturnUrl(QUrl::fromEncoded(answer.header("location")));
    return result ? *result : Json();
  }

  QTemporaryDir dir_;
  tixo::test::LocalServiceProcess service_{dir_.path()};
};

TEST_F(ServiceFamiliesTest, PendingSocialAccountBecomesActiveThroughTheIdentityCheck) {
  const Json first = post("/api/oauth/kakaocheck", Json{{"idToken", "kakao-subject-1"}});
  ASSERT_EQ(first["success"], true);
  const Json user = first["userinfo"];
  EXPECT_EQ(user["del_yn"], "P");
  const std::string usercode = user["usercode"];
  EXPECT_EQ(post("/api/oauth/kakaocheck", Json{{"idToken", "kakao-subject-1"}})["userinfo"]["usercode"],
            usercode);
  EXPECT_NE(post("/api/oauth/googlecheck", Json{{"idToken", "kakao-subject-1"}})["userinfo"]["usercode"],
            usercode);
  EXPECT_EQ(post("/api/oauth/navercheck", Json{{"accessToken", ""}})["success"], false);

  // The SDK and the form of the fake gateway.
  const HttpResult sdk = gateway("GET", QStringLiteral("/gateway/iamport.js"));
  EXPECT_EQ(sdk.status, 200);
  EXPECT_TRUE(sdk.body.contains("certification"));
  const HttpResult form = gateway("GET", QStringLiteral("/gateway/certify?merchant_uid=m&company=%3Cb%3E"));
  EXPECT_EQ(form.status, 200);
  EXPECT_FALSE(form.body.contains("<b>"));  // request values are escaped

  const std::string merchantUid = post("/kyc/start", Json{{"userId", usercode}})["merchantUid"];
  ASSERT_FALSE(merchantUid.empty());
  // Only the client's own return scheme.
  EXPECT_EQ(certify(QString::fromStdString(merchantUid), QStringLiteral("2000-01-01"),
                    QStringLiteral("https://elsewhere.example/"))["status"],
            400);
  const Json result = certify(QString::fromStdString(merchantUid), QStringLiteral("2000-01-01"));
  ASSERT_EQ(result["success"], "true");
  EXPECT_EQ(result["merchant_uid"], merchantUid);

  Json verify{{"impUid", result["imp_uid"]}, {"merchantUid", merchantUid}, {"agreeService", true},
              {"agreePrivacy", false},       {"agreeLocation", false},     {"agreeMarketing", false},
              {"agreePush", false}};
  EXPECT_EQ(post("/kyc/verify", verify)["ok"], false);  // a required consent is missing
  verify["agreePrivacy"] = true;
  const Json verified = post("/kyc/verify", verify);
  ASSERT_EQ(verified["ok"], true) << verified.dump();
  EXPECT_GE(verified["age"].get<int>(), 24);
  const qint64 pk = verified["pk"];
  EXPECT_EQ(post("/kyc/verify", verify)["ok"], false);  // a session verifies once

  // Linking the check is the account's own call: its client presents the
  // credential the social sign-in answered with.
  EXPECT_EQ(postAnswer("/kyc/setusercode", Json{{"userid", pk}, {"usercode", usercode}}).status, 401);
  tixo::api::setServiceCredential(QString::fromStdString(first["credential"].get<std::string>()));
  EXPECT_EQ(post("/kyc/setusercode", Json{{"userid", pk}, {"usercode", usercode}})["ok"], true);
  // Nobody links a check to another account.
  EXPECT_EQ(postAnswer("/kyc/setusercode", Json{{"userid", pk}, {"usercode", "1"}}).status, 403);
  EXPECT_EQ(post("/kyc/setusercode", Json{{"userid", pk + 100}, {"usercode", usercode}})["ok"], false);
  EXPECT_EQ(post("/api/oauth/kakaocheck", Json{{"idToken", "kakao-subject-1"}})["userinfo"]["del_yn"], "N");
  tixo::api::clearServiceCredential();
}

TEST_F(ServiceFamiliesTest, GuardianCheckNeedsItsToken) {
  const Json session = post("/guardian/start", Json{{"userId", "0"}});
  const std::string merchantUid = session["merchantUid"];
  const std::string token = session["gvToken"];
  ASSERT_FALSE(token.empty());
  const Json result = certify(QString::fromStdString(merchantUid), QStringLiteral("1980-06-15"));
  Json verify{{"impUid", result["imp_uid"]}, {"merchantUid", merchantUid}, {"gvToken", "wrong"},
              {"agreeService", true},        {"agreePrivacy", true},       {"agreeLocation", false},
              {"agreeMarketing", false},     {"agreePush", false}};
  EXPECT_EQ(post("/guardian/verify", verify)["ok"], false);
  verify["gvToken"] = token;
  const Json verified = post("/guardian/verify", verify);
  ASSERT_EQ(verified["ok"], true);
  EXPECT_GE(verified["guardian_age"].get<int>(), 43);
  EXPECT_FALSE(verified.contains("pk"));
  // A self-check verification cannot use a guardian session.
  EXPECT_EQ(post("/kyc/verify", verify)["ok"], false);
}

TEST_F(ServiceFamiliesTest, TheButtonsFlowAgainstTheService) {
  RecordedNavigator nav;
  nav.nav.push(tixo::test::screenNamed(QStringLiteral("Root")));
  nav.nav.push(tixo::test::screenNamed(QStringLiteral("Host")));
  kycHooks().askConsents = [](QWidget*, KycConsents) -> QCoro::Task<std::optional<KycConsents>> {
    co_return KycConsents{true, true, false, false, false};
  };
  KycFlow flow(false);
  auto answers = std::make_shared<QList<Json>>();
  flow.setOnResult([answers](const Json& a) { answers->append(a); });
  Running run(flow.start());
  ASSERT_TRUE(tixo::test::waitUntil(
      [&] { return nav.nav.current().name == QString::fromLatin1(kCertificationPageName); }));
  const QVariantMap args = nav.nav.current().args;
  const Json request = Json::parse(args.value(QStringLiteral("request")).toString().toStdString());
  const Json result = certify(QString::fromStdString(request["merchant_uid"]), QStringLiteral("1990-03-03"));
  page_result::settle(args.value(QString::fromLatin1(page_result::kArgument)).toULongLong(), result);
  ASSERT_TRUE(run.waitDone());
  ASSERT_EQ(answers->size(), 1);
  EXPECT_EQ((*answers)[0]["ok"], true);
  EXPECT_TRUE((*answers)[0].contains("pk"));
  EXPECT_TRUE(flow.isVerified());
  kycHooks().askConsents = &askConsentsWithDialog;
}

}  // namespace
