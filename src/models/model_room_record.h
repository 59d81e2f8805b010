#pragma once
// The room table writer: mirrors fetched rooms into the local table
// veko_room at launch and at login, telling rows that existed at the last
// load (updates) from new ones (inserts).

#include "models/model_room_main.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

namespace tixo::models::model_room {

// The rooms read from veko_room at the last launch or login load, oldest
// modifyDate first. The local load replaces it at every launch or login;
// rooms recorded afterwards are not added, so it marks a room as stored only
// when its row existed at that load. Alive for the process.
QList<RoomMainPtr>& STORED_ROOMINFO_LIST();

// Writes the rooms' rows (only when isLaunchTime or isLoginTime): rooms
// whose code is in STORED_ROOMINFO_LIST as updates, which always replace the
// stored columns; the others as inserts, which replace an existing row only
// when enableUpdate is true. Rows whose code is not a whole number are left
// out (and logged) by the database helper. Failures are logged, not
// reported.
QCoro::Task<> recordRoomInfo(QList<RoomMainPtr> rooms, QString description, bool enableUpdate,
                             bool isLaunchTime, bool isLoginTime);

}  // namespace tixo::models::model_room
