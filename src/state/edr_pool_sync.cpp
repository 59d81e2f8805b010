#include "state/edr_pool_sync.h"

#include "api/http_edr_helper.h"
#include "foundation/debug_channels.h"
#include "foundation/json_view.h"
#include "foundation/json_write.h"
#include "models/model_user_hooks.h"
#include "state/edr_providers.h"
#include "store/store_schema.h"
#include "store/veko_database_helper.h"

#include <QSet>

#include <exception>
#include <optional>
#include <utility>

namespace {

namespace table = tixo::store::table;
using tixo::api::HttpEdrHelper;

// One pool: its table, the table's key column, its holder, the record
// reader, the kind word of its changed-since read and the map key of the
// parent code its rows are fetched by (none: the whole pool).
template <typename Holder>
struct PoolSpec {
  Holder* holder;
  const char* table;
  const char* keyColumn;
  typename Holder::Ptr (*read)(tixo::Json map);
  const char* kind;
  const char* parentKey;
};

template <typename Rec>
std::shared_ptr<Rec> readRecord(tixo::Json map) {
  return Rec::fromJson(std::move(map));
}

EdrUserPtr readUser(tixo::Json map) { return tixo::records::model_edr_user::fromJson(map); }

std::optional<tixo::DateTime> modifiedAt(const EdrRecord& r) { return r.modifydate; }
std::optional<tixo::DateTime> modifiedAt(const EdrUser& u) { return u.modifydate; }
tixo::Json jsonOf(const EdrRecord& r) { return r.toJson(); }
tixo::Json jsonOf(const EdrUser& u) { return tixo::records::model_edr_user::toJson(u); }
QString parentOf(const EdrRecord& r, const char* key) { return r.text(key); }
QString parentOf(const EdrUser& u, const char*) { return u.edrcode; }

QString memberText(const tixo::Json& map, const char* key) {
  const auto it = map.find(key);
  if (it == map.end() || it->is_null()) return QString();
  return tixo::valueText(*it);
}

// The newest modification date held among the records under the parents
// (all records when the pool is not fetched by parent); "" when none.
template <typename Holder>
QString newestHeld(const PoolSpec<Holder>& spec, const QStringList& parents) {
  std::optional<tixo::DateTime> newest;
  const QSet<QString> under(parents.cbegin(), parents.cend());
  for (const auto& r : spec.holder->pool) {
    if (!r) continue;
    if (spec.parentKey && !under.contains(parentOf(*r, spec.parentKey))) continue;
    const std::optional<tixo::DateTime> at = modifiedAt(*r);
    if (at && (!newest || newest->isBefore(*at))) newest = at;
  }
  return newest ? newest->toStoredString() : QString();
}

// Loads the stored rows into the holder (rows that do not decode are skipped
// and logged). No notification.
template <typename Holder>
QCoro::Task<qsizetype> loadStored(PoolSpec<Holder> spec, QString name) {
  auto reading = VekoDatabaseHelper::instance().queryAllRows(QString::fromLatin1(spec.table),
                                                             QString::fromLatin1(spec.keyColumn) + " ASC");
  const VekoDatabaseHelper::Rows rows = co_await reading;
  QList<typename Holder::Ptr> records;
  records.reserve(qsizetype(rows.size()));
  for (const tixo::Json& row : rows) {
    try {
      const auto data = row.find("data");
      if (data == row.end() || !data->is_string()) continue;
      const tixo::JsonDocument doc =
          tixo::JsonDocument::parse(QByteArray::fromStdString(data->get_ref<const std::string&>()));
      if (!doc.ok()) throw std::runtime_error(doc.error().toStdString());
      records << spec.read(doc.root().toJson());
    } catch (const std::exception& e) {
      tixoDebugEDR(name + QStringLiteral("() skipped a stored row of ") + QString::fromLatin1(spec.table) +
                   QStringLiteral(": ") + QString::fromUtf8(e.what()));
    }
  }
  const qsizetype read = records.size();
  spec.holder->mergeByCode(std::move(records));
  co_return read;
}

// What a changed-since answer did to a pool: the held instances the changed
// rows were merged into, and the codes dropped.
template <typename Holder>
struct ChangedRows {
  QList<typename Holder::Ptr> changed;
  QSet<QString> deleted;
};

// Merges the changed rows into the held instances and drops the deleted
// ones; a row without a code, or one that does not read, is skipped and
// logged. The rows' maps move into the records, and the records' values
// into the held instances. No notification.
template <typename Holder>
ChangedRows<Holder> applyChangedRows(Holder& holder, QList<tixo::Json> rows,
                                     typename Holder::Ptr (*read)(tixo::Json), const QString& name) {
  ChangedRows<Holder> out;
  QList<typename Holder::Ptr> changed;
  changed.reserve(rows.size());
  for (tixo::Json& row : rows) {
    const QString code = memberText(row, "no");
    if (code.isEmpty()) {
      tixoDebugEDR(name + QStringLiteral("() skipped a fetched row without a code"));
      continue;
    }
    if (memberText(row, "del_yn") == QLatin1String("Y")) {
      out.deleted.insert(code);
      continue;
    }
    try {
      changed << read(std::move(row));
    } catch (const std::exception& e) {
      tixoDebugEDR(name + QStringLiteral("() skipped a fetched row ") + code + QStringLiteral(": ") +
                   QString::fromUtf8(e.what()));
    }
  }
  // The held instances, which the rows were merged into; those the answer
  // also deleted are not written back.
  QList<typename Holder::Ptr> merged;
  holder.mergeByCode(std::move(changed), &merged);
  holder.removeCodes(out.deleted);
  out.changed.reserve(merged.size());
  for (auto& r : merged) {
    if (!out.deleted.contains(r->no)) out.changed << std::move(r);
  }
  return out;
}

// The whole sync: the stored rows, then the rows changed on the server
// since the newest date held under the parents, merged, dropped and
// written back. One notification, also when the fetch failed; a 200 answer
// of the wrong shape reaches the caller as tixo::RecordError. A cache reset
// while it waits drops what it read.
template <typename Holder>
QCoro::Task<> syncPool(PoolSpec<Holder> spec, QString name, QStringList parents, QString description) {
  const quint64 epoch = tixo::state::edr_data::clearEpoch();
  auto loading = loadStored(spec, name);
  const qsizetype stored = co_await loading;
  if (epoch != tixo::state::edr_data::clearEpoch()) co_return;

  const QString since = newestHeld(spec, parents);
  const UserPtr me = tixo::models::model_hooks::loggedInUser();
  QList<tixo::Json> rows;
  std::exception_ptr failure;
  try {
    HttpEdrHelper helper;
    auto fetching =
        helper.changedSince(QString::fromLatin1(spec.kind), me->userCode, me->groupCode, parents, since);
    rows = co_await fetching;
  } catch (...) {
    failure = std::current_exception();
  }
  if (epoch != tixo::state::edr_data::clearEpoch()) co_return;
  if (failure) {
    tixoDebugEDR(name + QStringLiteral("() ") + description + QStringLiteral(": ") + QString::number(stored) +
                 QStringLiteral(" stored rows; the changed rows could not be read"));
    spec.holder->notifyListeners();
    std::rethrow_exception(failure);
  }

  const auto applied = applyChangedRows(*spec.holder, std::move(rows), spec.read, name);
  tixoDebugEDR(name + QStringLiteral("() ") + description + QStringLiteral(": ") + QString::number(stored) +
               QStringLiteral(" stored rows, ") + QString::number(applied.changed.size()) +
               QStringLiteral(" changed and ") + QString::number(applied.deleted.size()) +
               QStringLiteral(" deleted on the server since \"") + since + QStringLiteral("\""));
  spec.holder->notifyListeners();

  VekoDatabaseHelper::Rows written;
  written.reserve(size_t(applied.changed.size()));
  for (const auto& r : applied.changed) {
    if (!r) continue;
    tixo::Json row = tixo::Json::object();
    row[spec.keyColumn] = r->no.toStdString();
    row["data"] = tixo::jsonText(jsonOf(*r));
    written.push_back(std::move(row));
  }
  VekoDatabaseHelper& store = VekoDatabaseHelper::instance();
  if (!written.empty()) {
    auto writing = store.insertBatchInChunks(QString::fromLatin1(spec.table),
                                             QString::fromLatin1(spec.keyColumn), std::move(written), name);
    co_await writing;
  }
  if (!applied.deleted.isEmpty()) {
    auto deleting = store.deleteKeys(QString::fromLatin1(spec.table), QString::fromLatin1(spec.keyColumn),
                                     QStringList(applied.deleted.cbegin(), applied.deleted.cend()));
    co_await deleting;
  }
}

}  // namespace

