/*
 * Computes how many cells of what width fit a screen, and places the cells of one row. dynamicGrid
 * is plain arithmetic; ItemBuilderRow takes the resulting cell width and recomputes the geometry
 * in place() on construction and on each resize.
 */
#include "widgets/item_builder.h"

#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace tixo::widgets {

// For a portrait screen 400 wide, items 100 wide and 7 items: floor(368 / 100) = 3 columns, cells
// (368 - 20) / 3 = 116 wide, (7 + 2) / 3 = 3 rows holding 3, 3 and 1.
ItemGrid dynamicGrid(qreal screenWidth, bool landscape, qreal itemWidth, int itemCount) {
  const qreal m = landscape ? kItemGridLandscapeMargin : kItemGridPortraitMargin;
  ItemGrid grid;
  const double raw = std::floor((screenWidth - m) / itemWidth);
  // Clamped first, because converting a double outside the range of int is undefined.
  int c = std::isfinite(raw) ? int(std::clamp(raw, -1e6, 1e6)) : 2;
  if (screenWidth < kItemGridNarrowScreen) c = 2;
  // A zero or negative column count would divide by zero below and never
  // end the rows; one column is the nearest layout that shows the items.
  if (c < 1) c = 1;
  grid.columns = c;
  grid.cellWidth = std::abs((screenWidth - m - (c - 1) * kItemGridGap) / c);
  const int n = std::max(itemCount, 0);
  grid.rows = (n + c - 1) / c;
  for (int k = 0, left = n; k < grid.rows; ++k, left -= c) grid.cellsPerRow << std::min(c, left);
  return grid;
}

ItemBuilderRow::ItemBuilderRow(QList<QWidget*> cells, qreal cellWidth, QWidget* parent)
    : QWidget(parent), cells_(std::move(cells)), cellWidth_(cellWidth) {
  for (QWidget* cell : cells_) cell->setParent(this);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  place();
}

qreal ItemBuilderRow::naturalWidth() const {
  const auto n = qreal(cells_.size());
  return 2 * kItemGridRowEnd + n * cellWidth_ + std::max<qreal>(n - 1, 0) * kItemGridGap;
}

// A row of natural width 400 given 200 yields 0.5; a wider row is not stretched, and a width of 0
// counts as fitting.
qreal ItemBuilderRow::scaleFactor() const {
  const qreal natural = naturalWidth();
  if (width() <= 0 || natural <= width()) return 1.0;
  return width() / natural;
}

QSize ItemBuilderRow::sizeHint() const {
  int h = 0;
  for (QWidget* cell : cells_) h = std::max(h, cell->sizeHint().height());
  return {int(std::ceil(naturalWidth())), h};
}

// The zero width lets a layout squeeze the row below its natural width, which is when
// scaleFactor() takes effect.
QSize ItemBuilderRow::minimumSizeHint() const {
  int h = 0;
  for (QWidget* cell : cells_) h = std::max(h, cell->sizeHint().height());
  return {0, h};
}

void ItemBuilderRow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

void ItemBuilderRow::place() {
  const qreal s = scaleFactor();
  qreal x = kItemGridRowEnd * s;
  for (QWidget* cell : cells_) {
    const int w = int(std::floor(cellWidth_ * s));
    const int h = std::max(cell->sizeHint().height(), 1);
    cell->setGeometry(int(std::lround(x)), 0, w, std::min(h, std::max(height(), h)));
    // x stays fractional and is rounded per cell, so rounding errors do not add up along the row.
    x += cellWidth_ * s + kItemGridGap * s;
  }
}

}  // namespace tixo::widgets

QSize VekoWidgetBuilder::contextSize(QWidget* context) {
  if (context && context->window()) return context->window()->size();
  if (QScreen* screen = QGuiApplication::primaryScreen()) return screen->availableSize();
  // With neither widget nor screen the result counts as portrait and is just wide enough to escape
  // the two-column rule.
  return {390, 844};
}
