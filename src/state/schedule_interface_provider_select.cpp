// The schedule holder's selections and the near-term day windows.

#include "state/schedule_interface_provider.h"

#include <algorithm>

namespace tixo::state::schedule_windows {

tixo::DateTime dateOf(const tixo::DateTime& value) {
  const auto f = value.toLocal().fields();
  if (auto d = tixo::DateTime::local(f.year, f.month, f.day)) return *d;
  return value.toLocal();
}

tixo::DateTime datePlusDays(const tixo::DateTime& value, int days) {
  // Counted on the calendar (the day component overflows into the month),
  // so that a 23- or 25-hour day under daylight saving still ends the
  // window at midnight.
  const auto f = value.toLocal().fields();
  if (auto d = tixo::DateTime::local(f.year, f.month, qint64(f.day) + days)) return *d;
  return dateOf(value).add(std::chrono::hours(24) * days);
}

bool isMajor(VekoSchedule& s, int windowDays, bool withEndedToday) {
  const tixo::DateTime today = dateOf(tixo::DateTime::now());
  const tixo::DateTime windowEnd = datePlusDays(today, windowDays);
  // Starts today and has not ended.
  if (s._checkIsTodaySchedule()) return true;
  // Ended earlier today.
  if (withEndedToday && s._checkIsTodayTerminatedSchedule()) return true;
  // Starts on one of the following days, before the window's end.
  if (s._checkIsUpcomingSchedule()) {
    const tixo::DateTime startDate = dateOf(s.start);
    if (startDate.isAfter(today) && startDate.isBefore(windowEnd)) return true;
  }
  // Running now and ending within the window.
  if (s._isOngoingOnToday() && s.end && dateOf(*s.end).isBefore(windowEnd)) return true;
  return false;
}

}  // namespace tixo::state::schedule_windows

namespace {

// A room or message code as the schedules hold it: an integer, or none for
// a text that is not one (which then matches schedules without that code).
std::optional<qint64> codeOf(const QString& text) {
  bool ok = false;
  const qint64 n = text.trimmed().toLongLong(&ok, 10);
  if (!ok) return std::nullopt;
  return n;
}

bool isLive(const VekoSchedule& s) {
  return !s.isDeleted && s.parentType == tixo::models::model_veko_schedule::kParentTypeChat;
}

void sortByStart(QList<VekoSchedulePtr>& list) {
  std::stable_sort(list.begin(), list.end(),
                   [](const VekoSchedulePtr& a, const VekoSchedulePtr& b) { return a->start < b->start; });
}

}  // namespace

QList<VekoSchedulePtr> SCHEDULE_INTERFACE_PROVIDER::get_ChatSchedules(const QString& roomcode,
                                                                      const QString& msgcode) const {
  const std::optional<qint64> room = codeOf(roomcode);
  const std::optional<qint64> message = codeOf(msgcode);
  QList<VekoSchedulePtr> out;
  for (const VekoSchedulePtr& s : std::as_const(*pool_)) {
    if (isLive(*s) && s->originCode == room && s->parentCode == message) out << s;
  }
  return out;
}

QList<VekoSchedulePtr> SCHEDULE_INTERFACE_PROVIDER::get_Room_ChatSchedules(const QString& roomcode) const {
  const std::optional<qint64> room = codeOf(roomcode);
  QList<VekoSchedulePtr> out;
  for (const VekoSchedulePtr& s : std::as_const(*pool_)) {
    if (isLive(*s) && s->originCode == room) out << s;
  }
  return out;
}

QList<VekoSchedulePtr> SCHEDULE_INTERFACE_PROVIDER::get_ChatMajorSchedules() const {
  QList<VekoSchedulePtr> out;
  for (const VekoSchedulePtr& s : std::as_const(*pool_)) {
    if (isLive(*s) &&
        tixo::state::schedule_windows::isMajor(*s, tixo::state::schedule_windows::kAllRoomsWindowDays, true))
      out << s;
  }
  sortByStart(out);
  return out;
}

QList<VekoSchedulePtr> SCHEDULE_INTERFACE_PROVIDER::get_Room_ChatMajorSchedules(
    const QString& roomcode) const {
  const std::optional<qint64> room = codeOf(roomcode);
  QList<VekoSchedulePtr> out;
  for (const VekoSchedulePtr& s : std::as_const(*pool_)) {
    if (isLive(*s) && s->originCode == room &&
        tixo::state::schedule_windows::isMajor(*s, tixo::state::schedule_windows::kRoomWindowDays, false))
      out << s;
  }
  sortByStart(out);
  return out;
}
