/*
 * Draws a tree of shared nodes as an indented list or as tiles and turns mouse input into check,
 * expand and search changes. The nodes hold the check and expanded state: a tap writes into a
 * node, then rebuild() discards the whole body and makes it again from shownNodes(). Check changes
 * also go to the owner through report(), once hasCheckedChild is up to date, because both the
 * report and the check box drawing read it. A search replaces shownNodes_ and leaves nodes_ as the
 * full list from which the next search starts.
 */
#include "box/lists/tixo_rtree_view.h"

#include "foundation/async.h"
#include "foundation/labels.h"
#include "foundation/text_helpers.h"
#include "models/model_user.h"
#include "state/veko_interface_provider.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/profile_thumbnail_picture.h"
#include "widgets/user_item_hooks.h"
#include "widgets/veko_divider.h"
#include "widgets/veko_icons.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using tixo::widgets::lib_veko_ui::vekoFont;

namespace {

using tixo::widgets::NetworkPictureWidget;
using tixo::widgets::PictureLook;

const QColor kPink50 = QColor(0xE9, 0x1E, 0x63, 128);
const QColor kMainBlue = QColor::fromRgba(0xFF6EA9E6);
const QColor kOpenRowTint = QColor(0xE0, 0xE0, 0xE0, 64);
constexpr int kChildIndent = 50;
// The layout margins of 10 on each side leave 44 for the picture and the texts of a tile.
constexpr int kTileWidth = 64;
// Has to equal the 75 that gridColumns() divides by, or the chosen number of columns would not fit
// the width it was computed from.
constexpr int kCellWidth = 75;

// The round check box of a row: blue when checked, a thick pink ring for a
// parent some of whose children are checked, a pink fill for a checked
// parent without checked children.
class RTreeCheck : public QWidget {
 public:
  RTreeCheck(RTreeNodePtr node, std::function<void()> onToggle, QWidget* parent)
      : QWidget(parent), node_(std::move(node)), onToggle_(std::move(onToggle)) {
    setFixedSize(28, 28);
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(5, 5, 18, 18);
    if (node_->isChecked) {
      p.setPen(Qt::NoPen);
      // The pink fill appears when a parent keeps its own check while its children have lost
      // theirs. Checking a room with three members checks all four nodes and draws blue; clearing
      // the three members one by one leaves the room's isChecked true and hasCheckedChild false,
      // which draws pink. A checked parent with an empty children list is pink too, unless its
      // hasCheckedChild was set beforehand.
      p.setBrush(node_->isParent && !node_->hasCheckedChild ? kPink50 : kMainBlue);
      p.drawEllipse(box);
      QPainterPath mark;
      mark.moveTo(box.left() + 4.5, box.center().y());
      mark.lineTo(box.left() + 7.5, box.bottom() - 5);
      mark.lineTo(box.right() - 4, box.top() + 5);
      p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.setBrush(Qt::NoBrush);
      p.drawPath(mark);
    } else {
      const bool partial = node_->isParent && node_->hasCheckedChild;
      const double w = partial ? 3 : 2;
      p.setPen(QPen(partial ? kPink50 : QColor::fromRgba(0xFFBABABA), w));
      p.setBrush(Qt::NoBrush);
      // The pen is centred on the outline, so the circle shrinks by half the pen width to keep the
      // ring inside the 18 unit box: a width of 3 insets each side by 1.5.
      p.drawEllipse(box.adjusted(w / 2, w / 2, -w / 2, -w / 2));
    }
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    // Releasing the button outside the box cancels the change.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) onToggle_();
  }
  // The default handler would let the event pass up to the row and run its double tap. The release
  // that follows a double-click still toggles the check.
  void mouseDoubleClickEvent(QMouseEvent* e) override { e->accept(); }

 private:
  RTreeNodePtr node_;
  std::function<void()> onToggle_;
};

// A clickable area: a tap and a double tap.
class TapArea : public QWidget {
 public:
  TapArea(std::function<void()> onTap, std::function<void()> onDoubleTap, QWidget* parent)
      : QWidget(parent), onTap_(std::move(onTap)), onDoubleTap_(std::move(onDoubleTap)) {
    setCursor(Qt::PointingHandCursor);
    // A plain QWidget subclass paints a style sheet background only with this attribute; the open
    // row tint and the tile border depend on it.
    setAttribute(Qt::WA_StyledBackground);
  }

