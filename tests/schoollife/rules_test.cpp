// The school-life rules without a screen: weeks and request texts, the
// viewer's class, a class's week by period, the teacher timetable, dishes
// and their allergens, the article's texts, photos and hearts, who is a
// meal admin, and what the interface holder keeps per group.

#include "schoollife_fixture.h"

#include "foundation/json_write.h"
#include "foundation/labels_locale.h"
#include "schoollife/meal_rules.h"
#include "schoollife/timetable_rules.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

using namespace schoollife_test;
using namespace tixo::schoollife;
using tixo::Json;

// The period is stored as text, while grade and class number go in exactly as written, so a test
// can pass "03" or "02" and check that padded numbers still match.
Json entry(const char* grade, const char* classNumber, int period, const char* subject) {
  return Json{
      {"grade", grade}, {"class_n", classNumber}, {"per", std::to_string(period)}, {"subject", subject}};
}

TEST(TimetableRules, WeeksBeginOnMondayAndDaysAreAskedAtTheirLocalMidnight) {
  // 5 March 2024 is a Tuesday, so its Monday is one day back. A Monday maps to itself and a Sunday
  // goes back six days, which makes Sunday the last day of its week and not the first of the next.
  EXPECT_EQ(mondayOf(QDate(2024, 3, 5)), QDate(2024, 3, 4));
  EXPECT_EQ(mondayOf(QDate(2024, 3, 4)), QDate(2024, 3, 4));
  EXPECT_EQ(mondayOf(QDate(2024, 3, 10)), QDate(2024, 3, 4));  // a Sunday
  EXPECT_EQ(schoolDaysOf(QDate(2024, 3, 4)),
            (QList<QDate>{QDate(2024, 3, 4), QDate(2024, 3, 5), QDate(2024, 3, 6), QDate(2024, 3, 7),
                          QDate(2024, 3, 8)}));
  // The tests run in Seoul (UTC+9).
  EXPECT_EQ(localMidnightUtcText(QDate(2024, 3, 5)), QStringLiteral("2024-03-04 15:00:00.000Z"));
  // The range runs from Monday to Friday. In leap year 2024 four days after 26 February is 1
  // March, so the two ends fall in different months.
  EXPECT_EQ(weekRangeText(QDate(2024, 2, 26)), QStringLiteral("2월 26일 ~ 3월 1일"));
}

TEST(TimetableRules, TheViewersClass) {
  // Codes 11 and 13 are students (type "2") of 1-4 and 2-3. Code 12 is a teacher (type "1") with
  // homeroom 3-1 and must not count as a guardian's child. In the list 99, 12, 13, 11 the first is
  // unknown and the second a teacher, so 13 decides and the answer is 2-3, not 1-4.
  QHash<QString, UserPtr> pool{
      {QStringLiteral("11"), member(QStringLiteral("11"), QStringLiteral("2"), "1", "4")},
      {QStringLiteral("12"), member(QStringLiteral("12"), QStringLiteral("1"), "3", "1")},
      {QStringLiteral("13"), member(QStringLiteral("13"), QStringLiteral("2"), "2", "3")}};
  // QHash::value answers a default-constructed UserPtr for a code it lacks, such as "99", so
  // viewerClass has to step over links it cannot resolve.
  const auto lookup = [&pool](const QString& code) { return pool.value(code); };
  EXPECT_EQ(viewerClass(*member("7", "2", "2", "3"), lookup), (SchoolClass{"2", "3"}));
  EXPECT_EQ(viewerClass(*member("7", "1", "1", "2"), lookup), (SchoolClass{"1", "2"}));  // the homeroom
  EXPECT_FALSE(viewerClass(*member("7", "1"), lookup));                                  // no homeroom
  // The text "null" in the grade counts as no grade, so there is no class even though the class
  // number is filled in.
  EXPECT_FALSE(viewerClass(*member("7", "2", "null", "3"), lookup));
  // A guardian sees the first linked member who is a student.
  EXPECT_EQ(viewerClass(*member("8", "3", "", "", {"99", "12", "13", "11"}), lookup),
            (SchoolClass{"2", "3"}));
  // The only linked member is a teacher. Her homeroom is not handed on to the guardian.
  EXPECT_FALSE(viewerClass(*member("8", "3", "", "", {"12"}), lookup));
  EXPECT_FALSE(viewerClass(*member("8", "3"), lookup));
}

