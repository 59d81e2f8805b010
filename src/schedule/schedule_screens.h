#pragma once
// The operations other parts call to reach the schedule screens, and the
// screens' registration with the navigator.
//
// Screens by name (installScheduleScreens registers them), with their
// typed arguments in schedule_routes.h: the overview
// "VekoScheduleListAllScreen", the schedules of one message
// "VekoScheduleListScreen" and the editor "VekooScheduleEditScreen" (its
// result slot: see editSchedule).
//
// The chat bubble gathers a message's schedules with gatherMessageSchedules
// and opens its list with openScheduleListOfMessage; the group list, the chat
// list and the room open the overview with openScheduleOverview.

#include "models/model_chat_message.h"
#include "models/model_veko_schedule.h"
#include "widgets/schedule_routes.h"
#include "widgets/veko_nav_bar.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tixo::schedule::schedule_screens {

inline const QString kListAllScreen = tixo::shell::screenName<tixo::routes::ScheduleOverviewArgs>();
inline const QString kListScreen = tixo::shell::screenName<tixo::routes::ScheduleListArgs>();
inline const QString kEditScreen = tixo::shell::screenName<tixo::routes::ScheduleEditArgs>();

// Registers the three screens. The start-up calls it once.
void installScheduleScreens();

// Opens the overview: from the group list every room's near-term and all
// schedules; from the chat list those of the current group's rooms; from a
// room that room's.
void openScheduleOverview(VekoAppBarType appBarType, const QString& roomcode = QString());
// The overview's two lists as an opener passes them.
struct OverviewLists {
  QList<VekoSchedulePtr> majorSchedules;
  QList<VekoSchedulePtr> allSchedules;
};
OverviewLists overviewListsFor(VekoAppBarType appBarType, const QString& code);

// Opens the list of one message's schedules as a full page.
void openScheduleListOfMessage(ChatMessagePtr message, QList<VekoSchedulePtr> schedules);

// A message's schedules: the stored ones of the schedule pool, then the
// unsaved ones kept for the message (see readUnsavedSchedules).
QList<VekoSchedulePtr> gatherMessageSchedules(const ChatMessage& message);

// The unsaved schedules of a message kept in the preference
// "chat_TempVekoSchedule_<room>_<message>" (a JSON array of records); a
// damaged entry is logged and read as none.
QList<VekoSchedulePtr> readUnsavedSchedules(const QString& roomcode, const QString& msgcode);
void writeUnsavedSchedules(const QString& roomcode, const QString& msgcode,
                           const QList<VekoSchedulePtr>& list);

// Opens the editor for the schedule as a full page and waits until it
// closes: the schedule when the page returned it (closed with its close
// button or saved), none when it went otherwise.
QCoro::Task<std::optional<VekoSchedulePtr>> editSchedule(VekoSchedulePtr schedule);

// The result slots pages settle when they close (the navigator returns
// nothing). The first settle wins; a page destroyed unsettled settles none.
namespace result_slot {
quint64 open();
void settle(quint64 id, std::optional<VekoSchedulePtr> value);
QCoro::Task<std::optional<VekoSchedulePtr>> wait(quint64 id);
}  // namespace result_slot

// Closes a screen: the navigator's top when it is that screen, else the
// screen's own window.
void closeScreen(QWidget* screen);

}  // namespace tixo::schedule::schedule_screens
