#pragma once
// The rows of one school board as a list model, and the delegate that paints
// a row: the title (at most two lines), then the date and, where the group
// shows writers, the writer. Calendar rows show their day before the title.
// Only the rows on screen are painted; every row has one height.

#include "announcements/board_parse.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

namespace tixo::announcements {

class BoardListModel : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Role { TitleRole = Qt::UserRole + 1, DateRole, WriterRole, LinkRole };

  using QAbstractListModel::QAbstractListModel;

  void setRows(QList<BoardRow> rows);
  const QList<BoardRow>& rows() const { return rows_; }
  const BoardRow& rowAt(int row) const { return rows_.at(row); }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  QList<BoardRow> rows_;
};

class BoardRowDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  enum class Style { post, calendarDay };
  BoardRowDelegate(Style style, bool showWriter, QObject* parent = nullptr);

  void setShowWriter(bool show) { showWriter_ = show; }
  bool showWriter() const { return showWriter_; }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  // The line under the title: the date, then " · " and the writer when
  // writers are shown and the row names one.
  static QString metaLine(const BoardRow& row, bool showWriter);
  // A calendar row's day: "3월 4일 (월)", or the row's date text as it
  // stands when it names no date.
  static QString calendarDayText(const BoardRow& row);

  static constexpr int kPostRowHeight = 76;
  static constexpr int kCalendarRowHeight = 56;
  static constexpr int kSideMargin = 16;

 private:
  Style style_;
  bool showWriter_;
};

}  // namespace tixo::announcements
