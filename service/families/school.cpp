/*
 * Answers the school routes (meals, timetables, page and document texts) and holds the school_wire
 * helpers, which the schedules handlers use as well to read bodies, convert times and name the
 * caller. Menus and timetables come from constant tables picked by weekday; of a meal only its
 * article row, with photos and author, is stored. Reading a meal creates that row if needed, and
 * storing photos updates the same row, so its articlecode stays the key for reactions.
 * Registration sets the zone for marks and migrates the table before it adds the routes.
 */
#include "families/school.h"

#include "families/accounts.h"
#include "families/callers.h"
#include "families/reactions.h"
#include "foundation/json_write.h"
#include "http/gzip.h"
#include "wire/bounded_json.h"

#include <QDate>
#include <QTimeZone>
#include <QUrl>

#include <array>

namespace tixo::service {

namespace school_wire {

// A body that cannot be read becomes a discarded value, which is neither object nor list. The
// handlers' ordinary checks then refuse it without a separate error path.
Json jsonBody(const server::HttpRequest& request) {
  std::optional<Json> value = wire::body(request);
  return value ? std::move(*value) : Json(Json::value_t::discarded);
}

// Gives an empty text for a non-object, a missing key and a value that is not text alike, so
// callers need one isEmpty() test and may pass a discarded body.
QString text(const Json& object, const char* key) {
  if (!object.is_object()) return {};
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return {};
  return QString::fromStdString(it->get<std::string>());
}

void respondGzipJson(server::HttpExchange& exchange, const Json& value, int status) {
  const std::string text = tixo::jsonText(value);
  server::HttpResponse response;
  response.status = status;
  response.headers.append({"Content-Type", "application/json"});
  // This header is what makes an HTTP client unpack the body, so it has to go together with the
  // compression below.
  response.headers.append({"Content-Encoding", "gzip"});
  response.body = server::gzipCompress(QByteArray::fromStdString(text));
  exchange.respond(std::move(response));
}

qint64 nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

// The pattern prints no zone, so the "Z" is added by hand; it is true only because the time was
// built in UTC. Time 0 gives "1970-01-01 00:00:00.000Z", with a space where the schedules'
// updated_at has a "T".
QString timeText(qint64 ms) {
  return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc())
             .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) +
         QLatin1Char('Z');
}

QString nowText() { return timeText(nowMs()); }

namespace {
// A static inside the function is built on first use, so it is ready whatever the order of
// start-up. The reference lets setMarkZone() replace it.
QTimeZone& heldMarkZone() {
  static QTimeZone zone(QByteArrayLiteral("Asia/Seoul"));
  return zone;
}
}  // namespace

// An unknown zone name makes an invalid QTimeZone; it is ignored and the zone held so far stays.
void setMarkZone(const QTimeZone& zone) {
  if (zone.isValid()) heldMarkZone() = zone;
}

QTimeZone markZone() { return heldMarkZone(); }

// Turns a client's mark into UTC milliseconds. Blank and unreadable texts both give no value,
// which readSchedules() takes as "from the beginning". With the zone Asia/Seoul, "2024-03-04
// 09:00:00" is midnight UTC of that day, 1709510400000.
std::optional<qint64> sinceMs(const QString& text) {
  if (text.trimmed().isEmpty()) return std::nullopt;
  QString t = text.trimmed();
  // Brings both forms the service writes, timeText() with a space and the schedules' updated_at
  // with a "T", to one form.
  t.replace(QLatin1Char(' '), QLatin1Char('T'));
  QDateTime at = QDateTime::fromString(t, Qt::ISODateWithMs);
  if (!at.isValid()) at = QDateTime::fromString(t, Qt::ISODate);
  if (!at.isValid()) return std::nullopt;
  // No zone: the clients' wall-clock time, in the product's zone.
  if (at.timeSpec() == Qt::LocalTime) at = QDateTime(at.date(), at.time(), markZone());
  return at.toMSecsSinceEpoch();
}

std::string utf8(const QString& text) { return text.toStdString(); }

// The code is given as text because the usercode columns hold text. A code of 0 or less becomes
// empty, which the storing handlers refuse.
QString callerCode(const server::HttpExchange& exchange) {
  const qint64 caller = callers::callerOf(exchange);
  return caller > 0 ? QString::number(caller) : QString();
}

