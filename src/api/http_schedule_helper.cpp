#include "api/http_schedule_helper.h"

#include "api/answer_shapes.h"
#include "api/failure_line.h"
#include "api/http_helper_utils.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "models/model_user_hooks.h"

namespace tixo::api {

using answer_shapes::wrongShape;

namespace {

// The parent type of the schedules these calls carry.
constexpr char kChatParentType[] = "CHAT";
// The server's answer for "no schedules" on the room read.
constexpr int kNoContent = 204;

QString signedInCode() { return models::model_hooks::loggedInUser()->userCode; }

std::string utf8(const QString& text) { return text.toStdString(); }

QString sinceText(const DateTime& since) { return http_helper_utils::syncServerTimeZone(since.toString()); }

QList<VekoSchedulePtr> readSchedules(JsonView root) {
  if (!root.isList()) throw wrongShape(QStringLiteral("the schedule answer is not a list"));
  QList<VekoSchedulePtr> out;
  for (JsonView element : root.items()) out.append(VekoSchedule::fromJson(element));
  return out;
}

// A 200 answer of the two writes: the decoded object.
std::optional<Json> readWriteAnswer(const HttpResult& result) {
  if (!result.ok()) return std::nullopt;
  const JsonDocument doc = HttpApiClient::readAnswer(result);
  if (!doc.root().isMap()) throw wrongShape(QStringLiteral("the schedule answer is not an object"));
  return doc.root().toJson();
}

}  // namespace

QCoro::Task<QList<VekoSchedulePtr>> HttpScheduleHelper::getChatSchedules2(std::optional<DateTime> since,
                                                                          QString userCode) {
  if (userCode == QLatin1String("0")) co_return QList<VekoSchedulePtr>{};
  Json body = Json::object();
  body["sendercode"] = utf8(signedInCode());
  body["usercode"] = utf8(userCode);
  if (since) body["since"] = utf8(sinceText(*since));

  auto task = postGzip(QString::fromLatin1(Path::getchatschedule2Gzip), body);
  const HttpResult result = co_await task;
  if (!result.ok()) {
    tixoDebugSCHEDULE(failureLine(FailureShape::Full, QStringLiteral("getChatSchedules2"), result,
                                  requestBodyText(body), QString::fromLatin1(kFailureOwner)));
    co_return QList<VekoSchedulePtr>{};
  }
  auto decoding = http_helper_utils::decodeGzipResponse(std::move(result));
  const std::optional<JsonDocument> doc = co_await decoding;
  if (!doc) throw wrongShape(QStringLiteral("getChatSchedules2: the answer could not be decoded"));
  co_return readSchedules(doc->root());
}

QCoro::Task<QList<VekoSchedulePtr>> HttpScheduleHelper::getSchedules(std::optional<qint64> roomCode,
                                                                     std::optional<DateTime> since) {
  Json body = Json::object();
  body["sendercode"] = utf8(signedInCode());
  body["parent_type"] = kChatParentType;
  if (roomCode) body["origin_code"] = *roomCode;
  if (since) body["since"] = utf8(sinceText(*since));

  tixoDebugSCHEDULE(QStringLiteral("getSchedules() ") +
                    apiUrl(QString::fromLatin1(Path::getschedule)).toString() + QStringLiteral(" body: ") +
                    QString::fromStdString(jsonText(body)));
  auto task = postJson(QString::fromLatin1(Path::getschedule), body);
  const HttpResult result = co_await task;
  if (result.status == kNoContent) co_return QList<VekoSchedulePtr>{};
  if (!result.ok()) {
    tixoDebugSCHEDULE(QStringLiteral("Failed to securely fetch schedules. Status code: ") +
                      QString::number(result.status) + QLatin1Char(' ') + redactSecrets(result.text()));
    co_return QList<VekoSchedulePtr>{};
  }
  const JsonDocument doc = readAnswer(result);
  co_return readSchedules(doc.root());
}

QCoro::Task<std::optional<Json>> HttpScheduleHelper::setSchedules(std::optional<qint64> roomCode,
                                                                  qint64 messageCode,
                                                                  QList<VekoSchedulePtr> schedules,
                                                                  QString userCode) {
  Json list = Json::array();
  for (const VekoSchedulePtr& schedule : schedules) {
    if (schedule) list.push_back(schedule->toJson());
  }
  Json body = Json::object();
  body["sendercode"] = utf8(signedInCode());
  body["method"] = "insert";
  body["usercode"] = utf8(userCode);
  body["parent_type"] = kChatParentType;
  body["parent_code"] = messageCode;
  if (roomCode) body["origin_code"] = *roomCode;
  body["schedules"] = std::move(list);

  auto task = postJson(QString::fromLatin1(Path::setschedule), body);
  const HttpResult result = co_await task;
  co_return readWriteAnswer(result);
}

QCoro::Task<std::optional<Json>> HttpScheduleHelper::updateSchedule(qint64 scheduleId,
                                                                    VekoSchedulePtr schedule) {
  Json body = Json::object();
  body["sendercode"] = utf8(signedInCode());
  body["id"] = scheduleId;
  body["schedule"] = schedule ? schedule->toJson() : Json(nullptr);

  auto task = postJson(QString::fromLatin1(Path::updateschedule), body);
  const HttpResult result = co_await task;
  co_return readWriteAnswer(result);
}

}  // namespace tixo::api
