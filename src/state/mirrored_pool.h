#pragma once
// What the reaction and schedule holders share: a pool of records mirrored
// in a local table, the list read from that table at the first load, and an
// epoch that every cache reset moves on, so that answers to requests sent
// before the reset are dropped.

#include "foundation/async.h"
#include "store/veko_database_helper.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>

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

  std::shared_ptr<List> pool_ = std::make_shared<List>();
  std::shared_ptr<List> fromLocal_ = std::make_shared<List>();
  // Counts the cache resets; a request compares it before and after.
  quint64 epoch_ = 0;
};