 protected:
  void mousePressEvent(QMouseEvent* e) override { pressed_ = e->button() == Qt::LeftButton; }
  void mouseReleaseEvent(QMouseEvent* e) override {
    const bool tapped = pressed_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    // Cleared before the callback, because a tap can rebuild the view and delete this widget.
    pressed_ = false;
    if (tapped && onTap_) onTap_();
  }
  // Qt sends press, release, double-click, release. The first release has already run the tap, and
  // clearing pressed_ here keeps the last one from counting as a second tap, so a double-click
  // gives one tap and then one double tap.
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    pressed_ = false;
    if (e->button() == Qt::LeftButton && onDoubleTap_) onDoubleTap_();
  }

 private:
  std::function<void()> onTap_;
  std::function<void()> onDoubleTap_;
  bool pressed_ = false;
};

// The arrow of a parent row: right (or up) when closed, down when open.
class ExpandArrow : public QWidget {
 public:
  ExpandArrow(bool expanded, bool upWhenClosed, QWidget* parent)
      : QWidget(parent), expanded_(expanded), up_(upWhenClosed) {
    setFixedSize(24, 24);
    // Clicks on the arrow go to the row beneath it, which does the expanding.
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x50, 0x50, 0x50), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath path;
    // With up_ false the arrow points right when closed and down when open. With up_ true it
    // points down when closed and up when open.
    if (expanded_ != up_) {  // down
      path.moveTo(7, 10);
      path.lineTo(12, 15);
      path.lineTo(17, 10);
    } else if (up_) {  // up (a grid parent that is open)
      path.moveTo(7, 14);
      path.lineTo(12, 9);
      path.lineTo(17, 14);
    } else {  // right
      path.moveTo(10, 7);
      path.lineTo(15, 12);
      path.lineTo(10, 17);
    }
    p.drawPath(path);
  }

 private:
  bool expanded_;
  bool up_;
};

QImage fallbackPicture() {
  QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
  image.fill(QColor(0xE0, 0xE0, 0xE0));
  return image;
}

// An unset isUnread is a state of its own, distinct from false: it gives the thin grey border,
// while true and false both give a ring 3 wide, red or blue. A node without a thumbImage still
// gets a picture widget, with an empty address.
NetworkPictureWidget* thumbnail(const RTreeNode& node, qreal side, qreal radius, QWidget* parent) {
  PictureLook look;
  look.fill = QColor(0xFC, 0xFC, 0xFE);
  if (!node.isUnread) {
    look.border = QColor(0, 0, 0, 31);
    look.borderWidth = 1;
  } else {
    look.border = *node.isUnread ? QColor(Qt::red) : QColor::fromRgba(0xFF1E88E5);
    look.borderWidth = 3;
  }
  look.boxRadii = tixo::widgets::allCorners(radius);
  // The picture is clipped one unit tighter than its box, so a radius of 10.25 clips at 9.25; the
  // floor of 0 covers radii below 1.
  look.clipRadii = tixo::widgets::allCorners(std::max<qreal>(0, radius - 1));
  look.errorImage = fallbackPicture();
  auto* picture = new NetworkPictureWidget(look, parent);
  picture->setFixedSize(int(side), int(side));
  picture->setAddress(node.thumbImage.value_or(QString()));
  return picture;
}

QLabel* textLabel(const QString& text, int size, QColor color, QFont::Weight weight, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setFont(vekoFont(size, weight));
  label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
  // Lets a click on the text reach the row or tile that holds the label.
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  return label;
}

}  // namespace

