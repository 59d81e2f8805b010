#pragma once
// What the schedule screens ask of the open chat room, and the "SCHEDULE"
// task that tells a room's members that its schedules changed.
//
// After a schedule of a room is saved or deleted the room's members are told
// through the socket task "SCHEDULE" {method "SCHEDULE", groupcode, roomcode,
// usercode}: the open chat room of that room sends it (to its room, with an
// empty receiver list); when that room is not open, the schedule screen sends
// it itself to the room's member codes. Receiving clients reload their
// schedule pool.
//
// The room screen implements ScheduleRoomApi; schedule_room::hooks().openRoom
// answers it while a room is shown (the shell points it at the interface
// holder's room handle), and tests install their own.

#include "models/model_room_main.h"
#include "models/model_user.h"
#include "models/model_veko_schedule.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>

// What the schedule screens ask of the open chat room.
class ScheduleRoomApi {
 public:
  virtual ~ScheduleRoomApi() = default;
  // The room's code.
  virtual QString scheduleRoomCode() const = 0;
  // Sends the "SCHEDULE" task of the room (sendScheduleUpdateTask below with
  // the room screen's user and room) and rebuilds the room.
  virtual void sendScheduleUpdateTask() = 0;
  // Scrolls the room's list to the message (only when it is not already in
  // view).
  virtual QCoro::Task<> onScrollToWidget(QString msgcode) = 0;
};

namespace tixo::schedule::schedule_room {

struct Hooks {
  // The open chat room, or null when none is shown.
  std::function<ScheduleRoomApi*()> openRoom;
};
Hooks& hooks();
void resetHooks();

// The open room when it is the schedule's own room (its code equals the
// schedule's origin code written as text), else null.
ScheduleRoomApi* openRoomOf(const VekoSchedule& schedule);

// The task's data: {"method": "SCHEDULE", "groupcode", "roomcode", "usercode"}.
tixo::Json scheduleTaskData(const QString& groupcode, const QString& roomcode, const QString& usercode);

// The room's "SCHEDULE" task as the open room sends it: the sender, an empty
// receiver list, the room as target room code.
QCoro::Task<> sendScheduleUpdateTask(UserPtr sender, RoomMainPtr room);

// Tells the schedule's room about a change: through the open room when it is
// the schedule's room, else itself to the room's members (a copy of the
// member list: the sender's code is added to the copy, never to the room's
// own list). Nothing for a schedule that belongs to no known room. Answers
// whether a task went out (or the room was asked to send one).
QCoro::Task<bool> announceScheduleChange(VekoSchedulePtr schedule);

}  // namespace tixo::schedule::schedule_room
