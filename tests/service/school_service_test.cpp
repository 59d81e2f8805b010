// The school-life, extraction, status and device families of the local
// service, through the client's own HttpHelper and HttpEmotionHelper.

#include "api/http_emotion_helper.h"
#include "api/http_helper.h"
#include "pdf_bytes.h"
#include "school_service_support.h"
#include "state/veko_interface_provider.h"
#include "upload_form.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace school_service_test {
namespace {

using tixo::api::HttpEmotionHelper;
using tixo::api::HttpHelper;
using tixo::api::TixoServiceStatus;

// A Monday and the Sunday before it: school meals and lessons only on weekdays.
const QString kMonday = QStringLiteral("20240304");
const QString kSunday = QStringLiteral("20240303");

class SchoolFamily : public ServiceTest {};

TEST_F(SchoolFamily, MealsOfASchoolDayWithPhotosAndReactions) {
  HttpHelper helper;
  QList<J> meals = run(helper.getMealArticles(kMe, kGroup, kMonday));
  ASSERT_EQ(meals.size(), 1);
  const QString mealcode = QString::fromStdString(meals[0]["mealcode"].get<std::string>());
  EXPECT_EQ(meals[0]["groupcode"], "3");
  EXPECT_TRUE(meals[0]["override_menu"].is_array());
  EXPECT_FALSE(meals[0]["override_menu"].empty());
  // The dishes carry their allergen numbers as school menus write them.
  EXPECT_EQ(meals[0]["override_menu"][2], "제육볶음5.6.10.13.");
  EXPECT_EQ(meals[0]["override_images"], J::array());
  EXPECT_EQ(meals[0]["emotion"], J::array());
  // The meal has its own article code before any photo is stored, and keeps it.
  const std::string articlecode = meals[0]["meal_articlecode"].get<std::string>();
  EXPECT_NE(articlecode, "0");
  EXPECT_EQ(run(helper.getMealArticles(kMe, kGroup, kMonday))[0]["meal_articlecode"], articlecode);
  EXPECT_NE(run(helper.getMealArticles(kMe, kGroup, "20240305"))[0]["meal_articlecode"], articlecode);
  EXPECT_TRUE(run(helper.getMealArticles(kMe, kGroup, kSunday)).isEmpty());

  // Photos stored by one member show in every read of that meal.
  const tixo::test::UploadForm upload = tixo::test::uploadForm(tixo::test::pngPicture(), ".png", "IMAGE");
  const J uploaded =
      parsed(post(QStringLiteral("/upload_multiple_content"), upload.contentType, upload.body));
  ASSERT_TRUE(uploaded.is_array() && !uploaded.empty()) << uploaded.dump();
  const std::string picture = uploaded[0].value("filename", std::string());
  const QString photos =
      QString::fromStdString(J::array({J{{"content_type", "IMAGE"}, {"filename", picture}}}).dump());
  QList<J> stored =
      run(helper.setMealArticle(kGroup, kMe, mealcode, QString::fromStdString(articlecode), photos));
  ASSERT_EQ(stored.size(), 1);
  EXPECT_EQ(stored[0]["articlecode"], articlecode);
  // Hearts are filed under the article's code.
  HttpEmotionHelper emotions;
  QList<J> reaction = run(emotions.setEmotion(kMe, "SCH_MEAL", QString::fromStdString(articlecode),
                                              R"([{"expression":"heart"}])", "N", "", "insert"));
  ASSERT_EQ(reaction.size(), 1);

  meals = run(helper.getMealArticles(kMe, kGroup, kMonday));
  ASSERT_EQ(meals.size(), 1);
  EXPECT_EQ(meals[0]["override_images"][0]["filename"], picture);
  EXPECT_EQ(meals[0]["meal_articlecode"], articlecode);
  ASSERT_EQ(meals[0]["emotion"].size(), 1u);
  EXPECT_EQ(meals[0]["emotion"][0]["emotioninfo"][0]["expression"], "heart");

  // The heart taken back the way the meal card sends it: an "insert" that
  // names the reaction, with del_yn "Y".
  const QString heart = QString::fromStdString(reaction[0]["emotioncode"].dump());
  QList<J> removed = run(emotions.setEmotion(kMe, "SCH_MEAL", QString::fromStdString(articlecode),
                                             R"([{"expression":"heart"}])", "Y", heart, "insert"));
  ASSERT_EQ(removed.size(), 1);
  EXPECT_EQ(removed[0]["emotioncode"], reaction[0]["emotioncode"]);
  EXPECT_EQ(removed[0]["del_yn"], "Y");
  EXPECT_EQ(run(helper.getMealArticles(kMe, kGroup, kMonday))[0]["emotion"], J::array());

  // "null" takes the photo away again.
  run(helper.setMealArticle(kGroup, "null", mealcode, QString::fromStdString(articlecode), "null"));
  meals = run(helper.getMealArticles(kMe, kGroup, kMonday));
  EXPECT_EQ(meals[0]["override_images"], J::array());
}

TEST_F(SchoolFamily, RefusesIncompleteMealRequests) {
  EXPECT_EQ(postForm("/get_meal_articles_v2", "groupcode=3&datetime=March").status, 400);
  EXPECT_EQ(postForm("/set_meal_article", "groupcode=3&mealcode=1&override_images=%7Bnot").status, 400);
  EXPECT_EQ(postForm("/set_meal_article", "groupcode=&mealcode=1").status, 400);
}

TEST_F(SchoolFamily, TimetablesOfTheKoreanSchoolDay) {
  HttpHelper helper;
  // Midnight UTC is 09:00 on Monday in Korea.
  const QList<J> monday = run(helper.getTimetables(kMe, kGroup, "2024", "2024-03-04T00:00:00Z"));
  // Four periods of each of the two demo classes (2-3, then 2-1).
  ASSERT_EQ(monday.size(), 8);
  EXPECT_EQ(monday[0]["all_ti_ymd"], "20240304");
  EXPECT_EQ(monday[0]["per"], "1");
  EXPECT_EQ(monday[3]["per"], "4");
  EXPECT_EQ(monday[0]["grade"], "2");
  EXPECT_EQ(monday[0]["class_n"], "3");
  EXPECT_EQ(monday[0]["subject"], "국어");
  EXPECT_EQ(monday[4]["class_n"], "1");
  EXPECT_EQ(monday[0]["school_year"], "2024");
  // 15:00 UTC on Sunday is already Monday in Korea; 14:00 UTC on Saturday is not a school day.
  EXPECT_EQ(run(helper.getTimetables(kMe, kGroup, "2024", "2024-03-03T15:00:00Z")).size(), 8);
  EXPECT_TRUE(run(helper.getTimetables(kMe, kGroup, "2024", "2024-03-02T14:00:00Z")).isEmpty());

  // A member who teaches no subject of the demo classes has no week of her
  // own (the teachers' weeks: demo_documents_service_test.cpp).
  const QList<J> teacher = run(helper.getTeacherTimetables(kMe, kGroup, "2024"));
  ASSERT_EQ(teacher.size(), 1);
  EXPECT_EQ(teacher[0]["teacher"], "7");
  EXPECT_EQ(teacher[0]["days"], J::array());
}

TEST_F(SchoolFamily, ExtractsTextOfPagesAndFiles) {
  HttpHelper helper;
  const std::optional<QString> page = run(helper.webPageExtract("https://school.example/notice/1", kMe));
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->contains("school.example"));
  EXPECT_FALSE(run(helper.webPageExtract("file:///etc/passwd", kMe)));