// shownNodes_ is copied from the member nodes_, since the parameter has been moved from by then;
// this relies on nodes_ being declared before shownNodes_. rebuild() comes last because it needs
// the scroll area and also sets the select-all text and the switch icon. Those two buttons exist
// only when their options ask for them and stay null otherwise.
TixoRTreeView::TixoRTreeView(SelectionFn onSelectionChanged, QString hintText, QList<RTreeNodePtr> nodes,
                             RTreeViewType viewType, Options options, QWidget* parent)
    : QWidget(parent),
      onSelectionChanged_(std::move(onSelectionChanged)),
      hintText_(hintText.isEmpty() ? getLocalizedLabel(QStringLiteral("search_input_hint"))
                                   : std::move(hintText)),
      nodes_(std::move(nodes)),
      shownNodes_(nodes_),
      viewType_(viewType),
      options_(std::move(options)) {
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("TixoRTreeView { background: white; }"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* header = new QHBoxLayout;
  header->setContentsMargins(16, 8, 16, 8);
  header->setSpacing(0);
  if (options_.isCheckableView) {
    selectAll_ = new QPushButton(getLocalizedLabel(QStringLiteral("all")), this);
    selectAll_->setFlat(true);
    selectAll_->setCursor(Qt::PointingHandCursor);
    selectAll_->setFont(vekoFont(14, QFont::Medium));
    selectAll_->setStyleSheet(
        QStringLiteral("QPushButton { color: #1E88E5; border: none; padding: 0 4px; }"));
    connect(selectAll_, &QPushButton::clicked, this, &TixoRTreeView::toggleSelectAll);
    header->addWidget(selectAll_);
    header->addSpacing(10);
  }
  search_ = new QLineEdit(this);
  search_->setFixedHeight(36);
  search_->setPlaceholderText(hintText_);
  search_->setFont(vekoFont(14));
  search_->setClearButtonEnabled(true);
  search_->addAction(
      QIcon(VekoIcons::tinted(QStringLiteral("search"), QColor(0x50, 0x50, 0x50), QSize(18, 18))),
      QLineEdit::LeadingPosition);
  search_->setStyleSheet(QStringLiteral(
      "QLineEdit { background: #F4F5F7; border: none; border-radius: 18px; padding: 0 10px; }"));
  connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
    // Filters the full list, not the previous result, so deleting a character brings nodes back.
    shownNodes_ = tixo::box::rtree::filterNodes(text, nodes_);
    if (text.isEmpty()) search_->clearFocus();
    rebuild();
  });
  header->addWidget(search_, 1);
  if (options_.showViewTypeSwitch) {
    viewSwitch_ = new QToolButton(this);
    viewSwitch_->setAutoRaise(true);
    viewSwitch_->setCursor(Qt::PointingHandCursor);
    viewSwitch_->setFixedSize(36, 36);
    connect(viewSwitch_, &QToolButton::clicked, this, &TixoRTreeView::toggleViewType);
    header->addSpacing(6);
    header->addWidget(viewSwitch_);
  }
  column->addLayout(header);
  column->addWidget(VekoDivider::divider_h1grey_forever());

  scroll_ = new QScrollArea(this);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  column->addWidget(scroll_, 1);
  rebuild();
}

// Only a members view lays its top level out as tiles. The other view types with isGridType set
// keep rows at the top and show tiles just for the children of an open parent.
bool TixoRTreeView::isGrid() const { return options_.isGridType && viewType_ == RTreeViewType::members; }

// The report covers the shown list, so during a search a reported parent can be a node made by
// filterNodes(), holding only the matching children.
void TixoRTreeView::report() {
  if (onSelectionChanged_) onSelectionChanged_(tixo::box::rtree::checkedReport(shownNodes()));
}

// The subtree is written first, then the partial marks derived from it, then the drawing and the
// report, which read both. A child's change never touches its parent's own isChecked: clearing one
// of three members of a checked room leaves the room checked with hasCheckedChild true.
void TixoRTreeView::changeCheck(const RTreeNodePtr& node, bool checked) {
  tixo::box::rtree::setNodeCheckStatus(node, checked);
  if (options_.isCheckableView) tixo::box::rtree::updateParentCheckStatus(shownNodes());
  rebuild();
  report();
}

void TixoRTreeView::tapRow(const RTreeNodePtr& node) {
  search_->clearFocus();
  // Runs before the node changes, so the callback still finds the old expanded and checked state.
  if (options_.onInputTab) options_.onInputTab(node->data);
  // A tap on a parent row only expands or closes it, even when it is checkable; its check changes
  // through the check box. Expanding does not report, as no check has changed.
  if (node->isParent) {
    node->isExpanded = !node->isExpanded;
    rebuild();
    return;
  }
  if (node->isCheckable) changeCheck(node, !node->isChecked);
}

// A checkable parent shown as a tile is checked by the tap and not expanded, unlike the same node
// shown as a row.
void TixoRTreeView::tapTile(const RTreeNodePtr& node) {
  if (!node->isCheckable) {
    tapRow(node);
    return;
  }
  changeCheck(node, !node->isChecked);
}

