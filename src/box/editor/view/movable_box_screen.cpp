/*
 * Draws one page's input items over the document and turns pointer input into edits of the shared
 * BOX_INTERFACE_PROVIDER. Items are stored in page units; painting and hit testing multiply by the
 * scale and add the page offset, and drag distances are divided by the scale on the way back. A
 * press is resolved to an item and a part of it, kept in gesture_, and becomes a tap, a move or a
 * resize. The holder's changed signal leads back to a repaint and to syncStructure(), which puts
 * static controls in place of painted items for preview and approval. SelectionShape is a child
 * that handles the selection cage and the transform drag, and it needs the same offset, size and
 * scale as its parent.
 */
#include "box/editor/view/movable_box_screen.h"

#include <QDialog>

#include "box/answer/box_input_item.h"
#include "box/editor/box_key_state.h"
#include "box/editor/box_page_geometry.h"
#include "box/editor/view/box_editor_glyphs.h"
#include "foundation/debug_channels.h"
#include "foundation/json_write.h"
#include "foundation/labels.h"
#include "foundation/veko_colors.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/list_card_glyphs.h"
#include "widgets/profile_thumbnail_loader.h"

#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QTextOption>

#include <algorithm>
#include <cmath>

using tixo::Json;
using tixo::box::box_page::ResizeHandle;

namespace {

const QString kRadio = QStringLiteral("radio");
const QString kApproval = QStringLiteral("approval");
const QString kCheckbox = QStringLiteral("checkbox");
const QString kFormat = QStringLiteral("format");

constexpr double kCheckboxSide = 36;
// Mouse movement that turns a press into a drag, in pixels.
constexpr double kDragSlop = 3;
// The cache is emptied as a whole once it holds more entries than this.
constexpr int kMaxCachedTexts = 4096;
const QColor kSelectedBorder(0xFFFF0000);
const QColor kFrameBlue(0xFF6EA9E6);

// Containers hold child items, which refer to them through parentIndex and store positions
// relative to them.
bool isContainer(const MovableBoxData& item) { return item.type == kRadio || item.type == kApproval; }
// A check box has no resize handles, since syncStructure() sets its size back to the fixed side
// anyway.
bool isResizable(const MovableBoxData& item) { return item.type != kCheckbox; }
bool isHighlighted(const MovableBoxData& item) { return item.focus || item.isSelected; }

// Takes only red, green and blue from the value; its own alpha is replaced by the opacity.
QColor withOpacity(QRgb rgb, double opacity) {
  QColor c = QColor::fromRgb(qRed(rgb), qGreen(rgb), qBlue(rgb));
  c.setAlphaF(float(opacity));
  return c;
}

QColor brightened(QRgb rgb, double opacity) {
  QColor c = VekoColors::adjustBrightness(QColor::fromRgba(rgb), 2.025);
  c.setAlphaF(float(opacity));
  return c;
}

// An empty or unknown name ends up centred in both directions.
Qt::Alignment alignmentOf(const QString& align) {
  if (align == QLatin1String("CENTER_LEFT")) return Qt::AlignLeft | Qt::AlignVCenter;
  if (align == QLatin1String("CENTER_RIGHT")) return Qt::AlignRight | Qt::AlignVCenter;
  if (align == QLatin1String("TOP_CENTER")) return Qt::AlignHCenter | Qt::AlignTop;
  if (align == QLatin1String("TOP_LEFT")) return Qt::AlignLeft | Qt::AlignTop;
  if (align == QLatin1String("TOP_RIGHT")) return Qt::AlignRight | Qt::AlignTop;
  if (align == QLatin1String("BOTTOM_CENTER")) return Qt::AlignHCenter | Qt::AlignBottom;
  if (align == QLatin1String("BOTTOM_LEFT")) return Qt::AlignLeft | Qt::AlignBottom;
  if (align == QLatin1String("BOTTOM_RIGHT")) return Qt::AlignRight | Qt::AlignBottom;
  return Qt::AlignCenter;
}

// The item's label: its name, or the filled-in format code.
QString labelOf(const MovableBoxData& item) {
  if (item.type == kFormat) return BoxEditorState::getPreviewFormatResult(item.formatItems, item.formatCode);
  return item.name;
}

}  // namespace

// --- StarPainter and TriangleWidget ---

QPainterPath StarPainter::path(QSizeF size) {
  // The shape is a right triangle filling the lower right half of the area: for 10 x 10 the
  // corners are (10,0), (0,10) and (10,10).
  QPainterPath path;
  path.moveTo(size.width(), 0);
  path.lineTo(0, size.height());
  path.lineTo(size.width(), size.height());
  path.closeSubpath();
  return path;
}

void StarPainter::paint(QPainter& painter, QRectF area) const {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(area.topLeft());
  painter.fillPath(path(area.size()), color);
  painter.restore();
}

TriangleWidget::TriangleWidget(double width, double height, QColor color, QWidget* parent)
    : QWidget(parent), color_(color) {
  // Rounded up so that a fractional size is not cut off: 7.2 becomes 8.
  setFixedSize(int(std::ceil(width)), int(std::ceil(height)));
  setCursor(Qt::SizeAllCursor);
}

void TriangleWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  StarPainter(color_).paint(p, QRectF(rect()));
}

// --- SelectionShape ---

SelectionShape::SelectionShape(BOX_INTERFACE_PROVIDER& holder, QWidget* parent)
    : QWidget(parent), holder_(holder) {
  setAttribute(Qt::WA_NoSystemBackground);
  connect(&holder_, &BOX_INTERFACE_PROVIDER::changed, this, &SelectionShape::checkSelectMode);
  placeSelf();
}

void SelectionShape::setPage(QPointF offset, QSizeF pageSize, double scale) {
  offset_ = offset;
  pageSize_ = pageSize;
  scale_ = scale;
  placeSelf();
}

// start_ is measured from the page's origin in pixels, so the offset is added here. extent_ is
// negative after a drag to the left or upwards, hence the normalising.
QRectF SelectionShape::frameRect() const {
  return tixo::box::box_page::normalizedCage(offset_ + start_, extent_);
}

// The label exists only in transform mode with a selection, and is empty otherwise. It starts 12
// pixels left of and above the first selected item: with the item at (50, 40), scale 2 and offset
// (10, 10) that is (98, 78). Its 100 pixels of width are 24 for the glyph and 76 for the factors.
QRectF SelectionShape::labelRect() const {
  if (!holder_.transformMode || holder_.selectedBoxes.isEmpty()) return {};
  const MovableBoxData& first = *holder_.selectedBoxes.first();
  const QPointF at(first.px * scale_ + offset_.x() - 12, first.py * scale_ + offset_.y() - 12);
  return QRectF(at, QSizeF(24 + 76, 24));
}