// Blank and the word "null" name nobody. Codes are compared as text after trimming: for the caller
// "42", " 42 " is no one else, but "43" and "042" are.
bool namesSomeoneElse(const QString& value, const QString& caller) {
  const QString named = value.trimmed();
  if (named.isEmpty() || named == QLatin1String("null")) return false;
  return named != caller;
}

// The same test for a JSON member, where the number 42 and the text "42" count alike.
bool namesSomeoneElse(const Json& object, const char* key, const QString& caller) {
  if (!object.is_object()) return false;
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return false;
  if (it->is_string()) return namesSomeoneElse(QString::fromStdString(it->get<std::string>()), caller);
  if (it->is_number_integer()) return namesSomeoneElse(QString::number(it->get<qint64>()), caller);
  if (it->is_number_unsigned()) return namesSomeoneElse(QString::number(it->get<quint64>()), caller);
  // A boolean, a fraction, a list or an object cannot be the caller's code, so it counts as
  // someone else.
  return true;
}

void refuseActor(server::HttpExchange& exchange, const char* field) {
  respondJson(exchange, Json{{"error", "forbidden"}, {"reason", "actor"}, {"field", field}}, 403);
}

// True means that the 400 has already been sent, so the caller must return without answering
// again.
bool refuseRepeated(server::HttpExchange& exchange, const char* field) {
  if (exchange.request().form().count(QString::fromLatin1(field)) < 2) return false;
  respondJson(exchange, Json{{"error", "bad_request"}, {"reason", "repeated"}, {"field", field}}, 400);
  return true;
}

}  // namespace school_wire

namespace {

using school_wire::utf8;

// Photos stored for a meal of a group; one row per meal.
constexpr const char* kSchemaV1 = R"sql(
CREATE TABLE meal_articles (
  articlecode INTEGER PRIMARY KEY AUTOINCREMENT,
  groupcode TEXT NOT NULL,
  mealcode TEXT NOT NULL,
  usercode TEXT NOT NULL,
  override_images TEXT NOT NULL,
  state TEXT NOT NULL,
  insertdate TEXT NOT NULL,
  modifydate TEXT NOT NULL,
  UNIQUE (groupcode, mealcode)
);
)sql";

// The demo menus, one per school day (Monday to Friday). The numbers after
// a dish are its allergens, written as school menus write them (bare or in
// parentheses).
struct DemoMenu {
  std::array<const char*, 4> dishes;
  double calories;
};
constexpr std::array<DemoMenu, 5> kDemoMenus = {{
    {{"현미밥", "미역국(5.6.)", "제육볶음5.6.10.13.", "배추김치9."}, 712.4},
    {{"카레라이스(2.5.6.10.)", "계란국1.5.", "단무지무침", "깍두기9."}, 689.0},
    {{"잡곡밥", "된장찌개5.6.", "고등어구이7.", "배추김치9."}, 701.3},
    {{"볶음밥1.5.10.", "짬뽕국5.6.9.17.18.", "군만두1.5.6.10.", "요구르트2."}, 745.8},
    {{"비빔밥1.5.6.", "콩나물국5.", "감자조림5.6.", "배추김치9."}, 664.1},
}};

// The demo week of class timetables: four periods per school day, for the
// demo class (2-3) and its neighbour (2-1).
using DemoWeek = std::array<std::array<const char*, 4>, 5>;
// The outer index 0 is Monday, as schoolDayIndex() gives it, and the inner index 0 is period 1.
// This week also serves as the timetable of whichever teacher asks.
constexpr DemoWeek kDemoTimetable = {{
    {{"국어", "수학", "영어", "체육"}},
    {{"과학", "사회", "음악", "국어"}},
    {{"수학", "영어", "미술", "미술"}},
    {{"국어", "과학", "체육", "도덕"}},
    {{"영어", "수학", "사회", "창체"}},
}};
constexpr DemoWeek kNeighbourTimetable = {{
    {{"수학", "국어", "체육", "영어"}},
    {{"사회", "과학", "국어", "음악"}},
    {{"영어", "수학", "도덕", "과학"}},
    {{"미술", "미술", "국어", "체육"}},
    {{"수학", "영어", "창체", "사회"}},
}};
// The class number must be digits, because answerTimetables() computes entry codes from it.
struct DemoClass {
  const char* grade;
  const char* classNumber;
  const DemoWeek* week;
};
constexpr DemoClass kDemoClasses[] = {{"2", "3", &kDemoTimetable}, {"2", "1", &kNeighbourTimetable}};

