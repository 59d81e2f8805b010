/*
 * Builds nested widgets from a forest of nodes and replaces them all whenever the nodes change or
 * an arrow is tapped. The open state is read from the controller during a build, so a tap changes
 * the controller first and then asks for a rebuild. A closed node's children get no widgets, and
 * their content functions are not called until the node opens.
 */
#include "box/lists/tree_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// The same provider goes down the whole recursion, so numbering and the check for repeated keys
// span the forest rather than one level. A node's key is taken before its children's, which gives
// the parent the lower number.
QList<TreeNode> copyWith(KeyProvider& keys, const QList<TreeNode>& nodes) {
  QList<TreeNode> out;
  out.reserve(nodes.size());
  for (const TreeNode& node : nodes) {
    TreeNode copy;
    copy.key = keys.key(node.key);
    copy.content = node.content;
    if (node.children) copy.children = copyWith(keys, *node.children);
    out << std::move(copy);
  }
  return out;
}

// The expander: an arrow right when closed, down when open; a blank for a leaf.
class Expander : public QWidget {
 public:
  Expander(bool leaf, bool open, int size, std::function<void()> onTap, QWidget* parent)
      : QWidget(parent), leaf_(leaf), open_(open), onTap_(std::move(onTap)) {
    // The 6 extra pixels are the 3 pixel margin that paintEvent takes off on each side: size 24
    // gives a 30 x 30 widget with a 24 x 24 arrow area.
    setFixedSize(size + 6, size + 6);
    if (!leaf_) setCursor(Qt::PointingHandCursor);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    // A leaf paints nothing but keeps its fixed size, so its content lines up with that of its
    // siblings.
    if (leaf_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x50, 0x50, 0x50), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QRectF r = QRectF(rect()).adjusted(3, 3, -3, -3);
    QPainterPath path;
    if (open_) {
      path.moveTo(r.left() + r.width() * 0.3, r.top() + r.height() * 0.4);
      path.lineTo(r.center().x(), r.top() + r.height() * 0.62);
      path.lineTo(r.right() - r.width() * 0.3, r.top() + r.height() * 0.4);
    } else {
      path.moveTo(r.left() + r.width() * 0.4, r.top() + r.height() * 0.3);
      path.lineTo(r.left() + r.width() * 0.62, r.center().y());
      path.lineTo(r.left() + r.width() * 0.4, r.bottom() - r.height() * 0.3);
    }
    p.drawPath(path);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (!leaf_ && e->button() == Qt::LeftButton && onTap_) onTap_();
  }

 private:
  bool leaf_;
  bool open_;
  std::function<void()> onTap_;
};

}  // namespace

QList<TreeNode> copyTreeNodes(const QList<TreeNode>& nodes) {
  KeyProvider keys;
  return copyWith(keys, nodes);
}

TreeView::TreeView(QList<TreeNode> nodes, TreeController* controller, int indent, int iconSize,
                   QWidget* parent)
    : QWidget(parent),
      nodes_(std::move(nodes)),
      controller_(controller),
      indent_(indent),
      iconSize_(iconSize) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  rebuild();
}

void TreeView::setNodes(QList<TreeNode> nodes) {
  nodes_ = std::move(nodes);
  rebuild();
}

QWidget* TreeView::buildNode(const TreeNode& node, QWidget* parent) {
  auto* block = new QWidget(parent);
  auto* column = new QVBoxLayout(block);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* row = new QHBoxLayout;
  row->setSpacing(0);
  const bool leaf = !node.children || node.children->isEmpty();
  // Keyless nodes all ask about the same default key and so share one open state; copyTreeNodes
  // gives them keys of their own.
  const TreeNodeKey key = node.key.value_or(TreeNodeKey{});
  const bool open = !leaf && controller_ && controller_->isNodeExpanded(key);
  row->addWidget(new Expander(
      leaf, open, iconSize_,
      [this, key] {
        if (!controller_) return;
        controller_->toggleNodeExpanded(key);
        // Queued, so that the mouse event of the tapped arrow ends before rebuild hides the tree
        // that holds it.
        QMetaObject::invokeMethod(this, &TreeView::rebuild, Qt::QueuedConnection);
      },
      block));
  if (node.content) row->addWidget(node.content(block), 1);
  column->addLayout(row);
  if (open) {
    auto* children = new QWidget(block);
    auto* list = new QVBoxLayout(children);
    // Each child list sits inside its parent's block, so indents add up: at 16, a grandchild of a
    // root stands 32 in.
    list->setContentsMargins(indent_, 0, 0, 0);
    list->setSpacing(0);
    for (const TreeNode& child : *node.children) list->addWidget(buildNode(child, children));
    column->addWidget(children);
  }
  return block;
}

void TreeView::rebuild() {
  // The old body stays in the layout until the event loop deletes it; hidden, it takes no room
  // beside the new one.
  if (body_) {
    body_->hide();
    body_->deleteLater();
  }
  body_ = new QWidget(this);
  auto* list = new QVBoxLayout(body_);
  list->setContentsMargins(0, 0, 0, 0);
  list->setSpacing(0);
  for (const TreeNode& node : std::as_const(nodes_)) list->addWidget(buildNode(node, body_));
  layout()->addWidget(body_);
}
