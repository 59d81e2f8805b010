/*
 * Keeps two lists of the same shared row objects: the order the sheet handed in and the order on
 * show. A sort starts over from the given order, so clearing it brings that order back without
 * asking the sheet. Edits and check marks go straight into the shared rows; the views then hear of
 * them through the model's signals and the owner through two callbacks. Row numbers passed in are
 * positions in the shown order.
 */
#include "admin/admin_grid_model.h"

#include <algorithm>

namespace tixo::admin {

namespace {

// Whole numbers compare by value (grades, classes, numbers); other texts
// as texts.
bool lessText(const QString& a, const QString& b) {
  bool aNumber = false;
  bool bNumber = false;
  const qlonglong av = a.toLongLong(&aNumber);
  const qlonglong bv = b.toLongLong(&bNumber);
  if (aNumber && bNumber) return av < bv;
  // A number goes before a text that isn't one. Comparing such pairs as texts would run in a
  // circle: 2 < 10 by value, "10" < "1a" and "1a" < "2" as texts. An empty cell counts as text.
  if (aNumber != bNumber) return aNumber;
  return a < b;
}

}  // namespace

AdminGridModel::AdminGridModel(GridColumns columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(std::move(columns)) {}

int AdminGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(shown_.size());
}

int AdminGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(columns_.size());
}

// Null for a column out of range, including the -1 of an invalid index, so callers test the
// pointer instead of the number.
const GridColumn* AdminGridModel::columnAt(int column) const {
  return column >= 0 && column < columns_.size() ? &columns_[column] : nullptr;
}

GridRowPtr AdminGridModel::rowAt(int row) const {
  return row >= 0 && row < shown_.size() ? shown_[row] : nullptr;
}

QVariant AdminGridModel::data(const QModelIndex& index, int role) const {
  const GridColumn* column = columnAt(index.column());
  const GridRowPtr row = rowAt(index.row());
  if (!column || !row) return {};
  switch (role) {
    case Qt::DisplayRole:
      return displayText(*column, *row);
    case Qt::EditRole:
      return row->text(column->field);
    case Qt::CheckStateRole:
      if (column->rowCheck) return row->checked ? Qt::Checked : Qt::Unchecked;
      return {};
    default:
      return {};
  }
}

QVariant AdminGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  const GridColumn* column = columnAt(section);
  return column ? QVariant(column->title) : QVariant();
}

Qt::ItemFlags AdminGridModel::flags(const QModelIndex& index) const {
  const GridColumn* column = columnAt(index.column());
  if (!column) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // A room cell gets no in-place editor even when its column allows editing; its chips are changed
  // by clicks in the delegate.
  if (column->enableEditing && column->renderer != Renderer::room) f |= Qt::ItemIsEditable;
  return f;
}

bool AdminGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  const GridColumn* column = columnAt(index.column());
  const GridRowPtr row = rowAt(index.row());
  if (!column || !row) return false;
  if (role == Qt::CheckStateRole && column->rowCheck) {
    setChecked(index.row(), value.toInt() == Qt::Checked);
    return true;
  }
  if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
  // Only text is a cell value.
  if (value.typeId() != QMetaType::QString) return false;
  const QString next = value.toString();
  const QString previous = row->text(column->field);
  // An unchanged text counts as no edit: nothing is signalled and onCellChanged isn't called.
  if (next == previous) return false;
  row->setText(column->field, next);
  // The row already holds the new text when views and callback hear of it. The row keeps its place
  // even if the sorted column changed.
  Q_EMIT dataChanged(index, index);
  if (onCellChanged) onCellChanged(row, column->field, previous, next);
  return true;
}

void AdminGridModel::setRows(const GridRows& rows) {
  beginResetModel();
  // The sort column survives the reset, so applySort puts the new rows in the order the user
  // chose.
  given_ = rows;
  shown_ = rows;
  applySort();
  endResetModel();
}

void AdminGridModel::sort(int column, Qt::SortOrder order) {
  const GridColumn* c = columnAt(column);
  if (!c || !c->enableSorting) return;
  Q_EMIT layoutAboutToBeChanged();
  sortColumn_ = column;
  sortOrder_ = order;
  shown_ = given_;
  applySort();
  Q_EMIT layoutChanged();
}

void AdminGridModel::clearSort() {
  Q_EMIT layoutAboutToBeChanged();
  sortColumn_ = -1;
  shown_ = given_;
  Q_EMIT layoutChanged();
}

void AdminGridModel::applySort() {
  const GridColumn* c = columnAt(sortColumn_);
  if (!c) return;
  const Field field = c->field;
  const bool ascending = sortOrder_ == Qt::AscendingOrder;
  // Descending swaps the arguments instead of negating the result: equal rows must compare false
  // both ways, and this way they keep the sheet's order in either direction.
  std::stable_sort(shown_.begin(), shown_.end(), [&](const GridRowPtr& a, const GridRowPtr& b) {
    return ascending ? lessText(a->text(field), b->text(field)) : lessText(b->text(field), a->text(field));
  });
}

void AdminGridModel::setChecked(int row, bool checked) {
  const GridRowPtr r = rowAt(row);
  if (!r || r->checked == checked) return;
  r->checked = checked;
  if (!checked) r->checkedBySelection = false;
  Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
  // The title's check box depends on the rows together, so one changed row can change it too.
  Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
  if (onCheckChanged) onCheckChanged();
}

void AdminGridModel::setAllChecked(bool checked) {
  for (const GridRowPtr& r : std::as_const(shown_)) {
    r->checked = checked;
    if (!checked) r->checkedBySelection = false;
  }
  checksChanged();
  if (onCheckChanged) onCheckChanged();
}

bool AdminGridModel::allChecked() const {
  // all_of is true for an empty list, which would show a checked title box over no rows.
  if (shown_.isEmpty()) return false;
  return std::all_of(shown_.cbegin(), shown_.cend(), [](const GridRowPtr& r) { return r->checked; });
}

bool AdminGridModel::anyChecked() const {
  return std::any_of(shown_.cbegin(), shown_.cend(), [](const GridRowPtr& r) { return r->checked; });
}

void AdminGridModel::checksChanged() {
  // With no rows the last index would be invalid.
  if (shown_.isEmpty()) return;
  Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
  Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

}  // namespace tixo::admin