void TixoRTreeView::doubleTap(const RTreeNodePtr& node) {
  search_->clearFocus();
  if (options_.onInputDoubleTap) options_.onInputDoubleTap(node->data);
}

void TixoRTreeView::toggleSelectAll() {
  // Flips its own flag without looking at the nodes. After select all and clearing one node by
  // hand, the next press therefore clears the rest.
  allChecked_ = !allChecked_;
  tixo::detach(tixo::foundation::lib_veko_data_foundation::hideKeyboard(), QStringLiteral("hideKeyboard"));
  // The list is empty after a search without a match, when shownNodes() falls back to the full
  // list for drawing. The loop below reads the member directly, so it needs the same fallback to
  // reach the nodes on screen.
  if (shownNodes_.isEmpty()) shownNodes_ = nodes_;
  for (const RTreeNodePtr& node : std::as_const(shownNodes_))
    tixo::box::rtree::setNodeCheckStatus(node, allChecked_);
  tixo::box::rtree::updateParentCheckStatus(shownNodes_);
  report();
  rebuild();
}

// Checks and expanded states live in the nodes and so survive the switch.
void TixoRTreeView::toggleViewType() {
  options_.isGridType = !options_.isGridType;
  rebuild();
}

// Members are compared by user object and responses by user code. A node carrying no such data, or
// a chatroommembers view, has no own row.
bool TixoRTreeView::isOwnRow(const RTreeNode& node) const {
  if (viewType_ == RTreeViewType::members) {
    const UserPtr user = node.user();
    return user && tixo::models::model_user::isMe(*user);
  }
  if (viewType_ == RTreeViewType::boxresponse) {
    const BoxUserResponsePtr response = node.response();
    return response && tixo::models::model_user::isMyCode(response->userCode);
  }
  return false;
}

// Drawn by rebuild() only when the owner's list itself is empty, not when a search finds nothing.
QWidget* TixoRTreeView::placeholder(QWidget* parent) {
  class Placeholder : public QWidget {
   public:
    using QWidget::QWidget;

   protected:
    void paintEvent(QPaintEvent*) override {
      QPainter p(this);
      // The icon's side is the geometric mean of width and height, and a quarter of it hangs over
      // the right and bottom edges. At 400 by 225 the side is 300 and drawing starts at (175, 0).
      const double side = std::sqrt(double(width()) * height());
      const QPixmap icon = VekoIcons::box_message(QColor(0x9E, 0x9E, 0x9E), QSize(int(side), int(side)));
      p.setOpacity(0.05);
      p.drawPixmap(QPointF(width() - side * 0.75, height() - side * 0.75), icon);
      p.setOpacity(1);
      p.setPen(QColor(0xBD, 0xBD, 0xBD));
      p.setFont(vekoFont(18, QFont::Bold));
      p.drawText(rect().adjusted(16, 16, -16, -16), Qt::AlignRight | Qt::AlignBottom,
                 getLocalizedLabel(QStringLiteral("박스메시지 응답 목록\n표시할 정보가 없습니다.")));
    }
  };
  auto* empty = new Placeholder(parent);
  empty->setMinimumHeight(160);
  return empty;
}

