/*
 * Loads each record pool from its local table through one shared coroutine, syncFromStore. It
 * reads the rows, decodes the JSON text in their "data" column, merges the records into the pool's
 * holder and then notifies the listeners. The public functions differ only in the table, key
 * column, holder, decoder and log text they pass. The codes they take do not narrow the query:
 * each sync loads its whole table.
 */
#include "records/data/edr_pool_sync.h"

#include "foundation/debug_channels.h"
#include "foundation/json_view.h"
#include "records/data/edr_providers.h"
#include "store/store_schema.h"
#include "store/veko_database_helper.h"

#include <exception>
#include <utility>

namespace {

namespace table = tixo::store::table;

// One pool: its table, the table's key column and its holder.
template <typename Holder>
struct PoolSpec {
  // Not owned; it must outlive the sync's wait. The callers pass the process-wide holders.
  Holder* holder;
  const char* table;
  // Used only to sort the rows, which sets the order in which new records join the pool.
  const char* keyColumn;
  // Turns one decoded map into a record. It may throw; the row is then skipped.
  typename Holder::Ptr (*read)(const tixo::Json& map);
};

// Gives the record types' own fromJson one common function shape, so that PoolSpec can hold it as
// a plain pointer.
template <typename Rec>
std::shared_ptr<Rec> readRecord(const tixo::Json& map) {
  return Rec::fromJson(map);
}

// Loads the stored rows into the holder (rows that do not decode are skipped
// and logged), logs that no server fetch exists, and notifies.
template <typename Holder>
QCoro::Task<> syncFromStore(PoolSpec<Holder> spec, QString name, QString description) {
  // Taken before the query starts, so a reset at any time during the wait shows up as a different
  // count. The parameters are passed by value because the coroutine uses them again after that
  // wait.
  const quint64 epoch = edr_data::clearEpoch();
  auto reading = VekoDatabaseHelper::instance().queryAllRows(QString::fromLatin1(spec.table),
                                                             QString::fromLatin1(spec.keyColumn) + " ASC");
  const VekoDatabaseHelper::Rows rows = co_await reading;
  // After a reset the rows may belong to the previous account, so they are neither merged nor
  // announced. Nothing below waits again, so no reset can slip in between this check and the
  // merge. A query that throws goes past the row handler below to the awaiting caller.
  if (epoch != edr_data::clearEpoch()) co_return;
  QList<typename Holder::Ptr> records;
  records.reserve(qsizetype(rows.size()));
  for (const tixo::Json& row : rows) {
    try {
      const auto data = row.find("data");
      // A row without text in "data" is passed over silently; only parse and decode failures are
      // logged.
      if (data == row.end() || !data->is_string()) continue;
      const tixo::JsonDocument doc =
          tixo::JsonDocument::parse(QByteArray::fromStdString(data->get_ref<const std::string&>()));
      // Thrown so that bad JSON takes the same path as a failed decode: one log line, then the
      // next row.
      if (!doc.ok()) throw std::runtime_error(doc.error().toStdString());
      records << spec.read(doc.root().toJson());
    } catch (const std::exception& e) {
      tixoDebugEDR(name + QStringLiteral("() skipped a stored row of ") + QString::fromLatin1(spec.table) +
                   QStringLiteral(": ") + QString::fromUtf8(e.what()));
    }
  }
  // Records already held are overwritten in place, so whoever shares their pointers sees the new
  // values. Held records that have no stored row stay in the pool.
  spec.holder->mergeByCode(records);
  // Counts the rows decoded, not the pool: five rows with one unreadable log 4, whatever was held
  // before.
  tixoDebugEDR(name + QStringLiteral("() ") + description + QStringLiteral(": ") +
               QString::number(records.size()) +
               QStringLiteral(" stored rows; no record endpoint, nothing fetched from the server"));
  // mergeByCode does not notify, so it is done here, even when no row was read. Listeners run
  // before the sync completes.
  spec.holder->notifyListeners();
}

}  // namespace

namespace model_main {
// The flag changes only the logged word.
QCoro::Task<QList<EdrMainPtr>> updateEdrMainPool(bool isLoginTime) {
  auto syncing = syncFromStore(
      PoolSpec<EdrMainProvider>{&EDR_MAIN_INSTANCE(), table::edrmainpool, "edrcode", &readRecord<EdrMain>},
      QStringLiteral("updateEdrMainPool"), isLoginTime ? QStringLiteral("login") : QStringLiteral("launch"));
  co_await syncing;
  // The list is a copy, but its pointers are the holder's own records, so changing one changes the
  // pool. After a reset during the wait, it is whatever the pool holds by then.
  co_return EDR_MAIN_INSTANCE().pool;
}
}  // namespace model_main

