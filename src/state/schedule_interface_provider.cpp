#include "state/schedule_interface_provider.h"

#include "api/http_schedule_helper.h"
#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/json_view.h"
#include "state/socket_hooks.h"
#include "store/store_schema.h"
#include "store/veko_database_helper.h"

#include <algorithm>
#include <utility>

namespace {

QString scheduleTable() { return QString::fromLatin1(tixo::store::table::schedulepool); }

bool isChat(const VekoSchedule& s) {
  return s.parentType == tixo::models::model_veko_schedule::kParentTypeChat;
}

// Oldest update first; schedules without an update time before all others.
bool updatedBefore(const VekoSchedulePtr& a, const VekoSchedulePtr& b) {
  if (!a->updatedAt) return bool(b->updatedAt);
  if (!b->updatedAt) return false;
  return *a->updatedAt < *b->updatedAt;
}

// The tabled rows as records. Throws on a row that does not decode (the
// caller logs it and keeps the pool).
QList<VekoSchedulePtr> decodeRows(const VekoDatabaseHelper::Rows& rows) {
  QList<VekoSchedulePtr> out = tixo::state::mirror::decodeDataRows<VekoSchedulePtr>(
      rows, [](tixo::JsonView map) { return VekoSchedule::fromJson(map); });
  std::stable_sort(out.begin(), out.end(), updatedBefore);
  return out;
}

// The socket task "SCHEDULE": reloads the user's schedules and answers the
// fresh ones as maps, for the log.
QCoro::Task<tixo::Json> reloadForSocket(QString usercode) {
  auto fetching = SCHEDULE_INTERFACE_INSTANCE().getChatSchedules2(std::move(usercode));
  const QList<VekoSchedulePtr> fresh = co_await fetching;
  tixo::Json list = tixo::Json::array();
  for (const VekoSchedulePtr& s : fresh) list.push_back(s->toJson());
  co_return list;
}

}  // namespace

SCHEDULE_INTERFACE_PROVIDER& SCHEDULE_INTERFACE_PROVIDER::instance() {
  static SCHEDULE_INTERFACE_PROVIDER* holder = new SCHEDULE_INTERFACE_PROVIDER();
  return *holder;
}

SCHEDULE_INTERFACE_PROVIDER::SCHEDULE_INTERFACE_PROVIDER() = default;

SCHEDULE_INTERFACE_PROVIDER::~SCHEDULE_INTERFACE_PROVIDER() = default;

void SCHEDULE_INTERFACE_PROVIDER::install() {
  if (installed_) return;
  installed_ = true;
  connect(&VekoDatabaseHelper::instance(), &VekoDatabaseHelper::cacheWasReset, this,
          &SCHEDULE_INTERFACE_PROVIDER::clear);
  tixo::state::socket_hooks::hooks().getChatSchedules2 = &reloadForSocket;
}

void SCHEDULE_INTERFACE_PROVIDER::clear() {
  resetMirror(scheduleTable(), QStringLiteral("SCHEDULE_INTERFACE_PROVIDER.clear()"));
  Q_EMIT changed();
}

QCoro::Task<> SCHEDULE_INTERFACE_PROVIDER::initSchedulePoolFromLocalDB() {
  auto loading = loadMirrorOnce(scheduleTable(), &decodeRows);
  const std::optional<QString> refused = co_await loading;
  if (refused) tixoDebugPrint(QStringLiteral("ERROR:  initSchedulePoolFromLocalDB(): ") + *refused);
}

std::optional<tixo::DateTime> SCHEDULE_INTERFACE_PROVIDER::_findLatestUpdatedAt(
    std::optional<qint64> originCode) const {
  std::optional<tixo::DateTime> latest;
  for (const VekoSchedulePtr& s : std::as_const(*pool_)) {
    if (!isChat(*s)) continue;
    if (originCode && s->originCode != originCode) continue;
    if (s->updatedAt && (!latest || *s->updatedAt > *latest)) latest = s->updatedAt;
  }
  return latest;
}

QCoro::Task<QList<VekoSchedulePtr>> SCHEDULE_INTERFACE_PROVIDER::getChatSchedules2(QString usercode) {
  const quint64 epoch = epoch_;
  auto loading = initSchedulePoolFromLocalDB();
  co_await loading;
  if (epoch != epoch_) co_return QList<VekoSchedulePtr>{};
  const std::optional<tixo::DateTime> since = _findLatestUpdatedAt();
  tixo::api::HttpScheduleHelper helper;
  auto asking = helper.getChatSchedules2(since, usercode);
  QList<VekoSchedulePtr> fetched = co_await asking;
  co_return takeAnswer(std::move(fetched), epoch);
}

