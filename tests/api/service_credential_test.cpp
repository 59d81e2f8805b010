// The login credential on the wire: presented to the configured service and
// to nothing else, never in a log line, and a refusal of it reported to the
// one handler, only while it is the credential held.

#include "api/service_credential.h"
#include "api/download_stream.h"
#include "api/failure_line.h"
#include "api/http_api_client.h"
#include "api/http_client_with_timeout.h"
#include "api_test_support.h"
#include "foundation/debug_channels.h"
#include "platform/secure_store.h"
#include "support/fake_clock.h"
#include "support/fake_http_server.h"
#include "support/work_in_flight.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

namespace tixo::api {
namespace {

using tixo::test::FakeAnswer;
using tixo::test::FakeHttpServer;
using namespace std::chrono_literals;

// Two loopback fakes stand for the API's origin and for a foreign one; the tests send requests
// through the HTTP clients and read back what reached which fake. The credential, the refusal
// handler and the API address are set through free functions and outlive a test object, so the
// fixture sets them up before a test, and the handler and credential are taken away after it. A
// refusal runs from a 401 answer through the handler into a list on the fixture. It can arrive
// later than the answer itself, so pending work is settled before that list is judged. The last
// two tests do without the fixture and work on the keychain restore and the generation counter
// directly.
constexpr char kCredential[] = "cred-XfK29aQ-test";

// Starts a test with the credential held and both fakes answering "{}", so a case needs to spell
// out just what differs from a normal signed-in call.
class ServiceCredentialTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(service.isListening());
    ASSERT_TRUE(elsewhere.isListening());
    test::pointApiAt(service.port());
    service.setDefaultAnswer(FakeAnswer::json("{}"));
    elsewhere.setDefaultAnswer(FakeAnswer::json("{}"));
    setServiceCredential(QString::fromLatin1(kCredential));
    // The handler appends instead of overwriting, so a refusal reported twice shows up as two
    // entries and fails an exact comparison.
    setCredentialRefusedHandler([this](const QString& reason) { refusals << reason; });
  }
  void TearDown() override {
    // The handler captures this fixture, so it has to go before the fixture is destroyed; a late
    // report would otherwise write into a dead list.
    setCredentialRefusedHandler({});
    clearServiceCredential();
  }

  // The request as the server received it, after one call of it.
  test::Pending<HttpResult> call(HttpRequest request) {
    HttpClientWithTimeout client;
    // The client is a local, so the fetch is run to its end here before the client goes out of
    // scope. The caller gets the finished result; the headers that were sent are read from the
    // fake's lastRequest().
    auto result = test::run(client.fetch(std::move(request)));
    return *result;
  }

  // Lets a report posted by the reading reach the handler.
  void settle() {
    // Two steps in this order: first the requests end, then the events they posted are processed.
    // Processing events first could miss a report posted by a request still being read. The
    // assertion leaves just this helper when it fails, not the calling test.
    ASSERT_TRUE(tixo::test::waitForRequestsToEnd());
    tixo::test::processReadyEvents();
  }

  FakeHttpServer service;
  FakeHttpServer elsewhere;  // another origin on the same loopback host
  QStringList refusals;
};

// Sets no Authorization header, so one that a fake sees on such a request was added by the client.
HttpRequest get(const QUrl& url) {
  HttpRequest request;
  request.method = "GET";
  request.url = url;
  return request;
}