  // A stored PDF's own text, its pages parted by a form feed.
  QFile stored(QDir(data_.path()).filePath(QStringLiteral("files/abc123.pdf")));
  ASSERT_TRUE(stored.open(QIODevice::WriteOnly));
  stored.write(tixo::test::textPdf({"Field trip on Friday", "Bring a water bottle"}));
  stored.close();
  const std::optional<QString> pdf = run(helper.pdfPageExtract("abc123.pdf", kMe));
  ASSERT_TRUE(pdf);
  EXPECT_EQ(*pdf, QStringLiteral("Field trip on Friday\fBring a water bottle"));
  EXPECT_FALSE(run(helper.pdfPageExtract("absent.pdf", kMe)));
}

TEST_F(SchoolFamily, StatusStatesSetByTheTest) {
  HttpHelper helper;
  EXPECT_EQ(run(helper.checkServer()).state, TixoServiceStatus::running);

  auto set = postJson("/localservice/status", J{{"notice", {{"task", "NEW_VERSION"}, {"buildnember", 500}}}});
  ASSERT_EQ(set.status, 200) << set.body.toStdString();
  auto result = run(helper.checkServer());
  EXPECT_EQ(result.state, TixoServiceStatus::newversion);
  ASSERT_TRUE(result.data);
  EXPECT_EQ((*result.data)["data"]["buildnember"], 500);

  ASSERT_EQ(postJson("/localservice/status", J{{"state", "maintenance"}}).status, 200);
  EXPECT_EQ(run(helper.checkServer()).state, TixoServiceStatus::maintenance);
  ASSERT_EQ(postJson("/localservice/status", J{{"state", "running"}, {"notice", {{"task", "NONE"}}}}).status,
            200);
  EXPECT_EQ(run(helper.checkServer()).state, TixoServiceStatus::running);

  EXPECT_EQ(postJson("/localservice/status", J{{"state", "asleep"}}).status, 400);
  EXPECT_EQ(postJson("/localservice/status", J{{"notice", {{"buildnember", "many"}}}}).status, 400);
  EXPECT_EQ(postJson("/localservice/status", J{{"notice", {{"evil", 1}}}}).status, 400);
}

TEST_F(SchoolFamily, RegistersDevicesOfAMember) {
  VEKO_INTERFACE_PROVIDER::PackageInfo info;
  info.version = "1.4.2";
  info.buildNumber = "402";
  VEKO_INTERFACE_INSTANCE().packageInfo = info;
  HttpHelper helper;
  QList<Token> tokens = run(helper.set_Request_DeviceInformation(kMe, "device-a"));
  ASSERT_EQ(tokens.size(), 1);
  EXPECT_EQ(tokens[0].usercode, "7");
  tokens = run(helper.set_Request_DeviceInformation(kMe, "device-b"));
  EXPECT_EQ(tokens.size(), 2);
  // The same device again replaces its row.
  tokens = run(helper.set_Request_DeviceInformation(kMe, "device-a"));
  EXPECT_EQ(tokens.size(), 2);
  // A body naming another user (here "0") than the caller is refused.
  EXPECT_EQ(postForm("/set_deviceinformation", "usercode=0&uuid=x").status, 403);
}

}  // namespace
}  // namespace school_service_test
