#pragma once
// The synchronisation of the box pools with the server and the local box
// tables: updateBoxPool (incremental by modification date), the restore from
// the tables, and the two recorders every box fetch writes through.
//
// Runs are not serialised: the socket task, the start-up load and the screens
// start runs that interleave at their awaits. Every merge step is synchronous
// between two awaits and keyed by code, so interleaved runs never duplicate a
// pool entry. The answer fetches a run starts go on after it returns; each
// merges its answers into the answer pool when its reply arrives.

#include "box/model/box_records_store.h"
#include "box/model/model_box_main.h"
#include "box/model/model_box_user_response.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

namespace tixo::box::model::model_box_main {

// Synchronises both pools and the answers with the server and the tables,
// notifies the box state holder once at the end, and completes with the
// boxes its own-box and public-box fetches returned (in fetch order, boxes
// marked deleted included). groupcode "" (or "0") means every group;
// description is only logged; isLoginTime shows the progress texts.
QCoro::Task<QList<BoxMainPtr>> updateBoxPool(QString groupcode, QString usercode, QString description = {},
                                             bool isLoginTime = false);

// Restores each empty pool from its table. A row whose data does not decode
// is skipped and logged; the others are restored. A pool that holds entries
// is never reloaded.
QCoro::Task<> initBoxPoolFromLocalDB();
// Starts reading and parsing both box tables beside the work before
// initBoxPoolFromLocalDB, which takes the records when no write reached a
// table since.
void readAheadStoredBoxes();
void dropStoredBoxesReadAhead();

// The fetch step of BoxMain.getResponses(useOnlyPool = false): the answers of
// the box changed since the newest held one (all of them with replaceAll, or
// when none is held), merged into the answer pool by box and answer code.
// Never throws; a failed fetch merges nothing.
QCoro::Task<> fetchBoxResponses(BoxMainPtr box, bool replaceAll);

// The processing label's texts (three U+00B7 middle dots).
QString progressFetchingBoxes();
QString progressGroupBoxes(qsizetype n, qsizetype count);
QString progressBoxPercent(qsizetype n, qsizetype count);
QString progressReceived();
QString progressReceivedCount(qsizetype n, qsizetype count);
QString progressSettingPercent(qsizetype n, qsizetype count);
// n of count as a whole percentage, halves rounded up (1 of 3 is 33, 2 of 3
// is 67).
qint64 percentOf(qsizetype n, qsizetype count);

}  // namespace tixo::box::model::model_box_main
