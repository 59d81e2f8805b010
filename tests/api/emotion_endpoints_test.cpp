// HttpEmotionHelper: the room reactions read and the reaction write, with
// "emotioninfo" handed over decoded.

#include "api/http_emotion_helper.h"
#include "foundation/date_time.h"
#include "models/model_emotion.h"
#include "school_test_fixture.h"

#include <gtest/gtest.h>

namespace tixo::api {
namespace {

using test::EndpointTest;
using test::FakeAnswer;
using J = nlohmann::ordered_json;

// Runs the reaction read and write against a fake server. Each test sets the answer for a path,
// runs the call to its end, then looks at the value or error it gave and at the form fields of the
// last request. An HTTP failure gives an empty list, while a successful answer of the wrong shape
// gives an error, and callers have to tell the two apart.
class EmotionEndpoints : public EndpointTest {};

// "emotioninfo" is JSON text inside a JSON string, so it takes a second parse to reach the list
// with the expression.
const char kReactions[] = R"([
  {"emotioncode": "e1", "usercode": "7", "parenttype": "MSG", "parentcode": "101", "origincode": "55",
   "emotioninfo": "[{\"expression\":\"👍\"}]", "insertdate": "2024-03-01 10:00:00", "modifydate": "2024-03-01 10:00:00",
   "del_yn": "N"}])";

TEST_F(EmotionEndpoints, RoomReactionsComeDecodedAndMakeRecords) {
  server.setAnswer("/getemotion", FakeAnswer::json(kReactions));
  HttpEmotionHelper helper;
  auto out = test::run(helper.getEmotion("7", std::nullopt, "55"));
  ASSERT_TRUE(out->value) << out->error.value_or("");
  ASSERT_EQ(out->value->size(), 1);
  const J& map = out->value->front();
  EXPECT_EQ(map["emotioninfo"], J::parse(R"([{"expression":"👍"}])"));
  // The index counts from zero: five keys stand before "emotioninfo" in kReactions, so replacing
  // the text with its decoded list must not move the key to the end.
  EXPECT_EQ(keys(map).indexOf("emotioninfo"), 5);  // kept in its place
  // What the reaction holder does with it.
  const EmotionPtr record = Emotion::fromJson(map);
  EXPECT_EQ(models::model_emotion::infoValue(record->emotioninfo.front(), "expression"), "👍");

  const auto fields = formFields(server.lastRequest());
  EXPECT_EQ(names(fields), (QStringList{"usercode", "parenttype", "parentcode", "origincode", "modifydate"}));
  EXPECT_EQ(field(fields, "parenttype"), "MSG");
  // A read for a whole room names no parent and no since time, yet both fields are still sent, as
  // empty text.
  EXPECT_EQ(field(fields, "parentcode"), "");
  EXPECT_EQ(field(fields, "origincode"), "55");
  EXPECT_EQ(field(fields, "modifydate"), "");
}

TEST_F(EmotionEndpoints, SinceTimeIsSentAsServerTime) {
  server.setAnswer("/getemotion", FakeAnswer::json("[]"));
  HttpEmotionHelper helper;
  // The final 250 comes out as microseconds, padded to six digits: ".000250".
  auto out = test::run(helper.getEmotion("7", *DateTime::local(2024, 3, 1, 10, 0, 0, 0, 250), "55"));
  ASSERT_TRUE(out->value);
  EXPECT_EQ(field(formFields(server.lastRequest()), "modifydate"), "2024-03-01 10:00:00.000250");
}

TEST_F(EmotionEndpoints, FailuresAndWrongShapes) {
  HttpEmotionHelper helper;
  server.setAnswer("/getemotion", FakeAnswer::json(R"({"error":"x"})", 500));
  auto failed = test::run(helper.getEmotion("7", std::nullopt, "55"));
  // Status 500 is no error to the caller: the value is present and holds no reactions.
  ASSERT_TRUE(failed->value);
  EXPECT_TRUE(failed->value->isEmpty());
  // The failure line goes to the console only, never to the report.
  EXPECT_FALSE(reportHas("getEmotion"));

  // In turn: an object in place of the list, "emotioninfo" that is already a list and not text,
  // text that does not parse, and an element that is no object.
  for (const char* body :
       {R"({"a":1})", R"([{"emotioninfo": [1]}])", R"([{"emotioninfo": "not json"}])", "[5]"}) {
    server.setAnswer("/getemotion", FakeAnswer::json(body));
    auto out = test::run(helper.getEmotion("7", std::nullopt, "55"));
    EXPECT_TRUE(out->error) << body;
  }
}

TEST_F(EmotionEndpoints, SettingSendsEightFieldsOrNothing) {
  server.setAnswer("/setemotion", FakeAnswer::json(kReactions));
  HttpEmotionHelper helper;
  auto out =
      test::run(helper.setEmotion("7", "MSG", "101", R"([{"expression":"👍"}])", "N", "", "insert", "55"));
  ASSERT_TRUE(out->value) << out->error.value_or("");
  EXPECT_EQ(out->value->size(), 1);
  const auto fields = formFields(server.lastRequest());
  EXPECT_EQ(names(fields), (QStringList{"method", "usercode", "parenttype", "parentcode", "origincode",
                                        "emotioninfo", "emotioncode", "del_yn"}));
  // The caller's JSON text goes out as it was given, without a second round of quoting.
  EXPECT_EQ(field(fields, "emotioninfo"), R"([{"expression":"👍"}])");

  // A meal reaction has no room.
  auto meal =
      test::run(helper.setEmotion("7", "SCH_MEAL", "900", R"([{"expression":"heart"}])", "N", "", "insert"));
  ASSERT_TRUE(meal->value);
  EXPECT_EQ(field(formFields(server.lastRequest()), "origincode"), "");

  struct Skip {
    const char* user;
    const char* type;
    const char* code;
    const char* info;
  };
  const int before = server.requestCount();
  // Each row spoils one argument: user "0", then an empty type, code and info.
  for (const Skip& s : {Skip{"0", "MSG", "1", "[]"}, Skip{"7", "", "1", "[]"}, Skip{"7", "MSG", "", "[]"},
                        Skip{"7", "MSG", "1", ""}}) {
    auto none = test::run(helper.setEmotion(s.user, s.type, s.code, s.info, "N", "", "insert", "55"));
    ASSERT_TRUE(none->value);
    EXPECT_TRUE(none->value->isEmpty());
  }
  // An empty result alone could also come from a failed call; the unchanged count shows that
  // nothing was sent.
  EXPECT_EQ(server.requestCount(), before);
}

}  // namespace
}  // namespace tixo::api