void SelectionShape::placeSelf() {
  if (!parentWidget()) return;
  // While dragging the frame keeps the whole layer, so the pointer stays
  // with it; otherwise it takes input only on its frame and label.
  if (dragging_ || pressed_) {
    setGeometry(parentWidget()->rect());
  } else {
    // united() skips a null rectangle, so without a label the frame alone counts. toAlignedRect()
    // rounds outwards and keeps partly covered edge pixels inside the widget.
    const QRectF area = frameRect().united(labelRect());
    setGeometry(area.toAlignedRect());
  }
  const bool shown = !geometry().isEmpty();
  // isHidden() tells this widget's own state; isVisible() would also be false while a parent is
  // hidden.
  if (shown && isHidden()) {
    show();
    raise();
  } else if (!shown && !isHidden()) {
    hide();
  }
  update();
}

// While a mode is on and no drag runs, the frame is stretched over the whole page without being
// drawn, so a press anywhere on the page can start a drag. During a drag extent_ belongs to the
// pointer and must not be overwritten by a holder change.
void SelectionShape::checkSelectMode() {
  if ((holder_.selectMode || holder_.transformMode) && !dragging_ && !pressed_) {
    extent_ = QPointF(pageSize_.width(), pageSize_.height());
  }
  placeSelf();
}

void SelectionShape::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The rectangles are in the layer's coordinates while the widget may cover only a part of the
  // layer, so its position is taken off.
  p.translate(-pos());
  if (dragging_) {
    const QRectF frame = frameRect();
    QColor fill = kFrameBlue;
    fill.setAlphaF(0.15f);
    p.fillRect(frame, fill);
    p.setPen(QPen(kFrameBlue, 2 * scale_));
    p.drawRect(frame);
  }
  const QRectF label = labelRect();
  if (label.isEmpty()) return;
  tixo::box::box_editor_glyphs::paint(p, tixo::box::box_editor_glyphs::Glyph::add,
                                      QRectF(label.topLeft(), QSizeF(24, 24)), QColor(0xFFFF0000));
  const QString text = QStringLiteral("(%1, %2)").arg(factors_.x(), 0, 'f', 2).arg(factors_.y(), 0, 'f', 2);
  const QFont font = tixo::widgets::lib_veko_ui::vekoFont(8);
  const double textWidth = QFontMetricsF(font).horizontalAdvance(text) + 14;
  // The pill starts 2 pixels after the 24 pixel glyph, and its width follows the text with 7
  // pixels of margin on either side.
  const QRectF pill(label.left() + 26, label.top() + 3, textWidth, 18);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 40));
  p.drawRoundedRect(pill.translated(0, 1.5), 9, 9);
  p.setBrush(Qt::black);
  p.setPen(QPen(Qt::white, 2));
  p.drawRoundedRect(pill, 9, 9);
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(pill, Qt::AlignCenter, text);
}

void SelectionShape::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  // Adding pos() gives layer coordinates. They stay the same when placeSelf() then enlarges the
  // widget to the whole layer and so changes its position.
  const QPointF local = event->position() + pos();
  if (!frameRect().contains(local) && !labelRect().contains(local)) {
    // An ignored press goes on to the parent, so the items beneath can still take it.
    event->ignore();
    return;
  }
  pressed_ = true;
  dragging_ = true;
  holder_.boxDebugPrint(QStringLiteral("Pan started"));
  start_ = local - offset_;
  extent_ = QPointF();
  placeSelf();
  event->accept();
}

void SelectionShape::mouseMoveEvent(QMouseEvent* event) {
  if (!pressed_) return;
  const QPointF local = event->position() + pos();
  dragging_ = true;
  holder_.boxDebugPrint(QStringLiteral("Pan updating"));
  extent_ = local - offset_ - start_;
  // Transform mode publishes its factors on each move; select mode only reports its cage at the
  // release.
  if (holder_.transformMode) {
    factors_ = tixo::box::box_page::transformFactors(extent_.x(), extent_.y(), pageSize_.width(),
                                                     pageSize_.height());
    holder_.boxDebugPrint(
        QStringLiteral("transformScaleFactor: [%1, %2]").arg(factors_.x()).arg(factors_.y()));
    holder_.setTransfromScale(factors_.x(), factors_.y());
  }
  update();
}

void SelectionShape::mouseReleaseEvent(QMouseEvent* event) {
  if (!pressed_) return;
  event->accept();
  endDrag();
}

void SelectionShape::endDrag() {
  holder_.boxDebugPrint(QStringLiteral("Pan ended"));
  // Built without the page offset, so the cage is relative to the page. It has to be taken before
  // the flags fall, because from then on a changed signal lets checkSelectMode() overwrite
  // extent_.
  const QRectF cage = tixo::box::box_page::normalizedCage(start_, extent_);
  pressed_ = false;
  dragging_ = false;
  if (holder_.selectMode) {
    // Dividing by the scale gives page units: at scale 2 a cage at (100, 40) of 200 x 80 pixels is
    // reported as (50, 20) and 100 x 40.
    if (onCage) onCage(cage.topLeft() / scale_, cage.width() / scale_, cage.height() / scale_);
    holder_.setSelectMode(false);  // one cage ends the select mode
  } else if (holder_.transformMode) {
    // With nothing selected the transform mode stays on and no undo entry is made.
    if (!holder_.selectedBoxes.isEmpty()) {
      const std::int64_t page = holder_.selectedBoxes.first()->pageIndex;
      holder_.setTransformMode(false);
      holder_.addUndoBuffer(MovableBoxScreen::kTransformUndoCode, page);
    }
    factors_ = QPointF(1, 1);
  }
  // Back to an empty frame at the page's origin; if a mode is still on, checkSelectMode()
  // stretches it over the page again.
  start_ = QPointF();
  extent_ = QPointF();
  checkSelectMode();
}

// --- MovableBoxScreen ---

MovableBoxScreen::MovableBoxScreen(BOX_INTERFACE_PROVIDER& holder, KEY_INTERFACE_PROVIDER& keys,
                                   Options options, QWidget* parent)
    : QWidget(parent), holder_(holder), keys_(keys), options_(std::move(options)) {
  setAttribute(Qt::WA_NoSystemBackground);
  // Delivers moves without a pressed button, which the cursor changes over bars and grips depend
  // on.
  setMouseTracking(true);
  shape_ = new SelectionShape(holder_, this);
  // page_ and the shift key are read when the cage is finished, not when the callback is set.
  shape_->onCage = [this](QPointF origin, double w, double h) {
    holder_.setSelectionFromSelectionCage(page_, origin, keys_.isShiftPressed, w, h);
  };
  connect(&holder_, &BOX_INTERFACE_PROVIDER::changed, this, &MovableBoxScreen::holderChanged);
  syncStructure();
}

