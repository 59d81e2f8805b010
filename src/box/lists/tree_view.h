#pragma once
// A small general tree view: TreeView shows a forest of TreeNodes, each row
// an expander arrow and a view the owner supplies, with an open node's
// children indented below it. Which nodes are open is held apart from the
// nodes, in a TreeController keyed by node keys, so owners can open and
// close nodes from outside and the state survives their rebuilds.
// copyTreeNodes prepares an owner's forest for the view by giving every
// node a unique key. The box screens expand their root "tree_main" after
// their first frame.

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

// A node key: one the owner gave (a text or a number), or one copyTreeNodes
// made. A made key never equals an owner's, whatever their values.
struct TreeNodeKey {
  QVariant value;
  bool made = false;

  static TreeNodeKey owner(QVariant v) { return TreeNodeKey{std::move(v), false}; }
  // The text form: "[<'text'>]" or "[<7>]", as the key prints.
  QString text() const;
  // A text unique per key, for maps.
  QString id() const;
  bool operator==(const TreeNodeKey& other) const { return made == other.made && value == other.value; }
};

struct TreeNode {
  std::optional<QList<TreeNode>> children;  // none or empty: a leaf
  std::function<QWidget*(QWidget* parent)> content;
  std::optional<TreeNodeKey> key;
};

class TreeController {
 public:
  bool defaultExpanded = false;
  QHash<QString, bool> expandedByKey;

  bool isNodeExpanded(const TreeNodeKey& key) const { return expandedByKey.value(key.id(), defaultExpanded); }
  void toggleNodeExpanded(const TreeNodeKey& key) { expandedByKey.insert(key.id(), !isNodeExpanded(key)); }
  void expandAll() {
    defaultExpanded = true;
    expandedByKey.clear();
  }
  void collapseAll() {
    defaultExpanded = false;
    expandedByKey.clear();
  }
  // Marks the node open; nothing notifies, the owner rebuilds.
  void expandNode(const TreeNodeKey& key) { expandedByKey.insert(key.id(), true); }
};

class KeyProvider {
 public:
  // A new made key for none; a given key once; a repeated given key throws
  // std::invalid_argument "There should not be nodes with the same kays.
  // Duplicate value found: <key>."
  TreeNodeKey key(const std::optional<TreeNodeKey>& given);

 private:
  int nextKeyValue_ = 0;
  QSet<QString> usedKeys_;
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