namespace model_tab {
// The document code appears only in the log; tabs of every document in the table are loaded.
QCoro::Task<> updateEdrTabPool(QString edrCode, QString description) {
  auto syncing = syncFromStore(
      PoolSpec<EdrTabProvider>{&EDR_TAB_INSTANCE(), table::edrtabpool, "edrtabcode", &readRecord<EdrTab>},
      QStringLiteral("updateEdrTabPool"), edrCode + QStringLiteral(" ") + description);
  co_await syncing;
}
}  // namespace model_tab

namespace model_section {
// Tab codes T1 and T2 with the description "open" are logged as "T1,T2 open"; an empty list is
// fine, as it selects nothing.
QCoro::Task<> updateEdrSectionPool(QStringList tabCodes, QString description) {
  auto syncing = syncFromStore(PoolSpec<EdrSectionProvider>{&EDR_SECTION_INSTANCE(), table::edrsectionpool,
                                                            "edrsectioncode", &readRecord<EdrSection>},
                               QStringLiteral("updateEdrSectionPool"),
                               tabCodes.join(QLatin1Char(',')) + QStringLiteral(" ") + description);
  co_await syncing;
}
}  // namespace model_section

namespace model_activity {
QCoro::Task<> updateEdrActivityPool(QStringList sectionCodes, QString description) {
  auto syncing = syncFromStore(PoolSpec<EdrActivityProvider>{&EDR_ACTIVITY_INSTANCE(), table::edractivitypool,
                                                             "edractivitycode", &readRecord<EdrActivity>},
                               QStringLiteral("updateEdrActivityPool"),
                               sectionCodes.join(QLatin1Char(',')) + QStringLiteral(" ") + description);
  co_await syncing;
}
}  // namespace model_activity

namespace model_activity_content {
QCoro::Task<> updateEdrActivityContentPool(QStringList activityCodes, QString description) {
  auto syncing = syncFromStore(
      PoolSpec<EdrActivityContentProvider>{&EDR_ACTIVITY_CONTENT_INSTANCE(), table::edractivitycontentpool,
                                           "edractivitycontentcode", &readRecord<EdrActivityContent>},
      QStringLiteral("updateEdrActivityContentPool"),
      activityCodes.join(QLatin1Char(',')) + QStringLiteral(" ") + description);
  co_await syncing;
}
}  // namespace model_activity_content

namespace model_permission {
// Neither the user code nor the login flag filters the rows. For u1 at login the log text starts
// with "u1 login ".
QCoro::Task<QList<EdrPermissionPtr>> updateEdrPermissionPool(QString usercode, bool loginFlag,
                                                             QString description) {
  auto syncing =
      syncFromStore(PoolSpec<EdrPermissionProvider>{&EDR_PERMISSION_INSTANCE(), table::edrpermissionpool,
                                                    "edrpermissioncode", &readRecord<EdrPermission>},
                    QStringLiteral("updateEdrPermissionPool"),
                    usercode + (loginFlag ? QStringLiteral(" login ") : QStringLiteral(" ")) + description);
  co_await syncing;
  co_return EDR_PERMISSION_INSTANCE().pool;
}
}  // namespace model_permission

namespace model_edr_user {
// Members are decoded by this namespace's free fromJson instead of readRecord.
QCoro::Task<> updateEdrUserPool(QString edrCode, QString description) {
  auto syncing =
      syncFromStore(PoolSpec<EdrUserProvider>{&EDR_USER_INSTANCE(), table::edruserpool, "edrusercode",
                                              &model_edr_user::fromJson},
                    QStringLiteral("updateEdrUserPool"), edrCode + QStringLiteral(" ") + description);
  co_await syncing;
}
}  // namespace model_edr_user

namespace model_final {
// The final texts follow the same path as the tabs, with the document code used only for the log.
QCoro::Task<> updateEdrFinalPool(QString edrCode, QString description) {
  auto syncing =
      syncFromStore(PoolSpec<EdrFinalProvider>{&EDR_FINAL_INSTANCE(), table::edrfinalpool, "edrfinalcode",
                                               &readRecord<EdrFinal>},
                    QStringLiteral("updateEdrFinalPool"), edrCode + QStringLiteral(" ") + description);
  co_await syncing;
}
}  // namespace model_final