MovableBoxScreen::~MovableBoxScreen() = default;

void MovableBoxScreen::setPage(int pageNumber, QPointF pageOffset, double scale, QSizeF pageSize) {
  if (page_ == pageNumber && offset_ == pageOffset && scale_ == scale && pageSize_ == pageSize) return;
  page_ = pageNumber;
  offset_ = pageOffset;
  // A scale of zero or less becomes 1, because drags and cages are divided by it.
  scale_ = scale > 0 ? scale : 1;
  pageSize_ = pageSize;
  // The shape gets the new geometry first, since checkSelectMode() sizes the frame from the page
  // size stored there.
  shape_->setPage(offset_, pageSize_, scale_);
  shape_->checkSelectMode();
  syncStructure();
  update();
}

void MovableBoxScreen::setBackdrop(const QImage& page) {
  backdrop_ = page;
  update();
}

void MovableBoxScreen::setOptions(Options options) {
  options_ = std::move(options);
  // The key does not cover all options (isApprovalFlag is missing from it), so it is cleared to
  // have the static controls built anew.
  staticsKey_.clear();
  syncStructure();
  update();
}

void MovableBoxScreen::resizeEvent(QResizeEvent*) { shape_->checkSelectMode(); }

// Decides between the two ways of showing items: painted and movable here, or as static controls
// for approval and preview. Hit testing finds nothing in the second case.
bool MovableBoxScreen::showsMovable() const { return !options_.isApprovalFlag && !holder_.previewMode; }

// Lists the top-level items of the shown page in the holder's order; children are reached through
// their container. The approval layer lists approval items only, while form writing lists the
// others.
QList<MovableBoxDataPtr> MovableBoxScreen::listedItems() const {
  QList<MovableBoxDataPtr> out;
  for (const MovableBoxDataPtr& item : holder_.boxes) {
    if (item->pageIndex != page_ || item->parentIndex >= 0) continue;
    if (options_.isApprovalFlag) {
      if (item->type == kApproval) out << item;
    } else if (!(options_.isFormWritingMode && item->type == kApproval)) {
      out << item;
    }
  }
  return out;
}

void MovableBoxScreen::holderChanged() {
  // Kept cheap: a drag notifies once per moved item and pointer update, and
  // the repaint is coalesced.
  update();
  syncStructure();
}

void MovableBoxScreen::syncStructure() {
  // A check box is always drawn 36 x 36.
  for (const MovableBoxDataPtr& item : holder_.boxes) {
    if (item->type == kCheckbox && item->pageIndex == page_) item->width = item->height = kCheckboxSide;
  }
  if (options_.isApprovalFlag) shape_->hide();

  // Back in the movable state the controls are deleted, and the emptied key makes the next preview
  // build them again.
  if (showsMovable()) {
    if (!statics_.isEmpty()) {
      qDeleteAll(statics_);
      statics_.clear();
      staticsKey_.clear();
    }
  } else {
    const QList<MovableBoxDataPtr> items = listedItems();
    // The controls are replaced only when this key changes, so the many holder signals do not
    // destroy a control in use. It covers the page geometry, three options and each item's index
    // and type: items 3 and 5 may add "|3:radio|5:format".
    QString key = QStringLiteral("%1|%2,%3|%4|%5x%6|%7%8%9")
                      .arg(page_)
                      .arg(offset_.x())
                      .arg(offset_.y())
                      .arg(scale_)
                      .arg(pageSize_.width())
                      .arg(pageSize_.height())
                      .arg(options_.isEditable)
                      .arg(options_.isResponseEditMode)
                      .arg(options_.isReviewMode);
    for (const MovableBoxDataPtr& item : items)
      key += QStringLiteral("|%1:%2").arg(item->index).arg(item->type);
    if (key != staticsKey_) {
      qDeleteAll(statics_);
      statics_.clear();
      staticsKey_ = key;
      // -1 matches no list position, so if the approval information cannot be obtained, no
      // approval item becomes editable.
      int approvalOrder = -1;
      if (options_.isApprovalFlag && holder_.boxDocument) {
        if (!holder_.boxDocument->approvalInfo) {
          try {
            holder_.boxDocument->getApprovalInfo();
          } catch (const std::exception& e) {
            tixoDebugPrint(QStringLiteral("MovableBoxScreen getApprovalInfo: ") +
                           QString::fromUtf8(e.what()));
          }
        }
        if (holder_.boxDocument->approvalInfo)
          approvalOrder = int(holder_.boxDocument->approvalInfo->approval_order);
      }
      for (qsizetype i = 0; i < items.size(); ++i) {
        BoxInputItem_static::Options o;
        // In the approval layer a single position can be edited: with approval_order 1 it is the
        // second item of this page's list.
        o.isEditable = options_.isApprovalFlag ? i == approvalOrder : options_.isEditable;
        o.isResponseEditMode = options_.isResponseEditMode;
        o.isReviewMode = options_.isReviewMode;
        o.approvalOrder = options_.isApprovalFlag ? approvalOrder : -1;
        o.pageOffset = offset_;
        o.pageSize = QPointF(pageSize_.width(), pageSize_.height());
        o.scale = scale_;
        auto* control = new BoxInputItem_static(o, items.at(i), this);
        control->show();
        statics_ << control;
      }
    }
  }

  if (!options_.sketchUrl.isEmpty() && !options_.isApprovalFlag) {
    if (!sketch_) {
      sketch_ = new tixo::widgets::NetworkPicture(this);
      // The picture arrives later, and its change of state triggers the repaint that shows it.
      connect(sketch_, &tixo::widgets::NetworkPicture::stateChanged, this, qOverload<>(&QWidget::update));
    }
    sketch_->load(options_.sketchUrl);
  }
}

// A child is placed from its parent's corner, found by recursion. At scale 2 and offset (10, 10),
// a parent at (50, 40) starts at (110, 90) and its child at (5, 5) starts at (120, 100). A
// parentIndex outside the list is treated like a top-level item.
QRectF MovableBoxScreen::itemRect(const MovableBoxData& item) const {
  const double s = scale_;
  if (item.parentIndex >= 0 && item.parentIndex < holder_.boxes.size()) {
    const QRectF parent = itemRect(*holder_.boxes.at(item.parentIndex));
    return QRectF(parent.topLeft() + QPointF(item.px, item.py) * s, QSizeF(item.width * s, item.height * s));
  }
  return QRectF(offset_ + QPointF(item.px, item.py) * s, QSizeF(item.width * s, item.height * s));
}

