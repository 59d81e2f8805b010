#pragma once
// The demo rooms' past: a school week of class-room talk (a few hundred
// messages over several days, with replies, pictures and home letters) and
// a shorter one-to-one history, written before the demo's latest lines so
// that codes and times rise together. The attached files are stored as the
// files family stores uploads, so the rooms can fetch them.

#include "store/state_store.h"

#include <QHash>
#include <QString>

namespace tixo::service::demo_history {

struct Member {
  qint64 code = 0;
  QString name;
};

// Members by the demo's keys ("teacher", "student1", ...).
using Members = QHash<QString, Member>;

// The class room's messages, oldest first; every member's read mark is set
// to the last of them.
bool loadClassRoom(StateStore& store, const QString& filesDir, qint64 roomcode, const Members& members,
                   QString* error);
// The one-to-one room's messages between the teacher and the first student.
bool loadPersonalRoom(StateStore& store, const QString& filesDir, qint64 roomcode, const Members& members,
                      QString* error);

}  // namespace tixo::service::demo_history
