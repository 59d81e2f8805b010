#pragma once
// The debug report's list: a model of the report's lines, newest first,
// and the view that paints them. The view keeps one height per line (laid
// out once when the line arrives, again only when the width changes) and
// lays out with highlights only the rows it paints, so a full report of
// 2048 lines costs the rows on screen per keystroke; no widget stands for
// a line.
//
// A row is the line at font size 10.4, its occurrences of the search text
// red and bold, on light pink when it is the highlighted line, else light
// grey for odd line indexes and white for even; 8 below every row and 20
// above the highlighted one, which also carries the badge (white bold 10
// on blue, corners of radius 8) at its top right while there are matches.

#include "foundation/clock.h"
#include "sidepages/debug_report_rules.h"
#include "widgets/tap_gesture.h"

#include <QAbstractListModel>
#include <QAbstractScrollArea>
#include <QFont>
#include <QHash>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class DebugReportsNotifier;
class QTextLayout;

namespace tixo::sidepages {

class DebugReportModel : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Role { LineIndexRole = Qt::UserRole + 1 };
  explicit DebugReportModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  // What a sync changed: lines that left the report's front, lines added at
  // its end, or everything anew.
  struct Change {
    int dropped = 0;
    int added = 0;
    bool reset = false;
  };
  // Takes the report as it now is, removing and inserting rows for what left
  // and what came, or resetting when the two cannot be matched up.
  Change sync(const DebugReportsNotifier& report);
  // Takes the report anew (after it was emptied in place).
  void reload(const DebugReportsNotifier& report);

  int lineCount() const { return int(lines_.size()); }
  const QString& line(int index) const { return lines_[index]; }
  const QStringList& lines() const { return lines_; }
  const QStringList& foldedLines() const { return folded_; }
  // A number that stays with the line while it is held.
  quint64 serialOf(int index) const { return firstSerial_ + quint64(index); }
  int rowOfLine(int line) const { return lineCount() - 1 - line; }
  int lineOfRow(int row) const { return lineCount() - 1 - row; }

 private:
  QStringList lines_;
  QStringList folded_;
  quint64 firstSerial_ = 0;
};

class DebugReportList : public QAbstractScrollArea {
  Q_OBJECT
 public:
  static constexpr double kFontSize = 10.4;
  static constexpr int kListPadding = 8;
  static constexpr int kRowPaddingX = 4;
  static constexpr int kRowPaddingY = 2;
  static constexpr int kSpacingBelow = 8;
  static constexpr int kSpacingAboveHighlighted = 20;
  // Rows within this distance of the viewport count as built.
  static constexpr int kBuiltExtent = 250;
  static constexpr tixo::Millis kScrollDuration{300};
  static constexpr double kScrollAlignment = 0.1;
  static constexpr QRgb kHighlightedColor = 0xFFF8BBD0u;
  static constexpr QRgb kOddColor = 0xFFEEEEEEu;
  static constexpr QRgb kEvenColor = 0xFFFFFFFFu;
  static constexpr QRgb kMatchColor = 0xFFF44336u;
  static constexpr QRgb kBadgeColor = 0xFF2196F3u;
  static constexpr qsizetype kFormattedCacheLimit = 400;

  explicit DebugReportList(DebugReportModel* model, QWidget* parent = nullptr);
  ~DebugReportList() override;

  // The folded search text whose occurrences are highlighted.
  void setQuery(const QString& foldedQuery);
  // The highlighted line and its badge text (empty: no badge).
  void setHighlight(std::optional<int> line, const QString& badge);
  std::optional<int> highlightedLine() const { return highlighted_; }

  // The row's coloured box, in viewport coordinates.
  QRect lineRect(int line) const;
  bool isLineVisible(int line) const;
  // Within the viewport or kBuiltExtent of it.
  bool isLineBuilt(int line) const;
  // Scrolls over kScrollDuration so the row's box begins a tenth down the
  // viewport (as far as the list can scroll).
  void scrollToLine(int line);
  bool isScrolling() const;
  int scrollOffset() const;

  // The runs a row is drawn with (for tests and the benchmark).
  QList<debug_report::Span> spansOf(int line) const;
  // How many rows were laid out with their highlights since the last call.
  int takeFormattedLayoutCount();

 Q_SIGNALS:
  void lineTapped(int line);
  // A tap beside the rows (the margin, the space below the last row).
  void emptyAreaTapped();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  struct Formatted;
  void onRowsInserted(int first, int last);
  void onRowsRemoved(int first, int last);
  void relayoutAll();
  void placeRows();
  int textWidth() const;
  int plainTextHeight(const QString& line) const;
  Formatted& formatted(int line) const;
  int rowOuterHeight(int line) const;
  int rowTopOf(int line) const;
  std::optional<int> lineAt(const QPoint& viewportPos) const;
  void stepScroll();

  DebugReportModel* model_;
  QFont font_;
  QFont boldFont_;
  QString query_;
  std::optional<int> highlighted_;
  QString badge_;
  std::vector<int> textHeights_;  // by line index
  std::vector<int> rowTops_;      // by row, newest first: where the row's outer box begins
  int contentHeight_ = 0;
  int laidOutWidth_ = -1;
  mutable QHash<quint64, std::shared_ptr<Formatted>> formatted_;  // by line serial, for the query and width
  mutable int formattedCount_ = 0;
  tixo::widgets::TapGesture tap_;
  tixo::Timer scrollTimer_;
  qint64 scrollStartMs_ = 0;
  int scrollFrom_ = 0;
  int scrollTo_ = 0;
};

}  // namespace tixo::sidepages