// The school day the demo content is for: Monday to Friday only.
std::optional<int> schoolDayIndex(const QDate& date) {
  // Qt counts Monday as 1 and Sunday as 7, so Friday's 5 becomes index 4, the last in the tables
  // of five. An invalid date has day 0 and would give -1, hence the check before it.
  if (!date.isValid() || date.dayOfWeek() > 5) return std::nullopt;
  return date.dayOfWeek() - 1;
}

// Lunch of a day: the day's digits and "1".
QString mealCodeOf(const QDate& date) { return date.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('1'); }

// For members that carry JSON as text inside the JSON answer; the client parses them a second
// time.
std::string compact(const Json& value) { return tixo::jsonText(value); }

// The order of the members matters: storedPhotos() fills them by position from its column list.
// The usercode "0" marks a row whose photos nobody has stored yet.
struct StoredPhotos {
  qint64 articlecode = 0;
  QString usercode = QStringLiteral("0");
  QString images;
  QString insertdate;
  QString modifydate;
};

// Every meal has an article row of its own from its first read on, so that
// its hearts are filed under its own code before any photo is stored.
void keepArticleRow(StateStore& store, const QString& groupcode, const QString& mealcode, const QDate& day) {
  // Stamped with the meal's own day rather than the time of the read, so the dates do not depend
  // on who looked first.
  const QString stamp = day.toString(Qt::ISODate) + QStringLiteral(" 00:00:00.000Z");
  // The unique pair of group and meal makes a repeated insert a no-op, so later reads leave stored
  // photos alone.
  Statement insert = store.prepare(
      "INSERT OR IGNORE INTO meal_articles (groupcode, mealcode, usercode, override_images, state, "
      "insertdate, "
      "modifydate) VALUES (?1, ?2, '0', '', 'Y', ?3, ?3)");
  insert.bind(1, groupcode).bind(2, mealcode).bind(3, stamp);
  insert.run();
}

std::optional<StoredPhotos> storedPhotos(StateStore& store, const QString& groupcode,
                                         const QString& mealcode) {
  Statement query = store.prepare(
      "SELECT articlecode, usercode, override_images, insertdate, modifydate FROM meal_articles "
      "WHERE groupcode = ?1 AND mealcode = ?2");
  query.bind(1, groupcode).bind(2, mealcode);
  // No row means that neither a read nor a store has made one for this meal, or that making it
  // failed.
  if (!query.next()) return std::nullopt;
  return StoredPhotos{query.integer(0), query.text(1), query.text(2), query.text(3), query.text(4)};
}

