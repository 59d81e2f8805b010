/*
 * Covers the meal, timetable, service status, page extraction and device registration calls. The
 * meal, timetable and registration operations send form fields through callEndpoint, and their
 * readers rebuild each answer through the map helpers above them, throwing on a wrong shape.
 * checkServer, webPageExtract and pdfPageExtract instead catch standard exceptions themselves and
 * turn them into a default or empty result with a log line. State shared between calls is small:
 * the signed-in user, the installed package info reader and the held package info, which the first
 * device registration fills and later ones reuse.
 */
#include "api/http_helper_school.h"

#include "api/answer_shapes.h"
#include "api/bounded_fetch.h"
#include "api/endpoint_call.h"
#include "api/failure_line.h"
#include "api/http_emotion_helper.h"
#include "domain/staff_checks.h"
#include "foundation/async.h"
#include "foundation/date_time.h"
#include "foundation/debug_channels.h"
#include "models/model_user_hooks.h"

#include <QCoreApplication>

#include <exception>

namespace tixo::api {

using answer_shapes::notJson;
using answer_shapes::wrongShape;

namespace {

// The platform the device registration names: this client is the desktop one.
constexpr char kDevicePlatform[] = "windows";
// The build number when the application names none: the start-up's own
// fallback, so both report the same build.
constexpr char kFallbackBuildNumber[] = "402";
// The task of a status notice that announces a new build.
constexpr char kNewVersionTask[] = "NEW_VERSION";
// The status with which the server announces maintenance.
constexpr int kMaintenanceStatus = 503;

// What a staff member is told when the status check gets no usable answer.
constexpr char16_t kStaffUnstable[] =
    u"요라 연결 상태가 불안정합니다. 통신환경에 문제가 없지만 같은 문제가 반복되면, 자는 개발자를 즉시 "
    u"깨워주세요.";
// Put before the message above only when the request itself failed, so staff can tell that case
// from an answer that could not be used.
constexpr char16_t kStaffClientPrefix[] = u"[ClientException] ";

// The error kinds' names as the log lines show them.
constexpr char kClientErrorKind[] = "ClientException";
constexpr char kTimeoutErrorKind[] = "TimeoutException";
// The status of the frame's synthetic answer to a request that timed out.
constexpr int kPdfTimeoutStatus = 408;

// Read when a request's fields are built. It names who is asking, which may differ from the
// usercode the request is about. loggedInUser() has to give a user.
QString signedInCode() { return models::model_hooks::loggedInUser()->userCode; }

// Json stores its strings as UTF-8 std::string, so Korean text has to be converted before it goes
// into a body or a map.
std::string utf8(const QString& text) { return text.toStdString(); }

// The text form of a member as a JSON text value ("null" when absent).
Json textOf(JsonView map, std::string_view key) { return utf8(map.text(key)); }

// A member that must hold the JSON text of a value: the decoded value. An
// empty text is not JSON and fails like any other non-JSON text.
Json decodedMember(JsonView map, std::string_view key) {
  // Expects JSON inside JSON: the member has to be a text such as "[1,2]", which becomes the list
  // [1,2]. A real list in that place throws, and so does a missing member, since neither is a
  // string.
  const JsonView value = map[key];
  if (!value.isString()) {
    throw wrongShape(QStringLiteral("%1: a JSON text was expected")
                         .arg(QString::fromUtf8(key.data(), qsizetype(key.size()))));
  }
  QString error;
  const JsonView decoded = value.decodeText(&error);
  // Tests for absent and not for null, so the text "null" counts as decoded, while text that
  // cannot be parsed raises the parser's message.
  if (decoded.isAbsent()) throw notJson(error);
  return decoded.toJson();
}

// A photo, file or link member: the empty text or nothing is an empty list;
// otherwise the JSON text of a list of objects.
Json objectListMember(JsonView map, std::string_view key) {
  Json out = Json::array();
  const JsonView value = map[key];
  if (value.isNullOrAbsent()) return out;
  // Has to come before decodedMember, which would throw on the empty text. Here the empty text
  // means no photos, files or links.
  if (value.isString() && value.stringView().empty()) return out;
  const Json decoded = decodedMember(map, key);
  if (!decoded.is_array()) throw wrongShape(QStringLiteral("Invalid item type"));
  // One wrong item rejects the whole member: [{"a": 1}, 3] throws instead of giving one object.
  // The exception also ends the read of the answer around it.
  for (const Json& item : decoded) {
    if (!item.is_object()) throw wrongShape(QStringLiteral("Invalid item type"));
    out.push_back(item);
  }
  return out;
}

// The reactions of a meal article: the empty text or nothing is an empty
// list; otherwise a JSON list (not a text) of reactions.
Json reactionListMember(JsonView map) {
  Json out = Json::array();
  const JsonView value = map["emotion"];
  if (value.isNullOrAbsent()) return out;
  if (value.isString() && value.stringView().empty()) return out;
  // The opposite of decodedMember: a non-empty text throws here even if it holds a valid JSON
  // list.
  if (!value.isList()) throw wrongShape(QStringLiteral("emotion: a list was expected"));
  for (JsonView element : value.items()) out.push_back(HttpEmotionHelper::decodeReaction(element));
  return out;
}

// Mixes strict and lenient members. The codes and the description become texts whatever their
// type, the tags and dates are copied as they are, and the override members must decode properly.
// A single bad article throws, and getMealArticles then returns none of them.
Json mealArticleMap(JsonView article) {
  if (!article.isMap()) throw wrongShape(QStringLiteral("a meal article is not an object"));
  Json map = Json::object();
  for (const char* key : {"meal_articlecode", "groupcode", "usercode", "description", "mealcode"}) {
    map[key] = textOf(article, key);
  }
  map["override_menu"] = decodedMember(article, "override_menu");
  map["override_org"] = decodedMember(article, "override_org");
  // Copied as it stands, unlike its neighbours menu, org and nut. Sending it through decodedMember
  // would reject any value that is not a JSON text.
  map["override_cal"] = article["override_cal"].toJson();
  map["override_nut"] = decodedMember(article, "override_nut");
  for (const char* key : {"override_images", "override_files", "override_links"}) {
    map[key] = objectListMember(article, key);
  }
  map["emotion"] = reactionListMember(article);
  for (const char* key : {"tags", "state", "insertdate", "modifydate"}) map[key] = article[key].toJson();
  return map;
}

// Reads the answer to a store request, which is shaped differently from a listed article: the code
// is under articlecode, not meal_articlecode, and the override members are copied without
// decoding. Code that takes both kinds of map has to allow for that. The caller has already
// checked that element is an object.
Json storedMealArticleMap(JsonView element) {
  Json map = Json::object();
  map["message"] = element["message"].toJson();
  for (const char* key : {"articlecode", "usercode", "groupcode", "mealcode"})
    map[key] = textOf(element, key);
  for (const char* key :
       {"description", "override_menu", "override_org", "override_cal", "override_nut", "override_images",
        "override_files", "override_links", "tags", "state", "modifydate"}) {
    map[key] = element[key].toJson();
  }
  return map;
}

Json timetableEntryMap(JsonView element) {
  if (!element.isMap()) throw wrongShape(QStringLiteral("a timetable entry is not an object"));
  Json map = Json::object();
  // These become texts even when the server sends numbers, so a grade of 3 is stored as "3" and
  // consumers can compare text with text. The members in the second loop keep their JSON type.
  for (const char* key : {"time_table_code", "groupcode", "school_year", "sem", "all_ti_ymd", "grade",
                          "class_n", "dept", "subject", "per", "day_night", "week"}) {
    map[key] = textOf(element, key);
  }
  for (const char* key : {"tags", "state", "insertdate", "modifydate"}) map[key] = element[key].toJson();
  return map;
}

// The answer object of a group read, or nothing when it belongs to another
// group or its list member is empty (no log line either way).
std::optional<JsonView> groupList(JsonView root, const QString& groupCode, std::string_view listKey) {
  // The order of checks decides between an error and a quiet empty result. A root that is not an
  // object throws; another group's answer gives nothing before its list is even looked at; a
  // missing or empty list gives nothing; a list member of some other type throws.
  if (!root.isMap()) throw wrongShape(QStringLiteral("the answer is not an object"));
  // Compares text forms, so a group code sent as the number 12 matches "12".
  if (root.text("groupcode") != groupCode) return std::nullopt;
  const JsonView list = root[listKey];
  if (list.isNullOrAbsent()) return std::nullopt;
  if (!list.isList()) throw wrongShape(QStringLiteral("the answer's list is not a list"));
  if (list.empty()) return std::nullopt;
  // This is a view, not a copy: the document behind root has to outlive it. The readers therefore
  // keep the document in a named local until their loop is done.
  return list;
}

// The only way this code shows a message to a person; for anyone who is not staff it does nothing.
void tellStaff(const QString& text) {
  if (isCORVEX_CREW()) CORVEX_CREWMESSAGE(text);
}

// The text of a "result" member that must be a text; throws when it is not.
QString resultText(JsonView value) {
  // A number or null is refused, not converted. Both extract operations call this inside a try
  // block, so the exception ends as a log line and an empty result.
  if (!value.isString()) throw wrongShape(QStringLiteral("result: a text was expected"));
  return value.string();
}

// Returns a reference to the one stored reader, so that setPackageInfoReader can replace it. Being
// local to the function, it is built on first use and is ready even during start-up of other
// static objects.
PackageInfoReader& packageInfoReader() {
  static PackageInfoReader reader;
  return reader;
}

}  // namespace

QString toString(TixoServiceStatus status) {
  // There is no default label, so a compiler that warns about unhandled enumerators can point out
  // a new status. The return after the switch covers values outside the enumeration.
  switch (status) {
    case TixoServiceStatus::running:
      return QStringLiteral("TixoServiceStatus.running");
    case TixoServiceStatus::maintenance:
      return QStringLiteral("TixoServiceStatus.maintenance");
    case TixoServiceStatus::newversion:
      return QStringLiteral("TixoServiceStatus.newversion");
    case TixoServiceStatus::newversion_test:
      return QStringLiteral("TixoServiceStatus.newversion_test");
    case TixoServiceStatus::unknown:
      return QStringLiteral("TixoServiceStatus.unknown");
    case TixoServiceStatus::broken:
      return QStringLiteral("TixoServiceStatus.broken");
  }
  return QStringLiteral("TixoServiceStatus.unknown");
}

// Storing an empty reader brings back the application's own values in readPlatformPackageInfo.
void setPackageInfoReader(PackageInfoReader reader) { packageInfoReader() = std::move(reader); }

PackageInfo readPlatformPackageInfo() {
  // An installed reader wins outright: its result is returned as it is, without the fallbacks
  // below.
  if (const PackageInfoReader& reader = packageInfoReader()) return reader();
  PackageInfo info;
  if (!QCoreApplication::applicationName().isEmpty()) info.appName = QCoreApplication::applicationName();
  if (!QCoreApplication::organizationDomain().isEmpty()) {
    info.packageName = QCoreApplication::organizationDomain();
  }
  // "1.4.2+402" carries the build after the "+"; a bare "1.4.2" has none.
  const QString full = QCoreApplication::applicationVersion();
  // Splits at the first plus sign. "1.4.2+402" gives version 1.4.2 and build 402, while "1.4.2+"
  // has an empty build and falls back to the default one. "+402" has an empty version and gives
  // 0.0.0 with build 402.
  const qsizetype plus = full.indexOf(QLatin1Char('+'));
  const QString version = plus < 0 ? full : full.left(plus);
  const QString build = plus < 0 ? QString() : full.mid(plus + 1);
  info.version = version.isEmpty() ? QStringLiteral("0.0.0") : version;
  info.buildNumber = build.isEmpty() ? QString::fromLatin1(kFallbackBuildNumber) : build;
  return info;
}

// Copies the top-level members into a new object. Anything that is not an object gives an empty
// map, so a caller that must notice a wrong type has to check first, as getTeacherTimetables does.
Json HttpHelperSchool::dynamicToMapData(const Json& object) {
  Json map = Json::object();
  if (!object.is_object()) return map;
  for (auto it = object.begin(); it != object.end(); ++it) map[it.key()] = it.value();
  return map;
}

QCoro::Task<QList<Json>> HttpHelperSchool::getMealArticles(QString userCode, QString groupCode, QString day) {
  const FormFields fields = {
      {QStringLiteral("sendercode"), signedInCode()}, {QStringLiteral("usercode"), userCode},
      {QStringLiteral("groupcode"), groupCode},       {QStringLiteral("datetime"), day},
      {QStringLiteral("modifydate"), QString()},
  };
  // groupCode is captured by value so that the reader can check that the answer is for the group
  // that was asked about. A mismatch gives an empty list, not an error.
  auto read = [groupCode](const HttpResult& result) -> QList<Json> {
    const JsonDocument doc = HttpApiClient::readAnswer(result);
    const std::optional<JsonView> articles = groupList(doc.root(), groupCode, "meal_articles");
    QList<Json> out;
    if (!articles) return out;
    for (JsonView article : articles->items()) out.append(mealArticleMap(article));
    return out;
  };
  auto calling = callEndpoint(*this, Endpoint{QStringLiteral("getMealArticles"), Path::get_meal_articles_v2},
                              fields, read);
  QList<Json> answer = co_await calling;
  co_return answer;
}

QCoro::Task<QList<Json>> HttpHelperSchool::setMealArticle(QString groupCode, QString userCode,
                                                          QString mealCode, QString articleCode,
                                                          QString photos) {
  // Leaves before the signed-in user is read, so nothing is sent or logged for this code.
  if (userCode == QLatin1String("0")) co_return QList<Json>{};
  const QString empty;
  // Only the photos carry content, passed on unchanged in override_images; the description and the
  // other overrides go out empty. editor is the signed-in user, while usercode is the one passed
  // in.
  const FormFields fields = {
      {QStringLiteral("method"), QStringLiteral("modify")},
      {QStringLiteral("editor"), signedInCode()},
      {QStringLiteral("usercode"), userCode},
      {QStringLiteral("articlecode"), articleCode},
      {QStringLiteral("groupcode"), groupCode},
      {QStringLiteral("mealcode"), mealCode},
      {QStringLiteral("description"), empty},
      {QStringLiteral("override_menu"), empty},
      {QStringLiteral("override_org"), empty},
      {QStringLiteral("override_cal"), empty},
      {QStringLiteral("override_nut"), empty},
      {QStringLiteral("override_images"), photos},
      {QStringLiteral("override_files"), empty},
      {QStringLiteral("override_links"), empty},
      {QStringLiteral("tag"), empty},
      {QStringLiteral("state"), QStringLiteral("Y")},
  };
  auto read = [](const HttpResult& result) -> QList<Json> {
    const JsonDocument doc = HttpApiClient::readAnswer(result);
    const JsonView root = doc.root();
    if (!root.isList()) throw wrongShape(QStringLiteral("the stored meal answer is not a list"));
    QList<Json> out;
    for (JsonView element : root.items()) {
      if (!element.isMap()) throw wrongShape(QStringLiteral("a stored meal article is not an object"));
      // An element with code "0" is dropped without an error, but only after the object check, so
      // a non-object still throws. Codes "31" and "0" give one map, for "31".
      if (element.text("articlecode") == QLatin1String("0")) continue;
      out.append(storedMealArticleMap(element));
    }
    return out;
  };
  auto calling =
      callEndpoint(*this, Endpoint{QStringLiteral("setMealArticle"), Path::set_meal_article}, fields, read);
  QList<Json> answer = co_await calling;
  co_return answer;
}

QCoro::Task<QList<Json>> HttpHelperSchool::getTimetables(QString userCode, QString groupCode,
                                                         QString schoolYear, QString dateTime) {
  // Stays empty when no date is given, so the datetime field is still sent, but without a value.
  QString shifted;
  if (!dateTime.isEmpty()) {
    // The shift can change the day: with Korea's nine hours ahead of UTC, 20:00 on the 3rd becomes
    // 05:00 on the 4th. A date that cannot be parsed throws before any request is made, so the
    // caller sees an exception and not an empty list.
    const std::optional<DateTime> parsed = DateTime::tryParse(QStringView(dateTime));
    if (!parsed) throw notJson(QStringLiteral("Invalid date format ") + dateTime);
    // The server keeps timetables by Korean wall-clock dates.
    shifted = parsed->add(std::chrono::seconds(kKoreanOffsetSeconds)).toString();
  }
  const FormFields fields = {
      {QStringLiteral("sendercode"), signedInCode()}, {QStringLiteral("usercode"), userCode},
      {QStringLiteral("groupcode"), groupCode},       {QStringLiteral("schoolyear"), schoolYear},
      {QStringLiteral("datetime"), shifted},          {QStringLiteral("modifydate"), QString()},
  };
  auto read = [groupCode](const HttpResult& result) -> QList<Json> {
    const JsonDocument doc = HttpApiClient::readAnswer(result);
    const std::optional<JsonView> entries = groupList(doc.root(), groupCode, "time_tables");
    QList<Json> out;
    if (!entries) return out;
    for (JsonView entry : entries->items()) out.append(timetableEntryMap(entry));
    return out;
  };
  auto calling =
      callEndpoint(*this, Endpoint{QStringLiteral("getTimetables"), Path::get_timetables}, fields, read);
  QList<Json> answer = co_await calling;
  co_return answer;
}

QCoro::Task<QList<Json>> HttpHelperSchool::getTeacherTimetables(QString userCode, QString groupCode,
                                                                QString schoolYear) {
  // The semester is always sent as "1" and both date fields are empty; the caller chooses only the
  // user, group and school year.
  const FormFields fields = {
      {QStringLiteral("sendercode"), signedInCode()}, {QStringLiteral("method"), QStringLiteral("request")},
      {QStringLiteral("usercode"), userCode},         {QStringLiteral("groupcode"), groupCode},
      {QStringLiteral("schoolyear"), schoolYear},     {QStringLiteral("sem"), QStringLiteral("1")},
      {QStringLiteral("datetime"), QString()},        {QStringLiteral("modifydate"), QString()},
  };
  auto read = [](const HttpResult& result) -> QList<Json> {
    const JsonDocument doc = HttpApiClient::readAnswer(result);
    const JsonView root = doc.root();
    if (!root.isList()) throw wrongShape(QStringLiteral("the teacher timetable answer is not a list"));
    // No elements means no timetable and is no error. Otherwise only the first element counts, so
    // the result never holds more than one map.
    if (root.empty()) return QList<Json>{};
    // context is JSON wrapped in a text, so it is decoded first and its type checked afterwards: a
    // text such as "[]" decodes well but is refused by the next check.
    const Json context = decodedMember(root.at(0), "context");
    if (!context.is_object())
      throw wrongShape(QStringLiteral("the teacher timetable context is not an object"));
    return QList<Json>{dynamicToMapData(context)};
  };
  auto calling = callEndpoint(
      *this, Endpoint{QStringLiteral("getTeacherTimetables"), Path::get_teachertimetables}, fields, read);
  QList<Json> answer = co_await calling;
  co_return answer;
}

// Answers every standard exception with a default result. A 200 gives newversion or running
// depending on the notice's task, a 503 sent by the server itself gives maintenance, and any other
// status with a JSON body gives unknown along with that body.
QCoro::Task<ServiceStatusResult> HttpHelperSchool::checkServer() {
  const QString unstable = QString::fromUtf16(kStaffUnstable);
  try {
    auto task = fetchWithin(getRequest(apiUrl(QString::fromLatin1(Path::status))), kRequestTimeout,
                            kCheckServerBound);
    // An empty optional means the time bound ran out. That path only logs; staff are told in the
    // two catch blocks below.
    const std::optional<HttpResult> answer = co_await task;
    if (!answer) {
      tixoDebugPrint(QStringLiteral("Timeout Error: ") + QString::fromLatin1(kTimeoutErrorKind));
      co_return ServiceStatusResult{};
    }
    // The frame's own answer for an unreachable server is no announcement
    // of maintenance: the server said nothing at all.
    if (answer->synthetic && answer->status == kMaintenanceStatus) {
      // Thrown to reach the handler for transfer errors below, so an unreachable server is logged
      // and reported exactly like a request that failed outright.
      throw HttpTransferError(QString::fromUtf8(answer->body));
    }
    // Parsing comes before the status is looked at, so a 503 also needs a JSON body to be reported
    // as maintenance.
    const JsonDocument doc = JsonDocument::parse(answer->text().toUtf8());
    if (!doc.ok()) throw notJson(doc.error());
    const JsonView root = doc.root();
    tixoDebugPrint(QStringLiteral("checkServer() respose:") + root.text("message") +
                   QStringLiteral(" response.statusCode: ") + QString::number(answer->status));
    TixoServiceStatus state = TixoServiceStatus::unknown;
    if (answer->status == 200) {
      // Only a 200 must carry a data object; without one the check ends in the general handler.
      // For other statuses data is not looked at.
      const JsonView notice = root["data"];
      if (!notice.isMap()) throw wrongShape(QStringLiteral("the status answer has no data object"));
      state = notice.text("task") == QLatin1String(kNewVersionTask) ? TixoServiceStatus::newversion
                                                                    : TixoServiceStatus::running;
    } else if (answer->status == kMaintenanceStatus) {
      state = TixoServiceStatus::maintenance;
    }
    co_return ServiceStatusResult{root.toJson(), state};
  } catch (const HttpTransferError&) {
    tixoDebugPrint(QStringLiteral("Client Error: ") + QString::fromLatin1(kClientErrorKind));
    tellStaff(QString::fromUtf16(kStaffClientPrefix) + unstable);
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("Unknown Error: ") + QString::fromUtf8(e.what()));
    tellStaff(unstable);
  }
  // Reached only from the catch blocks, once they have logged and told staff.
  co_return ServiceStatusResult{};
}

