#pragma once
// The box tables of the local store: what the box endpoints and the pools
// write after a fetch.

#include "box/model/model_box_main.h"
#include "box/model/model_box_user_response.h"

#include <QList>

#include <qcoro/qcorotask.h>

namespace tixo::box::model::model_box_main {

// Upserts one veko_boxpool row per box (boxcode, groupcode, usercode, type,
// data = the JSON text of toJson) in one statement; an empty list writes
// nothing. A box whose code is not a stored (integer) code is left out.
QCoro::Task<> recordBox(QList<BoxMainPtr> boxes);
// The same into veko_boxresponsepool (responsecode, boxcode, groupcode,
// usercode = the answering user, data).
QCoro::Task<> recordBoxResponse(QList<BoxUserResponsePtr> responses);

}  // namespace tixo::box::model::model_box_main