// The area an item may move in, in pixels: the parent's size for a child, otherwise the page.
// pageSize_ is already in pixels and is not scaled again.
QSizeF MovableBoxScreen::boundOf(const MovableBoxData& item) const {
  if (item.parentIndex >= 0 && item.parentIndex < holder_.boxes.size()) {
    const MovableBoxData& parent = *holder_.boxes.at(item.parentIndex);
    return QSizeF(parent.width * scale_, parent.height * scale_);
  }
  return pageSize_;
}

// --- the parts of an item ---

namespace {

// A rectangle counts only when its flag is set. Both hitItem() and paintItem() take their parts
// from partsOf(), so what can be clicked stays the same as what is drawn.
struct Parts {
  QRectF rightBar, bottomBar, grip, deleteIcon, copyIcon, mark;
  bool bars = false, grip_ = false, deleteIcon_ = false, copyIcon_ = false;
};

Parts partsOf(const MovableBoxData& item, QRectF r, double s, bool child) {
  Parts parts;
  const bool resizable = isResizable(item);
  const bool container = isContainer(item);
  const bool topLevel = !child;
  parts.bars = item.focus && resizable && !container && topLevel;
  if (parts.bars) {
    // The bars have a fixed thickness in pixels at any scale, and are thinner on items of 36 units
    // or less so that some body remains to be grabbed.
    const double bottom = item.height > 36 ? 8 : 2;
    const double right = item.width > 36 ? 8 : 2;
    parts.bottomBar = QRectF(r.left(), r.bottom() - bottom, r.width(), bottom);
    parts.rightBar = QRectF(r.right() - right, r.top(), right, r.height());
  }
  // A child shows its grip without being focused, and a focused container has one too although it
  // has no bars.
  parts.grip_ = resizable && (item.focus || child);
  if (parts.grip_) {
    // Unlike the bars, the grip grows with the scale: at scale 2 an item 40 wide gets 40 pixels,
    // one 30 wide gets 16.
    const double gw = s * (item.width > 32 ? 20 : 8);
    const double gh = s * (item.height > 32 ? 20 : 8);
    parts.grip = QRectF(r.right() - gw, r.bottom() - gh, gw, gh);
  }
  const double icon = 18 * s;
  // Above 64 units there is room for both 18 unit icons. A container can be copied by its icon but
  // has no delete icon.
  parts.deleteIcon_ = item.width > 64 && item.focus && resizable && !container && topLevel;
  if (parts.deleteIcon_) parts.deleteIcon = QRectF(r.topLeft(), QSizeF(icon, icon));
  parts.copyIcon_ = item.width > 64 && item.height > 24 && item.focus && resizable && topLevel;
  if (parts.copyIcon_) {
    // On items lower than 80 the copy icon moves 10 pixels inwards, clear of the right bar, which
    // is at most 8 wide.
    const double inset = item.height < 80 ? 10 : 0;
    parts.copyIcon = QRectF(r.right() - icon - inset, r.top(), icon, icon);
  }
  if (item.type == kCheckbox) {
    // The mark shrinks with the page but does not grow past 24 pixels: 12 at scale 0.5, still 24
    // at scale 2.
    const double side = std::min(24 * s, 24.0);
    parts.mark = QRectF(r.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
  }
  return parts;
}

}  // namespace

MovableBoxScreen::Hit MovableBoxScreen::hitItem(const MovableBoxDataPtr& item, QRectF rect, QPointF point,
                                                bool child) const {
  const Parts parts = partsOf(*item, rect, scale_, child);
  // The order settles overlaps. Icons and grip lie over the bars and the body, and the grip covers
  // the corner where the two bars meet, so the body is tested last.
  if (parts.copyIcon_ && parts.copyIcon.contains(point)) return {Part::copyIcon, item->index};
  if (parts.deleteIcon_ && parts.deleteIcon.contains(point)) return {Part::deleteIcon, item->index};
  if (parts.grip_ && parts.grip.contains(point)) return {Part::grip, item->index};
  if (parts.bars && parts.rightBar.contains(point)) return {Part::rightBar, item->index};
  if (parts.bars && parts.bottomBar.contains(point)) return {Part::bottomBar, item->index};
  if (isContainer(*item)) {
    // A container's own handles come before its children, and its body after them. A hit on a
    // child carries the child's index, so the child alone is tapped or dragged.
    const QList<MovableBoxDataPtr> children = holder_.getChildrens(item->index);
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
      const QRectF childRect = itemRect(**it);
      const Hit hit = hitItem(*it, childRect, point, true);
      if (hit.part != Part::none) return hit;
    }
  }
  if (rect.contains(point)) return {Part::body, item->index};
  return {};
}

MovableBoxScreen::Hit MovableBoxScreen::hitTest(QPointF point) const {
  if (!showsMovable()) return {};
  const QList<MovableBoxDataPtr> items = listedItems();
  // Searched backwards, because within one painting pass later items cover earlier ones.
  for (auto it = items.crbegin(); it != items.crend(); ++it) {
    const Hit hit = hitItem(*it, itemRect(**it), point, false);
    if (hit.part != Part::none) return hit;
  }
  return {};
}

bool MovableBoxScreen::hitsItem(QPointF point) const { return hitTest(point).part != Part::none; }

// --- pointer input ---

void MovableBoxScreen::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  const Hit hit = hitTest(event->position());
  if (hit.part == Part::none) {
    // The ignored press goes to the parent, which can use it for the page itself.
    event->ignore();
    return;
  }
  // Nothing is decided yet: a release before the pointer has moved far enough counts as a tap on
  // this part.
  gesture_ = Gesture{.hit = hit, .press = event->position(), .last = event->position()};
  // Tap down: the page becomes the keyboard's target.
  if (!holder_.workSpaceOn()) holder_.setWorkSpaceOn(true);
  event->accept();
}

void MovableBoxScreen::mouseMoveEvent(QMouseEvent* event) {
  const QPointF at = event->position();
  if (!gesture_) {
    switch (hitTest(at).part) {
      case Part::rightBar:
        setCursor(Qt::SizeHorCursor);
        break;
      case Part::bottomBar:
        setCursor(Qt::SizeVerCursor);
        break;
      case Part::grip:
        setCursor(Qt::SizeAllCursor);
        break;
      default:
        unsetCursor();
        break;
    }
    event->ignore();
    return;
  }
  Gesture& g = *gesture_;
  if (!g.dragging) {
    // From (10, 10) a move to (12, 12) is 2.8 pixels and still a tap; (12, 13) is 3.6 pixels and
    // starts the drag.
    if (QLineF(g.press, at).length() < kDragSlop) return;
    g.dragging = true;
    if (g.hit.part == Part::body) startItemDrag(g, g.press);
    // Counting from the press point again, so the first step includes the distance spent on
    // passing the threshold.
    g.last = g.press;
  }
  const QPointF delta = at - g.last;
  g.last = at;
  if (!gesture_) return;
  switch (g.hit.part) {
    case Part::body:
      dragItem(g, at, delta);
      break;
    case Part::rightBar:
    case Part::bottomBar:
    case Part::grip:
      resizeItem(g, delta);
      break;
    // Dragging from the delete or copy icon does nothing, and the release then does not trigger
    // the icon either.
    default:
      break;
  }
}