TEST(TimetableRules, AClassesWeekByPeriodLeavesOtherClassesOut) {
  // The entries are out of period order on purpose. For class 2-3 they leave 국어 in period 1, 수학 in
  // period 2 (class "03") and 체육 in period 4 (grade "02"). 수학 of 2-1 and 과학 of 3-3 are dropped, so
  // period 3 stays an empty text and keeps 체육 in fourth place.
  const QList<Json> monday{entry("2", "1", 1, "수학"), entry("2", "03", 2, "수학"),
                           entry("2", "3", 1, "국어"), entry("02", "3", 4, "체육"),
                           entry("3", "3", 3, "과학")};
  const QList<Json> tuesday{entry("2", "3", 1, "과학")};
  // Only two days of entries are given. The week still has a list for each school day, and the
  // days without entries are empty.
  const TimetableWeek week = weekOf(QDate(2024, 3, 4), {monday, tuesday}, SchoolClass{"2", "3"});
  ASSERT_EQ(week.days.size(), kSchoolDays);
  EXPECT_EQ(week.days[0], (QStringList{"국어", "수학", "", "체육"}));
  EXPECT_EQ(week.days[1], QStringList{"과학"});
  EXPECT_TRUE(week.days[4].isEmpty());
  // The number of periods is that of the longest day: Monday has 4 and Tuesday 1.
  EXPECT_EQ(week.periods(), 4);
  EXPECT_EQ(week.subject(0, 3), QStringLiteral("체육"));
  // Wednesday has no periods at all, so asking for its first one answers an empty text instead of
  // reading past the list.
  EXPECT_EQ(week.subject(2, 0), QString());
  EXPECT_TRUE(sameNumber(QStringLiteral("03"), QStringLiteral("3")));
  EXPECT_FALSE(sameNumber(QStringLiteral("3"), QStringLiteral("4")));
}

TEST(TimetableRules, TheTeacherTimetableAsTheServiceLaysItOut) {
  // "week" is the day number counted from Monday as 1, so 2 lands at index 1 and 1 at index 0
  // whatever order they arrive in. Day 9 is outside the school week and "odd" is not an object;
  // both are skipped without spoiling the other days.
  const Json map = Json::parse(R"({"teacher": "7", "days": [
    {"week": 2, "periods": [{"subject": "국어", "class": "2-3"}, {"subject": "국어", "class": "2-1"}]},
    {"week": 1, "periods": [{"subject": "국어", "class": "1-1"}]},
    {"week": 9, "periods": [{"subject": "x", "class": "y"}]}, "odd"]})");
  const QList<QList<TeacherSlot>> days = teacherDays(map);
  ASSERT_EQ(days.size(), kSchoolDays);
  EXPECT_EQ(days[0], (QList<TeacherSlot>{{"국어", "1-1"}}));
  EXPECT_EQ(days[1], (QList<TeacherSlot>{{"국어", "2-3"}, {"국어", "2-1"}}));
  EXPECT_TRUE(days[4].isEmpty());
  // An empty or absent "days" gives an empty list, not five empty days, so a caller can tell no
  // timetable from a week without lessons.
  EXPECT_TRUE(teacherDays(Json{{"days", Json::array()}}).isEmpty());
  EXPECT_TRUE(teacherDays(Json::object()).isEmpty());
}

