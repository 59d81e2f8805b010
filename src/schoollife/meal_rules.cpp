/*
 * Turns the loosely typed JSON of meal articles into dishes, texts, photos and heart counts, and
 * builds the JSON that goes back to the server or into the meal buffer. The functions keep nothing
 * between calls but compiled patterns; their wording depends on the current language through the
 * label table. Menu, origins, nutrition and calories can come in several JSON types, so their
 * readers branch on the type and return an empty result for one they don't know. mealBufferEntry
 * and bufferedMeals write and read the same entry and have to change together.
 */
#include "schoollife/meal_rules.h"

#include "foundation/date_format_pattern.h"
#include "foundation/json_write.h"
#include "foundation/labels.h"
#include "models/model_user.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace tixo::schoollife {

namespace {

// The allergens Korean school menus number (the food labelling standard),
// each the label table's key of its name.
const char16_t* const kAllergens[] = {u"난류",   u"우유",   u"메밀",     u"땅콩", u"대두",
                                      u"밀",     u"고등어", u"게",       u"새우", u"돼지고기",
                                      u"복숭아", u"토마토", u"아황산류", u"호두", u"닭고기",
                                      u"쇠고기", u"오징어", u"조개류",   u"잣"};

// Used both to recognise a heart and to post one, so the two can't drift apart.
constexpr char kHeart[] = "heart";
constexpr char kSeparator[] = " · ";

// Codes can arrive as "0" or as the text "null"; both mean that there is none.
bool isBlankCode(const QString& code) {
  const QString t = code.trimmed();
  return t.isEmpty() || t == QLatin1String("0") || t == QLatin1String("null");
}

// "a 1 · b 2" from a map, "a · b" from a list, a text as it is.
QString pairsText(const tixo::Json& value) {
  QStringList parts;
  if (value.is_object()) {
    for (auto it = value.begin(); it != value.end(); ++it) {
      // A key without a value stands alone: {"rice": "local", "salt": ""} gives "rice local ·
      // salt".
      const QString v = tixo::valueText(it.value()).trimmed();
      parts << (v.isEmpty() || v == QLatin1String("null") ? QString::fromStdString(it.key())
                                                          : QString::fromStdString(it.key()) + u' ' + v);
    }
  } else if (value.is_array()) {
    for (const tixo::Json& item : value) {
      // Maps inside a list are flattened by the recursion: [{"a": 1}, {"b": 2}] gives "a 1 · b 2".
      const QString text = item.is_object() ? pairsText(item) : tixo::valueText(item).trimmed();
      if (!text.isEmpty() && text != QLatin1String("null")) parts << text;
    }
  } else if (value.is_string()) {
    return QString::fromStdString(value.get<std::string>())
        .replace(QStringLiteral("<br/>"), QStringLiteral(", "));
  } else if (value.is_number()) {
    return tixo::valueText(value);
  }
  return parts.join(QString::fromUtf8(kSeparator));
}

bool holdsHeart(const QList<EmotionInfoEntry>& info) {
  // One entry with the expression "heart" is enough, whatever else the reaction holds.
  for (const EmotionInfoEntry& entry : info) {
    if (models::model_emotion::infoValue(entry, QStringLiteral("expression")) == QLatin1String(kHeart))
      return true;
  }
  return false;
}

bool codeIn(const tixo::Json& list, const QString& userCode) {
  if (!list.is_array()) return false;
  for (const tixo::Json& code : list) {
    // Compared as text, so a code stored as the number 12 matches the user code "12". Null entries
    // are passed over before the comparison.
    if (!code.is_null() && tixo::valueText(code) == userCode) return true;
  }
  return false;
}

}  // namespace

QDate schoolDayOf(const DateTime& moment) {
  // The moment is moved to the school's offset before its date is taken, so a device in another
  // zone gets the school's day and not its own.
  const DateTime school = moment.atFixedOffset(kSchoolZoneOffset);
  return QDate(school.year(), school.month(), school.day());
}

