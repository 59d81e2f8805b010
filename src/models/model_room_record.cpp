/*
 * Splits the given rooms into updates and inserts for the local room table and hands each group to
 * the database helper as one batch. A shared list of the rooms known from the last load decides
 * the split by roomCode, so that list has to be filled before the writer runs. Outside launch and
 * login the writer returns at once and touches neither the list nor the table.
 */
#include "models/model_room_record.h"

#include "foundation/debug_channels.h"
#include "store/store_schema.h"
#include "store/veko_database_helper.h"

#include <QSet>

#include <algorithm>
#include <utility>

namespace tixo::models::model_room {

QList<RoomMainPtr>& STORED_ROOMINFO_LIST() {
  static QList<RoomMainPtr> list;
  return list;
}

QCoro::Task<> recordRoomInfo(QList<RoomMainPtr> rooms, QString description, bool enableUpdate,
                             bool isLaunchTime, bool isLoginTime) {
  if (!isLaunchTime && !isLoginTime) co_return;

  QList<RoomMainPtr>& stored = STORED_ROOMINFO_LIST();
  std::stable_sort(stored.begin(), stored.end(), [](const RoomMainPtr& a, const RoomMainPtr& b) {
    return a && b && a->modifyDate.isBefore(b->modifyDate);
  });
  QSet<QString> storedCodes;
  storedCodes.reserve(stored.size());
  for (const RoomMainPtr& r : std::as_const(stored)) {
    if (r) storedCodes.insert(r->roomCode);
  }

  VekoDatabaseHelper::Rows insertRows;
  VekoDatabaseHelper::Rows updateRows;
  // Rows are built here, before the first await, so changes made to a room while the database
  // works do not reach this write. With "5" stored, rooms "5" and "7" give one update and one
  // insert.
  for (const RoomMainPtr& room : std::as_const(rooms)) {
    if (!room) continue;
    (storedCodes.contains(room->roomCode) ? updateRows : insertRows).push_back(room->tableRow());
  }

  tixoDebugPrint(QStringLiteral("recordRoomInformations(): ") + description);

  VekoDatabaseHelper& db = VekoDatabaseHelper::instance();
  const QString table = QString::fromLatin1(tixo::store::table::room);
  const QString key = QStringLiteral("roomcode");
  if (!insertRows.empty()) {
    const VekoChunkOptions opts =
        VekoChunkOptions().setEnableUpdate(enableUpdate).setUpdateCase(false).setForce(true);
    const QString what = QStringLiteral("recordRoomInfo.insert_rows(") + description + QLatin1Char(')');
    auto writing = db.insertBatchInChunks(table, key, std::move(insertRows), what, opts);
    co_await writing;
  }
  // Begins only after the insert batch has been awaited, so the two batches do not overlap.
  if (!updateRows.empty()) {
    const VekoChunkOptions opts =
        VekoChunkOptions().setEnableUpdate(enableUpdate).setUpdateCase(true).setForce(true);
    const QString what = QStringLiteral("recordRoomInfo.update_rows(") + description + QLatin1Char(')');
    auto writing = db.insertBatchInChunks(table, key, std::move(updateRows), what, opts);
    co_await writing;
  }
}

}  // namespace tixo::models::model_room
