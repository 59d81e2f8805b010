#pragma once
// HttpScheduleHelper: the client of the schedules that belong to chat
// messages. The class holds no path list of its own; its operations spell
// their paths, named here once. Its callers (the schedule state holder) merge
// what it returns into the schedule pool and the local schedule table; this
// class keeps nothing between calls.

#include "api/http_api_client.h"
#include "foundation/date_time.h"
#include "foundation/json.h"
#include "models/model_veko_schedule.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tixo::api {

class HttpScheduleHelper : public HttpApiClient {
 public:
  HttpScheduleHelper() = default;

  struct Path {
    static constexpr char getchatschedule2Gzip[] = "getchatschedule2Gzip";
    static constexpr char getschedule[] = "getschedule";
    static constexpr char setschedule[] = "setschedule";
    static constexpr char updateschedule[] = "updateschedule";
  };

  // The owner label of its failure lines ("ERROR: VekoScheduleHttpHelper.<name>() [...").
  static constexpr char kFailureOwner[] = "VekoScheduleHttpHelper";

  // The chat schedules of the user changed since the given time (all of them
  // without one), in answer order. Nothing is sent for the user code "0".
  // Empty on a failed call; throws HttpAnswerError for a 200 answer that is
  // not a list, and tixo::RecordError for a schedule that cannot be read.
  QCoro::Task<QList<VekoSchedulePtr>> getChatSchedules2(std::optional<DateTime> since, QString userCode);

  // The chat schedules of one room (all rooms without a room code) changed
  // since the given time. A 204 answer is an empty list.
  QCoro::Task<QList<VekoSchedulePtr>> getSchedules(std::optional<qint64> roomCode,
                                                   std::optional<DateTime> since);

  // Stores new schedules of one message. The decoded answer object
  // ({"result": "ok", "schedules": [...]} on success); nothing on a failed
  // call.
  QCoro::Task<std::optional<Json>> setSchedules(std::optional<qint64> roomCode, qint64 messageCode,
                                                QList<VekoSchedulePtr> schedules, QString userCode);

  // Changes one stored schedule; answers as setSchedules.
  QCoro::Task<std::optional<Json>> updateSchedule(qint64 scheduleId, VekoSchedulePtr schedule);
};

}  // namespace tixo::api