QCoro::Task<std::optional<QString>> HttpHelperSchool::webPageExtract(QString address, QString userCode) {
  Json body = Json::object();
  body["usercode"] = utf8(userCode);
  body["url"] = utf8(address);
  // Declared outside the try block because transfer and decoding are guarded separately: the first
  // block's errors are logged as client or unknown errors, the second's as JSON decode errors.
  std::optional<HttpResult> answer;
  try {
    auto task = fetchWithin(jsonRequest(apiUrl(QString::fromLatin1(Path::webextract)), body), kRequestTimeout,
                            kWebPageExtractBound);
    answer = co_await task;
  } catch (const HttpTransferError&) {
    tixoDebugPrint(QStringLiteral("webPageExtract: Client Error: ") + QString::fromLatin1(kClientErrorKind));
    co_return std::nullopt;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("webPageExtract: Unknown Error: ") + QString::fromUtf8(e.what()));
    co_return std::nullopt;
  }
  if (!answer) {
    tixoDebugPrint(QStringLiteral("webPageExtract: Timeout Error: ") +
                   QString::fromLatin1(kTimeoutErrorKind));
    co_return std::nullopt;
  }
  try {
    // The status is not consulted. Whatever its status, an answer with a text under result counts
    // as a success.
    const JsonDocument doc = JsonDocument::parse(answer->text().toUtf8());
    if (!doc.ok()) throw notJson(doc.error());
    const JsonView root = doc.root();
    // An object without result means nothing was extracted and returns without a log line. A
    // result that is not a text throws instead and is logged below.
    if (!root.isMap() || !root.contains("result")) co_return std::nullopt;
    co_return resultText(root["result"]);
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("JSON decode error: ") + QString::fromUtf8(e.what()));
  }
  co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> HttpHelperSchool::pdfPageExtract(QString fileCode, QString userCode) {
  Json body = Json::object();
  body["usercode"] = utf8(userCode);
  body["code"] = utf8(fileCode);
  try {
    // Unlike webPageExtract, no time bound is set here. A timeout shows up as an answer, which is
    // why it is recognised by its status below and not by an empty optional.
    auto task = postJson(QString::fromLatin1(Path::pdfextract), body);
    // The check that follows needs both the synthetic mark and the status. A 408 that the server
    // itself sent is treated as an ordinary answer and goes on to the parser.
    const HttpResult answer = co_await task;
    // The frame answers a request the server never finished with its own 408.
    if (answer.synthetic && answer.status == kPdfTimeoutStatus) {
      tixoDebugPrint(QStringLiteral("pdfPageExtract: Timeout Error: ") +
                     QString::fromLatin1(kTimeoutErrorKind));
      co_return std::nullopt;
    }
    const JsonDocument doc = JsonDocument::parse(answer.text().toUtf8());
    if (!doc.ok()) throw notJson(doc.error());
    // The text lies two levels deep: {"result": {"result": "abc"}} gives abc. With {"result":
    // "abc"} the outer value is not an object, so the call returns nothing and logs nothing.
    const JsonView outer = doc.root()["result"];
    if (!outer.isMap() || !outer.contains("result")) co_return std::nullopt;
    co_return resultText(outer["result"]);
  } catch (const HttpTransferError&) {
    tixoDebugPrint(QStringLiteral("pdfPageExtract: Client Error: ") + QString::fromLatin1(kClientErrorKind));
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("pdfPageExtract: Unknown Error: ") + QString::fromUtf8(e.what()));
  }
  co_return std::nullopt;
}

