// HttpHelper's accounts and users operations against a loopback server: the
// request each one writes (path, style, fields in order), the reading of
// canned answers, and what a failure gives and logs.

#include "accounts_test_support.h"
#include "api/gzip.h"
#include "api/http_helper.h"
#include "api_test_support.h"
#include "models/model_group_hooks.h"
#include "models/record_error.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace tixo::api {
namespace {

using tixo::test::FakeAnswer;
using tixo::test::FakeHttpServer;
using tixo::test::RecordedRequest;
using namespace test;

// Runs the client's account and user operations against a fake server on the loopback address. A
// table of cases checks the request each operation writes; the fixture tests check how answers and
// failures come back. Operations are coroutines: start() sets one going, and run() hands back a
// result holding either a value or the text of an error. The signed-in user is global state that
// several operations put into their requests, so it is set before the call. ReportCapture collects
// log lines and has to exist before the call whose lines are wanted.
enum class Style { Form, Json, Gzip };

// One operation with the request it must produce. The style decides which expectation is read:
// form cases use fields and leave json null, the other two use json and leave fields empty.
struct RequestCase {
  const char* name;
  // Starts the operation; the answer tells when it has finished.
  std::function<std::function<bool()>(HttpHelper&)> call;
  // Written without the leading slash, which the test adds: "loginuser" is compared with the
  // target "/loginuser".
  QByteArray path;
  Style style;
  Fields fields;     // form style
  const char* json;  // JSON and gzip styles: the body, members in order
};
void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.name; }

// Turns a task of any result type into a plain "has it finished" question, so operations with
// different results fit one table. The returned function holds its own copy of pending, which
// keeps the running operation's state alive for as long as it may be asked.
template <typename T>
std::function<bool()> begin(QCoro::Task<T> task) {
  auto pending = start(std::move(task));
  return [pending] { return pending->done(); };
}

class AccountsRequest : public ::testing::TestWithParam<RequestCase> {};

