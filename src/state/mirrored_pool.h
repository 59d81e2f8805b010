#pragma once
// What the reaction and schedule holders share: a pool of records mirrored
// in a local table, the list read from that table at the first load, and an
// epoch that every cache reset moves on, so that answers to requests sent
// before the reset are dropped.

#include "foundation/async.h"
#include "foundation/json_view.h"
#include "foundation/json_write.h"
#include "store/veko_database_helper.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

namespace tixo::state::mirror {

// The rows' "data" texts as records, in row order; a row without data is
// skipped. Throws on data that is not JSON text, so that the load refuses
// the rows.
template <typename Ptr, typename FromJson>
QList<Ptr> decodeDataRows(const VekoDatabaseHelper::Rows& rows, FromJson fromJson) {
  QList<Ptr> out;
  out.reserve(qsizetype(rows.size()));
  for (const tixo::Json& row : rows) {
    const auto data = row.find("data");
    if (data == row.end() || data->is_null()) continue;
    if (!data->is_string()) throw std::runtime_error("data is not a text");
    const tixo::JsonDocument doc =
        tixo::JsonDocument::parse(QByteArray::fromStdString(data->get_ref<const std::string&>()));
    if (!doc.ok()) throw std::runtime_error(doc.error().toStdString());
    out << fromJson(doc.root());
  }
  return out;
}

// A table row: the record's key as "code", its JSON text as "data".
template <typename Code>
tixo::Json mirrorRow(Code code, const tixo::Json& record) {
  tixo::Json row = tixo::Json::object();
  row["code"] = std::move(code);
  row["data"] = tixo::jsonText(record);
  return row;
}

// Upserts the rows by "code"; no rows, no write. `label` names the write.
inline QCoro::Task<> upsertMirrorRows(QString label, VekoDatabaseHelper::Rows rows, QString table) {
  if (rows.empty()) co_return;
  auto writing = VekoDatabaseHelper::instance().upsertBatchRawSQL(std::move(label), std::move(rows),
                                                                  std::move(table), QStringLiteral("code"));
  co_await writing;
}

}  // namespace tixo::state::mirror

template <typename Ptr>
class MirroredPool {
 public:
  using List = QList<Ptr>;
  // Rows of the table to records; throws to refuse them all.
  using Decode = List (*)(const VekoDatabaseHelper::Rows& rows);

 protected:
  // Empties both lists and the table. `label` names the delete in the log.
  void resetMirror(const QString& table, const QString& label) {
    ++epoch_;
    pool_ = std::make_shared<List>();
    fromLocal_ = std::make_shared<List>();
    // A merge that landed while the reset was running may have queued its
    // write behind the reset; this delete runs after it.
    tixo::detach(VekoDatabaseHelper::instance().deleteAllTableRecords(table), label);
  }

  // Fills both lists from the table ("code ASC") once. A reset while the
  // read was out, or another load that filled the lists meanwhile, keeps
  // this read out. Answers why the rows were refused, if they were.
  QCoro::Task<std::optional<QString>> loadMirrorOnce(QString table, Decode decode) {
    if (!fromLocal_->isEmpty()) co_return std::nullopt;
    const quint64 epoch = epoch_;
    auto reading = VekoDatabaseHelper::instance().queryAllRows(table, QStringLiteral("code ASC"));
    const VekoDatabaseHelper::Rows rows = co_await reading;
    if (epoch != epoch_ || !fromLocal_->isEmpty() || rows.empty()) co_return std::nullopt;
    std::optional<QString> refused;
    try {
      auto loaded = std::make_shared<List>(decode(rows));
      fromLocal_ = loaded;
      pool_ = loaded;
    } catch (const std::exception& e) {
      refused = QString::fromUtf8(e.what());
    }
    co_return refused;
  }

  // Merges in list order: a record whose key a held one shares updates the
  // held record in place (screens holding it see the change), any other is
  // appended. Null records are skipped.
  template <typename Key, typename Update>
  void mergeIntoPool(const List& list, Key key, Update update) {
    for (const Ptr& incoming : list) {
      if (!incoming) continue;
      auto held = std::find_if(pool_->begin(), pool_->end(),
                               [&](const Ptr& record) { return key(*record) == key(*incoming); });
      if (held == pool_->end()) {
        pool_->append(incoming);
      } else if (held->get() != incoming.get()) {
        update(**held, *incoming);
      }
    }
  }

  std::shared_ptr<List> pool_ = std::make_shared<List>();
  std::shared_ptr<List> fromLocal_ = std::make_shared<List>();
  // Counts the cache resets; a request compares it before and after.
  quint64 epoch_ = 0;
};
