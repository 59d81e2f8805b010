#pragma once
// The table model of one sheet's grid: its columns and the rows it shows
// (shared row objects; a change to a row shows on every sheet that holds
// it). Sorting by a column reorders what this grid shows and leaves the
// sheet's row list as it is; rows handed in later keep that order.

#include "admin/admin_sheet_data.h"

#include <QAbstractTableModel>

#include <functional>

namespace tixo::admin {

class AdminGridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit AdminGridModel(GridColumns columns, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  void sort(int column, Qt::SortOrder order) override;

  // Shows exactly these rows (sorted when a sort is on).
  void setRows(const GridRows& rows);
  const GridRows& rows() const { return shown_; }
  const GridColumns& columns() const { return columns_; }
  const GridColumn* columnAt(int column) const;
  GridRowPtr rowAt(int row) const;

  // The sort of the grid: a column and its order, or none.
  int sortColumn() const { return sortColumn_; }
  Qt::SortOrder sortOrder() const { return sortOrder_; }
  void clearSort();

  // Check marks: one row, or all shown rows.
  void setChecked(int row, bool checked);
  void setAllChecked(bool checked);
  bool allChecked() const;
  bool anyChecked() const;
  // The check marks changed outside (a sheet switch): repaint them.
  void checksChanged();

  // A cell was edited: the row holds the new text.
  std::function<void(const GridRowPtr& row, Field field, const QString& oldValue, const QString& newValue)>
      onCellChanged;
  // A check mark changed through the grid.
  std::function<void()> onCheckChanged;

 private:
  void applySort();

  GridColumns columns_;
  GridRows given_;
  GridRows shown_;
  int sortColumn_ = -1;
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

}  // namespace tixo::admin