// Starts one operation, lets it run to its end and compares the first request the server recorded
// with the case.
TEST_P(AccountsRequest, WritesPathStyleAndFieldsInOrder) {
  const RequestCase& c = GetParam();
  FakeHttpServer server;
  // One answer serves all paths. An empty list is an error to some operations, such as the list
  // uploads, but here only the request counts and the outcome is not looked at.
  server.setDefaultAnswer(FakeAnswer::json("[]"));
  pointApiAt(server.port());
  // User 34 in group 12. The 34 turns up in the expected requests of operations that take no user
  // code as an argument, such as getGroupUsers.
  signInAs(QStringLiteral("34"), QStringLiteral("12"));

  HttpHelper helper;
  const std::function<bool()> done = c.call(helper);
  // Without a recorded request there would be nothing for request(0) to return.
  ASSERT_TRUE(server.waitForRequests(1));
  // The client outlives the call.
  ASSERT_TRUE(tixo::test::waitUntil(done));
  const RecordedRequest r = server.request(0);
  EXPECT_EQ(r.method, "POST");
  // The whole target is compared, so a query string added to the path would fail as well.
  EXPECT_EQ(r.target, "/" + c.path);
  switch (c.style) {
    case Style::Form:
      EXPECT_EQ(r.header("Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");
      // The fields must agree in order as well as in name and value, so reordering them in an
      // operation breaks its case.
      EXPECT_EQ(formFieldsOf(r.body), c.fields);
      break;
    case Style::Json:
      EXPECT_EQ(r.header("Content-Type"), "application/json; charset=utf-8");
      // Compared as text, not as parsed JSON: the caller's string has to reach the server
      // unchanged.
      EXPECT_EQ(r.body.toStdString(), c.json);
      break;
    case Style::Gzip: {
      // Checks that the body really is packed and not just labelled so.
      EXPECT_TRUE(hasGzipMagic(r.body));
      const QList<QByteArray> names = r.headerNames();
      const qsizetype enc = names.indexOf("Content-Encoding");
      const qsizetype type = names.indexOf("Content-Type");
      const qsizetype accept = names.indexOf("Accept-Encoding");
      // indexOf gives -1 for a missing header. As enc must be at least 0 and each position greater
      // than the one before, this single condition proves that all three are present and in this
      // order.
      EXPECT_TRUE(enc >= 0 && enc < type && type < accept);
      // Unlike the other two styles, this one carries no charset.
      EXPECT_EQ(r.header("Content-Type"), "application/json");
      // ordered_json keeps members as they were written, so equal dumps mean equal order too.
      // Parsing the expected text first takes differences in spacing out of the comparison.
      EXPECT_EQ(jsonOf(r).dump(), nlohmann::ordered_json::parse(c.json).dump());
      break;
    }
  }
}

const QString kMail = QStringLiteral("kim@school.kr");
// The space and the "&" both need escaping in a form body. A bare "&" would cut the password short
// and start a new field.
const QString kPass = QStringLiteral("s3cret pass&");

// Overloads and argument variants of one operation get cases of their own, because they differ in
// the fields they send. The case name becomes the test's name, so it must be unique and made of
// characters gtest accepts.
INSTANTIATE_TEST_SUITE_P(
    Operations, AccountsRequest,
    ::testing::Values(
        RequestCase{"loginUser",
                    [](HttpHelper& h) { return begin(h.loginUser(kMail, kPass)); },
                    "loginuser",
                    Style::Form,
                    {{"email", kMail}, {"pass", kPass}},
                    nullptr},
        RequestCase{"regUser",
                    [](HttpHelper& h) { return begin(h.regUser(kMail, kPass, QStringLiteral("0"))); },
                    "reguser",
                    Style::Form,
                    {{"email", kMail}, {"pass", kPass}, {"usercode", "0"}},
                    nullptr},
        RequestCase{"passReset",
                    [](HttpHelper& h) { return begin(h.passReset(kMail, kPass)); },
                    "passreset",
                    Style::Form,
                    {{"email", kMail}, {"pass", kPass}},
                    nullptr},
        RequestCase{"delUser",
                    [](HttpHelper& h) { return begin(h.delUser(kMail, QStringLiteral("34"))); },
                    "deluser",
                    Style::Form,
                    {{"email", kMail}, {"usercode", "34"}},
                    nullptr},
        RequestCase{"sendMail",
                    [](HttpHelper& h) { return begin(h.sendMail(kMail)); },
                    "sendmail",
                    Style::Form,
                    {{"receiver", kMail}},
                    nullptr},
        RequestCase{"sendMailCheck",
                    [](HttpHelper& h) { return begin(h.sendMailCheck(kMail)); },
                    "sendmailck",
                    Style::Form,
                    {{"receiver", kMail}},
                    nullptr},
        RequestCase{"regUserWithMailCode",
                    [](HttpHelper& h) {
                      // The overload with a mail code uses the same path and adds its field at the
                      // end; the three-argument form above sends no "mailcode" at all.
                      return begin(h.regUser(kMail, kPass, QStringLiteral("0"), QStringLiteral("AB3DE7Q")));
                    },
                    "reguser",
                    Style::Form,
                    {{"email", kMail}, {"pass", kPass}, {"usercode", "0"}, {"mailcode", "AB3DE7Q"}},
                    nullptr},
        RequestCase{"checkMailCode",
                    [](HttpHelper& h) { return begin(h.checkMailCode(kMail, QStringLiteral("AB3DE7Q"))); },
                    "ckmailcode",
                    Style::Form,
                    {{"receiver", kMail}, {"mailcode", "AB3DE7Q"}},
                    nullptr},
        RequestCase{"getUser",
                    [](HttpHelper& h) { return begin(h.getUser(QStringLiteral("56"))); },
                    "getuser",
                    Style::Form,
                    {{"sendercode", "34"}, {"usercode", "56"}},
                    nullptr},
        RequestCase{"getUserByGroupCode",
                    [](HttpHelper& h) {
                      // The flag travels as the text "true" or "false".
                      return begin(h.getUserByGroupCode(QStringLiteral("12"), QStringLiteral("56"), true));
                    },
                    "getuserbygroupcode",
                    Style::Form,
                    {{"sendercode", "34"}, {"groupcode", "12"}, {"usercode", "56"}, {"withretired", "true"}},
                    nullptr},
        RequestCase{"getUserByGroupCodeWithoutRetired",
                    [](HttpHelper& h) {
                      // False is written out and not dropped, so the server receives the field
                      // either way.
                      return begin(h.getUserByGroupCode(QStringLiteral("12"), QStringLiteral("56"), false));
                    },
                    "getuserbygroupcode",
                    Style::Form,
                    {{"sendercode", "34"}, {"groupcode", "12"}, {"usercode", "56"}, {"withretired", "false"}},
                    nullptr},
        RequestCase{
            "getGroupUsers",
            [](HttpHelper& h) {
              // The date is rewritten with milliseconds: "2024-05-01 12:00:00" goes out as
              // "2024-05-01 12:00:00.000". The user code is not an argument but comes from the
              // signed-in user.
              return begin(h.getGroupUsers(QStringLiteral("12"), QStringLiteral("getGroupMemberList(home)"),
                                           QStringLiteral("2024-05-01 12:00:00")));
            },
            "getgroupuserGzip",
            Style::Gzip,
            {},
            R"j({"groupcode":"12","usercode":"34","modifydate":"2024-05-01 12:00:00.000","desc":"getGroupMemberList(home)"})j"},
        RequestCase{
            "getGroupUsersBulk",
            [](HttpHelper& h) {
              // With no date given, "modifydate" is still sent, as an empty text.
              return begin(h.getGroupUsersBulk({QStringLiteral("12"), QStringLiteral("13")},
                                               QStringLiteral("getGroupUserList(x)")));
            },
            "getgroupuserbulkGzip",
            Style::Gzip,
            {},
            R"j({"groupcodes":["12","13"],"usercode":"34","modifydate":"","desc":"getGroupUserList(x)"})j"},
        RequestCase{"getGroupUsersBulkUnparsableDate",
                    [](HttpHelper& h) {
                      // A date that cannot be parsed is treated like a missing one: it goes out
                      // empty and the request is still made.
                      return begin(h.getGroupUsersBulk({QStringLiteral("12")}, QStringLiteral("d"),
                                                       QStringLiteral("not a date")));
                    },
                    "getgroupuserbulkGzip",
                    Style::Gzip,
                    {},
                    R"({"groupcodes":["12"],"usercode":"34","modifydate":"","desc":"d"})"},
        RequestCase{"getGroupTempUsers",
                    [](HttpHelper& h) { return begin(h.getGroupTempUsers(QStringLiteral("12"))); },
                    "getgroupusertempGzip",
                    Style::Gzip,
                    {},
                    R"({"groupcode":"12","usercode":"34"})"},
        RequestCase{
            "updateUserInfomation",
            [](HttpHelper& h) {
              // The map's key becomes the form field's name, and its value, here JSON text, is
              // sent as it stands.
              return begin(h.updateUserInfomation(
                  {{QStringLiteral("userinfo"), QStringLiteral(R"({"groupcode":"12","usercode":"34"})")}}));
            },
            "updateuserinformation",
            Style::Form,
            {{"userinfo", R"({"groupcode":"12","usercode":"34"})"}},
            nullptr},
        RequestCase{
            "admin_updateUserInfomations",
            [](HttpHelper& h) { return begin(h.admin_updateUserInfomations(R"([{"usercode":"56"}])")); },
            "updateuserinformations",
            Style::Json,
            {},
            R"([{"usercode":"56"}])"},
        RequestCase{"reSetUsers",
                    [](HttpHelper& h) { return begin(h.reSetUsers(R"({"groupcode":"12"})")); },
                    "resetusers",
                    Style::Json,
                    {},
                    R"({"groupcode":"12"})"},
        RequestCase{
            "record_Temporary_Users",
            [](HttpHelper& h) { return begin(h.record_Temporary_Users(R"([{"username":"새 학생"}])")); },
            "recordtemporaryusers",
            Style::Json,
            {},
            R"([{"username":"새 학생"}])"},
        RequestCase{"setUserBlock",
                    [](HttpHelper& h) {
                      return begin(h.setUserBlock(QStringLiteral("insert"), QStringLiteral("12"),
                                                  QStringLiteral("34"), QStringLiteral("56")));
                    },
                    "setuserblock",
                    Style::Form,
                    {{"method", "insert"}, {"groupcode", "12"}, {"usercode", "34"}, {"othercode", "56"}},
                    nullptr},
        RequestCase{"updateRelationUsers",
                    [](HttpHelper& h) {
                      // The caller gives only the three codes; the operation itself supplies
                      // "method" with the value "remove", ahead of them.
                      return begin(h.updateRelationUsers(QStringLiteral("12"), QStringLiteral("34"),
                                                         QStringLiteral("56")));
                    },
                    "updaterelationusers",
                    Style::Form,
                    {{"method", "remove"}, {"groupcode", "12"}, {"usercode", "34"}, {"othercode", "56"}},
                    nullptr}),
    [](const auto& p) { return std::string(p.param.name); });

// --- reading answers and failures ---

QCoro::Task<bool> removed(HttpHelper& helper) {
  // Wraps removeToken() in a task that yields true, so that the test has a value by which to see
  // that it ran to its end.
  auto removing = helper.removeToken();
  co_await removing;
  co_return true;
}

// Gives each test a fresh server and client with user 34 signed in. Tests that need another user
// call signInAs() again, and TearDown clears the global user so that nothing leaks into the next
// test.
class AccountsEndpoints : public ::testing::Test {
 protected:
  void SetUp() override {
    pointApiAt(server.port());
    signInAs(QStringLiteral("34"), QStringLiteral("12"));
  }
  void TearDown() override { models::model_hooks::setLoggedInUser({}); }
  FakeHttpServer server;
  // Declared after the server, so it is destroyed first.
  HttpHelper helper;
};

TEST_F(AccountsEndpoints, LoginReadsTheUserListAndItsFailureLeavesNoSecretInTheReport) {
  // The codes come as JSON numbers and "haspassword" as 1, yet the model must hold the texts "34"
  // and so on, and a true boolean.
  server.queueAnswer(
      "/loginuser", FakeAnswer::json(R"([{"resultcode":"0","usercode":34,"groupcode":12,"username":"김선생",)"
                                     R"("email":"kim@school.kr","haspassword":1}])"));
  auto ok = run(helper.loginUser(kMail, kPass));
  ASSERT_TRUE(ok->value) << ok->error.value_or("");
  ASSERT_EQ(ok->value->size(), 1);
  EXPECT_EQ(ok->value->at(0)->userCode, "34");
  EXPECT_EQ(ok->value->at(0)->userName, QStringLiteral("김선생"));
  EXPECT_EQ(ok->value->at(0)->hasPassword, std::optional<bool>(true));

  // Installed after the successful login, so the single line counted below can only come from the
  // failed one.
  ReportCapture report;
  // The answer repeats the mail address, so leaving the request out of the log line is not enough:
  // the logged body must be masked as well.
  server.queueAnswer("/loginuser",
                     FakeAnswer::json(R"({"message":"wrong password for kim@school.kr"})", 401));
  auto failed = run(helper.loginUser(kMail, kPass));
  // A refused login is a value, an empty list, and not an error. Callers see the same result as
  // when no user was found.
  ASSERT_TRUE(failed->value);
  EXPECT_TRUE(failed->value->isEmpty());
  const QStringList lines = report.lines();
  ASSERT_EQ(lines.size(), 1);
  EXPECT_TRUE(
      lines[0].startsWith(QStringLiteral("[DEBUG] ERROR: HttpHelp.loginUser() [401] response.body: ")))
      << lines[0].toStdString();
  // Other operations log their fields as "requestBody"; for the login that part must be absent,
  // because it would hold the password.
  EXPECT_FALSE(lines[0].contains(QStringLiteral("requestBody")));
  EXPECT_FALSE(lines[0].contains(kMail));
  EXPECT_FALSE(lines[0].contains(QStringLiteral("s3cret")));
}

// Covers the two kinds of account answer: registration results and mail results.
TEST_F(AccountsEndpoints, AccountResultsAndRegistrationsAreRead) {
  server.setAnswer("/reguser", FakeAnswer::json(R"([{"resultcode":"1","email":"a@b.kr","message":"ok"}])"));
  // "authkey" arrives here as a number and in the next answer as a text. Both must be read as
  // text, 123456 becoming "123456".
  server.setAnswer("/sendmail", FakeAnswer::json(R"([{"result":true,"mail":"a@b.kr","authkey":123456}])"));
  server.setAnswer("/sendmailck", FakeAnswer::json(R"([{"result":false,"mail":"a@b.kr","authkey":"0"}])"));

  auto reg = run(helper.regUser(QStringLiteral("a@b.kr"), kPass, QStringLiteral("0")));
  ASSERT_TRUE(reg->value) << reg->error.value_or("");
  ASSERT_EQ(reg->value->size(), 1);
  EXPECT_EQ(reg->value->at(0).resultcode, "1");

  auto mail = run(helper.sendMail(QStringLiteral("a@b.kr")));
  ASSERT_TRUE(mail->value) << mail->error.value_or("");
  ASSERT_EQ(mail->value->size(), 1);
  EXPECT_TRUE(mail->value->at(0).result);
  EXPECT_EQ(mail->value->at(0).authkey, "123456");

  // A "result" of false is an ordinary answer that still gives a readable entry.
  auto check = run(helper.sendMailCheck(QStringLiteral("a@b.kr")));
  ASSERT_TRUE(check->value);
  EXPECT_EQ(check->value->at(0).authkey, "0");
}

// Every failure kind gives the empty result; a 200 that is not a list throws.
struct FailureCase {
  const char* name;
  FakeAnswer answer;
  // True for a 200 whose body has the wrong shape, false for failures that end in an empty result.
  bool throws;
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

// The base fixture is already a Test, so the parameter is added through WithParamInterface;
// TestWithParam would bring in a second Test base.
class AccountsFailure : public AccountsEndpoints, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(AccountsFailure, GivesEmptyResultsOrThrows) {
  const FailureCase& c = GetParam();
  // A default answer, because the five calls go to five different paths.
  server.setDefaultAnswer(c.answer);
  auto login = run(helper.loginUser(kMail, kPass));
  auto user = run(helper.getUser(QStringLiteral("56")));
  auto result = run(helper.passReset(kMail, kPass));
  auto block = run(helper.setUserBlock(QStringLiteral("insert"), QStringLiteral("12"), QStringLiteral("34"),
                                       QStringLiteral("56")));
  auto info = run(helper.updateUserInfomation({{QStringLiteral("userinfo"), QStringLiteral("{}")}}));
  // Only the three operations that insist on a list are checked for errors. The other two accept
  // an object as a good answer, as the test of the writes shows, so the object case is no wrong
  // shape for them.
  if (c.throws) {
    EXPECT_TRUE(login->error);
    EXPECT_TRUE(user->error);
    EXPECT_TRUE(result->error);
    return;
  }
  // All five are checked before any is dereferenced, since a result that ended in an error holds
  // no value.
  ASSERT_TRUE(login->value && user->value && result->value && block->value && info->value);
  EXPECT_TRUE(login->value->isEmpty());
  EXPECT_TRUE(user->value->isEmpty());
  EXPECT_TRUE(result->value->isEmpty());
  EXPECT_TRUE(block->value->isEmpty());
  // Two layers: the call gave a value, and that value is an empty optional, meaning there is no
  // answer to read.
  EXPECT_FALSE(info->value->has_value());
}

// The first four end quietly, including a 204 and a dropped connection, which have no body to
// parse. The last three are a body that is no JSON, an object where a list belongs, and a list
// whose element is no object.
INSTANTIATE_TEST_SUITE_P(
    Cases, AccountsFailure,
    ::testing::Values(FailureCase{"server_error", FakeAnswer::json(R"({"error":"db"})", 500), false},
                      FailureCase{"created_is_not_ok", FakeAnswer::json("[]", 201), false},
                      FailureCase{"no_content", FakeAnswer::json("", 204), false},
                      FailureCase{"connection_dropped", FakeAnswer::closed(), false},
                      FailureCase{"not_json", FakeAnswer::text("<html>busy</html>"), true},
                      FailureCase{"object_not_list", FakeAnswer::json(R"({"usercode":"1"})"), true},
                      FailureCase{"element_not_object", FakeAnswer::json(R"([1])"), true}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(AccountsEndpoints, GetUserSendsSenderOnlyWhileSignedInAndLogsItsFields) {
  server.setDefaultAnswer(FakeAnswer::json("[]"));
  // User code "0" stands for nobody signed in.
  signInAs(QStringLiteral("0"));
  auto anonymous = run(helper.getUser(QStringLiteral("56")));
  ASSERT_TRUE(anonymous->value);
  // The sender is left out altogether and is not sent as "0".
  EXPECT_EQ(formFieldsOf(server.request(0).body), (Fields{{"usercode", "56"}}));

  // From here on the user is signed in and the server fails, so the one captured line shows both
  // fields.
  ReportCapture report;
  signInAs(QStringLiteral("34"));
  server.setDefaultAnswer(FakeAnswer::json(R"({"error":"x"})", 500));
  auto failed = run(helper.getUser(QStringLiteral("56")));
  ASSERT_TRUE(failed->value);
  // The complete line is compared: status, then the fields in the order they were sent and without
  // quotes, then the answer's body as received.
  EXPECT_EQ(report.lines(),
            QStringList{QStringLiteral(
                "[DEBUG] ERROR: HttpHelp.getUser() [500] requestBody: {sendercode: 34, usercode: 56} "
                "response.body: {\"error\":\"x\"}")});
}

// Group "0" is handed on to getUser, and its answer comes back as the result.
TEST_F(AccountsEndpoints, GetUserByGroupCodeZeroAsksGetUser) {
  server.setAnswer("/getuser", FakeAnswer::json(R"([{"usercode":"56","groupcode":"0"}])"));
  auto got = run(helper.getUserByGroupCode(QStringLiteral("0"), QStringLiteral("56"), false));
  ASSERT_TRUE(got->value) << got->error.value_or("");
  ASSERT_EQ(got->value->size(), 1);
  // One request in all: the group query is not tried first and then given up.
  EXPECT_EQ(server.requestCount(), 1);
  EXPECT_EQ(server.request(0).path, "/getuser");
  EXPECT_TRUE(server.requestsTo("/getuserbygroupcode").isEmpty());
}

// Covers three rules in turn: no member request without a signed-in user, an exception for invited
// members, and the removal of entries with code "0" from member lists.
TEST_F(AccountsEndpoints, MemberListsNeedASignedInUserAndDropCodeZero) {
  signInAs(QStringLiteral("0"));
  auto none = run(helper.getGroupUsers(QStringLiteral("12"), QStringLiteral("d"), QString()));
  auto noneBulk = run(helper.getGroupUsersBulk({QStringLiteral("12")}, QStringLiteral("d")));
  ASSERT_TRUE(none->value && noneBulk->value);
  // The result is an empty list and not an error, although nothing was sent.
  EXPECT_TRUE(none->value->isEmpty());
  EXPECT_TRUE(noneBulk->value->isEmpty());
  EXPECT_EQ(server.requestCount(), 0);

  // The invited members are asked for even so, as user "0".
  server.setAnswer("/getgroupusertempGzip", FakeAnswer::gzipJson(R"([{"usercode":"0","username":"초대"}])"));
  auto temp = run(helper.getGroupTempUsers(QStringLiteral("12")));
  ASSERT_TRUE(temp->value) << temp->error.value_or("");
  // Invited members have code "0" themselves, so this list keeps the entry that the member lists
  // would drop.
  EXPECT_EQ(temp->value->size(), 1);
  EXPECT_EQ(jsonOf(server.request(0))["usercode"], "0");

  signInAs(QStringLiteral("34"));
  // Three entries, of which the middle one has code "0" and is dropped. The last one's code is a
  // number and must be read as the text "56", so two entries remain, 34 and 56.
  const QByteArray members =
      R"([{"usercode":"34","groupcode":"12","username":"가"},)"
      R"({"usercode":"0","groupcode":"12"},{"usercode":56,"groupcode":"12","username":"나"}])";
  server.setAnswer("/getgroupuserGzip", FakeAnswer::gzipJson(members));
  // The transport may hand the body over already unpacked.
  server.setAnswer("/getgroupuserbulkGzip", FakeAnswer::json(members));
  // Both operations run before the loop body starts. The same checks for both show that a packed
  // and an unpacked answer are read alike.
  for (const auto& pending : {run(helper.getGroupUsers(QStringLiteral("12"), QStringLiteral("d"), QString())),
                              run(helper.getGroupUsersBulk({QStringLiteral("12")}, QStringLiteral("d")))}) {
    ASSERT_TRUE(pending->value) << pending->error.value_or("");
    ASSERT_EQ(pending->value->size(), 2);
    EXPECT_EQ(pending->value->at(0)->userCode, "34");
    EXPECT_EQ(pending->value->at(1)->userCode, "56");
  }
}

// This operation's log line begins with its bare name, where getUser's has "HttpHelp." in front.
// The missing date shows as nothing between the colon and the comma.
TEST_F(AccountsEndpoints, MemberListFailureUsesTheShortPrefixLine) {
  ReportCapture report;
  server.setDefaultAnswer(FakeAnswer::json(R"({"error":"x"})", 500));
  auto got = run(helper.getGroupUsers(QStringLiteral("12"), QStringLiteral("d"), QString()));
  ASSERT_TRUE(got->value);
  EXPECT_TRUE(got->value->isEmpty());
  ASSERT_EQ(report.lines().size(), 1);
  EXPECT_EQ(report.lines()[0],
            QStringLiteral("[DEBUG] ERROR: getGroupUsers() [500] requestBody: {groupcode: 12, usercode: 34, "
                           "modifydate: , desc: d} response.body: {\"error\":\"x\"}"));
}

TEST_F(AccountsEndpoints, UndecodableGzipAnswerThrowsAfterTheReaderLogged) {
  ReportCapture report;
  // The body opens with gzip's two magic bytes, so the reader takes it for packed data and fails
  // on the rest. The length counts those 2 bytes plus the 8 of "not gzip".
  server.setDefaultAnswer(FakeAnswer::json(QByteArray("\x1f\x8bnot gzip", 10)));
  auto got = run(helper.getGroupUsers(QStringLiteral("12"), QStringLiteral("d"), QString()));
  // The status was 200, so an unreadable body is an error and not an empty list, in line with the
  // failure cases above.
  EXPECT_TRUE(got->error);
  EXPECT_TRUE(report.all().contains(QStringLiteral("❌ 응답 디코딩 실패: ")));
}

// The upload operations differ from the rest: a bad status makes them throw, and they write no log
// line, so the caller has to report the failure.
TEST_F(AccountsEndpoints, ListUploadsGiveTheFirstCodeAndThrowWithoutLogging) {
  // Two codes are answered and only the first, 7, is the result.
  server.setAnswer("/resetusers", FakeAnswer::json(R"([{"code":7},{"code":8}])"));
  auto ok = run(helper.reSetUsers("[]"));
  ASSERT_TRUE(ok->value) << ok->error.value_or("");
  EXPECT_EQ(*ok->value, 7);

  ReportCapture report;
  server.setAnswer("/resetusers", FakeAnswer::json(R"({"error":"x"})", 500));
  auto failed = run(helper.reSetUsers("[]"));
  ASSERT_TRUE(failed->error);
  // The error is a fixed text naming the operation, with neither the status nor the answer's body
  // in it.
  EXPECT_EQ(*failed->error, "Faild to reSetUsers...");
  EXPECT_TRUE(report.lines().isEmpty());

  // The second upload operation follows the same rule with a different status.
  server.setAnswer("/recordtemporaryusers", FakeAnswer::json(R"({"error":"x"})", 503));
  auto temp = run(helper.record_Temporary_Users("[]"));
  EXPECT_TRUE(temp->error);
  EXPECT_TRUE(report.lines().isEmpty());

  // A code that is not an integer, or no list at all, is a wrong shape.
  for (const QByteArray& body :
       {QByteArray(R"([{"code":"7"}])"), QByteArray("[]"), QByteArray(R"({"code":7})")}) {
    // Replaces the answer set before for this path, so each round meets its own body. All are
    // 200s: a code given as text, a list with no first element, and an object in place of the
    // list.
    server.setAnswer("/recordtemporaryusers", FakeAnswer::json(body));
    auto wrong = run(helper.record_Temporary_Users("[]"));
    EXPECT_TRUE(wrong->error) << body.toStdString();
  }
}

// Reads the successful answers of three writes, two of which also log what they received.
TEST_F(AccountsEndpoints, WritesReadTheirAnswersAndLogTheResult) {
  server.setAnswer("/updateuserinformation", FakeAnswer::json(R"({"result":"ok","count":1})"));
  server.setAnswer("/updateuserinformations", FakeAnswer::json(R"([{"code":1},{"code":2}])"));
  server.setAnswer("/setuserblock", FakeAnswer::json(R"({"blockedusercodes":["56"]})"));
  // Installed before both logging calls, so their lines can be compared together and in order.
  ReportCapture report;

  auto one = run(helper.updateUserInfomation({{QStringLiteral("userinfo"), QStringLiteral("{}")}}));
  // The outer check says that the call ended without an error, the inner one that there was an
  // answer to read. Both must hold before the double dereference below.
  ASSERT_TRUE(one->value && one->value->has_value()) << one->error.value_or("");
  EXPECT_EQ((**one->value)["count"], 1);
  auto bulk = run(helper.admin_updateUserInfomations("[]"));
  ASSERT_TRUE(bulk->value && bulk->value->has_value());
  EXPECT_TRUE((**bulk->value).is_array());
  // The lines are compared letter by letter, including the two blanks before the first name.
  // Values are printed without quotes, so the text "ok" appears as ok.
  EXPECT_EQ(report.lines(),
            (QStringList{QStringLiteral("[DEBUG]  apiUpdateUserInfomation {result: ok, count: 1}"),
                         QStringLiteral("[DEBUG] admin_updateUserInfomations.result [{code: 1}, "
                                        "{code: 2}]")}));

  auto block = run(helper.setUserBlock(QStringLiteral("insert"), QStringLiteral("12"), QStringLiteral("34"),
                                       QStringLiteral("56")));
  ASSERT_TRUE(block->value);
  // The server answered with a single object, and the operation gives it back as a list of one.
  ASSERT_EQ(block->value->size(), 1);
  EXPECT_EQ(block->value->at(0)["blockedusercodes"][0], "56");
}

// The models reach the server only through a hook, which this test installs and then calls as a
// model would.
TEST_F(AccountsEndpoints, InstalledHookFetchesMembersThroughTheServer) {
  server.setAnswer("/getgroupuserGzip", FakeAnswer::gzipJson(R"([{"usercode":"56","groupcode":"12"}])"));
  installAccountsHooks();
  auto got = run(models::model_hooks::getGroupUsers(QStringLiteral("12"), QStringLiteral("d"), QString()));
  // The hook is global, so it is removed before the first assertion: a failing ASSERT leaves the
  // test at once and would skip a later clean-up.
  models::model_hooks::setGetGroupUsers({});
  ASSERT_TRUE(got->value) << got->error.value_or("");
  ASSERT_EQ(got->value->size(), 1);
  EXPECT_EQ(got->value->at(0)->userCode, "56");
  // Proves that the member came from the server and from a single request.
  EXPECT_EQ(server.requestsTo("/getgroupuserGzip").size(), 1);
}

TEST_F(AccountsEndpoints, RemoveTokenNeverTouchesTheNetwork) {
  ReportCapture report;
  auto done = run(removed(helper));
  EXPECT_TRUE(done->value);
  // There is no token to remove, so the operation ends after logging that fact and contacts
  // nobody.
  EXPECT_EQ(server.requestCount(), 0);
  EXPECT_EQ(report.lines(), QStringList{QStringLiteral("[DEBUG] 삭제대상 토큰이 없습니다.")});
}

}  // namespace
}  // namespace tixo::api
