#pragma once
// RTreeNode: one node of the checkable two-level tree (TixoRTreeView):
// rooms with their members, friends, receivers of a box, submitted answers.
// Nodes are shared, mutable objects: the view writes isChecked,
// hasCheckedChild and isExpanded straight into the owner's nodes, so the
// owner reads the current state from its own node objects at any time.
//
// The rules of checking, reporting and searching are pure functions over
// node lists (rtree_logic), apart from the view.

#include "box/model/model_box_user_response.h"
#include "models/model_room_main.h"
#include "models/model_user.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

class QWidget;

class RTreeNode;
using RTreeNodePtr = std::shared_ptr<RTreeNode>;

// What a node stands for; handed to the tap callbacks.
using RTreeData = std::variant<std::monostate, UserPtr, RoomMainPtr, BoxUserResponsePtr>;

// What the nodes are. The report rule treats them alike.
enum class RTreeViewType { members, chatroommembers, boxresponse };

// The side of the checkbox.
enum class RCheckerPosition { start, end };

class RTreeNode {
 public:
  RTreeData data;
  QString title;                      // first line of the row; searched
  std::optional<QString> searchText;  // searched, never shown
  bool isParent = false;              // a group (a room) whose row expands
  bool isChecked = false;
  bool isCheckable = false;
  bool hasCheckedChild = false;  // kept by the view for top-level parents
  std::optional<QString> thumbImage;
  QString subtitle;  // empty: no second line
  QList<RTreeNodePtr> children;
  bool isExpanded = false;
  // The status ring: none thin and neutral, true red, false blue.
  std::optional<bool> isUnread;
  // Made in place of the title and subtitle, or at the row's end.
  std::function<QWidget*(QWidget* parent)> titleWidget;
  std::function<QWidget*(QWidget* parent)> trailing;

  UserPtr user() const {
    const UserPtr* u = std::get_if<UserPtr>(&data);
    return u ? *u : UserPtr();
  }
  RoomMainPtr room() const {
    const RoomMainPtr* r = std::get_if<RoomMainPtr>(&data);
    return r ? *r : RoomMainPtr();
  }
  BoxUserResponsePtr response() const {
    const BoxUserResponsePtr* r = std::get_if<BoxUserResponsePtr>(&data);
    return r ? *r : BoxUserResponsePtr();
  }
};

namespace tixo::box::rtree {

// The node and everything below it, at any depth, take the check.
void setNodeCheckStatus(const RTreeNodePtr& node, bool checked);
// hasCheckedChild of every top-level parent with children: whether a
// direct child is checked. Deeper parents are not updated.
void updateParentCheckStatus(const QList<RTreeNodePtr>& topLevel);
// The top-level nodes that hold a check (checked, or a checked child), in
// order. Children are not listed; owners read them from their parents.
QList<RTreeNodePtr> checkedReport(const QList<RTreeNodePtr>& topLevel);
// The nodes matching the text (title or search text contains it, ignoring
// case), each with all its children; a parent matching only through some
// children becomes a new node holding just those, expanded. A matching
// parent is expanded on the owner's node. An empty text gives the nodes.
QList<RTreeNodePtr> filterNodes(const QString& text, const QList<RTreeNodePtr>& nodes);
// Columns of a grid of tiles: one per 75 units of width, at least one.
int gridColumns(double availableWidth);

}  // namespace tixo::box::rtree
