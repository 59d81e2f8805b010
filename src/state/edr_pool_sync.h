#pragma once
// The record pools' syncs: each loads the stored rows of its pool table into
// its holder (merged by code), then fetches the rows changed on the server
// since the newest modification date held under the sync's parents
// (HttpEdrHelper::changedSince; "" when none is held): changed rows are
// merged into the held instances, deleted ones (del_yn "Y") dropped from
// the pool and the table, the rest written to the table in the store's
// batches. The holder is notified once, before the table writes, also when
// the fetch failed. A failed call fetches nothing; a 200 answer of the wrong
// shape reaches the caller as tixo::RecordError, merging nothing. A cache
// reset while a sync waits drops what it read. The description only goes
// to the log.

#include "records/data/edr_records.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

namespace tixo::state::model_main {
// The documents held after the sync.
QCoro::Task<QList<EdrMainPtr>> updateEdrMainPool(bool isLoginTime = false);
}  // namespace tixo::state::model_main
namespace tixo::state::model_tab {
QCoro::Task<> updateEdrTabPool(QString edrCode, QString description);
}
namespace tixo::state::model_section {
QCoro::Task<> updateEdrSectionPool(QStringList tabCodes, QString description);
}
namespace tixo::state::model_activity {
QCoro::Task<> updateEdrActivityPool(QStringList sectionCodes, QString description);
}
namespace tixo::state::model_activity_content {
QCoro::Task<> updateEdrActivityContentPool(QStringList activityCodes, QString description);
}
namespace tixo::state::model_permission {
// The permissions held after the sync.
QCoro::Task<QList<EdrPermissionPtr>> updateEdrPermissionPool(QString usercode, bool loginFlag,
                                                             QString description = QString());
}  // namespace tixo::state::model_permission
namespace tixo::records::model_edr_user {
QCoro::Task<> updateEdrUserPool(QString edrCode, QString description);
}
namespace tixo::state::model_final {
QCoro::Task<> updateEdrFinalPool(QString edrCode, QString description);
}
