#pragma once
// TixoRTreeView: the checkable two-level tree every receiver, member and
// response list of the box screens uses. Rows of RTreeNodes (parents such as
// rooms expand to their members) as an indented list, or tiles in a grid
// for a members view; a search field; a select-all control; round check
// boxes with a partial mark for a parent some of whose children are
// checked; thumbnails with a status ring; tap and double-tap callbacks.
//
// The owner builds the nodes and after every check change receives the
// top-level nodes of the shown list that hold a check. The view writes the
// check, partial and expanded states into the owner's nodes. It keeps
// showing the nodes it was first given until the search text changes.

#include "box/lists/rtree_node.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

class TixoRTreeView : public QWidget {
  Q_OBJECT
 public:
  using SelectionFn = std::function<void(const QList<RTreeNodePtr>&)>;
  using TapFn = std::function<void(const RTreeData&)>;

  struct Options {
    RCheckerPosition checkboxAlignment = RCheckerPosition::end;
    bool isCheckableView = true;
    bool isGridType = false;
    bool isSingleSelection = false;  // accepted; any number may be checked
    TapFn onInputDoubleTap;
    TapFn onInputTab;
    bool showViewTypeSwitch = true;
    int useUnderlineType = 0;  // 0: inset line under the own row, else full width
  };

  TixoRTreeView(SelectionFn onSelectionChanged, QString hintText, QList<RTreeNodePtr> nodes,
                RTreeViewType viewType, Options options, QWidget* parent = nullptr);
  TixoRTreeView(SelectionFn onSelectionChanged, QString hintText, QList<RTreeNodePtr> nodes,
                RTreeViewType viewType, QWidget* parent = nullptr)
      : TixoRTreeView(std::move(onSelectionChanged), std::move(hintText), std::move(nodes), viewType,
                      Options{}, parent) {}

  // --- what the view shows and does (the rows call these) ---
  const QList<RTreeNodePtr>& nodes() const { return nodes_; }
  // The top-level nodes shown: the last search result, else the owner's.
  const QList<RTreeNodePtr>& shownNodes() const { return shownNodes_.isEmpty() ? nodes_ : shownNodes_; }
  bool allChecked() const { return allChecked_; }
  bool isGrid() const;
  QLineEdit* searchField() const { return search_; }
  QPushButton* selectAllButton() const { return selectAll_; }
  // A tap on a row or a tile that is not checkable: expands a parent or
  // checks a checkable leaf, after onInputTab.
  void tapRow(const RTreeNodePtr& node);
  // A tap on a checkable tile: its check flips, without onInputTab.
  void tapTile(const RTreeNodePtr& node);
  void doubleTap(const RTreeNodePtr& node);
  // A checkbox change (or a leaf's tap): the node and its subtree, the
  // parents' partial marks, a rebuild, the report.
  void changeCheck(const RTreeNodePtr& node, bool checked);
  void toggleSelectAll();
  void toggleViewType();
  // The rows as drawn now (one per shown node, children of open parents
  // included), for tests.
  int rowCount() const { return rowCount_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void report();
  void rebuild();
  void addNodeRows(QVBoxLayout* into, const RTreeNodePtr& node, int depth, bool grid);
  QWidget* makeRow(const RTreeNodePtr& node, QWidget* parent);
  QWidget* makeTile(const RTreeNodePtr& node, QWidget* parent);
  QWidget* makeTileGrid(const QList<RTreeNodePtr>& nodes, QWidget* parent);
  bool isOwnRow(const RTreeNode& node) const;
  QWidget* placeholder(QWidget* parent);
  double tileAreaWidth() const;

  SelectionFn onSelectionChanged_;
  QString hintText_;
  QList<RTreeNodePtr> nodes_;
  QList<RTreeNodePtr> shownNodes_;
  RTreeViewType viewType_;
  Options options_;
  bool allChecked_ = false;
  int rowCount_ = 0;
  int lastColumns_ = 0;
  QLineEdit* search_ = nullptr;
  QPushButton* selectAll_ = nullptr;
  QToolButton* viewSwitch_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QWidget* body_ = nullptr;
};
