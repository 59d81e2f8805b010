#pragma once
// The demonstration data's further boxes, so that the box window's lists are
// not empty: a box message the demo teacher sent to her class room with
// answers in three states (one answered, one read, one unread), a box
// message the other teacher sent her (unread), her private document and the
// other teacher's shared form. Loaded by the demo data set, in its
// transaction.

#include "store/state_store.h"

#include <QHash>
#include <QString>

namespace tixo::service::demo_boxes {

// codes: the demo members' user codes by their keys ("teacher", "teacher2",
// "student1", ...).
// teacherName: the demo teacher's name, shown on her box line.
bool load(StateStore& store, qint64 groupcode, const QHash<QString, qint64>& codes, qint64 classRoom,
          const QString& teacherName, QString* error);

// The teacher's consent form with a one-page PDF background, sent to her
// three students, two of whom submitted it (names: the members' names by
// key); the check screen's exports have answers to work on.
bool loadConsentForm(StateStore& store, const QString& filesDir, qint64 groupcode,
                     const QHash<QString, qint64>& codes, const QHash<QString, QString>& names,
                     QString* error);
// The approval demo: a third staff member (the vice principal 오세진),
// e-mail accounts for the other teacher and for him, and the demo
// teacher's approval form "교외체험학습 신청서" over a one-page PDF (stored
// among the uploads in filesDir): her own answer filled, the other teacher
// the first approver, the second approver still to be chosen.
inline constexpr char kDemoApproverEmail[] = "teacher2@demo.tixo";
inline constexpr char kDemoViceEmail[] = "vice@demo.tixo";
inline constexpr char kDemoApprovalTitle[] = "교외체험학습 신청서";
bool loadApprovalBox(StateStore& store, qint64 groupcode, const QHash<QString, qint64>& codes,
                     const QString& filesDir, QString* error);

}  // namespace tixo::service::demo_boxes
