#pragma once
// HttpHelper's school data, device and service operations: the meal articles
// of a group (with their photos and reactions), class and teacher timetables,
// the service status check made at start-up, the server-side text extraction
// of web pages and PDF files, and the registration of this device.

#include "api/held_state.h"
#include "api/http_api_client.h"
#include "api/http_helper_paths.h"
#include "foundation/json.h"
#include "models/model_token.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tixo::api {

// The outcome of the service status check. Values are compared by identity
// only; newversion_test is chosen by the start-up service check itself, never
// by checkServer.
enum class TixoServiceStatus {
  running,          // service normal
  maintenance,      // the server announces maintenance (a real 503)
  newversion,       // the server announces a new version
  newversion_test,  // a test build announcement, judged by the start-up check
  unknown,          // an answer that fits no rule
  broken,           // no usable answer
};

// "TixoServiceStatus." followed by the value's name.
QString toString(TixoServiceStatus status);

// The result of checkServer: the parsed answer (nothing when there was no
// usable one) and the state chosen from it.
struct ServiceStatusResult {
  std::optional<Json> data;
  TixoServiceStatus state = TixoServiceStatus::broken;
};

// Reads the application's package information from the platform. Tests and
// the start-up may install another reader; an empty function restores the
// default, which takes the application version ("1.4.2" or "1.4.2+402") of
// the running QCoreApplication.
using PackageInfoReader = std::function<PackageInfo()>;
void setPackageInfoReader(PackageInfoReader reader);
PackageInfo readPlatformPackageInfo();

class HttpHelperSchool : public virtual HttpApiClient {
 public:
  using Path = HttpHelperPaths::Path;

  // The whole status check is bounded by this: a start-up must not hang on a
  // server that accepted the connection but does not answer.
  static constexpr Millis kCheckServerBound = 3s;
  // The web page extraction is bounded as a whole (the client's own bound
  // covers only the wait for the answer's head).
  static constexpr Millis kWebPageExtractBound = 30s;
  // The Korean wall-clock shift the timetable request adds to its date.
  static constexpr qint64 kKoreanOffsetSeconds = 32'400;

  // The meal articles of a group on a day ("yyyyMMdd"). Empty for a failed
  // call, a foreign group code or no articles; throws HttpAnswerError for an
  // answer of the wrong shape ("Invalid item type" for a photo, file or link
  // entry that is not an object).
  QCoro::Task<QList<Json>> getMealArticles(QString userCode, QString groupCode, QString day);

  // Stores the photos of a meal ("null" as user code and photos takes a photo
  // away). Nothing is sent for the user code "0".
  QCoro::Task<QList<Json>> setMealArticle(QString groupCode, QString userCode, QString mealCode,
                                          QString articleCode, QString photos);

  // The class timetables from the given date-time (an ISO-8601 text, sent as
  // the Korean wall-clock time of that instant; the empty text is sent as it
  // is). Throws HttpAnswerError for a date-time text that does not parse.
  QCoro::Task<QList<Json>> getTimetables(QString userCode, QString groupCode, QString schoolYear,
                                         QString dateTime);

  // The teacher timetables: a list holding one map, or empty.
  QCoro::Task<QList<Json>> getTeacherTimetables(QString userCode, QString groupCode, QString schoolYear);

  // The service status. Never fails: every failure becomes broken.
  QCoro::Task<ServiceStatusResult> checkServer();

  // The readable text of a web page, extracted by the server; nothing on any
  // failure. Never fails.
  QCoro::Task<std::optional<QString>> webPageExtract(QString address, QString userCode);

  // The text of a stored PDF file (its file code); nothing on any failure.
  // Never fails.
  QCoro::Task<std::optional<QString>> pdfPageExtract(QString fileCode, QString userCode);

  // Registers this device for the user. Nothing is sent for the user code
  // "0"; the package information is read first when it is still unread.
  QCoro::Task<QList<Token>> set_Request_DeviceInformation(QString userCode, QString deviceId);

  // A new map with the same members in the same order, values unchanged.
  static Json dynamicToMapData(const Json& object);

 protected:
  HttpHelperSchool() = default;
};

}  // namespace tixo::api