void MovableBoxScreen::mouseReleaseEvent(QMouseEvent* event) {
  if (!gesture_ || event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  // A copy is taken because gesture_ is cleared before the handlers run; isActive() then no longer
  // treats the item as held.
  Gesture g = *gesture_;
  gesture_.reset();
  event->accept();
  const std::int64_t index = g.hit.index;
  if (g.dragging) {
    if (g.hit.part == Part::body) {
      endItemDrag(g);
    } else if (g.hit.part == Part::rightBar || g.hit.part == Part::bottomBar || g.hit.part == Part::grip) {
      endResize(g);
    }
    return;
  }
  // The list may have become shorter since the press.
  if (index < 0 || index >= holder_.boxes.size()) return;
  if (g.hit.part == Part::deleteIcon) {
    // The page is read first; after the deletion the index may name another item or none.
    const std::int64_t page = holder_.boxes.at(index)->pageIndex;
    holder_.deleteBox(index);
    holder_.addUndoBuffer(kDeleteUndoCode, page);
  } else if (g.hit.part == Part::copyIcon) {
    holder_.boxDebugPrint(
        QStringLiteral("duplicate InputItem %1 %2").arg(index).arg(holder_.boxes.at(index)->name));
    holder_.duplicateBox(index, true);
  } else {
    tapItem(index);
  }
}

// A tap on a selected item removes just that item from the selection, with or without shift. On an
// unselected item shift adds to the selection, and without shift the item becomes the only one
// selected.
void MovableBoxScreen::tapItem(std::int64_t index) {
  if (!holder_.workSpaceOn()) holder_.setWorkSpaceOn(true);
  holder_.boxDebugPrint(QStringLiteral("[%1, %2]")
                            .arg(keys_.isShiftPressed ? QStringLiteral("true") : QStringLiteral("false"))
                            .arg(keys_.lastKeyLabel.value_or(QStringLiteral("null"))));
  const MovableBoxDataPtr item = holder_.boxes.at(index);
  if (item->isSelected) {
    holder_.deSelection(index);
  } else if (keys_.isShiftPressed) {
    holder_.addSelection(index);
  } else {
    holder_.clearSelection(QStringLiteral("BoxInputItem_movable onTap()"));
    holder_.addSelection(index);
  }
}

void MovableBoxScreen::startItemDrag(Gesture& g, QPointF pointer) {
  if (g.hit.index < 0 || g.hit.index >= holder_.boxes.size()) return;
  if (!holder_.workSpaceOn()) holder_.setWorkSpaceOn(true);
  holder_.boxDebugPrint(QStringLiteral("onPanStart()"));
  const MovableBoxDataPtr item = holder_.boxes.at(g.hit.index);
  // Dragging an unselected item makes it the whole selection. started stays false, so dragItem()
  // records the start positions for the new selection on its first step.
  if (!item->isSelected) {
    holder_.clearSelection(QStringLiteral("BoxInputItem_movable onPanStart()"));
    holder_.addSelection(g.hit.index);
    g.started = false;
    return;
  }
  g.press = pointer;
  g.started = true;
  // anchorOffset keeps the position before the drag; the axis lock with the control key returns to
  // it.
  item->anchorOffset = QPointF(item->px, item->py);
  for (const MovableBoxDataPtr& s : std::as_const(holder_.selectedBoxes))
    s->anchorOffset = QPointF(s->px, s->py);
}

void MovableBoxScreen::dragItem(Gesture& g, QPointF pointer, QPointF pixels) {
  const std::int64_t index = g.hit.index;
  if (index < 0 || index >= holder_.boxes.size()) {
    // This destroys the object that g refers to, so the function has to return without touching g
    // again.
    gesture_.reset();
    return;
  }
  MovableBoxDataPtr item = holder_.boxes.at(index);
  if (!g.started) {
    g.press = pointer;
    g.started = true;
    item->anchorOffset = QPointF(item->px, item->py);
    for (const MovableBoxDataPtr& s : std::as_const(holder_.selectedBoxes))
      s->anchorOffset = QPointF(s->px, s->py);
  }
  // Pixels become page units: 30 pixels at scale 2 are 15 units.
  const QPointF delta = pixels / scale_;
  // Shift must be the only modifier; together with control the drag is an axis-locked move, not a
  // copy.
  const bool shiftOnly =
      keys_.isShiftPressed && !keys_.isControlPressed && !keys_.isAltPressed && !keys_.isMetaPressed;
  const bool topLevel = item->parentIndex < 0;

  const auto moveOthers = [&](const std::function<QPointF(const MovableBoxData&)>& to) {
    // Runs over a copy of the list, so a change of the selection caused by setPosition() cannot
    // disturb the loop.
    const QList<MovableBoxDataPtr> selected = holder_.selectedBoxes;
    for (const MovableBoxDataPtr& entry : selected) {
      if (entry->index == index || entry->index < 0 || entry->index >= holder_.boxes.size()) continue;
      // Fetched by index so that the object moved is the one now in the list, even if the
      // selection holds an older one.
      const MovableBoxDataPtr s = holder_.boxes.at(entry->index);
      // Items that joined the selection during the drag may lack a start position, and the control
      // branches read it without a check.
      if (!s->anchorOffset) s->anchorOffset = QPointF(s->px, s->py);
      s->focus = true;
      // Each item is held within its own bound, so one at the edge stops while the others go on
      // and their spacing changes.
      const QPointF position =
          tixo::box::box_page::clampToBound(to(*s), QSizeF(s->width, s->height), boundOf(*s), scale_);
      holder_.setPosition(s->index, position);
    }
  };

  if (shiftOnly && topLevel) {
    // Copies are made once per drag, on the first step with shift; copied stays set and later
    // steps just move the selection.
    if (!g.copied) {
      QList<std::int64_t> made;
      if (!holder_.selectedBoxes.isEmpty()) {
        QList<std::int64_t> sources;
        // The indexes are collected before clearSelection() empties the list they come from.
        for (const MovableBoxDataPtr& s : std::as_const(holder_.selectedBoxes)) sources << s->index;
        holder_.clearSelection(QStringLiteral("BoxInputItem_movable onPanUpdate() #2"));
        made = holder_.duplicateBoxes(sources);
      } else {
        holder_.clearSelection(QStringLiteral("BoxInputItem_movable onPanUpdate() #1"));
        made = holder_.duplicateBox(index, false);
      }
      if (!made.isEmpty()) g.copied = true;
    }
    // moveOthers() leaves out the grabbed item, so the original stays in place. If no copy was
    // made, the step continues as an ordinary move.
    if (g.copied) {
      moveOthers([&](const MovableBoxData& s) { return QPointF(s.px, s.py) + delta; });
      return;
    }
  }

  // Read again, because the duplication above may have changed the list.
  item = holder_.boxes.at(index);
  QPointF boxPos(item->px, item->py);
  if (keys_.isControlPressed) {
    // The lock compares the pointer with the press point and takes the other coordinate from the
    // start position. For an item started at (50, 40), a horizontal lock keeps y at 40; when the
    // lock turns vertical, x jumps back to 50.
    const QPointF saved = item->anchorOffset.value_or(boxPos);
    if (tixo::box::box_page::lockedAxis(pointer, g.press) == tixo::box::box_page::Axis::horizontal) {
      boxPos = QPointF(boxPos.x() + delta.x(), saved.y());
      moveOthers([&](const MovableBoxData& s) { return QPointF(s.px + delta.x(), s.anchorOffset->y()); });
    } else {
      boxPos = QPointF(saved.x(), boxPos.y() + delta.y());
      moveOthers([&](const MovableBoxData& s) { return QPointF(s.anchorOffset->x(), s.py + delta.y()); });
    }
    const QSizeF bound = boundOf(*item);
    tixoDebugPrint(QStringLiteral("x: %1 , y: %2 / canvas: %3 %4")
                       .arg(boxPos.x())
                       .arg(boxPos.y())
                       .arg(bound.width())
                       .arg(bound.width() / scale_));
  } else {
    boxPos += delta;
    moveOthers([&](const MovableBoxData& s) { return QPointF(s.px, s.py) + delta; });
  }
  // Moving the others notifies the holder's listeners, so the index is checked once more before
  // use.
  if (index >= holder_.boxes.size()) return;
  item = holder_.boxes.at(index);
  item->focus = true;
  holder_.setPosition(index, tixo::box::box_page::clampToBound(boxPos, QSizeF(item->width, item->height),
                                                               boundOf(*item), scale_));
}

void MovableBoxScreen::endItemDrag(Gesture& g) {
  g.copied = false;
  if (g.hit.index >= 0 && g.hit.index < holder_.boxes.size()) {
    const MovableBoxDataPtr item = holder_.boxes.at(g.hit.index);
    item->anchorOffset.reset();
    holder_.boxDebugPrint(QStringLiteral("onPanEnd()"));
    // The undo entry is made at the release, so one drag gives one entry however many steps it
    // had.
    holder_.addUndoBuffer(kMoveUndoCode, item->pageIndex);
  }
}

void MovableBoxScreen::resizeItem(Gesture& g, QPointF pixels) {
  const std::int64_t index = g.hit.index;
  if (index < 0 || index >= holder_.boxes.size()) return;
  const MovableBoxDataPtr item = holder_.boxes.at(index);
  const ResizeHandle handle = g.hit.part == Part::rightBar    ? ResizeHandle::right
                              : g.hit.part == Part::bottomBar ? ResizeHandle::bottom
                                                              : ResizeHandle::corner;
  // The movement is converted to page units before it is applied, so the handle follows the
  // pointer at any zoom.
  const QSizeF size =
      tixo::box::box_page::resized(handle, QSizeF(item->width, item->height), pixels / scale_);
  item->width = size.width();
  item->height = size.height();
  item->focus = true;
  // Names only what the handle governs: the right bar sets the width, the bottom bar the height,
  // the corner both.
  MovableBoxData::Changes changes{.focus = true};
  if (handle != ResizeHandle::bottom) changes.width = size.width();
  if (handle != ResizeHandle::right) changes.height = size.height();
  holder_.updateBox(index, item->copyWith(changes));
}

void MovableBoxScreen::endResize(Gesture& g) {
  if (g.hit.index < 0 || g.hit.index >= holder_.boxes.size()) return;
  // Each handle has its own undo code, and as with moving, the entry is added once at the release.
  const QString code = g.hit.part == Part::rightBar    ? kWidthUndoCode
                       : g.hit.part == Part::bottomBar ? kHeightUndoCode
                                                       : kSizeUndoCode;
  holder_.addUndoBuffer(code, holder_.boxes.at(g.hit.index)->pageIndex);
}

// --- painting ---

const QStaticText& MovableBoxScreen::staticText(const QString& text, double pixelSize, int weight,
                                                double width) {
  // Size and width are rounded in the key, so widths 120.01 and 120.04 share one layout. The text
  // goes in last, where a "%" or "|" in it cannot disturb the other fields.
  const QString key =
      QStringLiteral("%1|%2|%3|%4").arg(pixelSize, 0, 'f', 2).arg(weight).arg(width, 0, 'f', 1).arg(text);
  auto it = texts_.find(key);
  if (it != texts_.end()) return *it;
  // Clearing drops the stored texts, so a reference returned earlier must not be used after
  // another call.
  if (texts_.size() > kMaxCachedTexts) texts_.clear();
  QStaticText st(text);
  // Without this Qt would guess the format and could read a name such as "<b>x</b>" as markup.
  st.setTextFormat(Qt::PlainText);
  st.setTextWidth(width);
  st.prepare(QTransform(), fontOf(pixelSize, weight));
  it = texts_.insert(key, st);
  return *it;
}

void MovableBoxScreen::paintLabel(QPainter& p, const QString& text, QRectF rect, double pixelSize, int weight,
                                  Qt::Alignment align) {
  if (text.isEmpty() || rect.width() <= 0 || pixelSize <= 0) return;
  const QStaticText& st = staticText(text, pixelSize, weight, rect.width());
  const QSizeF size = st.size();
  double x = rect.left();
  // QStaticText aligns inside its text width; a line shorter than the box
  // is placed by the alignment.
  const double lineWidth = std::min(size.width(), rect.width());
  // Left and vertically centred are the starting values. For a rectangle 100 wide and a line of
  // 40, centring moves the text 30 to the right and right alignment 60.
  if (align & Qt::AlignHCenter) x = rect.left() + (rect.width() - lineWidth) / 2;
  if (align & Qt::AlignRight) x = rect.right() - lineWidth;
  double y = rect.top() + (rect.height() - size.height()) / 2;
  if (align & Qt::AlignTop) y = rect.top();
  if (align & Qt::AlignBottom) y = rect.bottom() - size.height();
  p.setFont(fontOf(pixelSize, weight));
  p.drawStaticText(QPointF(x, y), st);
}

const QFont& MovableBoxScreen::fontOf(double pixelSize, int weight) {
  // Combines hundredths of a pixel with the weight: 19.2 at weight 400 gives 1920400. The factor
  // 1000 keeps the weights used here, 400 and 700, out of the size digits.
  const qint64 key = qint64(std::lround(pixelSize * 100)) * 1000 + weight;
  auto it = fonts_.find(key);
  if (it == fonts_.end())
    it = fonts_.insert(key, tixo::widgets::lib_veko_ui::vekoFont(pixelSize, QFont::Weight(weight)));
  return *it;
}

void MovableBoxScreen::paintTag(QPainter& p, const MovableBoxData& item, QRectF rect) {
  const double s = scale_;
  const QString text = item.name.isEmpty() ? getLocalizedLabel(QStringLiteral("untitled_doc")) : item.name;
  const double height = 32 * s;
  const QFont font = tixo::widgets::lib_veko_ui::vekoFont(16 * s);
  const double width = QFontMetricsF(font).horizontalAdvance(text) + 24 * s;
  // The tag stands above the container with a gap of 1 pixel, outside the item's rectangle; at
  // scale 1 its top is 33 pixels above the item.
  const QRectF pill(rect.left(), rect.top() - (height + 1), width, height);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::black);
  p.drawRoundedRect(pill, height / 2, height / 2);
  p.setPen(Qt::white);
  p.setFont(font);
  p.drawText(pill, Qt::AlignCenter, text);
}