TEST(TimetableRules, TheClassListIsKeptPerGroupForItsWeekAndClass) {
  QList<Json> buffer;
  TimetableWeek week;
  week.monday = QDate(2024, 3, 4);
  // The empty days in the middle hold their places; without them Friday's 영어 would not come back
  // at index 4.
  week.days = {{"국어", "수학"}, {}, {}, {}, {"영어"}};
  keepClassInfo(buffer, classInfoEntry("3", SchoolClass{"2", "3"}, week));
  keepClassInfo(buffer, classInfoEntry("4", SchoolClass{"1", "1"}, week));
  week.days[0] = {"체육"};
  keepClassInfo(buffer, classInfoEntry("3", SchoolClass{"2", "3"}, week));  // replaces the group's entry
  // Three entries were kept but two remain, because the second one for group 3 took the place of
  // the first.
  ASSERT_EQ(buffer.size(), 2);
  const auto kept = bufferedWeek(buffer, "3", SchoolClass{"2", "3"}, QDate(2024, 3, 4));
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->days[0], QStringList{"체육"});
  EXPECT_EQ(kept->days[4], QStringList{"영어"});
  // A kept week is found only when group, class and Monday all match. These three lookups change
  // one of them at a time: the next week, another class, another group.
  EXPECT_FALSE(bufferedWeek(buffer, "3", SchoolClass{"2", "3"}, QDate(2024, 3, 11)));
  EXPECT_FALSE(bufferedWeek(buffer, "3", SchoolClass{"2", "1"}, QDate(2024, 3, 4)));
  EXPECT_FALSE(bufferedWeek(buffer, "5", SchoolClass{"2", "3"}, QDate(2024, 3, 4)));
  // The replacement stays in the old entry's position. Had it been removed and appended, group 4
  // would now come first.
  EXPECT_EQ(tixo::valueText(buffer[0], "groupcode"), QStringLiteral("3"));
}

// One row of the dish table: the raw menu text and the name and allergen numbers expected from it.
// The row's name becomes part of the test name, so it must be unique and use only letters, digits
// and underscores.
struct DishCase {
  const char* name;
  const char* text;
  const char* dish;
  QList<int> allergens;
};

// The case as its test name shows it.
void PrintTo(const DishCase& c, std::ostream* os) { *os << c.name; }

class Dishes : public ::testing::TestWithParam<DishCase> {};

// The Korean texts are held as plain char pointers, so both sides are decoded as UTF-8 before they
// are compared.
TEST_P(Dishes, KeepTheirAllergenNumbersApartFromTheName) {
  const DishCase& c = GetParam();
  const Dish dish = dishOf(QString::fromUtf8(c.text));
  EXPECT_EQ(dish.name, QString::fromUtf8(c.dish));
  EXPECT_EQ(dish.allergens, c.allergens);
}

