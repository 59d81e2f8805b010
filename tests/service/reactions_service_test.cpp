// The reactions family of the local service, through HttpEmotionHelper.

#include "api/http_emotion_helper.h"
#include "models/model_emotion.h"
#include "school_service_support.h"

#include <gtest/gtest.h>

namespace school_service_test {
namespace {

using tixo::api::HttpEmotionHelper;

class ReactionsFamily : public ServiceTest {};

TEST_F(ReactionsFamily, AddsListsAndRemovesMessageReactions) {
  HttpEmotionHelper helper;
  QList<J> added =
      run(helper.setEmotion(kMe, "MSG", "101", R"([{"expression":"👍"}])", "N", "", "insert", "55"));
  ASSERT_EQ(added.size(), 1);
  const EmotionPtr reaction = Emotion::fromJson(added[0]);
  EXPECT_EQ(reaction->parentcode, "101");
  EXPECT_EQ(reaction->origincode, "55");
  EXPECT_FALSE(reaction->isDeleted());

  QList<J> room = run(helper.getEmotion(kMe, std::nullopt, "55"));
  ASSERT_EQ(room.size(), 1);
  EXPECT_EQ(room[0]["emotioninfo"][0]["expression"], "👍");
  EXPECT_TRUE(run(helper.getEmotion(kMe, std::nullopt, "56")).isEmpty());

  // Nothing changed since the newest held, until the reaction is removed.
  const tixo::DateTime newest = Emotion::fromJson(room[0])->modifydate;
  EXPECT_TRUE(run(helper.getEmotion(kMe, newest, "55")).isEmpty());
  tixo::test::runEventLoopFor(20ms);
  QList<J> removed = run(helper.setEmotion(kMe, "MSG", "101", R"([{"expression":"👍"}])", "Y",
                                           reaction->emotioncode, "modify", "55"));
  ASSERT_EQ(removed.size(), 1);
  const QList<J> since = run(helper.getEmotion(kMe, newest, "55"));
  ASSERT_EQ(since.size(), 1);
  EXPECT_TRUE(Emotion::fromJson(since[0])->isDeleted());
}

TEST_F(ReactionsFamily, RefusesBadReactions) {
  EXPECT_EQ(
      postForm("/setemotion", "method=insert&usercode=7&parenttype=MSG&parentcode=1&emotioninfo=%5B1%5D")
          .status,
      400);
  EXPECT_EQ(postForm("/setemotion",
                     "method=drop&usercode=7&parenttype=MSG&parentcode=1&emotioninfo="
                     "%5B%7B%22expression%22%3A%22x%22%7D%5D")
                .status,
            400);
  // Only the reaction's own member changes it.
  HttpEmotionHelper helper;
  QList<J> added =
      run(helper.setEmotion(kMe, "MSG", "101", R"([{"expression":"x"}])", "N", "", "insert", "55"));
  ASSERT_EQ(added.size(), 1);
  const QString code = QString::number(added[0]["emotioncode"].get<qint64>());
  EXPECT_TRUE(run(helper.setEmotion("8", "MSG", "101", R"([{"expression":"x"}])", "Y", code, "modify", "55"))
                  .isEmpty());
}

}  // namespace
}  // namespace school_service_test
