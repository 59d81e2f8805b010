#pragma once
// The record pools' syncs: each loads the stored rows of its pool table into
// its holder (merged by code; the holder is notified), then would fetch the
// rows changed on the server since the newest modification date held. The
// request layer has no record endpoints yet, so the fetch step is skipped
// with one log line on the record channel and the syncs complete with what
// the store held. The description only goes to the log. A cache reset while
// a sync is out drops what it read.

#include "records/data/edr_records.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

namespace model_main {
// The documents held after the sync.
QCoro::Task<QList<EdrMainPtr>> updateEdrMainPool(bool isLoginTime = false);
}  // namespace model_main
namespace model_tab {
QCoro::Task<> updateEdrTabPool(QString edrCode, QString description);
}
namespace model_section {
QCoro::Task<> updateEdrSectionPool(QStringList tabCodes, QString description);
}
namespace model_activity {
QCoro::Task<> updateEdrActivityPool(QStringList sectionCodes, QString description);
}
namespace model_activity_content {
QCoro::Task<> updateEdrActivityContentPool(QStringList activityCodes, QString description);
}
namespace model_permission {
// The permissions held after the sync.
QCoro::Task<QList<EdrPermissionPtr>> updateEdrPermissionPool(QString usercode, bool loginFlag,
                                                             QString description = QString());
}  // namespace model_permission
namespace model_edr_user {
QCoro::Task<> updateEdrUserPool(QString edrCode, QString description);
}
namespace model_final {
QCoro::Task<> updateEdrFinalPool(QString edrCode, QString description);
}
