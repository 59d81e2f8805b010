#pragma once
// The e-mail code check that sign-up and password reset share.

#include <QString>

#include <qcoro/qcorotask.h>

namespace tixo::accounts {

// Whether the server confirms code for receiver. A failed or unreadable
// answer is no confirmation (logged, never thrown).
QCoro::Task<bool> mailCodeConfirmed(QString receiver, QString code);

}  // namespace tixo::accounts
