// The three failure-line shapes and the redaction of secrets and addresses.

#include "api/failure_line.h"
#include "api/http_api_client.h"
#include "api/http_client_with_timeout.h"
#include "foundation/debug_channels.h"

#include <gtest/gtest.h>

namespace tixo::api {
namespace {

// Checks the text that a failed call leaves in the log, using results built by hand, so no server
// is needed. Request fields first become text through requestBodyText or jsonTextBody, and
// failureLine then joins that text with the operation name, status and answer. Secrets are looked
// for at both stages, by field name and by content. The last test goes through
// HttpApiClient::succeeded and reads the shared debug report, so it sets that global state up
// first.
HttpResult answer(int status, const QByteArray& body) {
  HttpResult r;
  r.status = status;
  r.body = body;
  r.headers = {{"content-type", "application/json"}};
  return r;
}

TEST(FailureLine, ThreeShapes) {
  const FormFields fields = {{"groupcode", "12"}, {"usercode", "34"}};
  // The same body text is passed to each shape below, so the differences between the lines come
  // from the shape alone.
  const QString body = requestBodyText(fields);
  EXPECT_EQ(body, "{groupcode: 12, usercode: 34}");
  const HttpResult r = answer(500, R"({"error": "unknown_error"})");
  EXPECT_EQ(
      failureLine(FailureShape::Full, "getUser", r, body),
      R"(ERROR: HttpHelp.getUser() [500] requestBody: {groupcode: 12, usercode: 34} response.body: {"error": "unknown_error"})");
  // This shape drops the request body even though one is passed in, which suits a call whose body
  // carries a password.
  EXPECT_EQ(failureLine(FailureShape::WithoutRequestBody, "loginUser", r, body),
            R"(ERROR: HttpHelp.loginUser() [500] response.body: {"error": "unknown_error"})");
  // The short shape leaves out the "HttpHelp." prefix but keeps both bodies.
  EXPECT_EQ(
      failureLine(FailureShape::ShortPrefix, "getGroupUsers", r, body),
      R"(ERROR: getGroupUsers() [500] requestBody: {groupcode: 12, usercode: 34} response.body: {"error": "unknown_error"})");
  // The optional last argument takes the place of "HttpHelp" in front of the operation name.
  EXPECT_EQ(
      failureLine(FailureShape::Full, "getChatSchedules2", r, body, "VekoScheduleHttpHelper"),
      R"(ERROR: VekoScheduleHttpHelper.getChatSchedules2() [500] requestBody: {groupcode: 12, usercode: 34} response.body: {"error": "unknown_error"})");
}

TEST(FailureLine, SyntheticAnswerShowsWithItsStatusAndBody) {
  HttpRequest request;
  request.url = QUrl("https://127.0.0.1:1/getuser");
  // The result is made locally from a status and a body, and the line shows it just like a
  // server's answer.
  const HttpResult timeout = HttpClientWithTimeout::generateFakeResponse(request, 408, kTimeoutBody);
  EXPECT_EQ(
      failureLine(FailureShape::Full, "getUser", timeout, "{usercode: 1}"),
      R"(ERROR: HttpHelp.getUser() [408] requestBody: {usercode: 1} response.body: {"error": "timeout"})");
}

TEST(FailureLine, JsonValueMapTextForm) {
  Json fields = Json::object();
  fields["groupcodes"] = Json::array({"1", "2"});
  fields["usercode"] = "34";
  fields["n"] = 5;
  fields["flag"] = true;
  fields["none"] = nullptr;
  fields["nested"] = Json::object({{"a", "b"}});
  // Keys appear in the order they were added, not sorted: "usercode" comes before "n". Strings
  // lose their quotes at every depth, and null is written as a word.
  EXPECT_EQ(requestBodyText(fields),
            "{groupcodes: [1, 2], usercode: 34, n: 5, flag: true, none: null, nested: {a: b}}");
}

struct SecretCase {
  const char* name;
  QString input;   // a request body text as logged
  QString secret;  // must not survive
};
// GoogleTest finds this overload through the namespace of SecretCase, so it must stay beside the
// type. It prints the case name in place of the raw object.
void PrintTo(const SecretCase& c, std::ostream* os) { *os << c.name; }

class RedactionTest : public ::testing::TestWithParam<SecretCase> {};

TEST_P(RedactionTest, SecretNeverReachesTheLine) {
  const SecretCase& c = GetParam();
  // The input serves as both request body and response body, so a leak on either side fails the
  // case.
  const QString line = failureLine(FailureShape::Full, "op", answer(500, c.input.toUtf8()), c.input);
  EXPECT_FALSE(line.contains(c.secret)) << line.toStdString();
  // The mask must be there too; otherwise a line that simply lost its text would pass.
  EXPECT_TRUE(line.contains(QStringLiteral("***"))) << line.toStdString();
}

// The rows vary where a secret can sit: an unquoted number, a value inside a list, escaped JSON
// within JSON, plain text, map text and an upper-case key. Each row checks a single secret, so
// "json_token" looks for "fcm-abc" only, and the two rows after it cover the other tokens. The
// lambda turns the row name into the test name, so names must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, RedactionTest,
    ::testing::Values(
        SecretCase{"json_pass", R"({"email":"x","pass":"hunter2"})", "hunter2"},
        SecretCase{"json_password_spaced", R"({"password" :  "s3cr3t word"})", "s3cr3t"},
        SecretCase{"json_authkey_number", R"([{"authkey": 918273, "mail": "a"}])", "918273"},
        SecretCase{"json_token", R"({"token":"fcm-abc","apn_token":"apn-def","voip_token":"voip-ghi"})",
                   "fcm-abc"},
        SecretCase{"json_apn_token", R"({"apn_token":"apn-def"})", "apn-def"},
        SecretCase{"json_voip_token", R"({"voip_token":"voip-ghi"})", "voip-ghi"},
        SecretCase{"json_invitecode", R"({"usercode":"1","invitecode":"INV-7781"})", "INV-7781"},
        SecretCase{"json_invitationcode", R"({"usercode":"1","invitationcode":["K2X9QW"]})", "K2X9QW"},
        SecretCase{"json_mail_code", R"({"mailcode":"482913"})", "482913"},
        SecretCase{"escaped_json_inside_json", R"({"userinfo":"{\"pass\":\"inner-secret\"}"})",
                   "inner-secret"},
        SecretCase{"email_anywhere", R"({"who":"kim.cs+1@school.example.kr"})", "kim.cs+1@school.example.kr"},
        SecretCase{"email_in_plain_text", "user teacher@example.org not found", "teacher@example.org"},
        SecretCase{"map_text_form", "{usercode: 1, invitecode: INV-55, x: y}", "INV-55"},
        SecretCase{"keys_case_insensitive", R"({"PASS":"Upper-Secret"})", "Upper-Secret"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Redaction, FormFieldsAreRedactedByNameAndContent) {
  const FormFields fields = {{"email", "kim"},
                             {"pass", "hunter2"},
                             {"usercode", "34"},
                             {"userinfo", R"({"usercode":"34","email":"kim@school.kr"})"}};
  const QString text = requestBodyText(fields);
  // "kim" is no address and is hidden because of its field name. "userinfo" is not hidden as a
  // whole: its inner text is searched, so the usercode stays readable and only the address is
  // masked.
  EXPECT_EQ(text, R"({email: ***, pass: ***, usercode: 34, userinfo: {"usercode":"34","email":"***"}})");
}

TEST(Redaction, JsonValuesAreRedactedStructurally) {
  Json fields = Json::object();
  fields["usercode"] = "1";
  fields["invitecode"] = "ABC";
  fields["list"] = Json::array({Json::object({{"token", "t1"}, {"name", "n"}})});
  // The token sits in an object within a list, so masking has to go down through both; its
  // neighbour "name" stays.
  EXPECT_EQ(requestBodyText(fields), "{usercode: 1, invitecode: ***, list: [{token: ***, name: n}]}");
}

TEST(Redaction, CallersJsonTextKeepsItsFormButNotItsSecrets) {
  // Unlike requestBodyText, this form keeps the quotes and spacing of the JSON it was given.
  EXPECT_EQ(jsonTextBody(R"([{"usercode": "1", "pass": "x1", "email": "a@b.kr"}])"),
            R"([{"usercode": "1", "pass": "***", "email": "***"}])");
}

TEST(Redaction, OrdinaryTextIsLeftAlone) {
  // "passage" merely begins with the secret key "pass", so a match on part of a key name would
  // spoil this text.
  const QString text = R"({"usercode":"34","message":"a@b is not an address","passage":"kept"})";
  EXPECT_EQ(redactSecrets(text), text);
}

TEST(FailureLine, SucceededLogsOnlyNon200AndReachesTheReport) {
  DEBUGFLAG = true;
  // The report is shared by the whole process, so lines from earlier tests have to go before the
  // count below.
  debugReportsNotifier().clear();
  for (int status : {200, 201, 204, 404, 500}) {
    const bool ok = HttpApiClient::succeeded(answer(status, "[]"), FailureShape::WithoutRequestBody,
                                             "loginUser", "{email: kim@school.kr, pass: hunter2}");
    // Only 200 counts as success; 201 and 204 are logged as failures too.
    EXPECT_EQ(ok, status == 200) << status;
  }
  const QStringList& lines = debugReportsNotifier().lines();
  // Five statuses less the 200 leave four lines, in the order of the loop.
  ASSERT_EQ(lines.size(), 4);
  EXPECT_EQ(lines[0], "[DEBUG] ERROR: HttpHelp.loginUser() [201] response.body: []");
  EXPECT_TRUE(lines[1].contains("[204]"));
  for (const QString& line : lines) {
    EXPECT_FALSE(line.contains("hunter2"));
    EXPECT_FALSE(line.contains("kim@school.kr"));
  }
  // The flag is global, so it is switched off again for the tests that follow.
  DEBUGFLAG = false;
}

}  // namespace
}  // namespace tixo::api