void MovableBoxScreen::paintItem(QPainter& p, const MovableBoxData& item, QRectF r, bool child) {
  const double s = scale_;
  const bool highlighted = isHighlighted(item);
  const bool container = isContainer(item);
  const bool resizable = isResizable(item);
  // Highlighted items and resizable children are square; the rest get corners of 5 units.
  const double radius = highlighted || (resizable && child) ? 0 : 5 * s;

  // A square item is filled and framed with plain rectangles: no
  // antialiased path, which the raster engine would hand to its threads.
  const auto fill = [&](QRectF area, const QBrush& brush) {
    if (radius <= 0) {
      p.fillRect(area, brush);
    } else {
      p.setPen(Qt::NoPen);
      p.setBrush(brush);
      p.drawRoundedRect(area, radius, radius);
    }
  };
  const auto frame = [&](const QColor& color, double w) {
    if (radius <= 0) {
      // Four strips centred on the edges. The horizontal ones include the corners and the vertical
      // ones fit between them, so no pixel is painted twice: for 100 x 50 and a width of 2 they
      // are 102 x 2 and 2 x 48.
      p.fillRect(QRectF(r.left() - w / 2, r.top() - w / 2, r.width() + w, w), color);
      p.fillRect(QRectF(r.left() - w / 2, r.bottom() - w / 2, r.width() + w, w), color);
      p.fillRect(QRectF(r.left() - w / 2, r.top() + w / 2, w, r.height() - w), color);
      p.fillRect(QRectF(r.right() - w / 2, r.top() + w / 2, w, r.height() - w), color);
    } else {
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(color, w));
      p.drawRoundedRect(r, radius, radius);
    }
  };
  const bool smooth = p.testRenderHint(QPainter::Antialiasing);
  // Switched off for square items only, and set back to the caller's value once fill and frame are
  // done.
  if (radius <= 0) p.setRenderHint(QPainter::Antialiasing, false);
  // A half-transparent copy one pixel down and right serves as the shadow; a focused item has
  // none.
  if (!item.focus) fill(r.translated(1, 1), withOpacity(item.color, 0.5));
  if (!container && !highlighted && !backdrop_.isNull() && pageSize_.width() > 0) {
    // The page behind, blurred: the backdrop spans the shown page.
    QBrush frosted(backdrop_);
    // Maps the backdrop to the page's place in the layer, so the item shows the part of the page
    // right behind it. A backdrop 1000 wide on a page 500 wide is drawn at half size.
    QTransform map;
    map.translate(offset_.x(), offset_.y());
    map.scale(pageSize_.width() / backdrop_.width(), pageSize_.height() / backdrop_.height());
    frosted.setTransform(map);
    fill(r, frosted);
  }
  if (container) {
    fill(r, withOpacity(item.color, 0.35));
  } else {
    // Two layers at 75 % while not highlighted: drawn as one of their sum.
    fill(r, withOpacity(item.color, highlighted ? 0.75 : 1 - 0.25 * 0.25));
  }
  // The red selection frame takes precedence over the one for focus or containers.
  if (item.isSelected) {
    frame(kSelectedBorder, 1.5 * s);
  } else if (item.focus || container) {
    frame(withOpacity(item.color, 1), s);
  }
  p.setPen(Qt::NoPen);
  p.setRenderHint(QPainter::Antialiasing, smooth);

  // Children are drawn before the container's own grip and icon, which therefore stay on top, as
  // hitItem() expects.
  if (container) {
    for (const MovableBoxData* c : paintChildren_.value(item.index)) paintItem(p, *c, itemRect(*c), true);
  }
  p.save();
  // Text larger than the item is cut at its edge instead of running over its neighbours.
  p.setClipRect(r, Qt::IntersectClip);
  p.setPen(Qt::white);
  if (child) {
    // Children are numbered from 1 in the order of the holder's list; one that is not found also
    // gets 1.
    const qsizetype ordinal = paintChildren_.value(item.parentIndex).indexOf(&item);
    // Resizable children start from 19.2 units, the others from 12.8 times their fontScale. With
    // the limit below, a box of 30 x 20 at scale 1 allows at most 18, so 19.2 is reduced to 18.
    const double size = (resizable ? 12 * 1.6 : item.fontScale * 8 * 1.6) * s;
    const QString text = QString::number(std::max<qsizetype>(ordinal, 0) + 1);
    // Shrunk to fit the item's box, never enlarged.
    const double fitted = std::min(size, std::min(r.width(), r.height()) * 0.9);
    paintLabel(p, text, r, fitted, 700, Qt::AlignLeft | Qt::AlignTop);
  }
  if (item.type != kCheckbox && !container) {
    const QString label = labelOf(item);
    // Keeps the pixel size above zero for a fontScale of zero or less. A fontScale of 1 gives 19.2
    // pixels at scale 1.
    const double scaleOfFont = item.fontScale > 0 ? item.fontScale : 0.001;
    paintLabel(p, label, r, scaleOfFont * 12 * 1.6 * s, 400, alignmentOf(item.align));
  }
  p.restore();

  const Parts parts = partsOf(item, r, s, child);
  const QColor bright = brightened(item.color, 1);
  if (parts.bars) {
    const QColor bar = brightened(item.color, 0.03);
    p.fillRect(parts.bottomBar, bar);
    p.fillRect(parts.rightBar, bar);
  }
  if (parts.grip_) StarPainter(Qt::white).paint(p, parts.grip);
  if (parts.deleteIcon_)
    tixo::box::box_editor_glyphs::paint(p, tixo::box::box_editor_glyphs::Glyph::cancel, parts.deleteIcon,
                                        bright);
  if (parts.copyIcon_)
    tixo::box::box_editor_glyphs::paint(p, tixo::box::box_editor_glyphs::Glyph::copyAll, parts.copyIcon,
                                        bright);
  if (item.type == kCheckbox) {
    const QColor markColor = brightened(item.color, item.focus ? 0.8 : 1);
    tixo::widgets::paintGlyph(
        p, item.focus ? tixo::widgets::Glyph::radioOff : tixo::widgets::Glyph::checkCircleOutline, parts.mark,
        markColor);
  }
}