// The same text asks the server for a day and marks the day in the buffer.
QString mealDayText(const QDate& day) { return day.toString(QStringLiteral("yyyyMMdd")); }

QString dayLanguage() {
  const QString language = currentLangCode();
  if (language == QLatin1String("ko") || language == QLatin1String("ja") || language == QLatin1String("vi"))
    return language;
  // Other languages get the English names of days and months.
  return QStringLiteral("en");
}

// Sunday is 7, and 7 % 7 gives index 0; Wednesday stays at 3.
QString shortWeekday(const QDate& day) {
  // The tables count from Sunday, QDate from Monday (1) to Sunday (7).
  return tixo::date_pattern::symbolsFor(dayLanguage()).shortWeekdays[day.dayOfWeek() % 7];
}

QString withMonthAndDay(QString text, const QDate& day, const QString& suffix) {
  // The suffix lets one text hold several dates: with "2" the places are "{m2}", "{d2}" and
  // "{mon2}". The closing brace is part of the search, so "{m}" never hits "{mon}". The day must
  // be valid, since an invalid QDate has month 0 and would ask for index -1 below.
  text.replace(QStringLiteral("{m") + suffix + u'}', QString::number(day.month()));
  text.replace(QStringLiteral("{d") + suffix + u'}', QString::number(day.day()));
  text.replace(QStringLiteral("{mon") + suffix + u'}',
               tixo::date_pattern::symbolsFor(dayLanguage()).shortMonths[day.month() - 1]);
  return text;
}

QString mealDayLabel(const QDate& day) {
  return withMonthAndDay(getLocalizedLabel(QStringLiteral("meal_day_label")), day)
      .replace(QStringLiteral("{w}"), shortWeekday(day));
}

Dish dishOf(const QString& text) {
  // Splits off a run of numbers at the end of the line, each of one or two digits and joined by
  // dots, with or without brackets. "Soup (5.9.13.)" gives "Soup" and "5.9.13.". At least one dot
  // is needed, so "Milk 200" remains a name as a whole.
  static const QRegularExpression numbers(
      QStringLiteral(R"(^(.*?)[\s(\[]*((?:\d{1,2}\.)+\d{0,2})[)\]]*\s*$)"));
  Dish dish;
  const QString trimmed = text.simplified();
  const QRegularExpressionMatch match = numbers.match(trimmed);
  // A line of numbers alone, such as "5.6.", has no name before them and is kept whole as the
  // name.
  if (!match.hasMatch() || match.captured(1).trimmed().isEmpty()) {
    dish.name = trimmed;
    return dish;
  }
  dish.name = match.captured(1).trimmed();
  for (const QString& part : match.captured(2).split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
    const int n = part.toInt();
    // Zeros and repeats are dropped: "5.5.0.13." gives 5 and 13. Numbers beyond the allergen table
    // are kept.
    if (n > 0 && !dish.allergens.contains(n)) dish.allergens << n;
  }
  return dish;
}

QList<Dish> dishesOf(const tixo::Json& menu) {
  QStringList lines;
  if (menu.is_array()) {
    for (const tixo::Json& item : menu) lines << tixo::valueText(item);
  } else if (menu.is_string()) {
    // Splits at "<br>", "<BR />" and at line ends alike.
    static const QRegularExpression breaks(QStringLiteral(R"(<br\s*/?>|\r?\n)"),
                                           QRegularExpression::CaseInsensitiveOption);
    lines = QString::fromStdString(menu.get<std::string>()).split(breaks);
  }
  QList<Dish> dishes;
  for (const QString& line : lines) {
    // A break at the end of the menu leaves an empty line, which would otherwise become a dish
    // without a name.
    if (line.trimmed().isEmpty() || line.trimmed() == QLatin1String("null")) continue;
    dishes << dishOf(line);
  }
  return dishes;
}

