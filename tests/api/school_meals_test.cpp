// The school-life reads and writes of HttpHelper: meal articles with their
// photos and reactions, class and teacher timetables.

#include "api/http_helper.h"
#include "school_test_fixture.h"

#include <gtest/gtest.h>

namespace tixo::api {
namespace {

using test::EndpointTest;
using test::FakeAnswer;
using J = nlohmann::ordered_json;

class SchoolMeals : public EndpointTest {};

// One article as the server writes it: list members as JSON texts, the
// reactions as a list whose "emotioninfo" is a JSON text.
const char kArticle[] = R"({
  "meal_articlecode": 31, "groupcode": 12, "usercode": "7", "description": "점심", "mealcode": 900,
  "override_menu": "[\"밥\",\"국\"]", "override_org": "{\"쌀\":\"국내산\"}", "override_cal": 650.5,
  "override_nut": "{}",
  "override_images": "[{\"code\":\"i1\"}]",
  "override_files": "",
  "override_links": "[{\"url\":\"a\"},{\"url\":\"b\"}]",
  "emotion": [{"emotioncode": "e1", "emotioninfo": "[{\"expression\":\"heart\"}]"}],
  "tags": "", "state": "Y", "insertdate": "2024-03-04 09:00:00", "modifydate": null
})";

TEST_F(SchoolMeals, ReadsArticlesOfTheAskedGroup) {
  server.setAnswer("/get_meal_articles_v2",
                   FakeAnswer::json(QByteArray(R"({"groupcode": 12, "meal_articles": [)") + kArticle + "]}"));
  HttpHelper helper;
  auto out = test::run(helper.getMealArticles("7", "12", "20240304"));
  ASSERT_TRUE(out->value) << out->error.value_or("");
  ASSERT_EQ(out->value->size(), 1);

  const auto request = server.lastRequest();
  EXPECT_EQ(request.method, "POST");
  const auto fields = formFields(request);
  EXPECT_EQ(names(fields), (QStringList{"sendercode", "usercode", "groupcode", "datetime", "modifydate"}));
  EXPECT_EQ(field(fields, "sendercode"), "7");
  EXPECT_EQ(field(fields, "datetime"), "20240304");
  EXPECT_EQ(field(fields, "modifydate"), "");

  const J& map = out->value->front();
  EXPECT_EQ(keys(map), (QStringList{"meal_articlecode", "groupcode", "usercode", "description", "mealcode",
                                    "override_menu", "override_org", "override_cal", "override_nut",
                                    "override_images", "override_files", "override_links", "emotion", "tags",
                                    "state", "insertdate", "modifydate"}));
  EXPECT_EQ(map["meal_articlecode"], "31");
  EXPECT_EQ(map["groupcode"], "12");
  EXPECT_EQ(map["mealcode"], "900");
  EXPECT_EQ(map["override_menu"], J::parse(R"(["밥","국"])"));
  EXPECT_EQ(map["override_org"]["쌀"], "국내산");
  EXPECT_EQ(map["override_cal"], 650.5);  // kept as the server sent it
  // Each list member fills its own list.
  EXPECT_EQ(map["override_images"], J::parse(R"([{"code":"i1"}])"));
  EXPECT_EQ(map["override_files"], J::array());
  EXPECT_EQ(map["override_links"].size(), 2u);
  EXPECT_EQ(map["emotion"][0]["emotioninfo"], J::parse(R"([{"expression":"heart"}])"));
  EXPECT_TRUE(map["modifydate"].is_null());
}

TEST_F(SchoolMeals, ForeignGroupOrNoArticlesIsEmptyWithoutALogLine) {
  for (const QByteArray& body : {QByteArray(R"({"groupcode": 13, "meal_articles": [)") + kArticle + "]}",
                                 QByteArray(R"({"groupcode": "12", "meal_articles": []})")}) {
    server.queueAnswer("/get_meal_articles_v2", FakeAnswer::json(body));
    HttpHelper helper;
    auto out = test::run(helper.getMealArticles("7", "12", "20240304"));
    ASSERT_TRUE(out->value) << out->error.value_or("");
    EXPECT_TRUE(out->value->isEmpty());
  }
  EXPECT_FALSE(reportHas("ERROR"));
}

struct BadArticle {
  const char* name;
  const char* member;
  const char* value;  // JSON value of the member
  const char* error;  // part of the error text
};
void PrintTo(const BadArticle& c, std::ostream* os) { *os << c.name; }