namespace tixo::state::model_main {
QCoro::Task<QList<EdrMainPtr>> updateEdrMainPool(bool isLoginTime) {
  auto syncing = syncPool(PoolSpec<EdrMainProvider>{&EDR_MAIN_INSTANCE(), table::edrmainpool, "edrcode",
                                                    &readRecord<EdrMain>, HttpEdrHelper::Kind::main, nullptr},
                          QStringLiteral("updateEdrMainPool"), QStringList(),
                          isLoginTime ? QStringLiteral("login") : QStringLiteral("launch"));
  co_await syncing;
  // A copy: the task's promise moves from what it is given, and the pool
  // must keep its records.
  QList<EdrMainPtr> held = EDR_MAIN_INSTANCE().pool;
  co_return held;
}
}  // namespace tixo::state::model_main

namespace tixo::state::model_tab {
QCoro::Task<> updateEdrTabPool(QString edrCode, QString description) {
  auto syncing =
      syncPool(PoolSpec<EdrTabProvider>{&EDR_TAB_INSTANCE(), table::edrtabpool, "edrtabcode",
                                        &readRecord<EdrTab>, HttpEdrHelper::Kind::tab, EdrTab::kParentKey},
               QStringLiteral("updateEdrTabPool"), QStringList{edrCode}, description);
  co_await syncing;
}
}  // namespace tixo::state::model_tab

