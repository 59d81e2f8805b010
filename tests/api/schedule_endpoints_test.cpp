// HttpScheduleHelper: the chat schedules read in gzip, the room read with its
// 204, and the two writes.

#include "api/http_schedule_helper.h"
#include "foundation/date_time.h"
#include "school_test_fixture.h"

#include <gtest/gtest.h>

namespace tixo::api {
namespace {

using test::EndpointTest;
using test::FakeAnswer;
using J = nlohmann::ordered_json;

class ScheduleEndpoints : public EndpointTest {};

const char kTwoSchedules[] = R"([
  {"id": 3, "usercode": "7", "paren_type": "CHAT", "parent_code": 101, "origin_code": 55,
   "title": "회의", "start": "2024-03-05T09:00:00", "end": "2024-03-05T10:00:00",
   "updated_at": "2024-03-01T00:00:00Z", "is_deleted": false},
  {"id": 4, "usercode": "7", "title": "소풍", "start": "2024-04-01T08:00:00"}])";

TEST_F(ScheduleEndpoints, ChatSchedulesTravelInGzipBothWays) {
  server.setAnswer("/getchatschedule2Gzip", FakeAnswer::gzipJson(kTwoSchedules));
  HttpScheduleHelper helper;
  auto out = test::run(helper.getChatSchedules2(std::nullopt, "7"));
  ASSERT_TRUE(out->value) << out->error.value_or("");
  ASSERT_EQ(out->value->size(), 2);
  EXPECT_EQ(out->value->at(0)->id, 3);
  EXPECT_EQ(out->value->at(0)->originCode, 55);
  EXPECT_EQ(out->value->at(1)->title, "소풍");

  const auto request = server.lastRequest();
  EXPECT_EQ(request.header("Content-Encoding"), "gzip");
  // Without a since time only the two codes are sent.
  EXPECT_EQ(keys(jsonBody(request)), (QStringList{"sendercode", "usercode"}));
}

TEST_F(ScheduleEndpoints, ChatSchedulesSinceATimeAndForNobody) {
  server.setAnswer("/getchatschedule2Gzip", FakeAnswer::gzipJson("[]"));
  HttpScheduleHelper helper;
  auto nobody = test::run(helper.getChatSchedules2(std::nullopt, "0"));
  ASSERT_TRUE(nobody->value);
  EXPECT_EQ(server.requestCount(), 0);

  const DateTime since = *DateTime::local(2024, 3, 1, 12, 30);
  auto out = test::run(helper.getChatSchedules2(since, "7"));
  ASSERT_TRUE(out->value) << out->error.value_or("");
  const auto body = jsonBody(server.lastRequest());
  EXPECT_EQ(keys(body), (QStringList{"sendercode", "usercode", "since"}));
  EXPECT_EQ(body["since"], "2024-03-01 12:30:00.000");
}

TEST_F(ScheduleEndpoints, ChatScheduleFailuresGoToTheScheduleChannel) {
  server.setAnswer("/getchatschedule2Gzip", FakeAnswer::json(R"({"error":"x"})", 500));
  HttpScheduleHelper helper;
  auto out = test::run(helper.getChatSchedules2(std::nullopt, "7"));
  ASSERT_TRUE(out->value);
  EXPECT_TRUE(out->value->isEmpty());
  EXPECT_TRUE(
      reportHas("[DEBUG_SCHEDULE] ERROR: VekoScheduleHttpHelper.getChatSchedules2() [500] requestBody: "
                "{sendercode: 7, usercode: 7}"))
      << report().toStdString();

  // A 200 answer that does not decode fails toward the caller.
  server.setAnswer("/getchatschedule2Gzip", FakeAnswer::text("\x1f\x8bnot gzip"));
  auto bad = test::run(helper.getChatSchedules2(std::nullopt, "7"));
  EXPECT_TRUE(bad->error);
}

