#pragma once
// The record editor's content: one painted list (a model of rows and a
// delegate that lays each row out for the list's width) of the open
// document's tabs, sections and activities, and under each activity one row
// per member with the member's notes. Each activity row carries the button
// "포트폴리오 참조하기", which asks for the portfolio-reference mode with
// that activity's code. The rows are read again from the record holders
// whenever one of them changes; the scroll position stays.

#include "records/editor/edr_outline.h"

#include <QAbstractListModel>
#include <QHash>
#include <QListView>
#include <QStyledItemDelegate>

#include <memory>

class QTextLayout;

namespace tixo::records::editor::edr_editor {

inline constexpr auto kPortfolioButton = "포트폴리오 참조하기";

class RowModel : public QAbstractListModel {
  Q_OBJECT
 public:
  using QAbstractListModel::QAbstractListModel;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  const Row& rowAt(int row) const { return rows_.at(row); }
  const QList<Row>& rows() const { return rows_; }
  // Replaces the rows; nothing when they are the same.
  void setRows(QList<Row> rows);

 private:
  QList<Row> rows_;
};

// Where the parts of one row stand at one width.
struct RowGeometry {
  int height = 0;
  QRect button;        // activity rows: the portfolio button
  QRect name;          // member rows
  QRect subtitle;      // member rows
  QList<QRect> notes;  // member rows, one per note
};
// A note's text laid out in its box: broken at the box's width (inside a
// word too long for it, a link or a code) and at every line break it holds.
using NoteText = std::shared_ptr<const QTextLayout>;
// With `texts`, the notes' laid-out texts are handed back for painting.
RowGeometry layoutRow(const Row& row, int width, QList<NoteText>* texts = nullptr);

class RowDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  // Rows are laid out for the width of `viewport`.
  RowDelegate(const RowModel* model, const QWidget* viewport, QObject* parent = nullptr);
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  // Forgets the laid-out rows (new rows).
  void clear() { laidOut_.clear(); }

 private:
  const RowModel* model_;
  const QWidget* viewport_;
  struct LaidOut {
    int width = -1;
    RowGeometry geometry;
    QList<NoteText> notes;
  };
  const LaidOut& laidOut(int row) const;
  // By row, for the width they were laid out at.
  mutable QHash<int, LaidOut> laidOut_;
};

class EditorView : public QListView {
  Q_OBJECT
 public:
  explicit EditorView(QWidget* parent = nullptr);

  RowModel* rowModel() const { return model_; }
  // Reads the rows of `edrCode` from the holders again.
  void reload(const QString& edrCode, const Sources& from);
  // Where the portfolio button of an activity stands in the viewport
  // (empty when the activity is not laid out).
  QRect portfolioButtonRect(const QString& activityCode) const;
  // The notes the member row of an activity shows.
  QStringList notesOf(const QString& activityCode, const QString& studentCode) const;
  // The lines each of those notes is drawn in at the view's width, as shown.
  QList<QStringList> noteLinesOf(const QString& activityCode, const QString& studentCode) const;

 Q_SIGNALS:
  void portfolioRequested(QString activityCode);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  RowModel* model_;
  RowDelegate* delegate_;
  int laidOutWidth_ = -1;
};

}  // namespace tixo::records::editor::edr_editor
