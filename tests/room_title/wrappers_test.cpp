// The invite-code, meal and timetable wrappers against a loopback server:
// what they ask, what they keep of the answer, and what a failure gives.

#include "api_test_support.h"
#include "state/model_wrappers.h"
#include "support/fake_http_server.h"

#include <gtest/gtest.h>

namespace {

using tixo::test::FakeAnswer;
using tixo::test::FakeHttpServer;
using namespace tixo::api::test;

// GoogleTest builds a new fixture for each test, so each one has its own server, and the API has
// to be pointed at that server's port before any call.
class Wrappers : public ::testing::Test {
 protected:
  void SetUp() override { pointApiAt(server.port()); }
  FakeHttpServer server;
};

TEST_F(Wrappers, InvitationsKeepOnlyResultCodeZeroWhetherNumberOrText) {
  // The n values mark the rows: 1 has the number 0, 2 the text "0", 3 another code and 4 no code
  // at all. Only 1 and 2 may come back, in the order they were sent.
  server.setAnswer("/getinvitationsforuser",
                   FakeAnswer::json(R"([{"resultcode":0,"n":1},{"resultcode":"0","n":2},)"
                                    R"({"resultcode":"1","n":3},{"n":4}])"));
  auto got =
      run(tixo::models::model_invitecode::getInvitationsForUser(QStringLiteral("12"), QStringLiteral("34")));
  ASSERT_TRUE(got->value) << got->error.value_or("");
  ASSERT_EQ(got->value->size(), 2);
  EXPECT_EQ(got->value->at(0)["n"], 1);
  EXPECT_EQ(got->value->at(1)["n"], 2);
}

TEST_F(Wrappers, FailedCallsAnswerEmptyLists) {
  // Each path answers with status 500. The wrappers turn that into a value holding an empty list
  // rather than an error, so a caller cannot tell a failed call from an answer without entries.
  server.setDefaultAnswer(FakeAnswer::json(R"({"error":"x"})", 500));
  auto a =
      run(tixo::models::model_invitecode::getInvitationsForUser(QStringLiteral("12"), QStringLiteral("34")));
  auto b = run(tixo::models::model_invitecode::setInviteCodeList2(QStringLiteral(R"([{"groupcode":"12"}])")));
  auto c = run(tixo::models::model_invitecode::setInviteCodeForRelationUser(
      QStringLiteral(R"([{"groupcode":"12"}])")));
  auto d = run(tixo::models::model_group::getTeacherTimetables(QStringLiteral("34"), QStringLiteral("12"),
                                                               QStringLiteral("2026")));
  auto e = run(tixo::models::model_group::getMealArticles(QStringLiteral("34"), QStringLiteral("12"),
                                                          QStringLiteral("20261227")));
  // This has to be an ASSERT, because the lines below dereference the values and must not run when
  // one is missing.
  ASSERT_TRUE(a->value && b->value && c->value && d->value && e->value);
  EXPECT_TRUE(a->value->isEmpty());
  EXPECT_TRUE(b->value->isEmpty());
  EXPECT_TRUE(c->value->isEmpty());
  EXPECT_TRUE(d->value->isEmpty());
  EXPECT_TRUE(e->value->isEmpty());
}

TEST_F(Wrappers, InviteCodesSendTheJsonTextAndAnswerTheCreatedCodes) {
  server.setDefaultAnswer(FakeAnswer::json(R"([{"groupcode":"12","invitecode":"AB12CD"}])"));
  const QString body = QStringLiteral(R"([{"groupcode":"12","usertype":"2"}])");
  auto got = run(tixo::models::model_invitecode::setInviteCodeList2(body));
  ASSERT_TRUE(got->value) << got->error.value_or("");
  ASSERT_EQ(got->value->size(), 1);
  // The count is asserted first so that request(0) is read only when a request has arrived.
  ASSERT_GE(server.requestCount(), 1);
  // Only the key is searched for; the exact form in which the body wraps the text is not pinned.
  EXPECT_TRUE(server.request(0).body.contains("usertype")) << server.request(0).body.toStdString();
}

TEST_F(Wrappers, TeacherTimetablesPassTheAnswerOn) {
  // The context field is itself JSON written as text. The caller receives it already parsed:
  // {"context":"{\"teacher\":\"34\"}"} arrives as an entry whose "teacher" is "34", without the
  // outer wrapper.
  server.setDefaultAnswer(FakeAnswer::json(R"([{"context":"{\"teacher\":\"34\"}"}])"));
  auto got = run(tixo::models::model_group::getTeacherTimetables(QStringLiteral("34"), QStringLiteral("12"),
                                                                 QStringLiteral("2026")));
  ASSERT_TRUE(got->value) << got->error.value_or("");
  ASSERT_EQ(got->value->size(), 1);
  EXPECT_EQ(got->value->at(0)["teacher"], "34");
}

TEST(GroupSearchLists, StartEmptyAndAreShared) {
  EXPECT_TRUE(tixo::models::model_group::groupListSearchTemp().isEmpty());
  EXPECT_TRUE(tixo::models::model_group::groupListSearch().isEmpty());
  // Comparing addresses shows that the two accessors give two separate lists, and that repeated
  // calls to groupListSearch reach the same object. The check for emptiness holds only while
  // nothing earlier in the process has filled them.
  EXPECT_NE(&tixo::models::model_group::groupListSearchTemp(), &tixo::models::model_group::groupListSearch());
  EXPECT_EQ(&tixo::models::model_group::groupListSearch(), &tixo::models::model_group::groupListSearch());
}

}  // namespace
