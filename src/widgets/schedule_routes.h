#pragma once
// The schedule screens as other screens open them, with their typed
// arguments (widgets/screen_args.h). Callers include this header, not the
// screens'.
//
//   VekoScheduleListAllScreen  the overview
//   VekoScheduleListScreen     the schedules of one message
//   VekooScheduleEditScreen    the editor

#include "models/model_chat_message.h"
#include "models/model_veko_schedule.h"
#include "widgets/screen_args.h"

#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

Q_DECLARE_METATYPE(VekoSchedulePtr)
Q_DECLARE_METATYPE(QList<VekoSchedulePtr>)
Q_DECLARE_METATYPE(ChatMessagePtr)

namespace tixo::routes {

using tixo::shell::arg;
using tixo::shell::requiredArg;

// appBarType "grouplist_home", "chatList" (groupcode: none, the current
// group) or "chat_room" (roomcode). Without the two lists the overview
// takes them from the schedule holder as the opener would pass them.
struct ScheduleOverviewArgs {
  static constexpr char kScreen[] = "VekoScheduleListAllScreen";
  QString appBarType = QStringLiteral("grouplist_home");
  QString roomcode{};
  QString groupcode{};
  std::optional<QList<VekoSchedulePtr>> majorSchedules{};
  std::optional<QList<VekoSchedulePtr>> allSchedules{};
  static constexpr auto fields() {
    return std::tuple{arg("appBarType", &ScheduleOverviewArgs::appBarType),
                      arg("roomcode", &ScheduleOverviewArgs::roomcode),
                      arg("groupcode", &ScheduleOverviewArgs::groupcode),
                      arg("majorSchedules", &ScheduleOverviewArgs::majorSchedules),
                      arg("allSchedules", &ScheduleOverviewArgs::allSchedules)};
  }
};

struct ScheduleListArgs {
  static constexpr char kScreen[] = "VekoScheduleListScreen";
  ChatMessagePtr message{};
  QList<VekoSchedulePtr> schedules{};
  static constexpr auto fields() {
    return std::tuple{requiredArg("message", &ScheduleListArgs::message),
                      arg("schedules", &ScheduleListArgs::schedules)};
  }
};

// The editor settles resultSlot (schedule_screens.h) when it closes; it
// settles it empty when it has no schedule to show.
struct ScheduleEditArgs {
  static constexpr char kScreen[] = "VekooScheduleEditScreen";
  VekoSchedulePtr schedule{};
  quint64 resultSlot = 0;
  static constexpr auto fields() {
    return std::tuple{arg("schedule", &ScheduleEditArgs::schedule),
                      requiredArg("resultSlot", &ScheduleEditArgs::resultSlot)};
  }
};

}  // namespace tixo::routes
