// The reactions family of the local service, through HttpEmotionHelper.

#include "api/http_emotion_helper.h"
#include "models/model_emotion.h"
#include "school_service_support.h"

#include <gtest/gtest.h>

namespace school_service_test {
namespace {

using tixo::api::HttpEmotionHelper;

class ReactionsFamily : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    // A room of the signed-in member and another member, with a message in
    // it; and a second room of hers.
    room = QString::number(makeRoom({kMe, QStringLiteral("8")}));
    other = QString::number(makeRoom({kMe}));
    message = QString::number(postMessage(room.toLongLong(), kMe, QStringLiteral("안녕")));
    ASSERT_NE(room, "0");
    ASSERT_NE(other, "0");
    ASSERT_NE(message, "0");
  }
  QString room, other, message;
};

TEST_F(ReactionsFamily, AddsListsAndRemovesMessageReactions) {
  HttpEmotionHelper helper;
  QList<J> added =
      run(helper.setEmotion(kMe, "MSG", message, R"([{"expression":"👍"}])", "N", "", "insert", room));
  ASSERT_EQ(added.size(), 1);
  const EmotionPtr reaction = Emotion::fromJson(added[0]);
  EXPECT_EQ(reaction->parentcode, message);
  EXPECT_EQ(reaction->origincode, room);
  EXPECT_FALSE(reaction->isDeleted());

  QList<J> held = run(helper.getEmotion(kMe, std::nullopt, room));
  ASSERT_EQ(held.size(), 1);
  EXPECT_EQ(held[0]["emotioninfo"][0]["expression"], "👍");
  EXPECT_TRUE(run(helper.getEmotion(kMe, std::nullopt, other)).isEmpty());

  // Nothing changed since the newest held, until the reaction is removed.
  const tixo::DateTime newest = Emotion::fromJson(held[0])->modifydate;
  EXPECT_TRUE(run(helper.getEmotion(kMe, newest, room)).isEmpty());
  // The next change is stamped later (the service keeps the real clock).
  tixo::test::runEventLoopFor(20ms);
  QList<J> removed = run(helper.setEmotion(kMe, "MSG", message, R"([{"expression":"👍"}])", "Y",
                                           reaction->emotioncode, "modify", room));
  ASSERT_EQ(removed.size(), 1);
  const QList<J> since = run(helper.getEmotion(kMe, newest, room));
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
      run(helper.setEmotion(kMe, "MSG", message, R"([{"expression":"x"}])", "N", "", "insert", room));
  ASSERT_EQ(added.size(), 1);
  const QString code = QString::number(added[0]["emotioncode"].get<qint64>());
  EXPECT_TRUE(as(QStringLiteral("8"), [&] {
                return run(helper.setEmotion("8", "MSG", message, R"([{"expression":"x"}])", "Y", code,
                                             "modify", room));
              }).isEmpty());
  // Someone outside the room neither reacts nor reads the room's reactions.
  signInAs(QStringLiteral("9"));
  EXPECT_TRUE(run(helper.setEmotion("9", "MSG", message, R"([{"expression":"x"}])", "N", "", "insert", room))
                  .isEmpty());
  EXPECT_TRUE(run(helper.getEmotion("9", std::nullopt, room)).isEmpty());
  EXPECT_EQ(
      postForm("/getemotion", "usercode=9&parenttype=MSG&parentcode=&origincode=" + room.toUtf8()).status,
      403);
  signInAs(kMe);
  // A reaction is kept under the room its message is in, and needs one.
  QList<J> elsewhere =
      run(helper.setEmotion(kMe, "MSG", message, R"([{"expression":"y"}])", "N", "", "insert", other));
  ASSERT_EQ(elsewhere.size(), 1);
  EXPECT_EQ(elsewhere[0]["origincode"], room.toStdString());
  EXPECT_EQ(postForm("/setemotion",
                     "method=insert&usercode=7&parenttype=MSG&parentcode=999999&emotioninfo="
                     "%5B%7B%22expression%22%3A%22x%22%7D%5D")
                .status,
            404);
}

}  // namespace
}  // namespace school_service_test
