#pragma once
// The small choice dialogs of the schedule screens: a title, one row per
// option and, for action sheets, a separate cancel row. The selectors of
// calendar and map apps and the card's action sheet use it.

#include <QDialog>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

namespace tixo::schedule::schedule_dialogs {

// Shows the choice window-modal over the context's window (awaited through
// widgets/dialog_answer.h) and answers the index of the chosen row once the
// dialog has closed, or -1 when it was closed without a choice (cancel,
// Escape, the window or the context closing). With a
// cancel label a cancel row stands apart below the options.
QCoro::Task<int> chooseOption(QWidget* context, QString title, QStringList labels, QString cancelLabel = {});

// The choice dialog that is open now, or null (tests and screenshots). Its
// rows are QPushButtons named "option_0", "option_1", ... and "option_cancel".
QDialog* currentOptionDialog();

}  // namespace tixo::schedule::schedule_dialogs
