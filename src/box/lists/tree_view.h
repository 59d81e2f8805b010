#pragma once
// A small general tree view: TreeView shows a forest of TreeNodes, each row
// an expander arrow and a view the owner supplies, with an open node's
// children indented below it. Which nodes are open is held apart from the
// nodes, in a TreeController keyed by node keys, so owners can open and
// close nodes from outside and the state survives their rebuilds.
// copyTreeNodes prepares an owner's forest for the view by giving every
// node a unique key (the keys, the controller and the key provider are
// in widgets/tree_controller.h). The box screens expand their root
// "tree_main" after their first frame.

#include "widgets/tree_controller.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

struct TreeNode {
  std::optional<QList<TreeNode>> children;  // none or empty: a leaf
  std::function<QWidget*(QWidget* parent)> content;
  std::optional<TreeNodeKey> key;
};

// A deep copy of the forest with one new KeyProvider: keyless nodes are
// numbered in depth-first pre-order; a repeated owner key anywhere fails.
QList<TreeNode> copyTreeNodes(const QList<TreeNode>& nodes);

class TreeView : public QWidget {
  Q_OBJECT
 public:
  // The controller is the owner's and must outlive the view.
  TreeView(QList<TreeNode> nodes, TreeController* controller, int indent = 16, int iconSize = 24,
           QWidget* parent = nullptr);
  void setNodes(QList<TreeNode> nodes);
  void rebuild();

 private:
  QWidget* buildNode(const TreeNode& node, QWidget* parent);

  QList<TreeNode> nodes_;
  TreeController* controller_;
  int indent_;
  int iconSize_;
  QWidget* body_ = nullptr;
};
