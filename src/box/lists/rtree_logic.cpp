/*
 * Writes checks through a node tree, searches it and counts tile columns, with no widget involved.
 * The state lives in the shared nodes, so the order of calls matters. setNodeCheckStatus writes
 * isChecked, updateParentCheckStatus then derives hasCheckedChild from it, and checkedReport reads
 * both.
 */
#include "box/lists/rtree_node.h"

#include <cmath>

namespace tixo::box::rtree {

void setNodeCheckStatus(const RTreeNodePtr& node, bool checked) {
  if (!node) return;
  node->isChecked = checked;
  for (const RTreeNodePtr& child : std::as_const(node->children)) setNodeCheckStatus(child, checked);
}

void updateParentCheckStatus(const QList<RTreeNodePtr>& topLevel) {
  for (const RTreeNodePtr& node : topLevel) {
    // Parents without children are skipped and keep the hasCheckedChild they had.
    if (!node || !node->isParent || node->children.isEmpty()) continue;
    bool any = false;
    for (const RTreeNodePtr& child : std::as_const(node->children)) any = any || (child && child->isChecked);
    node->hasCheckedChild = any;
  }
}

QList<RTreeNodePtr> checkedReport(const QList<RTreeNodePtr>& topLevel) {
  QList<RTreeNodePtr> out;
  for (const RTreeNodePtr& node : topLevel)
    if (node && (node->isChecked || node->hasCheckedChild)) out << node;
  return out;
}

namespace {

bool matches(const RTreeNode& node, const QString& lowered) {
  if (node.title.toLower().contains(lowered)) return true;
  return node.searchText && node.searchText->toLower().contains(lowered);
}

}  // namespace

QList<RTreeNodePtr> filterNodes(const QString& text, const QList<RTreeNodePtr>& nodes) {
  if (text.isEmpty()) return nodes;
  const QString lowered = text.toLower();
  QList<RTreeNodePtr> out;
  for (const RTreeNodePtr& node : nodes) {
    if (!node) continue;
    if (matches(*node, lowered)) {
      // The node is the owner's own, so this expansion outlasts the search.
      if (node->isParent) node->isExpanded = true;
      out << node;
      continue;
    }
    const QList<RTreeNodePtr> kept = filterNodes(text, node->children);
    if (kept.isEmpty()) continue;
    // The copy leaves the owner's children list whole: searching "ab" in "Room 1" with children
    // "Abc" and "Xyz" gives a new "Room 1" holding only the owner's "Abc" node.
    auto copy = std::make_shared<RTreeNode>();
    copy->data = node->data;
    copy->title = node->title;
    copy->isParent = node->isParent;
    copy->isChecked = node->isChecked;
    copy->isCheckable = node->isCheckable;
    copy->thumbImage = node->thumbImage;
    copy->subtitle = node->subtitle;
    copy->children = kept;
    copy->hasCheckedChild = false;
    copy->isExpanded = node->isParent ? true : node->isExpanded;
    out << copy;
  }
  return out;
}

// Width 299 gives 3 columns, 300 gives 4, and 40 rounds down to 0 and is raised to 1.
int gridColumns(double availableWidth) {
  // A grid narrower than one tile still shows its tiles, one to a row.
  return std::max(1, int(std::floor(availableWidth / 75)));
}

}  // namespace tixo::box::rtree