class SchoolMealShapes : public EndpointTest, public ::testing::WithParamInterface<BadArticle> {};

TEST_P(SchoolMealShapes, FailTheWholeCall) {
  J article = J::parse(kArticle);
  article[GetParam().member] = J::parse(GetParam().value);
  J body = {{"groupcode", "12"}, {"meal_articles", J::array({article})}};
  server.setAnswer("/get_meal_articles_v2", FakeAnswer::json(QByteArray::fromStdString(body.dump())));
  HttpHelper helper;
  auto out = test::run(helper.getMealArticles("7", "12", "20240304"));
  ASSERT_TRUE(out->error) << "no error";
  EXPECT_NE(out->error->find(GetParam().error), std::string::npos) << *out->error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SchoolMealShapes,
    ::testing::Values(
        BadArticle{"NumberAmongPhotos", "override_images", R"("[{\"code\":\"i1\"}, 5]")",
                   "Invalid item type"},
        BadArticle{"LinksNotAList", "override_links", R"("{\"url\":\"a\"}")", "Invalid item type"},
        BadArticle{"EmptyMenuText", "override_menu", R"("")", "FormatException"},
        BadArticle{"MenuNotText", "override_nut", R"({"a": 1})", "JSON text"},
        BadArticle{"ReactionsAsText", "emotion", R"("[]")", "list"},
        BadArticle{"ReactionInfoNotText", "emotion", R"([{"emotioninfo": []}])", "emotioninfo"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(SchoolMeals, FailedCallIsLoggedInFullAndEmpty) {
  server.setAnswer("/get_meal_articles_v2", FakeAnswer::json(R"({"error":"x"})", 500));
  HttpHelper helper;
  auto out = test::run(helper.getMealArticles("7", "12", "20240304"));
  ASSERT_TRUE(out->value);
  EXPECT_TRUE(out->value->isEmpty());
  EXPECT_TRUE(reportLines().contains(
      R"([DEBUG] ERROR: HttpHelp.getMealArticles() [500] requestBody: {sendercode: 7, usercode: 7, groupcode: 12, )"
      R"(datetime: 20240304, modifydate: } response.body: {"error":"x"})"))
      << report().toStdString();

  // A 200 answer that is not JSON reaches the caller as an error.
  server.setAnswer("/get_meal_articles_v2", FakeAnswer::text("<html>", 200));
  auto bad = test::run(helper.getMealArticles("7", "12", "20240304"));
  EXPECT_TRUE(bad->error);
}

TEST_F(SchoolMeals, StoringPhotosSendsSixteenFieldsAndSkipsArticleZero) {
  server.setAnswer("/set_meal_article", FakeAnswer::json(R"([
      {"message": "ok", "articlecode": "0", "usercode": "7"},
      {"message": "ok", "articlecode": 44, "usercode": 7, "groupcode": 12, "mealcode": 900, "description": "",
       "override_images": "[{\"code\":\"p\"}]", "state": "Y", "modifydate": "2024-03-04 10:00:00"}])"));
  HttpHelper helper;
  auto out = test::run(helper.setMealArticle("12", "7", "900", "44", R"([{"code":"p"}])"));
  ASSERT_TRUE(out->value) << out->error.value_or("");
  ASSERT_EQ(out->value->size(), 1);
  const auto fields = formFields(server.lastRequest());
  EXPECT_EQ(names(fields),
            (QStringList{"method", "editor", "usercode", "articlecode", "groupcode", "mealcode",
                         "description", "override_menu", "override_org", "override_cal", "override_nut",
                         "override_images", "override_files", "override_links", "tag", "state"}));
  EXPECT_EQ(field(fields, "method"), "modify");
  EXPECT_EQ(field(fields, "editor"), "7");
  EXPECT_EQ(field(fields, "override_images"), R"([{"code":"p"}])");
  EXPECT_EQ(field(fields, "state"), "Y");

  const J& map = out->value->front();
  EXPECT_EQ(keys(map),
            (QStringList{"message", "articlecode", "usercode", "groupcode", "mealcode", "description",
                         "override_menu", "override_org", "override_cal", "override_nut", "override_images",
                         "override_files", "override_links", "tags", "state", "modifydate"}));
  EXPECT_EQ(map["articlecode"], "44");
  EXPECT_EQ(map["groupcode"], "12");
  EXPECT_EQ(map["override_images"], R"([{"code":"p"}])");  // unchanged text
}

TEST_F(SchoolMeals, StoringForNobodySendsNothing) {
  HttpHelper helper;
  auto out = test::run(helper.setMealArticle("12", "0", "900", "44", "null"));
  ASSERT_TRUE(out->value);
  EXPECT_TRUE(out->value->isEmpty());
  EXPECT_EQ(server.requestCount(), 0);
}

class SchoolTimetables : public EndpointTest {};

TEST_F(SchoolTimetables, SendsTheKoreanWallClockDateAndReadsEntries) {
  server.setAnswer("/get_timetables", FakeAnswer::json(R"({"groupcode": 12, "time_tables": [
      {"time_table_code": 5, "groupcode": 12, "school_year": 2024, "sem": 1, "all_ti_ymd": "20240305",
       "grade": 2, "class_n": 3, "dept": null, "subject": "수학", "per": 1, "day_night": "주간", "week": 2,
       "tags": "", "state": "Y", "insertdate": "x", "modifydate": "y", "extra": 1}]})"));
  HttpHelper helper;
  auto out = test::run(helper.getTimetables("7", "12", "2024", "2024-03-04 15:00:00.000Z"));
  ASSERT_TRUE(out->value) << out->error.value_or("");
  const auto fields = formFields(server.lastRequest());
  EXPECT_EQ(names(fields),
            (QStringList{"sendercode", "usercode", "groupcode", "schoolyear", "datetime", "modifydate"}));
  EXPECT_EQ(field(fields, "datetime"), "2024-03-05 00:00:00.000Z");
  ASSERT_EQ(out->value->size(), 1);
  const J& entry = out->value->front();
  EXPECT_EQ(keys(entry), (QStringList{"time_table_code", "groupcode", "school_year", "sem", "all_ti_ymd",
                                      "grade", "class_n", "dept", "subject", "per", "day_night", "week",
                                      "tags", "state", "insertdate", "modifydate"}));
  EXPECT_EQ(entry["grade"], "2");
  EXPECT_EQ(entry["dept"], "null");
  EXPECT_EQ(entry["school_year"], "2024");
}

TEST_F(SchoolTimetables, EmptyDateIsSentEmptyAndABadDateFails) {
  server.setAnswer("/get_timetables", FakeAnswer::json(R"({"groupcode": "12", "time_tables": []})"));
  HttpHelper helper;
  auto out = test::run(helper.getTimetables("7", "12", "2024", ""));
  ASSERT_TRUE(out->value);
  EXPECT_TRUE(out->value->isEmpty());
  EXPECT_EQ(field(formFields(server.lastRequest()), "datetime"), "");

  auto bad = test::run(helper.getTimetables("7", "12", "2024", "not a date"));
  EXPECT_TRUE(bad->error);
  EXPECT_EQ(server.requestCount(), 1);  // nothing sent for the bad date
}

TEST_F(SchoolTimetables, TeacherTimetablesDecodeTheFirstContext) {
  server.queueAnswer("/get_teachertimetables", FakeAnswer::json(R"([])"));
  server.queueAnswer(
      "/get_teachertimetables",
      FakeAnswer::json(R"([{"context": "{\"z\": 1, \"a\": {\"b\": [2]}}"}, {"context": "{}"}])"));
  HttpHelper helper;
  auto none = test::run(helper.getTeacherTimetables("7", "12", "2024"));
  ASSERT_TRUE(none->value);
  EXPECT_TRUE(none->value->isEmpty());
  EXPECT_FALSE(reportHas("ERROR"));

  auto out = test::run(helper.getTeacherTimetables("7", "12", "2024"));
  ASSERT_TRUE(out->value) << out->error.value_or("");
  ASSERT_EQ(out->value->size(), 1);
  EXPECT_EQ(keys(out->value->front()), (QStringList{"z", "a"}));
  EXPECT_EQ(out->value->front()["a"]["b"][0], 2);

  const auto fields = formFields(server.lastRequest());
  EXPECT_EQ(names(fields), (QStringList{"sendercode", "method", "usercode", "groupcode", "schoolyear", "sem",
                                        "datetime", "modifydate"}));
  EXPECT_EQ(field(fields, "method"), "request");
  EXPECT_EQ(field(fields, "sem"), "1");
}

}  // namespace
}  // namespace tixo::api
