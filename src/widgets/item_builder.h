#pragma once
// VekoWidgetBuilder.dynamic_widgetbuilder: lays a list of items out in rows
// of cells that fit the screen. The grid rule (columns, cell width, rows) is
// dynamicGrid(); the widgets are rows of cells with 16-unit ends and 10
// units between cells, shrunk as a whole when the cells do not fit.

#include <QList>
#include <QWidget>

#include <functional>

namespace tixo::widgets {

struct ItemGrid {
  int columns = 2;
  qreal cellWidth = 0;
  int rows = 0;
  QList<int> cellsPerRow;  // in order; the last row may be short
};

// Side margins in all: 120 in landscape, 32 in portrait.
inline constexpr qreal kItemGridLandscapeMargin = 120;
inline constexpr qreal kItemGridPortraitMargin = 32;
// Space between the cells of a row, and each row's blank ends.
inline constexpr qreal kItemGridGap = 10;
inline constexpr qreal kItemGridRowEnd = 16;
// Narrower screens always get two columns.
inline constexpr qreal kItemGridNarrowScreen = 390;

// Columns floor((W - m) / w) (2 when not finite, and 2 on screens narrower
// than 390); cells |(W - m - (c - 1) x 10) / c| wide; ceil(n / c) rows.
// A width that leaves no whole column gets one column rather than none.
ItemGrid dynamicGrid(qreal screenWidth, bool landscape, qreal itemWidth, int itemCount);

// One row: the cells side by side, 16 units at each end and 10 between,
// each cellWidth wide; when the row is narrower than that, everything
// (ends, gaps and cells) shrinks by the same factor.
class ItemBuilderRow : public QWidget {
  Q_OBJECT
 public:
  ItemBuilderRow(QList<QWidget*> cells, qreal cellWidth, QWidget* parent = nullptr);
  const QList<QWidget*>& cells() const { return cells_; }
  qreal naturalWidth() const;
  // The factor applied at the current width (1 when the row fits).
  qreal scaleFactor() const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void place();
  QList<QWidget*> cells_;
  qreal cellWidth_;
};

}  // namespace tixo::widgets

class VekoWidgetBuilder {
 public:
  VekoWidgetBuilder() = delete;

  template <typename T>
  using CellBuilder = std::function<QWidget*(int index, const T& item, qreal cellWidth)>;

  // The rows, in order, for the screen width and orientation.
  template <typename T>
  static QList<QWidget*> dynamic_widgetbuilder(qreal screenWidth, bool landscape, qreal itemWidth,
                                               const CellBuilder<T>& builder, const QList<T>& items) {
    const tixo::widgets::ItemGrid grid =
        tixo::widgets::dynamicGrid(screenWidth, landscape, itemWidth, int(items.size()));
    QList<QWidget*> rows;
    int index = 0;
    for (int k = 0; k < grid.rows; ++k) {
      QList<QWidget*> cells;
      for (int i = 0; i < grid.cellsPerRow[k]; ++i, ++index)
        cells << builder(index, items[index], grid.cellWidth);
      rows << new tixo::widgets::ItemBuilderRow(std::move(cells), grid.cellWidth);
    }
    return rows;
  }

  // The same with the size and orientation of the context's screen (its
  // window's width; landscape when wider than high).
  template <typename T>
  static QList<QWidget*> dynamic_widgetbuilder(QWidget* context, qreal itemWidth,
                                               const CellBuilder<T>& builder, const QList<T>& items) {
    const QSize screen = contextSize(context);
    return dynamic_widgetbuilder<T>(screen.width(), screen.width() > screen.height(), itemWidth, builder,
                                    items);
  }

  static QSize contextSize(QWidget* context);
};