void answerMealArticles(server::HttpExchange& exchange, StateStore& store) {
  const server::FormBody& f = exchange.request().form();
  const QString groupcode = f.value(QStringLiteral("groupcode"));
  const QDate day = QDate::fromString(f.value(QStringLiteral("datetime")), QStringLiteral("yyyyMMdd"));
  if (groupcode.isEmpty() || !day.isValid()) {
    respondJson(exchange, Json{{"error", "groupcode and datetime (yyyyMMdd) are required"}}, 400);
    return;
  }
  Json articles = Json::array();
  // On a weekend no row is made and the list stays empty. For Tuesday 2024-03-05 the index is 1,
  // the second menu, and the meal code is "202403051".
  if (const std::optional<int> index = schoolDayIndex(day)) {
    const DemoMenu& menu = kDemoMenus[size_t(*index)];
    const QString mealcode = mealCodeOf(day);
    // Has to run before the row is read: without it a first read would find no articlecode, and
    // the reactions would be looked up under 0.
    keepArticleRow(store, groupcode, mealcode, day);
    const std::optional<StoredPhotos> photos = storedPhotos(store, groupcode, mealcode);
    Json dishes = Json::array();
    for (const char* dish : menu.dishes) dishes.push_back(dish);
    Json article;
    article["meal_articlecode"] = photos ? photos->articlecode : 0;
    article["groupcode"] = utf8(groupcode);
    article["usercode"] = utf8(photos ? photos->usercode : QStringLiteral("0"));
    article["description"] = "중식";
    article["mealcode"] = utf8(mealcode);
    // The dishes go out as a text holding a JSON list, not as a list.
    article["override_menu"] = compact(dishes);
    article["override_org"] = compact(Json{{"쌀", "국내산"}, {"배추", "국내산"}});
    article["override_cal"] = menu.calories;
    article["override_nut"] = compact(Json{{"탄수화물(g)", 98.2}, {"단백질(g)", 31.5}});
    article["override_images"] = utf8(photos ? photos->images : QString());
    article["override_files"] = "";
    article["override_links"] = "";
    // Reactions are filed under the article's own code, so a changed articlecode would lose the
    // meal's hearts.
    article["emotion"] =
        reactionsOn(store, QStringLiteral("SCH_MEAL"), QString::number(photos ? photos->articlecode : 0));
    article["tags"] = "";
    article["state"] = "Y";
    article["insertdate"] = utf8(photos ? photos->insertdate : day.toString(Qt::ISODate) + " 00:00:00.000Z");
    article["modifydate"] = utf8(photos ? photos->modifydate : day.toString(Qt::ISODate) + " 00:00:00.000Z");
    articles.push_back(std::move(article));
  }
  respondJson(exchange, Json{{"groupcode", utf8(groupcode)}, {"meal_articles", std::move(articles)}});
}

// A meal's photos, stored by a member of its group; the photos' author is
// the caller ("null" when the photo was taken away, as the card sends it).
void storeMealArticle(server::HttpExchange& exchange, StateStore& store) {
  const server::FormBody& f = exchange.request().form();
  const QString groupcode = f.value(QStringLiteral("groupcode"));
  const QString mealcode = f.value(QStringLiteral("mealcode"));
  if (groupcode.isEmpty() || mealcode.isEmpty()) {
    respondJson(exchange, Json{{"error", "groupcode and mealcode are required"}}, 400);
    return;
  }
  const QString caller = school_wire::callerCode(exchange);
  const std::optional<qint64> group = accounts::codeOf(groupcode);
  // A group code that does not parse is refused like a missing membership. The order keeps *group
  // from being read when it is empty.
  if (!group || caller.isEmpty() || !accounts::isActiveMember(store, *group, caller.toLongLong())) {
    respondJson(exchange, Json{{"error", "not a member of the group"}}, 403);
    return;
  }
  const QString author =
      f.value(QStringLiteral("usercode")) == QLatin1String("null") ? QStringLiteral("null") : caller;
  QString images = f.value(QStringLiteral("override_images"));
  if (images == QLatin1String("null")) images.clear();  // the photo was taken away
  // An empty text skips the check and overwrites the stored photos, which is how they are removed.
  if (!images.isEmpty()) {
    // Kept as text and answered at every read of the meal.
    const Json list = wire::parse(images, wire::kKeptText);
    // The parsed list serves only as a check; the row keeps the text as it was sent.
    if (!list.is_array()) {
      respondJson(exchange, Json{{"error", "override_images must be a JSON list within 256 KiB"}}, 400);
      return;
    }
  }
  const QString now = school_wire::nowText();
  // Updates the row in place instead of replacing it, because a replaced row would get a new
  // articlecode. On a conflict insertdate is left as it was, so a row made by a read keeps the
  // stamp of the meal's day and only modifydate moves.
  Statement upsert = store.prepare(
      "INSERT INTO meal_articles (groupcode, mealcode, usercode, override_images, state, insertdate, "
      "modifydate) "
      "VALUES (?1, ?2, ?3, ?4, 'Y', ?5, ?5) "
      "ON CONFLICT(groupcode, mealcode) DO UPDATE SET usercode = excluded.usercode, "
      "override_images = excluded.override_images, modifydate = excluded.modifydate");
  upsert.bind(1, groupcode).bind(2, mealcode).bind(3, author).bind(4, images).bind(5, now);
  // The row is read back because the answer needs its articlecode, which the upsert does not
  // return. A failed write and a failed read both end in the 500 below.
  const std::optional<StoredPhotos> stored =
      upsert.run() ? storedPhotos(store, groupcode, mealcode) : std::nullopt;
  if (!stored) {
    respondJson(exchange, Json{{"error", "not stored"}}, 500);
    return;
  }
  Json element;
  element["message"] = "ok";
  element["articlecode"] = stored->articlecode;
  element["usercode"] = utf8(stored->usercode);
  element["groupcode"] = utf8(groupcode);
  element["mealcode"] = utf8(mealcode);
  // The menu is not part of the stored row, so these members are present but empty.
  for (const char* key : {"description", "override_menu", "override_org", "override_cal", "override_nut"}) {
    element[key] = "";
  }
  element["override_images"] = utf8(stored->images);
  element["override_files"] = "";
  element["override_links"] = "";
  element["tags"] = "";
  element["state"] = "Y";
  element["modifydate"] = utf8(stored->modifydate);
  respondJson(exchange, Json::array({std::move(element)}));
}

