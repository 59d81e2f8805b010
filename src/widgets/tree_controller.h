#pragma once
// The expansion state of a tree, apart from the view that shows it: node
// keys (an owner's text or number, or a number a key provider made) and a
// controller that tells which nodes are open. Owners keep the controller
// across rebuilds of their view, so opening and closing nodes from outside
// (expand all, collapse all, open one) survives them. The generic TreeView
// of the box lists and the admin manager's painted room tree both read it.

#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>

#include <optional>

// A node key: one the owner gave (a text or a number), or one a KeyProvider
// made. A made key never equals an owner's, whatever their values.
struct TreeNodeKey {
  QVariant value;
  bool made = false;

  static TreeNodeKey owner(QVariant v) { return TreeNodeKey{std::move(v), false}; }
  static TreeNodeKey numbered(int n) { return TreeNodeKey{QVariant(n), true}; }
  // The text form: "[<'text'>]" or "[<7>]", as the key prints.
  QString text() const;
  // A text unique per key, for maps.
  QString id() const;
  bool operator==(const TreeNodeKey& other) const { return made == other.made && value == other.value; }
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