namespace {

// What the look of an item and of its children depends on.
size_t lookKey(const MovableBoxData& item, const QHash<std::int64_t, QList<const MovableBoxData*>>& children,
               size_t seed) {
  // Whatever paintItem() reads from an item has to be part of this hash; a property left out would
  // change without the kept picture being redrawn. The seed is passed from item to item, so their
  // order counts as well.
  seed = qHashMulti(seed, item.index, item.px, item.py, item.width, item.height, item.color, item.focus,
                    item.isSelected, item.type, item.name, item.fontScale, item.align);
  // The label of a format item is computed from its code and entries, so these count in place of a
  // fixed text.
  if (item.type == kFormat) {
    seed = qHashMulti(seed, item.formatCode);
    for (const Json& entry : item.formatItems)
      seed = qHashMulti(seed, QByteArray::fromStdString(tixo::jsonText(entry)));
  }
  // A container's hash includes its children, because they are painted as part of it.
  for (const MovableBoxData* c : children.value(item.index)) seed = lookKey(*c, children, seed);
  return seed;
}

}  // namespace

// A container is active as soon as one of its children is, since a child is drawn only through its
// container and would otherwise be frozen in the kept picture.
bool MovableBoxScreen::isActive(const MovableBoxData& item) const {
  if (item.focus || item.isSelected || (gesture_ && gesture_->hit.index == item.index)) return true;
  for (const MovableBoxData* c : paintChildren_.value(item.index))
    if (isActive(*c)) return true;
  return false;
}