QWidget* TixoRTreeView::makeRow(const RTreeNodePtr& node, QWidget* parent) {
  const RTreeNodePtr n = node;
  // Parents get an empty double tap, so the second click of a quick pair is dropped and does not
  // close the row that the first one opened.
  auto* row = new TapArea([this, n] { tapRow(n); },
                          n->isParent ? std::function<void()>() : [this, n] { doubleTap(n); }, parent);
  if (n->isParent && n->isExpanded) {
    row->setObjectName(QStringLiteral("rtreeOpenRow"));
    // The selector names the row, because a bare background rule would also apply to the widgets
    // inside it.
    row->setStyleSheet(
        QStringLiteral("#rtreeOpenRow { background: %1; }").arg(kOpenRowTint.name(QColor::HexArgb)));
  }
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(10, 6, 10, 6);
  line->setSpacing(4);
  // Decides the place and style of the arrow: a list parent has it on the left, a grid parent on
  // the right and only when it carries no check box.
  const bool grid = isGrid() || (options_.isGridType && n->isParent);
  auto makeCheck = [this, n, row] {
    return new RTreeCheck(
        n, [this, n] { changeCheck(n, !n->isChecked); }, row);
  };
  if (n->isCheckable && options_.checkboxAlignment == RCheckerPosition::start) line->addWidget(makeCheck());
  if (n->isParent && !grid) line->addWidget(new ExpandArrow(n->isExpanded, false, row));
  if (n->thumbImage) {
    const qreal side = n->isParent ? 24 : 32;
    // The corner radius keeps the proportion 20.5 to 48: a side of 24 gives 10.25, and a side of
    // 32 gives about 13.67, the value makeTile() uses.
    NetworkPictureWidget* picture = thumbnail(*n, side, side / 48 * 20.5, row);
    if (const UserPtr user = n->user()) {
      picture->setOnTap([user, row] {
        tixo::detach(tixo::widgets::user_item_hooks::openUserProfile(
                         row, VEKO_INTERFACE_INSTANCE().fnCurrentGroupInfo(), {}, user),
                     QStringLiteral("openUserProfile"));
      });
    }
    line->addWidget(picture);
  }
  line->addSpacing(10);
  // A node with a titleWidget shows neither its title nor its subtitle here, though title is still
  // what the search reads.
  if (n->titleWidget) {
    line->addWidget(n->titleWidget(row), 1);
  } else {
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    QLabel* title = textLabel(n->title, 14, Qt::black, QFont::Medium, row);
    title->setWordWrap(true);
    texts->addWidget(title);
    if (!n->subtitle.isEmpty()) texts->addWidget(textLabel(n->subtitle, 12, Qt::gray, QFont::Normal, row));
    line->addLayout(texts, 1);
  }
  if (n->isParent && grid && !n->isCheckable) line->addWidget(new ExpandArrow(n->isExpanded, true, row));
  if (n->isCheckable && options_.checkboxAlignment == RCheckerPosition::end) line->addWidget(makeCheck());
  if (n->trailing) line->addWidget(n->trailing(row));
  // Rows and tiles share this counter, which rebuild() resets to 0.
  ++rowCount_;
  return row;
}

QWidget* TixoRTreeView::makeTile(const RTreeNodePtr& node, QWidget* parent) {
  const RTreeNodePtr n = node;
  auto* tile = new TapArea([this, n] { tapTile(n); }, [this, n] { doubleTap(n); }, parent);
  tile->setFixedWidth(kTileWidth);
  tile->setObjectName(QStringLiteral("rtreeTile"));
  tile->setStyleSheet(
      QStringLiteral("#rtreeTile { border: 1px solid #E0E0E0; border-radius: 5px; %1 }")
          .arg(n->isChecked ? QStringLiteral("background: rgba(30, 136, 229, 50);") : QString()));
  auto* column = new QVBoxLayout(tile);
  column->setContentsMargins(10, 10, 10, 10);
  column->setSpacing(5);
  column->addWidget(thumbnail(*n, 32, 13.666, tile), 0, Qt::AlignHCenter);
  auto fitted = [tile](const QString& text, int size, QColor color) {
    QLabel* label = textLabel(text, size, color, QFont::Normal, tile);
    const QFontMetrics metrics(label->font());
    // The limit is the tile width less both margins, 64 - 20 = 44; longer text ends in an
    // ellipsis, since the tile's width is fixed.
    label->setText(metrics.elidedText(text, Qt::ElideRight, kTileWidth - 20));
    label->setAlignment(Qt::AlignHCenter);
    return label;
  };
  column->addWidget(fitted(n->title, 11, Qt::black));
  if (!n->subtitle.isEmpty()) column->addWidget(fitted(n->subtitle, 10, Qt::gray));
  ++rowCount_;
  return tile;
}

QWidget* TixoRTreeView::makeTileGrid(const QList<RTreeNodePtr>& nodes, QWidget* parent) {
  auto* holder = new QWidget(parent);
  auto* grid = new QGridLayout(holder);
  grid->setContentsMargins(0, 4, 0, 4);
  grid->setSpacing(0);
  const int columns = tixo::box::rtree::gridColumns(tileAreaWidth());
  // Remembered for resizeEvent(), which rebuilds only when this number would change.
  lastColumns_ = columns;
  for (qsizetype i = 0; i < nodes.size(); ++i) {
    QWidget* tile = makeTile(nodes.at(i), holder);
    // Fills row by row: with 3 columns, index 7 lands in row 2, column 1. gridColumns() gives at
    // least 1, so the division cannot be by zero.
    grid->addWidget(tile, int(i / columns), int(i % columns), Qt::AlignHCenter | Qt::AlignTop);
  }
  // The 11 units by which a cell exceeds its tile form the gap between tiles, as the layout's own
  // spacing is 0. Columns left without a tile keep their width as well.
  for (int c = 0; c < columns; ++c) grid->setColumnMinimumWidth(c, kCellWidth);
  return holder;
}