QCoro::Task<QList<VekoSchedulePtr>> SCHEDULE_INTERFACE_PROVIDER::getSchedules(
    std::optional<qint64> originCode) {
  const quint64 epoch = epoch_;
  auto loading = initSchedulePoolFromLocalDB();
  co_await loading;
  if (epoch != epoch_) co_return QList<VekoSchedulePtr>{};
  const std::optional<tixo::DateTime> since = _findLatestUpdatedAt(originCode);
  tixoDebugSCHEDULE(QStringLiteral("확인된 최근 스케쥴 업데이트 시간: ") +
                    (since ? since->toString() : QStringLiteral("null")));
  tixo::api::HttpScheduleHelper helper;
  auto asking = helper.getSchedules(originCode, since);
  QList<VekoSchedulePtr> fetched = co_await asking;
  co_return takeAnswer(std::move(fetched), epoch);
}

QList<VekoSchedulePtr> SCHEDULE_INTERFACE_PROVIDER::takeAnswer(QList<VekoSchedulePtr> list, quint64 epoch) {
  if (epoch != epoch_) return {};
  updateOrAdd(list);
  tixo::detach(recordVekoSchedule(list), QStringLiteral("recordVekoSchedule()"));
  return list;
}

void SCHEDULE_INTERFACE_PROVIDER::updateOrAdd(const QList<VekoSchedulePtr>& list) {
  mergeIntoPool(
      list, [](const VekoSchedule& s) { return s.id; },
      // Every field, group code and text range included: both describe the
      // same stored schedule and nothing reads the older values.
      [](VekoSchedule& held, const VekoSchedule& incoming) { held.setData(incoming); });
  Q_EMIT changed();
}

QCoro::Task<> SCHEDULE_INTERFACE_PROVIDER::recordVekoSchedule(QList<VekoSchedulePtr> list) {
  VekoDatabaseHelper::Rows rows;
  rows.reserve(std::size_t(list.size()));
  for (const VekoSchedulePtr& s : std::as_const(list)) {
    if (!s) continue;
    if (!s->id) {
      tixoDebugLOCALDB(QStringLiteral("recordVekoSchedule(): a schedule without id is not stored: ") +
                       s->title);
      continue;
    }
    rows.push_back(tixo::state::mirror::mirrorRow(*s->id, s->toJson()));
  }
  auto writing = tixo::state::mirror::upsertMirrorRows(QStringLiteral("recordVekoSchedule()"),
                                                       std::move(rows), scheduleTable());
  co_await writing;
}

QList<VekoSchedulePtr> SCHEDULE_INTERFACE_PROVIDER::schedulesOfAnswer(const tixo::Json& answer) {
  QList<VekoSchedulePtr> out;
  if (!answer.is_object()) return out;
  const auto result = answer.find("result");
  if (result == answer.end() || !result->is_string() || result->get_ref<const std::string&>() != "ok")
    return out;
  const auto list = answer.find("schedules");
  if (list == answer.end() || !list->is_array()) return out;
  for (const tixo::Json& entry : *list) out << VekoSchedule::fromJson(entry);
  return out;
}

QCoro::Task<QList<VekoSchedulePtr>> SCHEDULE_INTERFACE_PROVIDER::setSchedules(
    std::optional<qint64> originCode, qint64 parentCode, QList<VekoSchedulePtr> schedules, QString usercode) {
  const quint64 epoch = epoch_;
  tixo::api::HttpScheduleHelper helper;
  auto posting = helper.setSchedules(originCode, parentCode, std::move(schedules), usercode);
  const std::optional<tixo::Json> answer = co_await posting;
  if (!answer) co_return QList<VekoSchedulePtr>{};
  co_return takeAnswer(schedulesOfAnswer(*answer), epoch);
}

QCoro::Task<QList<VekoSchedulePtr>> SCHEDULE_INTERFACE_PROVIDER::updateSchedule(qint64 id,
                                                                                VekoSchedulePtr schedule) {
  const quint64 epoch = epoch_;
  tixo::api::HttpScheduleHelper helper;
  auto posting = helper.updateSchedule(id, std::move(schedule));
  const std::optional<tixo::Json> answer = co_await posting;
  if (!answer) co_return QList<VekoSchedulePtr>{};
  co_return takeAnswer(schedulesOfAnswer(*answer), epoch);
}
