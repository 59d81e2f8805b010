#pragma once
// The meal list's rules without a screen: the school's today, the request
// text of a day, a dish's name apart from its allergen numbers, the texts
// of origins, calories and nutrition, the photos and the hearts of an
// article, who may add photos, and the meals kept per group in the
// interface holder.
//
// A meal article is the map HttpHelper::getMealArticles answers
// (meal_articlecode, description, mealcode, override_menu, override_org,
// override_cal, override_nut, override_images, emotion, ...).

#include "foundation/date_time.h"
#include "foundation/json.h"
#include "models/model_emotion.h"
#include "models/model_group.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace tixo::schoollife {

// Korean schools keep their days in Korean time, wherever the viewer is.
inline constexpr std::chrono::seconds kSchoolZoneOffset{9 * 3600};

// The school's calendar day at that moment.
QDate schoolDayOf(const DateTime& moment);
// "yyyyMMdd", what the meal request takes for a day.
QString mealDayText(const QDate& day);
// The language the school-life pages write their days in: the user's for ko,
// ja and vi, English for every other.
QString dayLanguage();
// The day's short weekday name in that language ("화" / "Tue").
QString shortWeekday(const QDate& day);
// A day's month and day in that language, for {m} and {d} of a label
// ({mon}: the short month name).
QString withMonthAndDay(QString text, const QDate& day, const QString& suffix = QString());
// "3월 5일 (화)" / "Tue, Mar 5".
QString mealDayLabel(const QDate& day);

// A dish of the menu: its name and the allergen numbers written after it
// ("제육볶음5.6.10.13." and "제육볶음(5.6.10.13.)" are "제육볶음" with 5, 6,
// 10 and 13).
struct Dish {
  QString name;
  QList<int> allergens;
  friend bool operator==(const Dish&, const Dish&) = default;
};
Dish dishOf(const QString& text);
// The dishes of an article's menu: a list of texts, or one text with its
// dishes on lines of their own ("<br/>" or line breaks).
QList<Dish> dishesOf(const tixo::Json& menu);

// The allergen of a number in the user's language (1 난류 / Eggs ... 19 잣 /
// Pine nuts), empty for an unknown one.
QString allergenName(int number);
// The allergens the dishes name, each once, by number: "5 대두 · 6 밀".
QString allergenLegend(const QList<Dish>& dishes);

// "쌀 국내산 · 배추 국내산" from a map, a list of texts, or a text.
QString originText(const tixo::Json& origins);
// "712.4 kcal" from a number or a numeric text; another text as it is.
QString calorieText(const tixo::Json& calories);
// "탄수화물(g) 98.2 · 단백질(g) 31.5" as for origins.
QString nutritionText(const tixo::Json& nutrition);

// The article's code, or empty when the article has none of its own yet
// ("0", "null", ""): hearts go nowhere without one.
QString articleCodeOf(const tixo::Json& article);

struct MealPhoto {
  QString code;            // the stored file's name
  QString thumbAddress;    // "meal_thumb"
  QString pictureAddress;  // "meal"
  friend bool operator==(const MealPhoto&, const MealPhoto&) = default;
};
// The article's photos (override_images entries that name a stored file).
QList<MealPhoto> photosOf(const tixo::Json& article);
// The photos stored after adding the uploaded ones: the article's own
// entries, then the upload's answer, as the JSON text set_meal_article takes.
QString photosAfterAdding(const tixo::Json& article, const QList<tixo::Json>& uploaded);

// The hearts of an article: its reactions (the article's list, with the
// newer records of the reaction pool laid over them by code) that are live
// and hold "heart".
struct Hearts {
  int count = 0;
  bool mine = false;
  QString myEmotionCode;  // the viewer's heart, when there is one
};
Hearts heartsOf(const tixo::Json& article, const QList<EmotionPtr>& pool, const QString& myUserCode);
// The emotioninfo text of a heart.
QString heartInfoText();

// Whether the user may add and take away meal photos: the group marks the
// member as meal admin, or its "meal_admin_codes" hold the user's code.
bool isMealAdmin(const GroupMain& group, const QString& userCode);

// The meals kept per group in mealDataBuffer: {"groupcode", "day":
// "yyyyMMdd", "data": [articles]}.
tixo::Json mealBufferEntry(const QString& groupCode, const QDate& day, const QList<tixo::Json>& articles);
// The group's kept meals of that day, when the buffer holds them.
std::optional<QList<tixo::Json>> bufferedMeals(const QList<tixo::Json>& buffer, const QString& groupCode,
                                               const QDate& day);

}  // namespace tixo::schoollife