void MovableBoxScreen::paintEvent(QPaintEvent*) {
  ++paints_;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  if (showsMovable()) {
    // Filled again on each paint, before isActive(), lookKey() and paintItem() read it, because it
    // holds plain pointers into the holder's items.
    paintChildren_.clear();
    for (const MovableBoxDataPtr& item : holder_.boxes)
      if (item->parentIndex >= 0) paintChildren_[item->parentIndex].append(item.get());
    // The items nobody is working on are drawn once into a picture of the
    // layer that is kept while they stay as they are; the selected, focused
    // and dragged ones are drawn over it on every frame. A drag on a page
    // of a few hundred items then costs the few it moves.
    QList<const MovableBoxData*> still;
    QList<const MovableBoxData*> active;
    // The page geometry, the backdrop, the layer's size and the screen's pixel ratio affect the
    // picture as a whole, so they start the key.
    size_t key = qHashMulti(0, page_, offset_.x(), offset_.y(), scale_, pageSize_.width(), pageSize_.height(),
                            backdrop_.cacheKey(), width(), height(), devicePixelRatioF());
    for (const MovableBoxDataPtr& item : listedItems()) {
      if (isActive(*item)) {
        active << item.get();
      } else {
        still << item.get();
        key = lookKey(*item, paintChildren_, key);
      }
    }
    // Selecting an item takes it out of the still ones and changes the key, which costs one
    // redraw. The drag steps after that leave the key alone and reuse the picture.
    if (key != stillKey_ || stillPicture_.isNull()) {
      const qreal dpr = devicePixelRatioF();
      // Made in device pixels to stay sharp: a layer of 800 x 600 at ratio 1.5 needs 1200 x 900.
      // With the ratio set on the image, painting still uses the layer's units.
      stillPicture_ = QImage(size() * dpr, QImage::Format_ARGB32_Premultiplied);
      stillPicture_.setDevicePixelRatio(dpr);
      stillPicture_.fill(Qt::transparent);
      QPainter q(&stillPicture_);
      q.setRenderHint(QPainter::Antialiasing);
      q.setRenderHint(QPainter::TextAntialiasing);
      for (const MovableBoxData* item : still) {
        const QRectF r = itemRect(*item);
        if (isContainer(*item)) paintTag(q, *item, r);
        paintItem(q, *item, r, false);
      }
      q.end();
      stillKey_ = key;
      ++stillRenders_;
    }
    // The active items follow on top, so an item being worked on covers the still ones even if it
    // comes earlier in the list.
    p.drawImage(QPointF(0, 0), stillPicture_);
    for (const MovableBoxData* item : active) {
      const QRectF r = itemRect(*item);
      if (isContainer(*item)) paintTag(p, *item, r);
      paintItem(p, *item, r, false);
    }
  }
  // The sketch is left out while the holder is capturing.
  if (sketch_ && !options_.sketchUrl.isEmpty() && !holder_.isCapturing()) {
    const QRectF page(offset_, pageSize_);
    if (sketch_->state() == tixo::widgets::NetworkPicture::State::loaded && !sketch_->image().isNull()) {
      // Fitted to the page without distortion and centred in the layer: a picture of 400 x 200 on
      // a page of 800 x 800 becomes 800 x 400, and in a layer of 1000 x 800 it starts at (100,
      // 200).
      const QSizeF fitted = QSizeF(sketch_->image().size()).scaled(pageSize_, Qt::KeepAspectRatio);
      const QRectF target(QPointF(width() - fitted.width(), height() - fitted.height()) / 2, fitted);
      p.drawImage(target, sketch_->image());
    } else if (sketch_->state() == tixo::widgets::NetworkPicture::State::loading) {
      // A faint white veil covers the page until the sketch has loaded.
      p.fillRect(page, QColor(255, 255, 255, 60));
    }
  }
}
