#pragma once
// What the side pages share around their content: a white page, and the
// page's column with its top bar (the zero-height page bar, then the
// common navigation bar of the given type and title, whose leading button
// closes the page).

#include "widgets/veko_nav_bar.h"

#include <QString>

class QVBoxLayout;
class QWidget;

namespace tixo::sidepages {

// Paints the page white behind its children.
void paintWhite(QWidget* page);

// A white page's column without margins or spacing.
QVBoxLayout* whiteColumn(QWidget* page);

// The same column with the top bar in it.
QVBoxLayout* barredColumn(QWidget* page, VekoAppBarType type, const QString& title);

}  // namespace tixo::sidepages
