/*
 * Reads and writes chat schedules through callEndpoint. Each operation builds a JSON body with the
 * signed-in user's code as "sendercode", describes the call in an Endpoint (name, path, failure
 * shape, log function) and passes a reader that turns the answer into its return value. The
 * readers throw when the answer has the wrong shape, so an unreadable answer does not pass for an
 * empty one. The two reads log their failures, the two writes do not.
 */
#include "api/http_schedule_helper.h"

#include "api/answer_shapes.h"
#include "api/endpoint_call.h"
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

// Looked up for each body and not cached, so a body names the user of that moment.
QString signedInCode() { return models::model_hooks::loggedInUser()->userCode; }

std::string utf8(const QString& text) { return text.toStdString(); }

// Both reads pass their time through here, so "since" has the same form in each.
QString sinceText(const DateTime& since) { return http_helper_utils::syncServerTimeZone(since.toString()); }

// All or nothing: if one element cannot be read, fromJson's exception leaves the loop and the
// records already collected are dropped. An empty list gives an empty result.
QList<VekoSchedulePtr> readSchedules(JsonView root) {
  // Checked before the loop, so that an object such as {"error": 1} is refused and not taken for
  // "no schedules".
  if (!root.isList()) throw wrongShape(QStringLiteral("the schedule answer is not a list"));
  QList<VekoSchedulePtr> out;
  for (JsonView element : root.items()) out.append(VekoSchedule::fromJson(element));
  return out;
}

// The failure lines go on the schedule channel. The gzip read writes the
// full line under the helper's own owner label.
void logListFailure(const QString& name, const HttpResult& result, const QString& requestText) {
  tixoDebugSCHEDULE(failureLine(FailureShape::Full, name, result, requestText,
                                QString::fromLatin1(HttpScheduleHelper::kFailureOwner)));
}

// The room read: "no schedules" is no failure; the line shows the status and
// the answer only.
void logRoomFailure(const QString&, const HttpResult& result, const QString&) {
  // 204 is not 200, so HttpResult::ok() is false for it; returning here keeps a room without
  // schedules out of the log.
  if (result.status == kNoContent) return;
  // The answer's text passes through redactSecrets before it is written to the log.
  tixoDebugSCHEDULE(QStringLiteral("Failed to securely fetch schedules. Status code: ") +
                    QString::number(result.status) + QLatin1Char(' ') + redactSecrets(result.text()));
}

// The two writes write no failure line; their callers see the absent answer.
void logNothing(const QString&, const HttpResult&, const QString&) {}

// An absent document means that the answer could not be decoded. It throws, because an empty list
// would tell the caller that nothing has changed.
QList<VekoSchedulePtr> readGzipSchedules(const std::optional<JsonDocument>& doc) {
  if (!doc) throw wrongShape(QStringLiteral("getChatSchedules2: the answer could not be decoded"));
  return readSchedules(doc->root());
}

QList<VekoSchedulePtr> readRoomSchedules(const HttpResult& result) {
  // The document stays in a local while readSchedules walks the views taken from its root.
  const JsonDocument doc = HttpApiClient::readAnswer(result);
  return readSchedules(doc.root());
}

// A 200 answer of the two writes: the decoded object.
std::optional<Json> readWriteAnswer(const HttpResult& result) {
  const JsonDocument doc = HttpApiClient::readAnswer(result);
  // Only the outer shape is checked. The "result" member is not read here, so an object that
  // reports a refusal also goes back to the caller.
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
  // Without a time the member is left out, not sent as null; this is how the full list is asked
  // for.
  if (since) body["since"] = utf8(sinceText(*since));

  const Endpoint endpoint{QStringLiteral("getChatSchedules2"), Path::getchatschedule2Gzip, FailureShape::Full,
                          logListFailure};
  // The body's type goes with the reader's parameter: a GzipBody is paired with a reader of an
  // optional document, the plain bodies below with readers of the HttpResult.
  auto calling =
      callEndpoint(*this, endpoint, GzipBody{std::move(body), GzipDecodeLine::Console}, readGzipSchedules);
  QList<VekoSchedulePtr> schedules = co_await calling;
  co_return schedules;
}

QCoro::Task<QList<VekoSchedulePtr>> HttpScheduleHelper::getSchedules(std::optional<qint64> roomCode,
                                                                     std::optional<DateTime> since) {
  Json body = Json::object();
  body["sendercode"] = utf8(signedInCode());
  body["parent_type"] = kChatParentType;
  // Room 42 gives "origin_code": 42; without a room the member is missing and the read covers all
  // rooms.
  if (roomCode) body["origin_code"] = *roomCode;
  if (since) body["since"] = utf8(sinceText(*since));

  // Logged before the call, since the body is moved into callEndpoint below and its content cannot
  // be relied on afterwards.
  tixoDebugSCHEDULE(QStringLiteral("getSchedules() ") +
                    apiUrl(QString::fromLatin1(Path::getschedule)).toString() + QStringLiteral(" body: ") +
                    QString::fromStdString(jsonText(body)));
  const Endpoint endpoint{QStringLiteral("getSchedules"), Path::getschedule, FailureShape::WithoutRequestBody,
                          logRoomFailure};
  auto calling = callEndpoint(*this, endpoint, std::move(body), readRoomSchedules);
  QList<VekoSchedulePtr> schedules = co_await calling;
  co_return schedules;
}

QCoro::Task<std::optional<Json>> HttpScheduleHelper::setSchedules(std::optional<qint64> roomCode,
                                                                  qint64 messageCode,
                                                                  QList<VekoSchedulePtr> schedules,
                                                                  QString userCode) {
  Json list = Json::array();
  // Null entries are skipped: {A, null, B} sends two schedules. If nothing remains, the call still
  // goes out with an empty "schedules" list.
  for (const VekoSchedulePtr& schedule : schedules) {
    if (schedule) list.push_back(schedule->toJson());
  }
  Json body = Json::object();
  body["sendercode"] = utf8(signedInCode());
  body["method"] = "insert";
  body["usercode"] = utf8(userCode);
  body["parent_type"] = kChatParentType;
  // The parent is the message and the origin is the room: message 900 in room 42 gives
  // "parent_code": 900 and "origin_code": 42.
  body["parent_code"] = messageCode;
  if (roomCode) body["origin_code"] = *roomCode;
  body["schedules"] = std::move(list);

  const Endpoint endpoint{QStringLiteral("setSchedules"), Path::setschedule, FailureShape::WithoutRequestBody,
                          logNothing};
  auto calling = callEndpoint(*this, endpoint, std::move(body), readWriteAnswer);
  std::optional<Json> answer = co_await calling;
  co_return answer;
}

QCoro::Task<std::optional<Json>> HttpScheduleHelper::updateSchedule(qint64 scheduleId,
                                                                    VekoSchedulePtr schedule) {
  Json body = Json::object();
  body["sendercode"] = utf8(signedInCode());
  body["id"] = scheduleId;
  // The member is present in every case: a null pointer is sent as JSON null, whereas setSchedules
  // drops null entries.
  body["schedule"] = schedule ? schedule->toJson() : Json(nullptr);

  const Endpoint endpoint{QStringLiteral("updateSchedule"), Path::updateschedule,
                          FailureShape::WithoutRequestBody, logNothing};
  // Shares its reader and its silent log function with setSchedules, so a change to either affects
  // both writes.
  auto calling = callEndpoint(*this, endpoint, std::move(body), readWriteAnswer);
  std::optional<Json> answer = co_await calling;
  co_return answer;
}

}  // namespace tixo::api
