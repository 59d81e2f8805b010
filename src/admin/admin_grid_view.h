#pragma once
// AdminSheetGrid: the data grid of one sheet of the admin manager, a table
// view over AdminGridModel with painting delegates (no widget per row):
//
//   rows and titles 30 high; titles 12 px bold, cells 12 px; columns start
//   200 wide, are fitted to their content when the grid loads (the room
//   column gets three times its width) and can be resized by the user;
//   the name column holds the row check boxes and its title the check-all
//   box; select columns edit through a list of the column's choices;
//   Enter toggles editing of the current cell, Tab moves to the next cell
//   and at the end of a row on to the next row; a title's menu offers the
//   grid's own entries ("Auto fit", "Hide column", "Set columns"); a tap on
//   a title sorts by it (ascending, descending, none).
//
// A temporary user's row is drawn red (except its room chips), an edited
// row tinted. The room cell draws the member's room chips (admin_room_chips.h);
// its add icons, its blank after the chips (double tap) and the chips'
// close buttons start the room commands. A press anywhere records where the
// pointer went down; a right click, or a long press, opens the member
// menu over the checked rows.

#include "admin/admin_grid_model.h"
#include "admin/admin_room_chips.h"
#include "foundation/clock.h"

#include <QHash>
#include <QHeaderView>
#include <QPoint>
#include <QPointer>
#include <QStaticText>
#include <QStyledItemDelegate>
#include <QTableView>

class QMenu;

namespace tixo::admin {

// A font with its metrics (the grid's cells and titles keep one each).
struct FontAndMetrics;

class _LayoutAdminManagerViewState;
class SheetGridManager;
class AdminSheetGrid;

class AdminGridDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  explicit AdminGridDelegate(AdminSheetGrid* grid);
  ~AdminGridDelegate() override;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const override;

 protected:
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

 private:
  // A cell's text elided to the width and shaped once; cells repaint often
  // and change seldom.
  const QStaticText& shapedText(const QString& text, const FontAndMetrics& look, int width) const;
  static constexpr qsizetype kMaxShaped = 8192;

  AdminSheetGrid* grid_;
  mutable QHash<QString, QStaticText> shaped_;
};

class AdminGridHeader : public QHeaderView {
  Q_OBJECT
 public:
  explicit AdminGridHeader(AdminSheetGrid* grid);
  // Where a section draws its check-all box and its menu button.
  QRect checkRect(int logicalIndex) const;
  QRect menuRect(int logicalIndex) const;

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  AdminSheetGrid* grid_;
  // The titles, elided to their widths and shaped once.
  mutable QHash<QString, QStaticText> titles_;
};

class AdminSheetGrid : public QTableView {
  Q_OBJECT
 public:
  AdminSheetGrid(_LayoutAdminManagerViewState& state, int sheetIndex, QWidget* parent = nullptr);
  ~AdminSheetGrid() override;

  int sheetIndex() const { return sheetIndex_; }
  void setSheetIndex(int index) { sheetIndex_ = index; }
  AdminGridModel* gridModel() const { return model_; }
  SheetGridManager* manager() const { return manager_; }
  _LayoutAdminManagerViewState& adminState() const { return state_; }

  // The load: every column fitted to its content, the room column tripled.
  void fitColumns();
  // The width a column's content asks for.
  int contentWidth(int column) const;
  // The grid's menu of a column (English texts), shown at the point.
  QMenu* makeColumnMenu(int column);
  void showColumnMenu(int column, const QPoint& globalPos);
  // Cycles the sort of a column: ascending, descending, none.
  void cycleSort(int column);

  // A cell editor is open.
  bool isEditing() const { return state() == QAbstractItemView::EditingState; }

  // The member menu over the checked rows of the sheet, at the point.
  void openMemberMenu(const QPoint& globalPos);

  // Where the name cell of a row draws its check box (viewport coordinates).
  QRect checkBoxRect(const QRect& cell) const;
  // The room cell of a row, laid out as it is drawn.
  RoomCellLayout roomLayout(const QModelIndex& index, const QRect& cell) const;
  qreal chipScroll(const GridRow* row) const { return chipScroll_.value(row, 0); }

  static constexpr int kRowHeight = 30;
  static constexpr int kTitleHeight = 30;
  static constexpr int kDefaultColumnWidth = 200;
  static constexpr int kRoomWidthFactor = 3;
  static constexpr int kCheckBox = 16;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  friend class AdminGridDelegate;
  _LayoutAdminManagerViewState& state_;
  int sheetIndex_;
  AdminGridModel* model_ = nullptr;
  AdminGridHeader* header_ = nullptr;
  SheetGridManager* manager_ = nullptr;
  Timer longPress_;
  QPoint pressGlobal_;
  // Horizontal offsets of the room cells' chip strips, per row.
  QHash<const GridRow*, qreal> chipScroll_;
};

}  // namespace tixo::admin