namespace tixo::state::model_section {
QCoro::Task<> updateEdrSectionPool(QStringList tabCodes, QString description) {
  auto syncing = syncPool(PoolSpec<EdrSectionProvider>{&EDR_SECTION_INSTANCE(), table::edrsectionpool,
                                                       "edrsectioncode", &readRecord<EdrSection>,
                                                       HttpEdrHelper::Kind::section, EdrSection::kParentKey},
                          QStringLiteral("updateEdrSectionPool"), tabCodes, description);
  co_await syncing;
}
}  // namespace tixo::state::model_section

namespace tixo::state::model_activity {
QCoro::Task<> updateEdrActivityPool(QStringList sectionCodes, QString description) {
  auto syncing =
      syncPool(PoolSpec<EdrActivityProvider>{&EDR_ACTIVITY_INSTANCE(), table::edractivitypool,
                                             "edractivitycode", &readRecord<EdrActivity>,
                                             HttpEdrHelper::Kind::activity, EdrActivity::kParentKey},
               QStringLiteral("updateEdrActivityPool"), sectionCodes, description);
  co_await syncing;
}
}  // namespace tixo::state::model_activity

namespace tixo::state::model_activity_content {
QCoro::Task<> updateEdrActivityContentPool(QStringList activityCodes, QString description) {
  auto syncing = syncPool(
      PoolSpec<EdrActivityContentProvider>{&EDR_ACTIVITY_CONTENT_INSTANCE(), table::edractivitycontentpool,
                                           "edractivitycontentcode", &readRecord<EdrActivityContent>,
                                           HttpEdrHelper::Kind::activityContent, "activitycode"},
      QStringLiteral("updateEdrActivityContentPool"), activityCodes, description);
  co_await syncing;
}
}  // namespace tixo::state::model_activity_content

namespace tixo::state::model_permission {
QCoro::Task<QList<EdrPermissionPtr>> updateEdrPermissionPool(QString usercode, bool loginFlag,
                                                             QString description) {
  auto syncing =
      syncPool(PoolSpec<EdrPermissionProvider>{&EDR_PERMISSION_INSTANCE(), table::edrpermissionpool,
                                               "edrpermissioncode", &readRecord<EdrPermission>,
                                               HttpEdrHelper::Kind::permission, nullptr},
               QStringLiteral("updateEdrPermissionPool"), QStringList(),
               usercode + (loginFlag ? QStringLiteral(" login ") : QStringLiteral(" ")) + description);
  co_await syncing;
  QList<EdrPermissionPtr> held = EDR_PERMISSION_INSTANCE().pool;  // a copy, as above
  co_return held;
}
}  // namespace tixo::state::model_permission

namespace tixo::records::model_edr_user {
QCoro::Task<> updateEdrUserPool(QString edrCode, QString description) {
  auto syncing = syncPool(PoolSpec<EdrUserProvider>{&EDR_USER_INSTANCE(), table::edruserpool, "edrusercode",
                                                    &readUser, HttpEdrHelper::Kind::user, "edrcode"},
                          QStringLiteral("updateEdrUserPool"), QStringList{edrCode}, description);
  co_await syncing;
}
}  // namespace tixo::records::model_edr_user

namespace tixo::state::model_final {
QCoro::Task<> updateEdrFinalPool(QString edrCode, QString description) {
  auto syncing =
      syncPool(PoolSpec<EdrFinalProvider>{&EDR_FINAL_INSTANCE(), table::edrfinalpool, "edrfinalcode",
                                          &readRecord<EdrFinal>, HttpEdrHelper::Kind::final, "edrcode"},
               QStringLiteral("updateEdrFinalPool"), QStringList{edrCode}, description);
  co_await syncing;
}
}  // namespace tixo::state::model_final