// The date of a timetable request: the Korean wall-clock date it names, or
// today in Korea when it names none.
QDate timetableDate(const QString& text) {
  // Korea is nine hours ahead of UTC all year, so a fixed shift is enough: 16:00 UTC on 4 March
  // becomes 01:00 on 5 March. The shifted time is still labelled UTC, so only its date may be
  // used.
  if (text.isEmpty()) {
    return QDateTime::currentDateTimeUtc().addSecs(9 * 3600).date();
  }
  // Only the first ten characters count, so "2024-03-05 09:00:00" gives 5 March. Dashes are needed
  // here, unlike in the meal route's yyyyMMdd; other text gives an invalid date and the caller
  // answers 400.
  return QDate::fromString(text.left(10), Qt::ISODate);
}

void answerTimetables(server::HttpExchange& exchange) {
  const server::FormBody& f = exchange.request().form();
  const QString groupcode = f.value(QStringLiteral("groupcode"));
  const QDate date = timetableDate(f.value(QStringLiteral("datetime")));
  if (groupcode.isEmpty() || !date.isValid()) {
    respondJson(exchange, Json{{"error", "groupcode and a valid datetime are required"}}, 400);
    return;
  }
  // Without a schoolyear in the form, the calendar year of the date is used.
  const QString year = f.value(QStringLiteral("schoolyear"), QString::number(date.year()));
  Json entries = Json::array();
  // A weekend gives an empty list, not an error.
  if (const std::optional<int> index = schoolDayIndex(date)) {
    for (const DemoClass& demoClass : kDemoClasses) {
      int period = 0;
      for (const char* subject : (*demoClass.week)[size_t(*index)]) {
        ++period;
        Json entry;
        // The day, the class and the period make up the code: 2024-03-05, class 3, period 1 gives
        // 20240305 * 1000 + 31 = 20240305031, too large for 32 bits. The grade is not part of it,
        // so class numbers in kDemoClasses must differ even between grades.
        entry["time_table_code"] = date.toString(QStringLiteral("yyyyMMdd")).toLongLong() * 1000 +
                                   QByteArray(demoClass.classNumber).toInt() * 10 + period;
        entry["groupcode"] = utf8(groupcode);
        entry["school_year"] = utf8(year);
        // March to August is "1" and the other months are "2", so February counts as "2" with the
        // year of its own date.
        entry["sem"] = date.month() >= 3 && date.month() <= 8 ? "1" : "2";
        entry["all_ti_ymd"] = utf8(date.toString(QStringLiteral("yyyyMMdd")));
        entry["grade"] = demoClass.grade;
        entry["class_n"] = demoClass.classNumber;
        entry["dept"] = "";
        entry["subject"] = subject;
        entry["per"] = period;
        entry["day_night"] = "주간";
        entry["week"] = date.dayOfWeek();
        entry["tags"] = "";
        entry["state"] = "Y";
        // Fixed to the start of the day, so that the same request gets the same entries each time.
        entry["insertdate"] = utf8(date.toString(Qt::ISODate) + " 00:00:00.000Z");
        entry["modifydate"] = utf8(date.toString(Qt::ISODate) + " 00:00:00.000Z");
        entries.push_back(std::move(entry));
      }
    }
  }
  respondJson(exchange, Json{{"groupcode", utf8(groupcode)}, {"time_tables", std::move(entries)}});
}

