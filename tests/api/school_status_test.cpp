// HttpHelper's service status check, the server-side text extraction and the
// device registration.

#include "api/http_helper.h"
#include "school_test_fixture.h"
#include "state/veko_interface_provider.h"
#include "support/fake_clock.h"
#include "support/work_in_flight.h"

#include <gtest/gtest.h>

namespace tixo::api {
namespace {

using test::EndpointTest;
using test::FakeAnswer;
using test::FakeHttpServer;
using namespace std::chrono_literals;

class SchoolStatus : public EndpointTest {};

struct StatusCase {
  const char* name;
  FakeAnswer answer;
  TixoServiceStatus state;
  bool hasData;
};
void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }

class SchoolStatusCases : public EndpointTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(SchoolStatusCases, ChooseTheState) {
  server.setAnswer("/status", GetParam().answer);
  HttpHelper helper;
  auto out = test::run(helper.checkServer());
  ASSERT_TRUE(out->value) << out->error.value_or("");
  EXPECT_EQ(toString(out->value->state), toString(GetParam().state));
  EXPECT_EQ(out->value->data.has_value(), GetParam().hasData);
  EXPECT_EQ(server.lastRequest().method, "GET");
  EXPECT_EQ(server.lastRequest().target, "/status");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SchoolStatusCases,
    ::testing::Values(StatusCase{"Running", FakeAnswer::json(R"({"message":"ok","data":{"task":"NONE"}})"),
                                 TixoServiceStatus::running, true},
                      StatusCase{"NewVersion",
                                 FakeAnswer::json(R"({"message":"ok","data":{"task":"NEW_VERSION"}})"),
                                 TixoServiceStatus::newversion, true},
                      StatusCase{"TestBuildIsRunning",
                                 FakeAnswer::json(R"({"message":"ok","data":{"task":"NEW_VERSION_TEST"}})"),
                                 TixoServiceStatus::running, true},
                      StatusCase{"RealMaintenance",
                                 FakeAnswer::json(R"({"message":"maintenance","data":{}})", 503),
                                 TixoServiceStatus::maintenance, true},
                      StatusCase{"OtherStatusWithJson", FakeAnswer::json(R"({"message":"bad gateway"})", 502),
                                 TixoServiceStatus::unknown, true},
                      StatusCase{"OtherStatusNotJson", FakeAnswer::text("<html>bad gateway</html>", 502),
                                 TixoServiceStatus::broken, false},
                      StatusCase{"OkWithoutData", FakeAnswer::json(R"({"message":"ok"})"),
                                 TixoServiceStatus::broken, false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(SchoolStatus, LogsTheAnswerAndKeepsItsData) {
  server.setAnswer("/status", FakeAnswer::json(R"({"message":"ok","data":{"task":"NONE","buildnember":9}})"));
  HttpHelper helper;
  auto out = test::run(helper.checkServer());
  ASSERT_TRUE(out->value);
  ASSERT_TRUE(out->value->data);
  EXPECT_EQ((*out->value->data)["data"]["buildnember"], 9);
  EXPECT_TRUE(reportLines().contains("[DEBUG] checkServer() respose:ok response.statusCode: 200"))
      << report().toStdString();
}

TEST_F(SchoolStatus, UnreachableServerIsBrokenNotMaintenance) {
  test::pointApiAt(FakeHttpServer::refusingPort());
  HttpHelper helper;
  auto out = test::run(helper.checkServer());
  ASSERT_TRUE(out->value) << out->error.value_or("");
  EXPECT_EQ(out->value->state, TixoServiceStatus::broken);
  EXPECT_FALSE(out->value->data);
  EXPECT_TRUE(reportHas("Client Error: ClientException")) << report().toStdString();
}

TEST_F(SchoolStatus, ASilentServerIsBrokenAfterThreeSeconds) {
  tixo::test::FakeClock clock;
  server.setAnswer("/status", FakeAnswer::withheld());
  HttpHelper helper;
  auto out = test::start(helper.checkServer());
  ASSERT_TRUE(server.waitForRequests(1));
  clock.advance(2900ms);
  // On the fake clock: nothing may end in this real moment either.
  tixo::test::runEventLoopFor(50ms);
  EXPECT_FALSE(out->done());
  clock.advance(100ms);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return out->done(); }));
  ASSERT_TRUE(out->value);
  EXPECT_EQ(out->value->state, TixoServiceStatus::broken);
  EXPECT_TRUE(reportLines().contains("[DEBUG] Timeout Error: TimeoutException")) << report().toStdString();
}

TEST_F(SchoolStatus, TheCheckerMayGoAwayWhileALateAnswerIsPending) {
  tixo::test::FakeClock clock;
  server.setAnswer("/status", FakeAnswer::held(FakeAnswer::json(R"({"message":"ok","data":{}})")));
  std::shared_ptr<test::Pending<ServiceStatusResult>> out;
  {
    auto helper = std::make_unique<HttpHelper>();
    out = test::start(helper->checkServer());
    ASSERT_TRUE(server.waitForRequests(1));
    clock.advance(3s);
    ASSERT_TRUE(tixo::test::waitUntil([&] { return out->done(); }));
  }
  // The answer arrives after the bound and after its caller is gone.
  EXPECT_EQ(server.releaseHeld(), 1);
  ASSERT_TRUE(tixo::test::waitForRequestsToEnd());
  EXPECT_EQ(out->value->state, TixoServiceStatus::broken);
}

class SchoolExtract : public EndpointTest {};

TEST_F(SchoolExtract, WebPageTextWhateverTheStatus) {
  server.setAnswer("/webextract", FakeAnswer::json(R"({"result":"요약된 본문"})", 500));
  HttpHelper helper;
  auto out = test::run(helper.webPageExtract("https://school.example/a?b=1", "7"));
  ASSERT_TRUE(out->value);
  EXPECT_EQ(out->value->value_or("<none>"), "요약된 본문");
  const auto request = server.lastRequest();
  EXPECT_EQ(request.header("Content-Type"), "application/json; charset=utf-8");
  const auto body = jsonBody(request);
  EXPECT_EQ(keys(body), (QStringList{"usercode", "url"}));
  EXPECT_EQ(body["url"], "https://school.example/a?b=1");
}

TEST_F(SchoolExtract, WebPageOddAnswersGiveNothing) {
  HttpHelper helper;
  server.setAnswer("/webextract", FakeAnswer::json(R"({"result":5})"));
  auto number = test::run(helper.webPageExtract("https://a.example", "7"));
  ASSERT_TRUE(number->value);
  EXPECT_FALSE(*number->value);
  EXPECT_TRUE(reportHas("JSON decode error: ")) << report().toStdString();

  for (FakeAnswer answer :
       {FakeAnswer::json(R"({"text":"x"})"), FakeAnswer::text("plain"), FakeAnswer::closed()}) {
    server.setAnswer("/webextract", answer);
    auto out = test::run(helper.webPageExtract("https://a.example", "7"));
    ASSERT_TRUE(out->value) << out->error.value_or("");
    EXPECT_FALSE(*out->value);
  }
}

TEST_F(SchoolExtract, PdfTextSitsInsideTheResultObject) {
  HttpHelper helper;
  server.setAnswer("/pdfextract", FakeAnswer::json(R"({"result":{"result":"가정통신문"}})"));
  auto out = test::run(helper.pdfPageExtract("abc.pdf", "7"));
  ASSERT_TRUE(out->value);
  EXPECT_EQ(out->value->value_or("<none>"), "가정통신문");
  const auto body = jsonBody(server.lastRequest());
  EXPECT_EQ(keys(body), (QStringList{"usercode", "code"}));
  EXPECT_EQ(body["code"], "abc.pdf");

  server.setAnswer("/pdfextract", FakeAnswer::json(R"({"result":{"result":3}})"));
  auto bad = test::run(helper.pdfPageExtract("abc.pdf", "7"));
  ASSERT_TRUE(bad->value);
  EXPECT_FALSE(*bad->value);
  EXPECT_TRUE(reportHas("pdfPageExtract: Unknown Error: ")) << report().toStdString();

  server.setAnswer("/pdfextract", FakeAnswer::json(R"({"result":"flat"})"));
  auto flat = test::run(helper.pdfPageExtract("abc.pdf", "7"));
  ASSERT_TRUE(flat->value);
  EXPECT_FALSE(*flat->value);
}

TEST_F(SchoolExtract, APdfServerThatNeverAnswersTimesOutWithItsOwnLine) {
  tixo::test::FakeClock clock;
  server.setAnswer("/pdfextract", FakeAnswer::withheld());
  HttpHelper helper;
  auto out = test::start(helper.pdfPageExtract("abc.pdf", "7"));
  ASSERT_TRUE(server.waitForRequests(1));
  clock.advance(tixo::api::kRequestTimeout);
  ASSERT_TRUE(tixo::test::waitUntil([&] { return out->done(); }));
  ASSERT_TRUE(out->value) << out->error.value_or("");
  EXPECT_FALSE(*out->value);
  EXPECT_TRUE(reportHas("pdfPageExtract: Timeout Error: TimeoutException")) << report().toStdString();
  EXPECT_FALSE(reportHas("pdfPageExtract: Unknown Error: ")) << report().toStdString();
  server.releaseHeld();
}

class SchoolDevice : public EndpointTest {
 protected:
  void TearDown() override {
    setPackageInfoReader({});
    EndpointTest::TearDown();
  }
};

TEST_F(SchoolDevice, RegistersWithTheVersionReadOnceAndEmptyTokens) {
  VEKO_INTERFACE_INSTANCE();  // made at start-up: the registration fills the held information
  int reads = 0;
  setPackageInfoReader([&reads] {
    ++reads;
    VEKO_INTERFACE_PROVIDER::PackageInfo info;
    info.version = "1.4.2";
    info.buildNumber = "402";
    return info;
  });
  server.setAnswer("/set_deviceinformation",
                   FakeAnswer::json(R"([{"usercode": 7, "uuid": "dev-1", "token": ""}])"));
  HttpHelper helper;
  auto out = test::run(helper.set_Request_DeviceInformation("7", "dev-1"));
  ASSERT_TRUE(out->value) << out->error.value_or("");
  ASSERT_EQ(out->value->size(), 1);
  EXPECT_EQ(out->value->front().usercode, "7");

  const auto fields = formFields(server.lastRequest());
  EXPECT_EQ(names(fields), (QStringList{"sendercode", "usercode", "uuid", "ver", "platform", "token",
                                        "apn_token", "voip_token"}));
  EXPECT_EQ(field(fields, "ver"), "1.4.2.+402");
  EXPECT_EQ(field(fields, "platform"), "windows");
  EXPECT_EQ(field(fields, "uuid"), "dev-1");
  for (const char* token : {"token", "apn_token", "voip_token"}) EXPECT_EQ(field(fields, token), "") << token;
  EXPECT_EQ(VEKO_INTERFACE_INSTANCE().packageInfo.version, "1.4.2");

  // The holder now knows the version: it is not read again.
  auto again = test::run(helper.set_Request_DeviceInformation("7", "dev-1"));
  ASSERT_TRUE(again->value);
  EXPECT_EQ(reads, 1);
}

TEST_F(SchoolDevice, NobodyIsNotRegisteredAndFailuresAreEmpty) {
  HttpHelper helper;
  auto none = test::run(helper.set_Request_DeviceInformation("0", "dev-1"));
  ASSERT_TRUE(none->value);
  EXPECT_TRUE(none->value->isEmpty());
  EXPECT_EQ(server.requestCount(), 0);

  server.setAnswer("/set_deviceinformation", FakeAnswer::json(R"({"error":"x"})", 400));
  auto failed = test::run(helper.set_Request_DeviceInformation("7", "dev-1"));
  ASSERT_TRUE(failed->value);
  EXPECT_TRUE(failed->value->isEmpty());
  EXPECT_TRUE(reportHas("ERROR: HttpHelp.set_Request_DeviceInformation() [400]")) << report().toStdString();
}

}  // namespace
}  // namespace tixo::api
