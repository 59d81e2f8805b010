/*
 * Writes boxes and answers into their tables of the local store. Both functions work alike: they
 * turn each usable record into a row, skip the rest, and await a single batch upsert for all rows.
 * One unusable record therefore does not stop the others from being stored.
 */
#include "box/model/box_records_store.h"

#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "store/store_schema.h"
#include "store/veko_database_helper.h"

#include <optional>
#include <utility>

namespace tixo::box::model::model_box_main {

namespace {

// A stored (server) code is a decimal number; the tables key on it.
std::optional<qint64> storedCode(const QString& code) {
  // The whole text has to be a number that fits 64 bits: "12" gives 12, while "12a" and an empty
  // code give none.
  bool ok = false;
  const qint64 value = code.toLongLong(&ok);
  return ok ? std::optional<qint64>(value) : std::nullopt;
}

}  // namespace

QCoro::Task<> recordBox(QList<BoxMainPtr> boxes) {
  VekoDatabaseHelper::Rows rows;
  rows.reserve(std::size_t(boxes.size()));
  for (const BoxMainPtr& box : std::as_const(boxes)) {
    // Null entries are dropped silently; a box with an unusable code is dropped with a debug
    // message.
    if (!box) continue;
    const std::optional<qint64> code = storedCode(box->boxCode);
    if (!code) {
      tixoDebugLOCALDB(QStringLiteral("recordBox(): not a stored box code: ") + box->boxCode);
      continue;
    }
    tixo::Json row = tixo::Json::object();
    row["boxcode"] = *code;
    row["groupcode"] = box->groupCode.toStdString();
    row["usercode"] = box->userCode.toStdString();
    row["type"] = box->type.toStdString();
    row["data"] = tixo::jsonText(box->toJson());
    rows.push_back(std::move(row));
  }
  // Also ends here when the list had boxes but none gave a row.
  if (rows.empty()) co_return;
  // The rows are complete before the first await, so later changes to the boxes do not reach this
  // write.
  auto writing = VekoDatabaseHelper::instance().upsertBatchRawSQL(
      QStringLiteral("recordBox()"), std::move(rows), QString::fromLatin1(tixo::store::table::boxpool),
      QStringLiteral("boxcode"));
  co_await writing;
}

QCoro::Task<> recordBoxResponse(QList<BoxUserResponsePtr> responses) {
  VekoDatabaseHelper::Rows rows;
  rows.reserve(std::size_t(responses.size()));
  for (const BoxUserResponsePtr& r : std::as_const(responses)) {
    if (!r) continue;
    const std::optional<qint64> code = storedCode(r->resCode);
    const std::optional<qint64> box = storedCode(r->boxCode);
    // Both codes have to be numbers, since both columns hold integers. The message names the
    // answer's own code in either case.
    if (!code || !box) {
      tixoDebugLOCALDB(QStringLiteral("recordBoxResponse(): not a stored answer: ") + r->resCode);
      continue;
    }
    tixo::Json row = tixo::Json::object();
    row["responsecode"] = *code;
    row["boxcode"] = *box;
    row["groupcode"] = r->groupCode.toStdString();
    row["usercode"] = r->userCode.toStdString();
    row["data"] = tixo::jsonText(r->toJson());
    rows.push_back(std::move(row));
  }
  if (rows.empty()) co_return;
  // Keyed by the answer's code, not the box's, so several answers to one box each keep a row.
  auto writing = VekoDatabaseHelper::instance().upsertBatchRawSQL(
      QStringLiteral("recordBoxResponse()"), std::move(rows),
      QString::fromLatin1(tixo::store::table::boxresponsepool), QStringLiteral("responsecode"));
  co_await writing;
}

}  // namespace tixo::box::model::model_box_main