TEST_F(ScheduleEndpoints, RoomScheduleRequestAndItsStatuses) {
  HttpScheduleHelper helper;
  server.queueAnswer("/getschedule", FakeAnswer::json(kTwoSchedules));
  auto out = test::run(helper.getSchedules(55, *DateTime::local(2024, 3, 1)));
  ASSERT_TRUE(out->value) << out->error.value_or("");
  EXPECT_EQ(out->value->size(), 2);
  const auto body = jsonBody(server.lastRequest());
  EXPECT_EQ(keys(body), (QStringList{"sendercode", "parent_type", "origin_code", "since"}));
  EXPECT_EQ(body["parent_type"], "CHAT");
  EXPECT_EQ(body["origin_code"], 55);  // a number on the wire
  EXPECT_TRUE(
      reportHas("[DEBUG_SCHEDULE] getSchedules() " + server.url("/getschedule").toString() + " body: {"));

  // 204: nothing, and no line beyond the request line.
  debugReportsNotifier().clear();
  server.queueAnswer("/getschedule", FakeAnswer::text("", 204));
  auto none = test::run(helper.getSchedules(std::nullopt, std::nullopt));
  ASSERT_TRUE(none->value);
  EXPECT_TRUE(none->value->isEmpty());
  EXPECT_EQ(keys(jsonBody(server.lastRequest())), (QStringList{"sendercode", "parent_type"}));
  EXPECT_EQ(reportLines().size(), 1) << report().toStdString();

  server.queueAnswer("/getschedule", FakeAnswer::text("boom", 500));
  auto failed = test::run(helper.getSchedules(55, std::nullopt));
  ASSERT_TRUE(failed->value);
  EXPECT_TRUE(failed->value->isEmpty());
  EXPECT_TRUE(
      reportLines().contains("[DEBUG_SCHEDULE] Failed to securely fetch schedules. Status code: 500 boom"))
      << report().toStdString();
}

TEST_F(ScheduleEndpoints, WritesSendTheRecordsAndReturnTheAnswerObject) {
  server.setAnswer("/setschedule", FakeAnswer::json(R"({"result":"ok","schedules":[]})"));
  auto schedule = std::make_shared<VekoSchedule>();
  schedule->title = "회의";
  schedule->start = *DateTime::local(2024, 3, 5, 9);
  HttpScheduleHelper helper;
  auto out = test::run(helper.setSchedules(std::nullopt, 101, {schedule}, "7"));
  ASSERT_TRUE(out->value) << out->error.value_or("");
  ASSERT_TRUE(*out->value);
  EXPECT_EQ((**out->value)["result"], "ok");
  const auto body = jsonBody(server.lastRequest());
  // Without a room code there is no origin_code, but always a parent_code.
  EXPECT_EQ(keys(body),
            (QStringList{"sendercode", "method", "usercode", "parent_type", "parent_code", "schedules"}));
  EXPECT_EQ(body["method"], "insert");
  EXPECT_EQ(body["parent_code"], 101);
  EXPECT_EQ(body["schedules"][0]["title"], "회의");
  EXPECT_EQ(body["schedules"][0]["start"], "2024-03-05T09:00:00.000");

  server.setAnswer("/updateschedule", FakeAnswer::json(R"({"result":"ok"})"));
  auto updated = test::run(helper.updateSchedule(3, schedule));
  ASSERT_TRUE(updated->value);
  EXPECT_TRUE(*updated->value);
  EXPECT_EQ(keys(jsonBody(server.lastRequest())), (QStringList{"sendercode", "id", "schedule"}));
  EXPECT_EQ(jsonBody(server.lastRequest())["id"], 3);

  // A refused write is nothing, without a log line; a list answer is an error.
  debugReportsNotifier().clear();
  server.setAnswer("/updateschedule", FakeAnswer::json(R"({"result":"no"})", 403));
  auto refused = test::run(helper.updateSchedule(3, schedule));
  ASSERT_TRUE(refused->value);
  EXPECT_FALSE(*refused->value);
  EXPECT_TRUE(reportLines().isEmpty()) << report().toStdString();
  server.setAnswer("/setschedule", FakeAnswer::json("[]"));
  auto odd = test::run(helper.setSchedules(55, 101, {schedule}, "7"));
  EXPECT_TRUE(odd->error);
}

}  // namespace
}  // namespace tixo::api