// A number counts as an allergen when dots mark it as one. "우유 2" has no dot and stays whole,
// while the 6 in "카레(2.5.6)" counts as the end of a dotted run. A repeated number is listed once,
// and a text of numbers alone remains the name, so the dish still has something to show.
INSTANTIATE_TEST_SUITE_P(Cases, Dishes,
                         ::testing::Values(DishCase{"Bare", "제육볶음5.6.10.13.", "제육볶음", {5, 6, 10, 13}},
                                           DishCase{"InParentheses", "미역국(5.6.)", "미역국", {5, 6}},
                                           DishCase{"WithABlank", "배추김치 9.", "배추김치", {9}},
                                           DishCase{"WithoutTheLastDot", "우유 2", "우유 2", {}},
                                           DishCase{"LastNumberWithoutDot", "카레(2.5.6)", "카레", {2, 5, 6}},
                                           DishCase{"RepeatedNumberOnce", "만두1.1.5.", "만두", {1, 5}},
                                           DishCase{"NoNumbers", "현미밥", "현미밥", {}},
                                           DishCase{"OnlyNumbersStayAName", "5.6.", "5.6.", {}},
                                           DishCase{"BlanksAround", "  된장찌개5.6.  ", "된장찌개", {5, 6}}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(MealRules, TheMenuComesAsAListOrAsLinesOfOneText) {
  // The empty text at the end of the list gives no dish.
  EXPECT_EQ(dishesOf(Json::array({"현미밥", "미역국(5.6.)", ""})),
            (QList<Dish>{{"현미밥", {}}, {"미역국", {5, 6}}}));
  // The one text is split at line breaks and at br tags in either letter case, and the newline at
  // the end adds no empty dish.
  EXPECT_EQ(dishesOf(Json("현미밥<br/>미역국5.6.<BR>김치9.\n")),
            (QList<Dish>{{"현미밥", {}}, {"미역국", {5, 6}}, {"김치", {9}}}));
  EXPECT_TRUE(dishesOf(Json(nullptr)).isEmpty());
  // The legend merges the numbers of all the dishes: 5, 6, 10, then 5, 6, then 9 become 5, 6, 9,
  // 10, each once and in rising order.
  const QList<Dish> dishes = dishesOf(Json::array({"제육볶음5.6.10.", "미역국(5.6.)", "김치9."}));
  EXPECT_EQ(allergenLegend(dishes), QStringLiteral("5 대두 · 6 밀 · 9 새우 · 10 돼지고기"));
  EXPECT_EQ(allergenName(1), QStringLiteral("난류"));
  EXPECT_EQ(allergenName(19), QStringLiteral("잣"));
  EXPECT_EQ(allergenName(20), QString());
  // A number without a name is shown as the bare number, so the legend does not lose an allergen
  // it cannot name.
  EXPECT_EQ(allergenLegend({{"x", {42}}}), QStringLiteral("42"));
}

TEST(MealRules, OriginsCaloriesAndNutritionAsText) {
  // The pairs read in the order they were written, not sorted by key; sorting would put 배추 before
  // 쌀. The nutrition text below depends on the same order.
  EXPECT_EQ(originText(Json{{"쌀", "국내산"}, {"배추", "국내산"}}),
            QStringLiteral("쌀 국내산 · 배추 국내산"));
  // Items of a list already carry their own colon and are only joined. In a single text the br tag
  // becomes a comma instead.
  EXPECT_EQ(originText(Json::array({"쌀 : 국내산", "돼지고기 : 국내산"})),
            QStringLiteral("쌀 : 국내산 · 돼지고기 : 국내산"));
  EXPECT_EQ(originText(Json("쌀 : 국내산<br/>김치 : 국내산")), QStringLiteral("쌀 : 국내산, 김치 : 국내산"));
  EXPECT_EQ(originText(Json(nullptr)), QString());
  // A number is written as briefly as it can be, so 700 gets no decimals. A text keeps its own
  // form, "689.0" included, and the unit is added only if the text does not have it yet in
  // whatever letter case.
  EXPECT_EQ(calorieText(Json(712.4)), QStringLiteral("712.4 kcal"));
  EXPECT_EQ(calorieText(Json(700)), QStringLiteral("700 kcal"));
  EXPECT_EQ(calorieText(Json("689.0")), QStringLiteral("689.0 kcal"));
  EXPECT_EQ(calorieText(Json("689.0 Kcal")), QStringLiteral("689.0 Kcal"));
  EXPECT_EQ(calorieText(Json(nullptr)), QString());
  EXPECT_EQ(nutritionText(Json{{"탄수화물(g)", 98.2}, {"단백질(g)", 31.5}}),
            QStringLiteral("탄수화물(g) 98.2 · 단백질(g) 31.5"));
}

TEST(MealRules, AnArticleWithoutACodeOfItsOwnTakesNoHeart) {
  // Each of these values stands for no code, the single blank included.
  for (const char* code : {"0", "null", "", " "}) {
    EXPECT_EQ(articleCodeOf(Json{{"meal_articlecode", code}}), QString()) << code;
    EXPECT_EQ(heartsOf(Json{{"meal_articlecode", code}}, {}, "7").count, 0);
  }
  EXPECT_EQ(articleCodeOf(Json{{"meal_articlecode", "31"}}), QStringLiteral("31"));
  // The code may come as a number or as text; both give the same text.
  EXPECT_EQ(articleCodeOf(Json{{"meal_articlecode", 31}}), QStringLiteral("31"));
}

TEST(MealRules, PhotosAreShownAsMealThumbnailsAndOpenAsMealPictures) {
  // Of four entries one has a null file name and one has none at all. Both are left out, and the
  // other two keep their order.
  const Json article{
      {"override_images", Json::array({Json{{"filename", "abc.png"}}, Json{{"filename", nullptr}},
                                       Json{{"content_type", "IMAGE"}}, Json{{"filename", "d.jpg"}}})}};
  const QList<MealPhoto> photos = photosOf(article);
  ASSERT_EQ(photos.size(), 2);
  EXPECT_EQ(photos[0].code, QStringLiteral("abc.png"));
  EXPECT_TRUE(photos[0].thumbAddress.endsWith(QStringLiteral("/getimage?type=meal_thumb&code=abc.png")));
  EXPECT_TRUE(photos[0].pictureAddress.endsWith(QStringLiteral("/getimage?type=meal&code=abc.png")));
  // A value that is not a list means no photos.
  EXPECT_TRUE(photosOf(Json{{"override_images", "x"}}).isEmpty());
  // Added photos follow the ones stored.
  const QString photosText =
      photosAfterAdding(Json{{"override_images", Json::array({Json{{"filename", "a.png"}}})}},
                        {Json{{"content_type", "IMAGE"}, {"filename", "b.png"}}});
  // The stored entry and the added one are written whole and unchanged, with their keys in their
  // own order.
  EXPECT_EQ(photosText,
            QStringLiteral(R"([{"filename":"a.png"},{"content_type":"IMAGE","filename":"b.png"}])"));
  EXPECT_EQ(photosAfterAdding(Json::object(), {Json{{"filename", "b.png"}}}),
            QStringLiteral(R"([{"filename":"b.png"}])"));
}

// The defaults make a live heart on a meal, so a test names only what differs. A del_yn of "Y"
// marks a reaction that was taken back.
EmotionPtr reaction(const char* code, const char* user, const char* parent, const char* del = "N",
                    const char* expression = "heart", const char* type = "SCH_MEAL") {
  return Emotion::fromJson(Json{{"emotioncode", code},
                                {"usercode", user},
                                {"parenttype", type},
                                {"parentcode", parent},
                                {"origincode", ""},
                                {"emotioninfo", Json::array({Json{{"expression", expression}}})},
                                {"del_yn", del}});
}

TEST(MealRules, HeartsAreTheArticlesReactionsWithThePoolsNewerRecordsOverThem) {
  // Reactions 1 and 2 are hearts and 3 is a smile, so the count is 2, and the viewer 7 owns
  // reaction 1.
  Json article{
      {"meal_articlecode", "31"},
      {"emotion", Json::array({reaction("1", "7", "31")->toJson(), reaction("2", "8", "31")->toJson(),
                               reaction("3", "9", "31", "N", "smile")->toJson()})}};
  Hearts hearts = heartsOf(article, {}, "7");
  EXPECT_EQ(hearts.count, 2);
  EXPECT_TRUE(hearts.mine);
  EXPECT_EQ(hearts.myEmotionCode, QStringLiteral("1"));
  // The pool took the viewer's heart back, and knows one more of another article.
  const QList<EmotionPtr> pool{reaction("1", "7", "31", "Y"), reaction("4", "10", "31"),
                               reaction("5", "11", "32"), reaction("6", "12", "31", "N", "heart", "MSG")};
  // Pool record 1 has the same code as the article's own and replaces it, which removes the
  // viewer's heart. Record 4 adds one. Record 5 belongs to article 32 and record 6 to another
  // parent type, so the sum is 2 - 1 + 1 = 2.
  hearts = heartsOf(article, pool, "7");
  EXPECT_EQ(hearts.count, 2);  // 8 and 10
  EXPECT_FALSE(hearts.mine);
  EXPECT_TRUE(hearts.myEmotionCode.isEmpty());
  EXPECT_EQ(heartInfoText(), QStringLiteral(R"([{"expression":"heart"}])"));
}

TEST(MealRules, MealAdminsByFlagOrByTheirCode) {
  EXPECT_TRUE(isMealAdmin(*school(true), "7"));
  EXPECT_FALSE(isMealAdmin(*school(false), "7"));
  EXPECT_TRUE(isMealAdmin(*school(false, Json{{"meal_admin_codes", Json::array({"5", "7"})}}), "7"));
  // The listed code may be a number; it matches the viewer's text "7".
  EXPECT_TRUE(isMealAdmin(*school(false, Json{{"meal_admin_codes", Json::array({7})}}), "7"));
  EXPECT_TRUE(isMealAdmin(
      *school(false, Json{{"permission_properties", Json{{"meal_admin_codes", Json::array({"7"})}}}}), "7"));
  EXPECT_FALSE(isMealAdmin(*school(false, Json{{"meal_admin_codes", Json::array({"5"})}}), "7"));
  // A viewer code of "0" is no real member, so it gives no rights even when the list contains the
  // same "0".
  EXPECT_FALSE(isMealAdmin(*school(false, Json{{"meal_admin_codes", Json::array({nullptr, "0"})}}), "0"));
  // The codes must be a list. A bare text is not read as one, even when it equals the viewer's
  // code.
  EXPECT_FALSE(isMealAdmin(*school(false, Json{{"meal_admin_codes", "7"}}), "7"));
}

TEST(MealRules, TheSchoolsDayAndTheKeptMeals) {
  // 23:30 UTC is already the next morning in Korea.
  EXPECT_EQ(schoolDayOf(*tixo::DateTime::utc(2024, 3, 4, 23, 30)), QDate(2024, 3, 5));
  // 14:59 UTC is 23:59 in Seoul, the last minute that still belongs to 4 March.
  EXPECT_EQ(schoolDayOf(*tixo::DateTime::utc(2024, 3, 4, 14, 59)), QDate(2024, 3, 4));
  EXPECT_EQ(mealDayText(QDate(2024, 3, 5)), QStringLiteral("20240305"));
  EXPECT_EQ(mealDayLabel(QDate(2024, 3, 5)), QStringLiteral("3월 5일 (화)"));
  QList<Json> buffer;
  // The holder is one shared instance, so entries left by other tests would upset the size checked
  // below.
  VEKO_INTERFACE_INSTANCE().mealDataBuffer.clear();
  VEKO_INTERFACE_INSTANCE().setMealDataBuffer(
      mealBufferEntry("3", QDate(2024, 3, 5), {Json{{"mealcode", "1"}}}));
  VEKO_INTERFACE_INSTANCE().setMealDataBuffer(
      mealBufferEntry("3", QDate(2024, 3, 6), {Json{{"mealcode", "2"}}}));
  buffer = VEKO_INTERFACE_INSTANCE().mealDataBuffer;
  ASSERT_EQ(buffer.size(), 1);  // one entry a group
  // Keeping 6 March for the same group dropped 5 March, so the earlier day is no longer found.
  EXPECT_FALSE(bufferedMeals(buffer, "3", QDate(2024, 3, 5)));
  const auto kept = bufferedMeals(buffer, "3", QDate(2024, 3, 6));
  ASSERT_TRUE(kept);
  EXPECT_EQ(tixo::valueText(kept->first(), "mealcode"), QStringLiteral("2"));
  EXPECT_FALSE(bufferedMeals(buffer, "4", QDate(2024, 3, 6)));
}

}  // namespace

namespace {

TEST(SchoolLifeWords, AnEnglishUserReadsTheDaysAndAllergensInEnglish) {
  // The locale applies to the calls that follow until it is set again, so the labels take no
  // language argument.
  tixo::app_locale::set(tixo::AppLocale{QStringLiteral("en"), QStringLiteral("US")});
  EXPECT_EQ(mealDayLabel(QDate(2024, 3, 5)), QStringLiteral("Tue, Mar 5"));
  // Sunday is the seventh day in Qt's numbering, the far end of the weekday names.
  EXPECT_EQ(mealDayLabel(QDate(2024, 3, 10)), QStringLiteral("Sun, Mar 10"));
  // A second line, where one is needed, starts with the end day.
  EXPECT_EQ(weekRangeText(QDate(2024, 2, 26)), QStringLiteral("Feb\u00a026\u00a0– Mar\u00a01"));
  EXPECT_EQ(shortWeekday(QDate(2024, 3, 4)), QStringLiteral("Mon"));
  EXPECT_EQ(allergenName(1), QStringLiteral("Eggs"));
  EXPECT_EQ(allergenName(19), QStringLiteral("Pine nuts"));
  // The numbers without a name are the same in each language: 20 is empty here as it is in Korean.
  EXPECT_EQ(allergenName(20), QString());
  tixo::app_locale::set(tixo::AppLocale{QStringLiteral("ja"), QStringLiteral("JP")});
  EXPECT_EQ(mealDayLabel(QDate(2024, 3, 5)), QStringLiteral("3月5日 (火)"));
}

}  // namespace