// Adds the node's row and, if it is an open parent, its children after it. In list form it calls
// itself with depth + 1, and each level indents by another 50, so depth 2 starts at 100. In grid
// form the children become tiles and the descent ends there.
void TixoRTreeView::addNodeRows(QVBoxLayout* into, const RTreeNodePtr& node, int depth, bool /*grid*/) {
  QWidget* row = makeRow(node, body_);
  if (depth > 0) {
    auto* indented = new QWidget(body_);
    auto* line = new QHBoxLayout(indented);
    line->setContentsMargins(kChildIndent * depth, 0, 0, 0);
    line->setSpacing(0);
    row->setParent(indented);
    line->addWidget(row);
    into->addWidget(indented);
  } else {
    into->addWidget(row);
  }
  // Comes before the children, so the line sits directly under the own row.
  if (isOwnRow(*node))
    into->addWidget(options_.useUnderlineType == 0 ? VekoDivider::divider_h1wgrey25()
                                                   : VekoDivider::divider_h1wgrey25_forever());
  if (node->isParent && node->isExpanded && !node->children.isEmpty()) {
    if (options_.isGridType) {
      into->addWidget(makeTileGrid(node->children, body_));
    } else {
      for (const RTreeNodePtr& child : std::as_const(node->children))
        addNodeRows(into, child, depth + 1, false);
    }
  }
  // Closes the parent's block, after its children when it is open.
  if (node->isParent) into->addWidget(VekoDivider::divider_h1wgrey25());
}

// Has to run after any change to the nodes, the options or the shown list, since the widgets do
// not follow these by themselves.
void TixoRTreeView::rebuild() {
  // Swapping the body would lose the scroll position, so it is read here and restored at the end;
  // the scroll bar limits it to its range if the list has become shorter.
  const int scrolled = scroll_->verticalScrollBar()->value();
  rowCount_ = 0;
  body_ = new QWidget;
  body_->setObjectName(QStringLiteral("rtreeBody"));
  body_->setStyleSheet(QStringLiteral("#rtreeBody { background: white; }"));
  auto* column = new QVBoxLayout(body_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  if (nodes_.isEmpty()) {
    column->addWidget(placeholder(body_), 1);
  } else if (isGrid()) {
    column->addWidget(makeTileGrid(shownNodes(), body_));
    column->addStretch(1);
  } else {
    for (const RTreeNodePtr& node : shownNodes()) addNodeRows(column, node, 0, false);
    column->addStretch(1);
  }
  // Deletes the previous body with all its rows and takes ownership of the new one, which had no
  // parent until now. QScrollArea needs the layout to be in place before this call.
  scroll_->setWidget(body_);
  scroll_->verticalScrollBar()->setValue(scrolled);
  if (selectAll_)
    selectAll_->setText(
        getLocalizedLabel(allChecked_ ? QStringLiteral("select_none") : QStringLiteral("select_all")));
  if (viewSwitch_) {
    viewSwitch_->setIcon(QIcon(
        VekoIcons::tinted(options_.isGridType ? QStringLiteral("menu") : QStringLiteral("density_medium"),
                          QColor(0x50, 0x50, 0x50), QSize(22, 22))));
  }
}

// The scroll bar's width is subtracted whether or not the bar is showing, so its appearing does
// not change the column count. The result is never negative, even for a very narrow view.
double TixoRTreeView::tileAreaWidth() const {
  // The view's own width is current during a resize; the scroll area's
  // viewport follows only at the next layout pass.
  return std::max(0, width() - scroll_->verticalScrollBar()->sizeHint().width());
}

// With tiles on screen, an area growing from 300 to 374 stays at 4 columns and keeps its widgets;
// at 375 it becomes 5 and is rebuilt.
void TixoRTreeView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Tiles follow the width: rebuild when the column count changes.
  if ((isGrid() || options_.isGridType) && tixo::box::rtree::gridColumns(tileAreaWidth()) != lastColumns_)
    rebuild();
}
