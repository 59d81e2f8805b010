#pragma once
// Short notices of the schedule screens: on the desktop a snack bar along the
// bottom of the window (3.5 s), elsewhere a short toast at the top. A text is
// shown in the user's language: it is looked up in the label table, so a
// caller may pass a key or a fixed Korean text the table holds. The texts
// shown (as shown) are kept for tests.

#include <QString>
#include <QStringList>

class QWidget;

namespace tixo::schedule::schedule_notice {

void show(QWidget* context, const QString& text);

// Every text shown since the last clear, oldest first.
const QStringList& shownTexts();
void clearShown();

}  // namespace tixo::schedule::schedule_notice