QString allergenName(int number) {
  // The menu's numbers start at 1 and the table's index at 0. A number outside the table, 20 for
  // example, gives an empty name.
  if (number < 1 || number > int(std::size(kAllergens))) return {};
  return getLocalizedLabel(QString::fromUtf16(kAllergens[number - 1]));
}

QString allergenLegend(const QList<Dish>& dishes) {
  QList<int> numbers;
  for (const Dish& dish : dishes)
    for (int n : dish.allergens)
      if (!numbers.contains(n)) numbers << n;
  // Numbers are gathered in the order of the dishes, so they are sorted for the legend. Dishes
  // with 5, 1 and 5, 20 give the numbers 1, 5 and 20, each once.
  std::sort(numbers.begin(), numbers.end());
  QStringList parts;
  for (int n : numbers) {
    const QString name = allergenName(n);
    // A number without a name is still listed on its own and not hidden from the reader.
    parts << (name.isEmpty() ? QString::number(n) : QString::number(n) + u' ' + name);
  }
  return parts.join(QString::fromUtf8(kSeparator));
}

QString originText(const tixo::Json& origins) { return pairsText(origins); }

QString calorieText(const tixo::Json& calories) {
  if (calories.is_number()) return tixo::valueText(calories) + QStringLiteral(" kcal");
  const QString text =
      calories.is_string() ? QString::fromStdString(calories.get<std::string>()).trimmed() : QString();
  bool numeric = false;
  text.toDouble(&numeric);
  // The unit is added only to a bare number: "650.4" becomes "650.4 kcal", while "650 kcal" and an
  // empty text stay as they are.
  return numeric ? text + QStringLiteral(" kcal") : text;
}

QString nutritionText(const tixo::Json& nutrition) { return pairsText(nutrition); }

QString articleCodeOf(const tixo::Json& article) {
  const QString code = tixo::valueText(article, "meal_articlecode");
  // An empty result is the sign for an article that takes no heart: the card disables its button
  // and heartsOf returns zero.
  return isBlankCode(code) ? QString() : code.trimmed();
}

QList<MealPhoto> photosOf(const tixo::Json& article) {
  QList<MealPhoto> out;
  const auto images = article.find("override_images");
  if (images == article.end() || !images->is_array()) return out;
  for (const tixo::Json& image : *images) {
    if (!image.is_object()) continue;
    const QString code = tixo::valueText(image, "filename").trimmed();
    // Without a code there is no address to build, so the entry is skipped.
    if (code.isEmpty() || code == QLatin1String("null")) continue;
    out << MealPhoto{code, models::model_user::imageAddress(QStringLiteral("meal_thumb"), code),
                     models::model_user::imageAddress(QStringLiteral("meal"), code)};
  }
  return out;
}

QString photosAfterAdding(const tixo::Json& article, const QList<tixo::Json>& uploaded) {
  tixo::Json list = tixo::Json::array();
  const auto images = article.find("override_images");
  if (images != article.end() && images->is_array()) {
    // Keeps every entry that is an object, even one photosOf would skip, and passes it on with all
    // its fields. When the article has no list, the result holds just the uploads.
    for (const tixo::Json& image : *images)
      if (image.is_object()) list.push_back(image);
  }
  for (const tixo::Json& entry : uploaded) list.push_back(entry);
  return QString::fromStdString(tixo::jsonText(list));
}

