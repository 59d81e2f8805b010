// HttpHelper's groups and invitations operations against a loopback server:
// the requests they write, the records they read, and what failures give.

#include "accounts_test_support.h"
#include "api/gzip.h"
#include "api/http_helper.h"
#include "api_test_support.h"
#include "state/veko_interface_provider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tixo::api {
namespace {

using tixo::test::FakeAnswer;
using tixo::test::FakeHttpServer;
using namespace test;

// Runs the group and invitation calls of HttpHelper against a local server, one fresh server and
// helper per test. SetUp points the API at the server's port and signs a user in; TearDown clears
// that user and the held groups, since both live outside the fixture and would reach the next
// test. Tests set an answer for a path, run the call, then read the recorded request, the records
// or the captured report lines. A failed getGroup falls back on the held groups, while the failed
// invitation calls give empty lists.
class GroupsEndpoints : public ::testing::Test {
 protected:
  void SetUp() override {
    pointApiAt(server.port());
    signInAs(QStringLiteral("34"), QStringLiteral("12"));
  }
  void TearDown() override {
    models::model_hooks::setLoggedInUser({});
    VEKO_INTERFACE_INSTANCE().userGroups.clear();
  }
  // Members are destroyed in reverse order, so the helper is gone before the server it talks to.
  FakeHttpServer server;
  HttpHelper helper;
};

// The two groups differ on purpose: the first has its code as text and an admin flag, the second
// has its code as a number and no flag.
const QByteArray kGroups =
    R"([{"groupcode":"12","grouptype":"SCH_MIDDLE","groupname":"한빛중학교","isgroupadmin":1},)"
    R"({"groupcode":13,"grouptype":"FAMILY","groupname":"우리 가족"}])";

TEST_F(GroupsEndpoints, GetGroupAsksForAllGroupsAndReadsThem) {
  server.setAnswer("/getgroup2Gzip", FakeAnswer::gzipJson(kGroups));
  auto got = run(helper.getGroup(QStringLiteral("34")));
  ASSERT_TRUE(got->value) << got->error.value_or("");
  ASSERT_EQ(got->value->size(), 2);
  EXPECT_EQ(got->value->at(0)->groupCode, "12");
  EXPECT_EQ(got->value->at(0)->groupName, QStringLiteral("한빛중학교"));
  EXPECT_EQ(got->value->at(0)->type, GroupType::SCH_MIDDLE);
  EXPECT_TRUE(got->value->at(0)->isGroupAdmin);
  // The number 13 in the answer is read as the text "13", so codes can be compared as strings.
  EXPECT_EQ(got->value->at(1)->groupCode, "13");
  EXPECT_EQ(got->value->at(1)->type, GroupType::FAMILY);

  const auto r = server.request(0);
  EXPECT_EQ(r.path, "/getgroup2Gzip");
  // The request is packed as well as the answer, so the body has to be unpacked before its JSON
  // can be compared.
  EXPECT_TRUE(hasGzipMagic(r.body));
  EXPECT_EQ(r.header("Content-Type"), "application/json");
  EXPECT_EQ(r.header("Accept-Encoding"), "gzip");
  // The empty "modifydate" is sent, not left out; the key order is part of the comparison.
  EXPECT_EQ(jsonOf(r).dump(), R"({"usercode":"34","modifydate":""})");
}

TEST_F(GroupsEndpoints, GetGroupForNobodySendsNothing) {
  auto got = run(helper.getGroup(QStringLiteral("0")));
  ASSERT_TRUE(got->value);
  EXPECT_TRUE(got->value->isEmpty());
  // User "0" stands for nobody: the call still gives a value, an empty list, without reaching the
  // server.
  EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(GroupsEndpoints, FailedGetGroupGivesTheHeldGroupsUnchangedAndLogsTheFullLine) {
  auto held = GroupMain::fromJson(Json::parse(R"({"groupcode":"12","groupname":"held"})"));
  // The fallback list is put in place by hand, because the failing call has no groups of its own
  // to give.
  VEKO_INTERFACE_INSTANCE().userGroups = {held};
  ReportCapture report;
  server.setAnswer("/getgroup2Gzip", FakeAnswer::json(R"({"error":"x"})", 500));

  auto got = run(helper.getGroup(QStringLiteral("34")));
  ASSERT_TRUE(got->value) << got->error.value_or("");
  ASSERT_EQ(got->value->size(), 1);
  // These are pointers, so equality means the very same object; a caller that changes a returned
  // record changes the held one.
  EXPECT_EQ(got->value->at(0), held);  // the same record, not a copy
  EXPECT_EQ(held->groupName, "held");
  // The holder still has its list.
  ASSERT_EQ(VEKO_INTERFACE_INSTANCE().userGroups.size(), 1);
  EXPECT_EQ(report.lines(),
            QStringList{QStringLiteral("[DEBUG] ERROR: HttpHelp.getGroup() [500] requestBody: {usercode: 34, "
                                       "modifydate: } response.body: {\"error\":\"x\"}")});

  // A refused connection (the synthetic 503) takes the same path.
  pointApiAt(FakeHttpServer::refusingPort());
  // A new helper is built once the API points at the refusing port, so its call meets the refused
  // connection.
  HttpHelper offline;
  auto refused = run(offline.getGroup(QStringLiteral("34")));
  ASSERT_TRUE(refused->value) << refused->error.value_or("");
  EXPECT_EQ(VEKO_INTERFACE_INSTANCE().userGroups.size(), 1);
  ASSERT_EQ(refused->value->size(), 1);
  EXPECT_EQ(refused->value->value(0), held);
}

// A refusal of a gzip call comes gzip-packed like its answers: the line (and
// so the debug report) shows the text, never the compressed bytes; a body
// that does not unpack is named by its size. Addresses are redacted after
// unpacking, so a packed one does not slip through.
TEST_F(GroupsEndpoints, AFailedGzipAnswerIsLoggedAsItsUnpackedText) {
  struct Case {
    const char* what;
    FakeAnswer answer;
    QString shown;
  };
  // Twelve bytes keep the gzip header, which takes ten, and little more. The body is still
  // recognised as gzip but cannot be unpacked.
  const QByteArray cut = gzipCompress(R"({"error":"maintenance"})").left(12);
  // The second row sends packed bytes as a plain JSON answer, so gzip has to be recognised from
  // the body itself. The third takes the reason from gzipDecompress, which keeps the test free of
  // that function's exact wording.
  const std::vector<Case> cases{
      {"packed", FakeAnswer::gzipJson(R"({"error":"maintenance","email":"kim@school.kr"})", 503),
       QStringLiteral(R"({"error":"maintenance","email":"***"})")},
      {"packed without the header", FakeAnswer::json(gzipCompress(R"({"error":"busy"})"), 500),
       QStringLiteral(R"({"error":"busy"})")},
      {"cut short", FakeAnswer::json(cut, 500),
       QStringLiteral("(gzip, 12 bytes, not unpacked: ") + gzipDecompress(cut).error + u')'},
  };
  for (const Case& c : cases) {
    // The capture is made anew for each case, so it holds the line of this call only.
    ReportCapture report;
    server.setAnswer("/getgroup2Gzip", c.answer);
    auto got = run(helper.getGroup(QStringLiteral("34")));
    ASSERT_TRUE(got->value) << c.what;
    // The shown text is added after arg() has filled in the status, so a percent sign in a body
    // could not be taken for a placeholder.
    EXPECT_EQ(report.lines(),
              QStringList{QStringLiteral("[DEBUG] ERROR: HttpHelp.getGroup() [%1] requestBody: "
                                         "{usercode: 34, modifydate: } response.body: ")
                              .arg(c.answer.status) +
                          c.shown})
        << c.what;
  }
}

TEST_F(GroupsEndpoints, WrongShapedGroupAnswersThrow) {
  // An object in place of the list, an element that is no object, and a group type that is not
  // known. Unlike a status 500, these do not fall back on held groups but come back as errors.
  for (const QByteArray& body : {QByteArray(R"({"groupcode":"12"})"), QByteArray("[1]"),
                                 QByteArray(R"([{"groupcode":"1","grouptype":"SPACESHIP"}])")}) {
    server.setAnswer("/getgroup2Gzip", FakeAnswer::gzipJson(body));
    auto got = run(helper.getGroup(QStringLiteral("34")));
    EXPECT_TRUE(got->error) << body.toStdString();
  }
}

TEST_F(GroupsEndpoints, SearchGroupSendsTheKeywordEvenWhenEmpty) {
  server.setAnswer("/searchgroup", FakeAnswer::json(kGroups));
  // The keyword holds Korean letters, a space and an ampersand. Without escaping, the ampersand
  // would end the field, and the decoded form below would not match.
  auto found = run(helper.searchGroup(QStringLiteral("한빛 중&고")));
  ASSERT_TRUE(found->value) << found->error.value_or("");
  EXPECT_EQ(found->value->size(), 2);
  EXPECT_EQ(server.request(0).header("Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");
  EXPECT_EQ(formFieldsOf(server.request(0).body), (Fields{{"keyword", QStringLiteral("한빛 중&고")}}));

  auto empty = run(helper.searchGroup(QString()));
  ASSERT_TRUE(empty->value);
  // The raw body is compared here to show that the name and equals sign are sent even with nothing
  // to search for.
  EXPECT_EQ(server.request(1).body, "keyword=");
}

TEST_F(GroupsEndpoints, InviteCodeCallsSendTheCallersJsonAndReadInviteCodes) {
  // "groupadmin" arrives as one string with commas, "34,35", and is read as a list of two codes.
  const QByteArray created = R"([{"resultcode":"0","istempuser":"1","groupcode":"12","groupadmin":"34,35",)"
                             R"("invitationcode":"AB12CD","invitationname":"이학생","usertype":"2"}])";
  server.setAnswer("/setinvitecode", FakeAnswer::json(created));
  server.setAnswer("/setinvitecodeforrelationuser", FakeAnswer::json(created));
  const QByteArray request = R"([{"groupcode":"12","invitationname":"이학생","usertype":"2"}])";

  auto members = run(helper.setInviteCode(request));
  ASSERT_TRUE(members->value) << members->error.value_or("");
  ASSERT_EQ(members->value->size(), 1);
  EXPECT_EQ(members->value->at(0)->invitationcode, "AB12CD");
  EXPECT_EQ(members->value->at(0)->groupadmin, (QStringList{"34", "35"}));
  auto family = run(helper.setInviteCodeForRelationUser(request));
  ASSERT_TRUE(family->value);
  EXPECT_EQ(family->value->size(), 1);

  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(server.request(i).header("Content-Type"), "application/json; charset=utf-8");
    // The body must match byte for byte: the caller's JSON is passed on without being parsed and
    // written again.
    EXPECT_EQ(server.request(i).body, request);
  }
  EXPECT_EQ(server.request(0).path, "/setinvitecode");
  EXPECT_EQ(server.request(1).path, "/setinvitecodeforrelationuser");
}

TEST_F(GroupsEndpoints, InviteCodeFailuresUseTheirLineShapes) {
  ReportCapture report;
  // A default answer covers the three different paths called below, so all of them fail alike.
  server.setDefaultAnswer(FakeAnswer::json(R"({"error":"x"})", 500));
  auto a = run(helper.setInviteCode(R"([{"groupcode":"12"}])"));
  auto b = run(helper.setInviteCodeForRelationUser(R"([{"groupcode":"12"}])"));
  auto c = run(helper.getInvitationsForUser(QStringLiteral("12"), QStringLiteral("34")));
  ASSERT_TRUE(a->value && b->value && c->value);
  // All three calls give an empty list and no error, so only the report tells a failure from
  // having no invitations.
  EXPECT_TRUE(a->value->isEmpty() && b->value->isEmpty() && c->value->isEmpty());
  const QStringList lines = report.lines();
  ASSERT_EQ(lines.size(), 3);
  // This line has the short form without "HttpHelp.", unlike the two after it. The body keeps its
  // JSON quotes because the caller supplied it as text; the form fields in the third line are
  // shown as a map.
  EXPECT_EQ(lines[0],
            QStringLiteral("[DEBUG] ERROR: setInviteCode() [500] requestBody: [{\"groupcode\":\"12\"}] "
                           "response.body: {\"error\":\"x\"}"));
  EXPECT_TRUE(
      lines[1].startsWith(QStringLiteral("[DEBUG] ERROR: HttpHelp.setInviteCodeForRelationUser() [500]")));
  EXPECT_EQ(lines[2], QStringLiteral("[DEBUG] ERROR: HttpHelp.getInvitationsForUser() [500] requestBody: "
                                     "{groupcode: 12, usercode: 34} response.body: {\"error\":\"x\"}"));
}

TEST_F(GroupsEndpoints, CkInviteCodeWhileNobodyIsSignedInSendsAnEmptyUserAndHidesTheCode) {
  server.setAnswer("/ckinvitecode",
                   FakeAnswer::json(R"([{"resultcode":"0","groupcode":"12","groupname":"한빛중학교"}])"));
  // A missing user does not stop this call as user "0" stops getGroup: somebody may check a code
  // before having an account.
  auto ok = run(helper.ckInviteCode(QString(), QStringLiteral("AB12CD")));
  ASSERT_TRUE(ok->value) << ok->error.value_or("");
  ASSERT_EQ(ok->value->size(), 1);
  EXPECT_EQ(ok->value->at(0)->groupname, QStringLiteral("한빛중학교"));
  // The answer has no user type, so "3" is the value the record takes by default.
  EXPECT_EQ(ok->value->at(0)->userType, "3");
  EXPECT_EQ(formFieldsOf(server.request(0).body), (Fields{{"usercode", ""}, {"invitecode", "AB12CD"}}));

  // Capturing starts after the successful call, so the one line expected below belongs to the 404.
  ReportCapture report;
  server.setAnswer("/ckinvitecode", FakeAnswer::json("[]", 404));
  auto failed = run(helper.ckInviteCode(QString(), QStringLiteral("AB12CD")));
  ASSERT_TRUE(failed->value);
  EXPECT_TRUE(failed->value->isEmpty());
  ASSERT_EQ(report.lines().size(), 1);
  // The code is sent in full to the server but masked in the log, since it can admit a person to a
  // group.
  EXPECT_TRUE(report.lines()[0].contains(QStringLiteral("invitecode: ***")));
  EXPECT_FALSE(report.lines()[0].contains(QStringLiteral("AB12CD")));
}

TEST_F(GroupsEndpoints, InvitationsForUserAreTheServersObjectsUnchanged) {
  // The odd mix is deliberate: "resultcode" is a number in one object and text in the other, and
  // "extra" is nested.
  server.setAnswer(
      "/getinvitationsforuser",
      FakeAnswer::json(R"([{"resultcode":0,"usercode":"56","extra":{"a":1}},{"resultcode":"1"}])"));
  auto got = run(helper.getInvitationsForUser(QStringLiteral("12"), QStringLiteral("34")));
  ASSERT_TRUE(got->value) << got->error.value_or("");
  ASSERT_EQ(got->value->size(), 2);
  // Comparing the dumped text shows that the number stays a number and that the keys keep their
  // order.
  EXPECT_EQ(got->value->at(0).dump(), R"({"resultcode":0,"usercode":"56","extra":{"a":1}})");
  EXPECT_EQ(formFieldsOf(server.request(0).body), (Fields{{"groupcode", "12"}, {"usercode", "34"}}));

  // A single object is not accepted as a list of one; it gives an error.
  server.setAnswer("/getinvitationsforuser", FakeAnswer::json(R"({"resultcode":0})"));
  auto wrong = run(helper.getInvitationsForUser(QStringLiteral("12"), QStringLiteral("34")));
  EXPECT_TRUE(wrong->error);
}

}  // namespace
}  // namespace tixo::api