QCoro::Task<QList<Token>> HttpHelperSchool::set_Request_DeviceInformation(QString userCode,
                                                                          QString deviceId) {
  if (userCode == QLatin1String("0")) co_return QList<Token>{};
  // A reference to the shared value, so the assignment on the next line fills it for later calls
  // too. The version "Unknown" marks it as not yet read; once another version is stored, the
  // platform is not asked again.
  PackageInfo& held = heldPackageInfo();
  if (held.version == QLatin1String("Unknown")) held = readPlatformPackageInfo();
  // The separator is a dot and a plus: version 1.4.2 with build 402 is sent as "1.4.2.+402", not
  // in the "1.4.2+402" form that the application version uses.
  const QString ver = held.version + QStringLiteral(".+") + held.buildNumber;
  const QString empty;
  // The three token fields are sent although they are empty; the device is identified by uuid, ver
  // and platform.
  const FormFields fields = {
      {QStringLiteral("sendercode"), signedInCode()},
      {QStringLiteral("usercode"), userCode},
      {QStringLiteral("uuid"), deviceId},
      {QStringLiteral("ver"), ver},
      {QStringLiteral("platform"), QString::fromLatin1(kDevicePlatform)},
      {QStringLiteral("token"), empty},
      {QStringLiteral("apn_token"), empty},
      {QStringLiteral("voip_token"), empty},
  };
  // The tokens keep the server's order, and an empty list is a valid answer. Only an answer that
  // is not a list is refused here; the elements are left to Token::fromJson.
  auto read = [](const HttpResult& result) -> QList<Token> {
    const JsonDocument doc = HttpApiClient::readAnswer(result);
    const JsonView root = doc.root();
    if (!root.isList()) throw wrongShape(QStringLiteral("the device registration answer is not a list"));
    QList<Token> tokens;
    for (JsonView element : root.items()) tokens.append(Token::fromJson(element));
    return tokens;
  };
  auto calling = callEndpoint(
      *this, Endpoint{QStringLiteral("set_Request_DeviceInformation"), Path::set_deviceinformation}, fields,
      read);
  QList<Token> answer = co_await calling;
  co_return answer;
}

}  // namespace tixo::api
