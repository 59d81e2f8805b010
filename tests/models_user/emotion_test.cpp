// Reactions: reading rules (dates, defaults, failures), the stored form and
// its round trip, merging fresh rows, and the per-symbol summary.

#include "foundation/json_write.h"
#include "models/model_emotion.h"
#include "models/record_error.h"
#include "support/fake_clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tixo::Json;

const char* const kReaction = R"({
  "emotioncode": 9001, "usercode": "700", "parenttype": "MSG", "parentcode": "55501",
  "origincode": "321", "emotioninfo": [{"expression": "👍", "note": "x"}],
  "insertdate": "2024-04-01T10:00:00.123456Z", "modifydate": "2024-04-01 10:05:00Z", "del_yn": "N"
})";

EmotionPtr read(const char* text) { return Emotion::fromJson(Json::parse(text)); }

TEST(EmotionRecord, ReadsFieldsAndHoldsLocalTime) {
  const EmotionPtr e = read(kReaction);
  EXPECT_EQ(e->emotioncode, "9001");
  EXPECT_EQ(e->parenttype, "MSG");
  ASSERT_EQ(e->emotioninfo.size(), 1);
  EXPECT_EQ(tixo::models::model_emotion::infoValue(e->emotioninfo[0], QStringLiteral("expression")), "👍");
  EXPECT_EQ(e->emotioninfo[0][1].first, "note");
  EXPECT_FALSE(e->insertdate.isUtc());
  EXPECT_EQ(e->insertdate.toStoredString(), "2024-04-01 10:00:00.123456Z");
  EXPECT_FALSE(e->isDeleted());
}

TEST(EmotionRecord, DefaultsOfMissingKeys) {
  const EmotionPtr e = read(R"({"emotioninfo": []})");
  EXPECT_EQ(e->emotioncode, "null");
  EXPECT_EQ(e->usercode, "null");
  EXPECT_EQ(e->parentcode, "null");
  EXPECT_EQ(e->origincode, "null");
  EXPECT_EQ(e->parenttype, "");
  EXPECT_EQ(e->del_yn, "N");
  EXPECT_FALSE(e->isDeleted());
}

TEST(EmotionRecord, AnyStateButNIsRemoved) {
  for (const char* state : {"Y", "D", "n", ""}) {
    const EmotionPtr e = Emotion::fromJson(Json{{"emotioninfo", Json::array()}, {"del_yn", state}});
    EXPECT_TRUE(e->isDeleted()) << state;
  }
  EXPECT_FALSE(read(R"({"emotioninfo": [], "del_yn": null})")->isDeleted());
}

TEST(EmotionRecord, DateFallbacks) {
  const tixo::test::FakeClock clock;
  const tixo::DateTime now = tixo::DateTime::now();
  // No change time: now, not the creation time.
  EmotionPtr e = read(R"({"emotioninfo": [], "insertdate": "2024-01-01 00:00:00"})");
  EXPECT_EQ(e->insertdate.toString(), "2024-01-01 00:00:00.000");
  EXPECT_TRUE(e->modifydate.isAtSameMomentAs(now));
  // An unreadable change time takes the creation time.
  e = read(R"({"emotioninfo": [], "insertdate": "2024-01-01 00:00:00", "modifydate": "soon"})");
  EXPECT_TRUE(e->modifydate.isAtSameMomentAs(e->insertdate));
  // ... or now when the row had no creation time.
  e = read(R"({"emotioninfo": [], "modifydate": "soon"})");
  EXPECT_TRUE(e->modifydate.isAtSameMomentAs(now));
  EXPECT_TRUE(e->insertdate.isAtSameMomentAs(now));
  // An unreadable creation time is now.
  e = read(R"({"emotioninfo": [], "insertdate": "garbage", "modifydate": "2024-02-02 12:00:00Z"})");
  EXPECT_TRUE(e->insertdate.isAtSameMomentAs(now));
  EXPECT_EQ(e->modifydate.toStoredString(), "2024-02-02 12:00:00.000Z");
}

TEST(EmotionRecord, FormatErrors) {
  const char* const cases[] = {
      R"({})",
      R"({"emotioninfo": "[]"})",
      R"({"emotioninfo": null})",
      R"({"emotioninfo": ["👍"]})",
      R"({"emotioninfo": [{"expression": 1}]})",
      R"({"emotioninfo": [{"expression": null}]})",
      R"({"emotioninfo": [], "insertdate": null})",
      R"({"emotioninfo": [], "modifydate": 20240101})",
      R"({"emotioninfo": [], "parenttype": 1})",
  };
  for (const char* c : cases) EXPECT_THROW(read(c), tixo::RecordError) << c;
}

TEST(EmotionRecord, WritesNineKeysAndRoundTrips) {
  const EmotionPtr e = read(kReaction);
  const Json j = e->toJson();
  std::vector<std::string> keys;
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  const std::vector<std::string> expected = {"emotioncode", "usercode",   "parenttype",
                                             "parentcode",  "origincode", "emotioninfo",
                                             "insertdate",  "modifydate", "del_yn"};
  EXPECT_EQ(keys, expected);
  EXPECT_EQ(j["insertdate"], "2024-04-01 10:00:00.123456Z");
  EXPECT_EQ(j["modifydate"], "2024-04-01 10:05:00.000Z");
  EXPECT_EQ(tixo::jsonText(j["emotioninfo"]), R"([{"expression":"👍","note":"x"}])");
  const EmotionPtr back = Emotion::fromJson(j);
  EXPECT_TRUE(back->insertdate.isAtSameMomentAs(e->insertdate));
  EXPECT_TRUE(back->modifydate.isAtSameMomentAs(e->modifydate));
  EXPECT_EQ(tixo::jsonText(back->toJson()), tixo::jsonText(j));
}

TEST(EmotionRecord, SetValueCopiesTheRemovalToo) {
  const EmotionPtr pooled = read(kReaction);
  const EmotionPtr fresh = read(R"({"emotioncode": 9001, "usercode": "700", "parenttype": "MSG",
      "parentcode": "55501", "origincode": "321", "emotioninfo": [{"expression": "❤️"}],
      "insertdate": "2024-04-01T10:00:00Z", "modifydate": "2024-04-02T08:00:00Z", "del_yn": "Y"})");
  const Emotion* identity = pooled.get();
  pooled->setValue(*fresh);
  EXPECT_EQ(pooled.get(), identity);
  EXPECT_TRUE(pooled->isDeleted());
  EXPECT_EQ(tixo::jsonText(pooled->toJson()), tixo::jsonText(fresh->toJson()));
}

TEST(EmotionGroupSummary, CountIsTheNumberOfUsers) {
  EmotionGroup g(QStringLiteral("👍"), {"1", "2"}, {"700", "701", "702"});
  const Json j = g.toJson();
  EXPECT_EQ(tixo::jsonText(j),
            R"({"expression":"👍","count":3,"emotioncodes":["1","2"],"usercodes":["700","701","702"]})");
  g.usercodes.removeLast();
  EXPECT_EQ(g.toJson()["count"], 2);
  EXPECT_EQ(EmotionGroup().toJson()["count"], 0);
}

}  // namespace