// The group must be named but does not change the answer; the year and the semester are only
// handed back, and the caller's code goes in as the teacher.
void answerTeacherTimetables(server::HttpExchange& exchange) {
  const server::FormBody& f = exchange.request().form();
  if (f.value(QStringLiteral("groupcode")).isEmpty()) {
    respondJson(exchange, Json{{"error", "groupcode is required"}}, 400);
    return;
  }
  Json days = Json::array();
  for (size_t day = 0; day < kDemoTimetable.size(); ++day) {
    Json periods = Json::array();
    for (const char* subject : kDemoTimetable[day])
      periods.push_back(Json{{"subject", subject}, {"class", "2-3"}});
    // Counted from 1 for Monday, as the "week" member in answerTimetables().
    days.push_back(Json{{"week", day + 1}, {"periods", std::move(periods)}});
  }
  Json context;
  context["teacher"] = utf8(school_wire::callerCode(exchange));
  context["schoolyear"] = utf8(f.value(QStringLiteral("schoolyear")));
  context["sem"] = utf8(f.value(QStringLiteral("sem"), QStringLiteral("1")));
  context["days"] = std::move(days);
  // The context is JSON text inside a list of one, so the client unpacks the list and then parses
  // the text.
  respondJson(exchange, Json::array({Json{{"context", compact(context)}}}));
}

void answerWebExtract(server::HttpExchange& exchange) {
  const Json body = school_wire::jsonBody(exchange.request());
  const QString url = school_wire::text(body, "url");
  const QUrl parsed(url);
  // An unreadable body gives an empty url and ends here too.
  if (url.isEmpty() || !parsed.isValid() || (parsed.scheme() != "http" && parsed.scheme() != "https")) {
    respondJson(exchange, Json{{"error", "an http or https url is required"}}, 400);
    return;
  }
  // The page itself is not fetched; the sentence is built from the url's host alone.
  respondJson(exchange, Json{{"result", utf8(QStringLiteral("%1 페이지의 요약입니다.").arg(parsed.host()))}});
}

// The code is not looked up either; it only has to be non-empty and is put into the sentence.
void answerPdfExtract(server::HttpExchange& exchange) {
  const Json body = school_wire::jsonBody(exchange.request());
  const QString code = school_wire::text(body, "code");
  if (code.isEmpty()) {
    respondJson(exchange, Json{{"error", "code is required"}}, 400);
    return;
  }
  // The answer nests "result" within "result", unlike that of answerWebExtract(), which has the
  // text one level up.
  respondJson(exchange,
              Json{{"result", Json{{"result", utf8(QStringLiteral("문서 %1의 본문입니다.").arg(code))}}}});
}

}  // namespace

bool registerSchoolFamily(ServiceContext& context, QString* error) {
  // A zone name that Qt does not know leaves the default zone in place and does not stop the
  // registration.
  school_wire::setMarkZone(QTimeZone(context.options.markZone.toUtf8()));
  if (!context.store.migrate("school", {kSchemaV1}, error)) return false;
  // Captured by the two meal handlers, so the store has to live as long as the router. The other
  // routes answer from constants and the request, and capture nothing.
  StateStore* store = &context.store;
  context.router.add("POST", "/get_meal_articles_v2",
                     [store](server::HttpExchange& exchange) { answerMealArticles(exchange, *store); });
  context.router.add("POST", "/set_meal_article",
                     [store](server::HttpExchange& exchange) { storeMealArticle(exchange, *store); });
  context.router.add("POST", "/get_timetables",
                     [](server::HttpExchange& exchange) { answerTimetables(exchange); });
  context.router.add("POST", "/get_teachertimetables",
                     [](server::HttpExchange& exchange) { answerTeacherTimetables(exchange); });
  context.router.add("POST", "/webextract",
                     [](server::HttpExchange& exchange) { answerWebExtract(exchange); });
  context.router.add("POST", "/pdfextract",
                     [](server::HttpExchange& exchange) { answerPdfExtract(exchange); });
  return true;
}

}  // namespace tixo::service
