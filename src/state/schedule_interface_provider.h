#pragma once
// SCHEDULE_INTERFACE_PROVIDER: the schedules found in chat messages (parent
// type "CHAT"), in one in-memory pool mirrored by the local table
// veko_schedulepool.
//
// The holder fetches the user's chat schedules, and one room's, incrementally
// (only those updated since the newest updated_at it holds), creates and
// updates schedules on the server, merges every answer by id (a known
// schedule is updated in place, so screens holding it see the change; others
// are appended), and answers the selections the screens show: the schedules
// of one message or room, and the near-term ("major") ones over all rooms or
// of one room. Removed schedules (is_deleted) stay in the pool and the table;
// every selection leaves them out.
//
// Dates: "today" is the local calendar date at the call; the near-term
// windows compare calendar dates (local midnight), not instants.
//
// One instance per process, made on first use. install() makes it follow the
// cache: whenever VekoDatabaseHelper resets the cache (every login
// completion, logout and account withdrawal) both lists are emptied, the
// table is emptied once more after any write still queued, and answers of
// requests started before the reset are dropped, so a new login never sees
// the schedules of the previous account. Everything runs on the UI thread;
// changed() is emitted synchronously.

#include "foundation/date_time.h"
#include "models/model_veko_schedule.h"

#include "state/mirrored_pool.h"

#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class SCHEDULE_INTERFACE_PROVIDER : public QObject, private MirroredPool<VekoSchedulePtr> {
  Q_OBJECT
 public:
  static SCHEDULE_INTERFACE_PROVIDER& instance();
  ~SCHEDULE_INTERFACE_PROVIDER() override;

  // Follows the cache resets and installs the socket task's schedule
  // reload. Called once by the start-up; calling it again changes nothing.
  void install();

  // --- pool ---
  const QList<VekoSchedulePtr>& schedulePool() const { return *pool_; }
  // The records last loaded from the table; once a load found rows it is
  // the same list as schedulePool.
  const QList<VekoSchedulePtr>& schedulePoolFromLocalDB() const { return *fromLocal_; }

  // Loads the table into the pool unless an earlier load found rows; the
  // rows are sorted by updated_at, oldest first (schedules without one
  // first), and replace the pool. A row that does not decode fails the load
  // (logged); the pool keeps what it held.
  QCoro::Task<> initSchedulePoolFromLocalDB();

  // The user's chat schedules updated since the newest held one: merged,
  // stored without waiting and answered. An answer that arrives after a
  // cache reset is dropped and answers an empty list.
  QCoro::Task<QList<VekoSchedulePtr>> getChatSchedules2(QString usercode);
  // One room's schedules (all rooms without a room code) updated since the
  // newest held one of that room.
  QCoro::Task<QList<VekoSchedulePtr>> getSchedules(std::optional<qint64> originCode);

  // The newest updated_at among the held chat schedules (of that room when
  // given), removed ones included; none when none has one.
  std::optional<tixo::DateTime> _findLatestUpdatedAt(std::optional<qint64> originCode = std::nullopt) const;

  // Merges by id in list order; notifies once (also for an empty list).
  void updateOrAdd(const QList<VekoSchedulePtr>& list);

  // Upserts one row per schedule (code = id, data = its JSON text);
  // schedules without an id are left out.
  QCoro::Task<> recordVekoSchedule(QList<VekoSchedulePtr> list);

  // Creates the message's schedules. Without an answer nothing changes and
  // the list is empty; an answer whose "result" is not "ok" gives an empty
  // list (listeners are still notified); otherwise its "schedules" are
  // merged, stored without waiting and answered.
  QCoro::Task<QList<VekoSchedulePtr>> setSchedules(std::optional<qint64> originCode, qint64 parentCode,
                                                   QList<VekoSchedulePtr> schedules, QString usercode);
  // Changes one schedule (a removal is a change with is_deleted set);
  // answered as setSchedules.
  QCoro::Task<QList<VekoSchedulePtr>> updateSchedule(qint64 id, VekoSchedulePtr schedule);

  // --- selections (the pool is not changed) ---
  // Live means not removed and of parent type "CHAT". Room and message
  // codes are read as integers; a text that is not a number matches only
  // schedules without that code.
  // Live schedules of the message in the room, in pool order.
  QList<VekoSchedulePtr> get_ChatSchedules(const QString& roomcode, const QString& msgcode) const;
  // Live schedules of the room, in pool order.
  QList<VekoSchedulePtr> get_Room_ChatSchedules(const QString& roomcode) const;
  // Live schedules of any room within the next six days (see the .cpp),
  // by start.
  QList<VekoSchedulePtr> get_ChatMajorSchedules() const;
  // Live schedules of the room within the next three days, by start.
  QList<VekoSchedulePtr> get_Room_ChatMajorSchedules(const QString& roomcode) const;

  // Empties both lists, drops the answers of requests still out and
  // notifies. The cache reset calls it; the logout routine may too.
  void clear();

 Q_SIGNALS:
  void changed();

 private:
  SCHEDULE_INTERFACE_PROVIDER();
  // Merges, starts the table write and answers the list, unless the cache
  // was reset since `epoch` (then nothing and an empty list).
  QList<VekoSchedulePtr> takeAnswer(QList<VekoSchedulePtr> list, quint64 epoch);
  // The list of a setschedule / updateschedule answer.
  static QList<VekoSchedulePtr> schedulesOfAnswer(const tixo::Json& answer);

  bool installed_ = false;
};

inline SCHEDULE_INTERFACE_PROVIDER& SCHEDULE_INTERFACE_INSTANCE() {
  return SCHEDULE_INTERFACE_PROVIDER::instance();
}

namespace tixo::state::schedule_windows {

// Calendar days the near-term selections reach beyond today: the window
// ends at local midnight this many days after today (exclusive).
inline constexpr int kAllRoomsWindowDays = 6;
inline constexpr int kRoomWindowDays = 3;

// Local midnight of the value's local calendar day.
tixo::DateTime dateOf(const tixo::DateTime& value);
// Local midnight `days` calendar days after the value's date.
tixo::DateTime datePlusDays(const tixo::DateTime& value, int days);

// Whether the schedule belongs to a near-term selection whose window ends
// `windowDays` days after today; withEndedToday admits schedules that ended
// earlier today (the all-rooms selection does, the room selection does not).
bool isMajor(VekoSchedule& schedule, int windowDays, bool withEndedToday);

}  // namespace tixo::state::schedule_windows