TEST_F(ServiceCredentialTest, PresentedToTheServiceOnlyAndNeverOverTheCallersOwn) {
  struct Case {
    const char* name;
    // The request is built by a function because the fakes' ports are known at run time; it gets
    // both fakes and picks the one to address.
    std::function<HttpRequest(const FakeHttpServer& api, const FakeHttpServer& other)> request;
    bool toService;       // the request lands on the service's fake
    QByteArray expected;  // the Authorization the server saw; null: none
    bool credentialHeld = true;
  };
  const QByteArray bearer = QByteArray("Bearer ") + kCredential;
  const Case cases[] = {
      {"a service call",
       [](const FakeHttpServer& api, const FakeHttpServer&) { return get(api.url("/getuser")); }, true,
       bearer},
      {"a service call with a body",
       [](const FakeHttpServer& api, const FakeHttpServer&) {
         HttpRequest r = get(api.url("/savebox"));
         r.method = "POST";
         r.body = "{}";
         return r;
       },
       true, bearer},
      {"the caller's own authorization",
       [](const FakeHttpServer& api, const FakeHttpServer&) {
         // A credential is held during this case as well, so the check proves that a header set by
         // the caller is left as it is and not replaced by the held one.
         HttpRequest r = get(api.url("/v1/chat/completions"));
         r.setHeader("Authorization", "Bearer outside-key");
         return r;
       },
       true, "Bearer outside-key"},
      {"a call that is not the user's (a link preview)",
       [](const FakeHttpServer& api, const FakeHttpServer&) {
         // Same origin and same held credential as the first case; the flag alone makes the header
         // disappear.
         HttpRequest r = get(api.url("/demo-school/news"));
         r.withoutCredential = true;
         return r;
       },
       true, QByteArray()},
      {"the service's host and port over plain http (the identity gateway)",
       [](const FakeHttpServer& api, const FakeHttpServer&) {
         // Host and port match the configured service and just the scheme differs, so comparing
         // host and port would not be enough to decide whether the credential goes along.
         return get(api.url("/gateway/start", /*secure=*/false));
       },
       true, QByteArray()},
      {"another port of the same host",
       [](const FakeHttpServer&, const FakeHttpServer& other) { return get(other.url("/page")); }, false,
       QByteArray()},
      {"nothing held",
       [](const FakeHttpServer& api, const FakeHttpServer&) { return get(api.url("/getuser")); }, true,
       QByteArray(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both fakes live through the whole loop, so their records are emptied to let the count of
    // exactly one below speak for this case alone.
    service.clearRequests();
    elsewhere.clearRequests();
    // Held or cleared anew for each case, so a case does not depend on what the one before it left
    // behind.
    if (c.credentialHeld) {
      setServiceCredential(QString::fromLatin1(kCredential));
    } else {
      clearServiceCredential();
    }
    const auto result = call(c.request(service, elsewhere));
    ASSERT_TRUE(result.value) << result.error.value_or("");
    FakeHttpServer& landed = c.toService ? service : elsewhere;
    // Fatal on purpose: lastRequest() below has a meaning just when a request has landed, and a
    // count of one also rules out a silent second attempt.
    ASSERT_EQ(landed.requestCount(), 1);
    EXPECT_EQ(landed.lastRequest().header("authorization"), c.expected);
  }
}

TEST_F(ServiceCredentialTest, ARedirectToAnotherOriginIsFollowedWithoutIt) {
  FakeAnswer moved;
  moved.status = 302;
  // The target is an absolute URL on the other fake's port, which makes the second hop a change of
  // origin.
  moved.headers.append({"Location", elsewhere.url("/file.pdf").toEncoded()});
  // The answer is registered under the bare path, while the request below carries a query after
  // it.
  service.setAnswer("/getfile", moved);
  elsewhere.setAnswer("/file.pdf", FakeAnswer::text("%PDF-1.4", 200, "application/pdf"));
  HttpClientWithTimeout client;
  auto following = test::run(getFollowingRedirects(client, service.url("/getfile?type=attachment"), 5));
  ASSERT_TRUE(following->value) << following->error.value_or("");
  EXPECT_EQ(following->value->status(), 200);
  ASSERT_EQ(service.requestCount(), 1);
  // The first hop must show the credential; without this check a client that never sends it would
  // pass the test too.
  EXPECT_EQ(service.lastRequest().header("authorization"), QByteArray("Bearer ") + kCredential);
  ASSERT_EQ(elsewhere.requestCount(), 1);
  EXPECT_TRUE(elsewhere.lastRequest().header("authorization").isNull());
}

TEST_F(ServiceCredentialTest, ARefusalOfTheHeldCredentialIsReportedWithItsReason) {
  struct Case {
    const char* name;
    FakeAnswer answer;
    std::optional<QString> reported;
  };
  // Builds the service's refusal body around a reason: refusal("revoked") gives
  // {"error":"unauthorized","reason":"revoked"} with status 401.
  const auto refusal = [](const char* reason) {
    return FakeAnswer::json(QByteArray(R"({"error":"unauthorized","reason":")") + reason + "\"}", 401);
  };
  // A report needs both the 401 and one of the four known reasons. "sleepy" has the status but not
  // the reason, the 403 has a reason but neither that status nor a known word, and the plain text
  // 401 has no reason to read.
  const Case cases[] = {
      {"revoked", refusal("revoked"), QStringLiteral("revoked")},
      {"unknown", refusal("unknown"), QStringLiteral("unknown")},
      {"deleted", refusal("deleted"), QStringLiteral("deleted")},
      {"missing", refusal("missing"), QStringLiteral("missing")},
      {"a 401 of another reason", refusal("sleepy"), std::nullopt},
      {"a 401 that is no JSON", FakeAnswer::text("Unauthorized", 401), std::nullopt},
      {"another user named (403)", FakeAnswer::json(R"({"error":"forbidden","reason":"actor"})", 403),
       std::nullopt},
      {"the service overloaded (503)", FakeAnswer::json(R"({"error":"busy"})", 503), std::nullopt},
      {"a server error (500)", FakeAnswer::json("{}", 500), std::nullopt},
      {"an answer that is not the shape asked for", FakeAnswer::json("not json"), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    refusals.clear();
    // The path is the same in each round, so this replaces the answer of the previous case.
    service.setAnswer("/getgroup2Gzip", c.answer);
    HttpApiClient api;
    const auto result = test::run(api.postGzip("getgroup2Gzip", Json{{"usercode", "7"}}));
    // An answer with an error status is still a value: the 401, 403, 500 and 503 cases all pass
    // here, and so does the body that is not JSON.
    ASSERT_TRUE(result->value) << result->error.value_or("");
    // Needed most by the cases that expect silence, since an empty list proves nothing while a
    // report may still be under way.
    settle();
    if (c.reported) {
      ASSERT_TRUE(tixo::test::waitUntil([&] { return !refusals.isEmpty(); }));
      // Compares the whole list, so the reason must match and must have been reported exactly
      // once.
      EXPECT_EQ(refusals, QStringList{*c.reported});
    } else {
      EXPECT_TRUE(refusals.isEmpty()) << refusals.join(',').toStdString();
    }
  }
}

TEST_F(ServiceCredentialTest, TransportFailuresAndOtherOriginsNeverReportARefusal) {
  // The very words that count as a refusal in the test above, so what keeps the handler quiet here
  // is where the answer came from or how the call was made.
  const QByteArray revoked = R"({"error":"unauthorized","reason":"revoked"})";
  // An outside page answering 401 in the service's words.
  elsewhere.setAnswer("/page", FakeAnswer::json(revoked, 401));
  EXPECT_TRUE(call(get(elsewhere.url("/page"))).value);
  // A call that was not the user's.
  service.setAnswer("/page", FakeAnswer::json(revoked, 401));
  HttpRequest preview = get(service.url("/page"));
  preview.withoutCredential = true;
  EXPECT_TRUE(call(preview).value);
  // A call made while none is held (a logout's last moments): "missing"
  // speaks of nobody signed in.
  clearServiceCredential();
  service.setAnswer("/getuser", FakeAnswer::json(R"({"error":"unauthorized","reason":"missing"})", 401));
  EXPECT_EQ(call(get(service.url("/getuser"))).value->status, 401);
  // Held again before the last step, so the silence after a failed connection is not owed to the
  // lack of a credential.
  setServiceCredential(QString::fromLatin1(kCredential));
  // No answer at all: the synthetic 503.
  test::pointApiAt(FakeHttpServer::refusingPort());
  HttpApiClient api;
  const auto refused = test::run(api.getPath("getuser"));
  ASSERT_TRUE(refused->value);
  EXPECT_EQ(refused->value->status, 503);
  // One settling covers all the steps above, as the list is not emptied between them.
  settle();
  EXPECT_TRUE(refusals.isEmpty()) << refusals.join(',').toStdString();
}

TEST_F(ServiceCredentialTest, AnAnswerAboutACredentialReplacedMeanwhileIsNoRefusal) {
  struct Case {
    const char* name;
    std::function<void()> meanwhile;
  };
  const Case cases[] = {
      {"a new sign-in", [] { setServiceCredential(QStringLiteral("cred-of-the-next-login")); }},
      {"a logout", [] { clearServiceCredential(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    refusals.clear();
    service.clearRequests();
    // The action of the previous case replaced or cleared the credential, so the original is put
    // back before the request goes out.
    setServiceCredential(QString::fromLatin1(kCredential));
    service.setAnswer("/getuser", FakeAnswer::held(FakeAnswer::json(
                                      R"({"error":"unauthorized","reason":"revoked"})", 401)));
    HttpApiClient api;
    auto result = test::start(api.getPath("getuser"));
    // The answer must be held before the credential changes. This shows that the request has
    // already left with the old one; changing it earlier could send the new one, and the 401 would
    // then be about that.
    ASSERT_TRUE(tixo::test::waitUntil([&] { return service.heldCount() == 1; }));
    c.meanwhile();
    service.releaseHeld();
    ASSERT_TRUE(tixo::test::waitUntil([&] { return result->done(); }));
    ASSERT_TRUE(result->value);
    // The caller still gets the 401 as it came; just the report to the handler is dropped.
    EXPECT_EQ(result->value->status, 401);
    settle();
    EXPECT_TRUE(refusals.isEmpty()) << refusals.join(',').toStdString();
  }
}

TEST_F(ServiceCredentialTest, NeverInTheTimeOutLineNorAFailureLine) {
  // Stands in for real time, so the time-out below is reached by moving the clock and not by
  // waiting.
  tixo::test::FakeClock clock;
  DEBUGFLAG = true;
  debugReportsNotifier().clear();
  service.setAnswer("/api/sauth/revoke", FakeAnswer::withheld());
  HttpRequest request = get(service.url("/api/sauth/revoke"));
  request.method = "POST";
  request.setHeader("Authorization", "Bearer revoked-one-77");
  request.setHeader("X-Sauth-Poll-Secret", "poll-secret-88");
  HttpClientWithTimeout client;
  auto result = test::start(client.fetch(request));
  // The clock moves after the request has arrived, so what times out is the wait for the withheld
  // answer.
  ASSERT_TRUE(service.waitForRequests(1));
  clock.advance(kRequestTimeout);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return result->done(); }));
  ASSERT_TRUE(result->value);
  EXPECT_EQ(result->value->status, 408);
  // The answers of the sign-ins, as a failure line quotes them.
  logFailure(FailureShape::Full, QStringLiteral("issueCredential"),
             HttpClientWithTimeout::generateFakeResponse(
                 request, 500, R"({"usercode":"7","credential":"issued-cred-99","poll_secret":"ps-1"})"),
             requestBodyText(Json{{"credential", "body-cred-66"}, {"usercode", "7"}}));
  const QStringList lines = debugReportsNotifier().lines();
  // Without a line in the report the search below would pass without having looked at anything.
  ASSERT_FALSE(lines.isEmpty());
  for (const char* secret :
       {kCredential, "revoked-one-77", "poll-secret-88", "issued-cred-99", "ps-1", "body-cred-66"}) {
    for (const QString& line : lines)
      EXPECT_FALSE(line.contains(QLatin1String(secret))) << line.toStdString();
  }
  // The counterpart of the search: the header is still logged with its value masked, so the
  // secrets are not missing merely because headers were left out.
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& l) {
    return l.contains(QStringLiteral("Authorization: ***"));
  })) << lines.join('\n').toStdString();
  DEBUGFLAG = false;
}