Hearts heartsOf(const tixo::Json& article, const QList<EmotionPtr>& pool, const QString& myUserCode) {
  const QString code = articleCodeOf(article);
  Hearts hearts;
  if (code.isEmpty()) return hearts;
  // By reaction code: the pool's record is newer than the article's.
  QList<EmotionPtr> reactions;
  QHash<QString, qsizetype> byCode;
  const auto listed = article.find("emotion");
  if (listed != article.end() && listed->is_array()) {
    for (const tixo::Json& map : *listed) {
      if (!map.is_object()) continue;
      try {
        EmotionPtr e = Emotion::fromJson(map);
        // Remembers the place in reactions, so that a pool record with the same code can replace
        // this one below.
        byCode.insert(e->emotioncode, reactions.size());
        reactions << e;
      } catch (const std::exception&) {
        continue;  // a reaction that does not read is no heart
      }
    }
  }
  for (const EmotionPtr& e : pool) {
    // The pool also holds reactions to other things, so both the kind and the article's code have
    // to match.
    if (!e || e->parenttype != QLatin1String("SCH_MEAL") || e->parentcode != code) continue;
    if (const auto at = byCode.constFind(e->emotioncode); at != byCode.constEnd()) {
      // Replaced and not added: if the article still lists a heart that the pool knows as deleted,
      // the deleted record wins and isn't counted.
      reactions[*at] = e;
    } else {
      byCode.insert(e->emotioncode, reactions.size());
      reactions << e;
    }
  }
  QSet<QString> users;
  for (const EmotionPtr& e : std::as_const(reactions)) {
    // Tested before the member is noted in users, so a deleted heart doesn't block a later live
    // one of the same member.
    if (e->isDeleted() || !holdsHeart(e->emotioninfo)) continue;
    if (users.contains(e->usercode)) continue;  // one heart a member
    users.insert(e->usercode);
    ++hearts.count;
    if (e->usercode == myUserCode) {
      hearts.mine = true;
      // toggleHeart needs this code to take the heart back.
      hearts.myEmotionCode = e->emotioncode;
    }
  }
  return hearts;
}

QString heartInfoText() {
  // Gives a list with one map, [{"expression":"heart"}].
  return QString::fromStdString(tixo::jsonText(tixo::Json::array({tixo::Json{{"expression", kHeart}}})));
}

bool isMealAdmin(const GroupMain& group, const QString& userCode) {
  // The group's own flag settles it without looking at the user code. Otherwise the code has to be
  // in "meal_admin_codes", either directly in the properties or one level deeper under
  // "permission_properties".
  if (group.isMealAdmin) return true;
  // Keeps the "0" of a user who isn't loaded from matching a stray 0 in a list.
  if (isBlankCode(userCode)) return false;
  const tixo::Json& properties = group.permission_properties;
  if (!properties.is_object()) return false;
  if (const auto codes = properties.find("meal_admin_codes");
      codes != properties.end() && codeIn(*codes, userCode))
    return true;
  const auto nested = properties.find("permission_properties");
  if (nested == properties.end() || !nested->is_object()) return false;
  const auto codes = nested->find("meal_admin_codes");
  return codes != nested->end() && codeIn(*codes, userCode);
}

tixo::Json mealBufferEntry(const QString& groupCode, const QDate& day, const QList<tixo::Json>& articles) {
  tixo::Json data = tixo::Json::array();
  for (const tixo::Json& article : articles) data.push_back(article);
  return tixo::Json{{"groupcode", groupCode.toStdString()},
                    {"day", mealDayText(day).toStdString()},
                    {"data", std::move(data)}};
}

std::optional<QList<tixo::Json>> bufferedMeals(const QList<tixo::Json>& buffer, const QString& groupCode,
                                               const QDate& day) {
  for (const tixo::Json& entry : buffer) {
    if (tixo::valueText(entry, "groupcode") != groupCode) continue;
    // The first entry of the group decides. If it is for another day the search ends, so the
    // buffer is expected to hold one day per group.
    if (tixo::valueText(entry, "day") != mealDayText(day)) return std::nullopt;
    const auto data = entry.find("data");
    if (data == entry.end() || !data->is_array()) return std::nullopt;
    // A day stored without meals comes back as an empty list and not as nullopt: startLoad then
    // shows the page for no meals at once, while load doesn't count it as meals worth keeping.
    QList<tixo::Json> out;
    for (const tixo::Json& article : *data) out << article;
    return out;
  }
  return std::nullopt;
}

}  // namespace tixo::schoollife
