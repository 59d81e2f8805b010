/*
 * Builds the side pages' common ground in steps, where the barred column is the white column with
 * two bar widgets added and the white column first paints the page.
 */
#include "sidepages/side_page_frame.h"

#include "widgets/lib_veko_ui.h"

#include <QVBoxLayout>
#include <QWidget>

namespace tixo::sidepages {

void paintWhite(QWidget* page) {
  // Auto fill paints with the palette's Window colour, so the page needs both this flag and the
  // colour set below.
  page->setAutoFillBackground(true);
  QPalette palette = page->palette();
  palette.setColor(QPalette::Window, Qt::white);
  page->setPalette(palette);
}

QVBoxLayout* whiteColumn(QWidget* page) {
  paintWhite(page);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  return column;
}

QVBoxLayout* barredColumn(QWidget* page, VekoAppBarType type, const QString& title) {
  QVBoxLayout* column = whiteColumn(page);
  column->addWidget(removedAppbar(page));
  column->addWidget(new VekoNavigationBar(type, title, {}, page));
  return column;
}

}  // namespace tixo::sidepages