TEST(RestoreServiceCredential, TheHeldOneStaysElseTheKeychainsEntryIsRead) {
  platform::MemorySecureStore keychain;
  // The store is installed by pointer to a local object, so it must be taken out again before this
  // test returns.
  platform::setSecureStore(&keychain);
  const auto restore = [](const QString& usercode) {
    auto result = test::run(restoreServiceCredential(usercode));
    // A restore that yields no value counts as false here, the same as one that found nothing.
    return result->value.value_or(false);
  };

  clearServiceCredential();
  EXPECT_FALSE(restore(QStringLiteral("7")));  // nothing anywhere
  EXPECT_FALSE(hasServiceCredential());

  ASSERT_TRUE(
      test::run(keychain.write(credentialKey(QStringLiteral("7")), QStringLiteral("from-keychain")))->value);
  EXPECT_FALSE(restore(QStringLiteral("8")));  // another user's entry is not hers
  EXPECT_TRUE(restore(QStringLiteral("7")));
  EXPECT_EQ(serviceCredential(), QStringLiteral("from-keychain"));

  // A credential handed to this window (a sub window's start data) wins.
  setServiceCredential(QStringLiteral("handed-over"));
  // True although nothing was read from the keychain: a held credential already counts as
  // restored, and the entry "from-keychain" must not overwrite it.
  EXPECT_TRUE(restore(QStringLiteral("7")));
  EXPECT_EQ(serviceCredential(), QStringLiteral("handed-over"));

  // No keyring: nothing to present.
  clearServiceCredential();
  // The entry for user 7 is still written, but the store can no longer be read. The credential was
  // cleared first, because a held one would make the restore succeed regardless.
  keychain.makeUnavailable();
  EXPECT_FALSE(restore(QStringLiteral("7")));
  EXPECT_FALSE(restore(QStringLiteral("0")));
  platform::setSecureStore(nullptr);
}

// Compares generations for inequality alone, so the test does not fix by how much or in which
// direction the number moves.
TEST(ServiceCredentialGeneration, MovesWithEveryChange) {
  const quint64 before = serviceCredentialGeneration();
  setServiceCredential(QStringLiteral("a"));
  const quint64 set = serviceCredentialGeneration();
  EXPECT_NE(set, before);
  setServiceCredential(QStringLiteral("a"));  // the same text again is a new sign-in
  EXPECT_NE(serviceCredentialGeneration(), set);
  const quint64 again = serviceCredentialGeneration();
  clearServiceCredential();
  EXPECT_NE(serviceCredentialGeneration(), again);
}

}  // namespace
}  // namespace tixo::api
