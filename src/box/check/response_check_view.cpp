/*
 * Draws a PDF page with its input items, sketch and approval widgets laid over it, and builds the
 * screen around that page: menu bar, receiver trees, content tabs and properties. The screen owns
 * one ResponseCheckState, which the page view and the buttons share by pointer. A tap changes that
 * state, its changed signal leads to rebuild(), and rebuild() replaces the whole frame with a new
 * one made from the state. The page view, the sketch layer and the approver picker survive this
 * because they are moved out of the frame before it is deleted. In the page view, relayout()
 * places the child widgets and paintEvent() draws the page, both from shownPage(), so they stay
 * aligned under zoom and pan.
 */
#include "box/check/response_check_view.h"

#include <QDialog>  // completes the item header's dialog pointer

#include "box/answer/box_input_item.h"
#include "box/answer/sketch_painter_layer.h"
#include "box/check/approval_panels.h"
#include "box/check/check_panels.h"
#include "box/export/box_response_export.h"
#include "box/export/box_sketch_capture.h"
#include "domain/display_names.h"
#include "foundation/async.h"
#include "foundation/date_format.h"
#include "foundation/debug_channels.h"
#include "foundation/labels.h"
#include "models/model_user_hooks.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/profile_thumbnail_loader.h"
#include "widgets/veko_buttons.h"
#include "widgets/veko_divider.h"
#include "widgets/veko_tab_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPdfDocument>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <utility>

using tixo::box::box_check::ContentTab;

namespace {

const QColor kGround(0xFC, 0xFC, 0xFE);
const QColor kGrey50(0x50, 0x50, 0x50);
const QColor kGreyBA(0xBA, 0xBA, 0xBA);
const QColor kGreyE0(0xE0, 0xE0, 0xE0);
// Width of both side panels; the tree panel drops it when it fills the row in the status view.
constexpr int kPanelWidth = 331;

// Takes the colour by value, so the shared constants stay opaque. The alpha runs from 0.0 to 1.0.
QColor withAlpha(QColor c, double a) {
  c.setAlphaF(a);
  return c;
}

// A plain child QWidget does not paint its palette's window colour by itself, so the auto fill
// flag and the palette have to be set together.
void fill(QWidget* w, const QColor& c) {
  w->setAutoFillBackground(true);
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, c);
  w->setPalette(pal);
}

// Font and palette are taken from the new label, changed and set back, so that only size, weight
// and text colour differ from what it inherits. The size is in pixels, which the fixed heights of
// the strips rely on.
QLabel* text(const QString& t, int px, const QColor& color, QWidget* parent, bool bold = false) {
  auto* l = new QLabel(t, parent);
  QFont f = l->font();
  f.setPixelSize(px);
  f.setBold(bold);
  l->setFont(f);
  QPalette pal = l->palette();
  pal.setColor(QPalette::WindowText, color);
  l->setPalette(pal);
  return l;
}

// A strip 44 high in E0E0E0 at 30 %, as the panels' headers are.
QWidget* header(QWidget* parent) {
  auto* h = new QWidget(parent);
  h->setFixedHeight(44);
  fill(h, withAlpha(kGreyE0, 0.3));
  return h;
}

// A square button showing an icon over a label, 60 wide.
class MenuButton : public QWidget {
 public:
  MenuButton(QPixmap icon, QString label, QColor color, bool highlighted, std::function<void()> onTap,
             QWidget* parent)
      : QWidget(parent),
        icon_(std::move(icon)),
        label_(std::move(label)),
        color_(color),
        highlighted_(highlighted),
        onTap_(std::move(onTap)) {
    setFixedSize(60, 60);
    setCursor(Qt::PointingHandCursor);
    // Reads the member, because the parameter was moved from in the initialiser list.
    setAccessibleName(label_);
  }

 protected:
  // The box is 54 by 48 inside the 60 by 60 widget. The icon takes 18 pixels from 5 below its top
  // and the label 18 pixels from 26 below, so the two do not overlap.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(3, 6, -3, -6);
    if (highlighted_ || hover_) {
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0xEB, 0xEB, 0xEB));
      p.drawRoundedRect(box, 5, 5);
    }
    p.drawPixmap(QRectF(width() / 2.0 - 9, box.top() + 5, 18, 18), icon_, QRectF(icon_.rect()));
    QFont f = font();
    f.setPixelSize(12);
    f.setWeight(QFont::Light);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.65);
    // Shrinks the label one pixel at a time from 12 until it fits in 50 pixels (54 less a margin
    // of 4). It stops at 8, so a very long label is still drawn but may not fit.
    while (QFontMetrics(f).horizontalAdvance(label_) > box.width() - 4 && f.pixelSize() > 8)
      f.setPixelSize(f.pixelSize() - 1);
    p.setFont(f);
    p.setPen(color_);
    p.drawText(QRectF(box.left(), box.top() + 26, box.width(), 18), Qt::AlignCenter, label_);
  }
  void enterEvent(QEnterEvent*) override {
    hover_ = true;
    update();
  }
  void leaveEvent(QEvent*) override {
    hover_ = false;
    update();
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    // The tap counts on release and only inside the button, so dragging off it before letting go
    // cancels. An empty onTap_ makes the button inert.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onTap_) onTap_();
  }

 private:
  QPixmap icon_;
  QString label_;
  QColor color_;
  bool highlighted_;
  bool hover_ = false;
  std::function<void()> onTap_;
};

}  // namespace

// --- the page area ---

namespace tixo::box::box_check {

// The state is borrowed, not owned; the view reads it on every paint and relayout.
CheckPageView::CheckPageView(ResponseCheckState* state, QWidget* parent) : QWidget(parent), state_(state) {
  setMinimumSize(120, 120);
  setMouseTracking(true);
  sketch_ = new tixo::widgets::NetworkPicture(this);
  // The picture arrives after load() was asked for it, so its state change has to trigger the
  // repaint that first shows it. qOverload<> picks the update() without arguments.
  connect(sketch_, &tixo::widgets::NetworkPicture::stateChanged, this, qOverload<>(&QWidget::update));
}

void CheckPageView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The state must learn the new size first, because relayout() takes the page's offset, size and
  // scale from it.
  state_->setPageArea(QSizeF(size()));
  relayout();
}

// Marks the work area as active while the pointer is over it, on desktop only; paintEvent() draws
// a border for that. The current value is tested first, so the setter is called only for a real
// change.
void CheckPageView::enterEvent(QEnterEvent*) {
  if (!tracksHover_ || !state_->isDesktop() || state_->boxInterface().workSpaceOn()) return;
  state_->boxInterface().setWorkSpaceOn(true);
}

void CheckPageView::leaveEvent(QEvent*) {
  if (!tracksHover_ || !state_->isDesktop() || !state_->boxInterface().workSpaceOn()) return;
  state_->boxInterface().setWorkSpaceOn(false);
}

// The state gives the page as fitted to the area and zoom_ adds the user's zoom and pan. Painting,
// item placement, the sketch buttons and the sketch capture all use this rectangle; working one of
// them out separately would let it drift from the page.
QRectF CheckPageView::shownPage() const {
  return zoom_.shown(QRectF(state_->pdfOffset, QSizeF(state_->pageWidth, state_->pageHeight)));
}

// The point is in this widget's coordinates. A repaint alone would not do here: the items are
// child widgets with their own place and scale, and only relayout() moves them.
void CheckPageView::zoomAbout(double factor, QPointF at) {
  zoom_.zoomAt(at, factor, QSizeF(size()));
  relayout();
}

void CheckPageView::resetZoom() { zoom_.reset(); }

void CheckPageView::wheelEvent(QWheelEvent* event) {
  if (!state_->pdfDocument()) return;
  // The event is accepted even when the zoom reports no change, so the wheel does not go on to
  // scroll a parent widget.
  if (zoom_.wheel(event->angleDelta(), event->pixelDelta(), event->position(), QSizeF(size()))) relayout();
  event->accept();
}

// Only the left button starts a pan, but a press of any button clears the selection.
void CheckPageView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) zoom_.press(event->position());
  // A tap on the page clears the item selection.
  state_->boxInterface().clearSelection(QStringLiteral("buildMainContextFrame onTap()"));
}

void CheckPageView::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) return;
  // During a drag only the page picture follows the pointer. The items wait for the release, which
  // spares a relayout for each mouse move.
  if (zoom_.move(event->position(), QSizeF(size()))) update();
}

void CheckPageView::mouseReleaseEvent(QMouseEvent*) {
  if (zoom_.release() == box_answer::PageZoom::Release::none) return;
  relayout();  // the end of a pan puts the items on the moved page
}

// Brings the child widgets in line with the state after a resize, a zoom, the end of a pan or a
// rebuild. Item controls are reused where they still match, while the sketch buttons, the badge
// and the approval overlays are made anew each time.
void CheckPageView::relayout() {
  // The items stay across relayouts and are updated in place: a slot that is
  // being signed must still be there when the pad answers. Only those no
  // longer on the page, or shown another way, go.
  QList<BoxInputItem_static*> kept = std::exchange(items_, {});
  // Once items_ has been emptied, kept is the only list of the old controls. Each way out of the
  // method must therefore drop what is left in it, or stale controls would stay on the page as
  // children of this widget.
  const auto dropKept = [&kept] {
    qDeleteAll(kept);
    kept.clear();
  };
  // Each pointer is nulled right after its delete. The code below sets it again only in some
  // states, and the next call deletes whatever it holds.
  delete sketchControls_;
  sketchControls_ = nullptr;
  delete approvalBadge_;
  approvalBadge_ = nullptr;
  for (QWidget*& w : approvalOverlays_) {
    delete w;
    w = nullptr;
  }
  if (!state_->pdfDocument() || !state_->current_page || !state_->current_PageNumber) {
    dropKept();
    update();
    return;
  }
  BoxInputItem_static::Options o;
  o.isEditable = false;
  o.isReviewMode = true;
  const BoxMainPtr& box = state_->boxMain();
  // True for a viewer who takes part in the approval: an approval target, a forward target or the
  // owner of the box. For them isResponseEditMode is off; for everyone else, and for a box without
  // approval, it is on.
  const bool approvalViewer =
      box && box->hasApproval && box->approvalInfo &&
      (box->approvalInfo->isapprovaltarget || box->approvalInfo->isforwardtarget || state_->isMyBox);
  o.isResponseEditMode = !approvalViewer;
  const int page = *state_->current_PageNumber;
  if (page != zoomPage_) {
    resetZoom();  // a page jump starts from the fitted page
    zoomPage_ = page;
  }
  // Must come after the reset above, or the items of a new page would be placed with the zoom of
  // the last one. As the reset runs only when the page number differs, a rebuild on the same page
  // keeps the user's zoom.
  const QRectF shown = shownPage();
  o.pageOffset = shown.topLeft();
  o.pageSize = QPointF(shown.width(), shown.height());
  // The fitted scale times the user's zoom: a scaleratio of 0.5 at zoom 2 gives items at scale
  // 1.0. The offset and size above already come from the zoomed rectangle and must not be
  // multiplied again.
  o.scale = state_->scaleratio * zoom_.zoom();
  for (const MovableBoxDataPtr& it : std::as_const(state_->boxInterface().boxes)) {
    // pageIndex is compared with the page number, which counts from 1. Items that are not top
    // level get no control of their own here.
    if (!it || it->pageIndex != page || !it->isTopLevel()) continue;
    BoxInputItem_static::Options itemOptions = o;
    // The approver on turn signs his own slot of the approval item.
    if (it->type == QLatin1String("approval")) itemOptions.approvalOrder = state_->approvalSlotOnTurn();
    BoxInputItem_static* control = nullptr;
    for (BoxInputItem_static* k : std::as_const(kept)) {
      // The options are handed over when a control is constructed, so a control made with other
      // ones cannot be reused. An approval item whose slot on turn has changed, for example, gets
      // a new control, while one that only moved or changed its content is refreshed in place.
      const BoxInputItem_static::Options& was = k->options();
      if (k->item()->index == it->index && k->item()->type == it->type &&
          was.approvalOrder == itemOptions.approvalOrder &&
          was.isResponseEditMode == itemOptions.isResponseEditMode &&
          was.isEditable == itemOptions.isEditable && was.isReviewMode == itemOptions.isReviewMode) {
        control = k;
        break;
      }
    }
    if (control) {
      // Taken out of kept so that dropKept() spares it and no later item can claim the same
      // control.
      kept.removeOne(control);
      control->refresh();
      control->setPlacement(o.pageOffset, o.pageSize, o.scale);
    } else {
      control = new BoxInputItem_static(itemOptions, it, this);
    }
    // A child created after its parent became visible stays hidden until it is shown.
    control->show();
    items_ << control;
  }
  dropKept();
  // The chosen sketch of the page, drawn over it while shown and no
  // capture runs.
  const QString address = state_->boxInterface().isCapturing() ? QString() : state_->sketchUrl();
  // relayout() runs on each resize and zoom step, so the picture is loaded only when the address
  // changes. Hiding a sketch just empties sketchAddress_; paintEvent() tests that, since sketch_
  // may still hold the last picture.
  if (address != sketchAddress_) {
    sketchAddress_ = address;
    if (!address.isEmpty()) sketch_->load(address, tixo::widgets::PictureCache::general);
  }
  buildSketchControls();
  if (box && box->hasApproval) {
    // The approval status badge at the bottom-right of the page area.
    const std::optional<QString> status =
        box->approvalInfo ? std::optional<QString>(box->approvalInfo->approval_status) : std::nullopt;
    // An approver code of "UNDEFINED" gives an empty name without a lookup in the user pool.
    const QString approver = state_->currentApproverCode == QLatin1String("UNDEFINED")
                                 ? QString()
                                 : getUserNameFromInfomation(models::model_hooks::pickUserFromPool(
                                       box->groupCode, state_->currentApproverCode));
    // A box without approvalInfo passes no status at all, which is kept apart from a status that
    // is an empty text. If the badge comes back without text, nothing is shown.
    const ApprovalBadge b = approvalBadge(status, state_->isMyBox, state_->isMyApprovalTurn, approver);
    if (!b.text.isEmpty()) {
      CustomButtonOptions bo;
      bo.buttonColor = b.buttonColor;
      bo.textColor = b.textColor;
      bo.border = QPen(kGreyE0, 1);
      CustomButton* badge = widgets::custom_button::buildCustomButton(b.text, bo, this);
      // No layout places the badge, so it needs its own size before the corner position can be
      // worked out. In an area 800 wide, a badge 120 wide goes to x = 800 - 120 - 5 = 675.
      badge->adjustSize();
      badge->move(width() - badge->width() - 5, height() - badge->height() - b.bottom);
      badge->show();
      approvalBadge_ = badge;
    }
  }
  addApprovalOverlays();
  update();
}

// Slot 0 holds the approve panel and slot 1 the handle for the next approver. relayout() deletes
// and nulls both slots before it calls this; calling it from elsewhere would overwrite the
// pointers and leave the former widgets on the page.
void CheckPageView::addApprovalOverlays() {
  if (state_->isMyApprovalTurn) {
    QWidget* panel = buildApprovePanel(state_, this);
    panel->move(width() - panel->width() - 5, height() - panel->height() - 5);
    panel->show();
    approvalOverlays_[0] = panel;
  }
  if (state_->showsNextApproverHandle()) {
    QWidget* handle = buildNextApproverHandle(state_, this);
    handle->move(0, state_->isDesktop() ? 49 : 0);
    handle->show();
    approvalOverlays_[1] = handle;
  }
  // While a step or an export runs the screen lays its busy mark over the
  // whole work area (LayoutBoxResponseCheckView::rebuild).
}

// With no sketches, or a negative sketchIndex, the early return leaves sketchControls_ null, as
// relayout() has just set it.
void CheckPageView::buildSketchControls() {
  const QList<tixo::Json>& list = state_->boxInterface().sketches;
  if (list.isEmpty() || state_->sketchIndex < 0) return;
  sketchControls_ = new QWidget(this);
  auto* col = new QVBoxLayout(sketchControls_);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(10);
  auto* row = new QHBoxLayout;
  row->setSpacing(2);
  row->addStretch(1);
  const QColor blue(0x1E, 0x88, 0xE5);
  // Captures by reference, which is fine because pill is used only inside this method. The tap
  // functions run later, so they copy the state pointer instead. A width of 0 leaves the button at
  // its natural width.
  auto pill = [&](const QString& label, QColor color, std::function<void()> tap, int width) {
    CustomButtonOptions bo;
    bo.buttonColor = withAlpha(kGround, 0.85);
    bo.textColor = color;
    bo.border = QPen(kGround, 1);
    bo.padding = QMargins(10, 0, 10, 0);
    bo.function = std::move(tap);
    CustomButton* b = widgets::custom_button::buildCustomButton(label, bo, sketchControls_);
    if (width > 0) b->setFixedWidth(width);
    return b;
  };
  // The switch button appears only when there is another sketch to go to and sketches are shown.
  // sketchIndex counts from 0, so index 1 is labelled as sketch 2.
  if (list.size() > 1 && state_->isSketchShow)
    row->addWidget(pill(
        getLocalizedLabel(QStringLiteral("sketch")) + QLatin1Char(' ') +
            QString::number(state_->sketchIndex + 1),
        blue, [s = state_] { s->sketch_switch(); }, 0));
  row->addWidget(state_->isSketchShow ? pill(
                                            getLocalizedLabel(QStringLiteral("hide")), blue,
                                            [s = state_] { s->sketchshow_switch(); }, 80)
                                      : pill(
                                            getLocalizedLabel(QStringLiteral("view_sketch")), Qt::black,
                                            [s = state_] { s->sketchshow_switch(); }, 94));
  col->addLayout(row);
  // The author line needs a visible sketch and a known user; the user code "0" gets none.
  if (state_->isSketchShow && state_->sketchUser && state_->sketchUser->userCode != QLatin1String("0")) {
    auto* author = new QHBoxLayout;
    author->addStretch(1);
    auto* mark = new QLabel(sketchControls_);
    mark->setPixmap(checkIcon(QStringLiteral("marker"), QColor(0xFF, 0, 0), 18));
    author->addWidget(mark);
    const bool mine = state_->sketchUser->userCode == models::model_hooks::loggedInUser()->userCode;
    author->addWidget(text(
        mine ? getLocalizedLabel(QStringLiteral("my_sketch")) : getUserNameFromInfomation(state_->sketchUser),
        13, Qt::black, sketchControls_));
    author->addSpacing(5);
    col->addLayout(author);
  }
  sketchControls_->adjustSize();
  const int w = sketchControls_->sizeHint().width();
  // Inside the page as shown (and inside the area), 5 from its right edge.
  const QRectF shown = shownPage();
  // Keeps the buttons on the visible part of the page. With an area 800 wide, a page from -100 to
  // 900 and buttons 200 wide, right is 800 and x is 595. With a page from 300 to 500, right - w -
  // 5 would be 295, left of the page, so x becomes 300.
  const double right = std::min(shown.right(), double(width()));
  const double left = std::max(shown.left(), 0.0);
  const int x = int(std::max(left, right - w - 5));
  sketchControls_->move(x, int(std::max(shown.top(), 0.0)) + 5);
  sketchControls_->show();
}

// Paints from the bottom up: ground, page, sketch, work area border, busy arc. The items, buttons
// and badge are child widgets and therefore appear above all of these.
void CheckPageView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  QPdfDocument* doc = state_->pdfDocument();
  if (!doc || !state_->current_page || !state_->current_PageNumber) {
    // No background: the faint box picture and "박스 메시지".
    p.fillRect(rect(), kGround);
    // The side is the geometric mean of width and height, and a quarter of the picture hangs over
    // the right and bottom edges. For 900 by 400, s is 600 and the picture starts at 450, -50, so
    // 150 pixels are cut off on both sides.
    const int s = int(std::sqrt(double(width()) * height()));
    p.drawPixmap(QRect(width() + s / 4 - s, height() + s / 4 - s, s, s),
                 checkIcon(QStringLiteral("box_message_icon"), withAlpha(kGrey50, 0.05), s));
    QFont f = font();
    f.setPixelSize(24);
    f.setBold(true);
    p.setFont(f);
    p.setPen(kGreyE0);
    p.drawText(rect().adjusted(5, 5, -5, -5), Qt::AlignRight | Qt::AlignBottom,
               getLocalizedLabel(QStringLiteral("box_message")));
    return;
  }
  p.fillRect(rect(), withAlpha(kGreyBA, 0.5));
  const int page = *state_->current_PageNumber;
  // The cache is keyed by the page number; zoom, pan and resize only scale the stored picture. If
  // rendering fails the picture stays null, and the next paint tries again.
  if (renderedPage_ != page || rendered_.isNull()) {
    // Each page is rendered once, 2048 pixels wide, whatever the size shown.
    const QSizeF pts = *state_->current_page;
    const int w = 2048;
    // The height follows the page's own proportions: a page of 595 by 842 points becomes 2048 by
    // 2898 pixels.
    const int h = int(w * pts.height() / pts.width());
    QPdfDocumentRenderOptions ro;
    ro.setRenderFlags(QPdfDocumentRenderOptions::RenderFlag::Annotations);
    // The renderer counts pages from 0, while current_PageNumber counts from 1.
    rendered_ = doc->render(page - 1, QSize(w, h), ro);
    if (!rendered_.isNull()) {
      // The rendered picture is transparent where the page has no content, so it is laid on white.
      // Without this the grey ground would show through the paper.
      QImage white(rendered_.size(), QImage::Format_RGB32);
      white.fill(Qt::white);
      QPainter wp(&white);
      wp.drawImage(0, 0, rendered_);
      rendered_ = white;
    }
    renderedPage_ = page;
  }
  const QRectF target = shownPage();
  p.drawImage(target, rendered_);
  if (!sketchAddress_.isEmpty() && !sketch_->image().isNull()) {
    // The sketch keeps its proportions and sits at the page's top left corner. On a page shown at
    // 400 by 600, a square sketch is drawn 400 by 400 and leaves the lower part free.
    const QSizeF fitted = QSizeF(sketch_->image().size()).scaled(target.size(), Qt::KeepAspectRatio);
    p.drawImage(QRectF(target.topLeft(), fitted), sketch_->image());
  }
  if (state_->boxInterface().workSpaceOn() && state_->isDesktop()) {
    // The pen is 2 wide and centred on its line, so the rectangle is drawn 1 inside the edge to
    // keep the border from being clipped.
    p.setPen(QPen(state_->boxInterface().previewMode ? kGrey50 : QColor(0x1E, 0x88, 0xE5), 2));
    p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
  }
  if (state_->isProcessing || state_->isExporting) {
    p.setPen(QPen(kGrey50, 3));
    // Qt measures arc angles in sixteenths of a degree, so this is three quarters of a circle.
    p.drawArc(QRectF(width() / 2.0 - 15, height() / 2.0 - 15, 30, 30), 0, 270 * 16);
  }
}

}  // namespace tixo::box::box_check

// --- the screen ---

LayoutBoxResponseCheckView::LayoutBoxResponseCheckView(ResponseCheckState::Params params, QWidget* parent)
    : QWidget(parent), state_(std::make_unique<ResponseCheckState>(std::move(params))) {
  setObjectName(QStringLiteral("LayoutBoxResponseCheckView"));
  fill(this, kGround);
  // Runs before the connections below, so changes made by initState() itself request no rebuild;
  // the rebuild() at the end of the constructor shows their result.
  state_->setDialogContext(this);
  state_->initState();
  // rebuild() casts layout() to QVBoxLayout and adds the frame to it, so this layout has to exist
  // before the first call and must keep that type.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  connect(state_.get(), &ResponseCheckState::changed, this, &LayoutBoxResponseCheckView::scheduleRebuild);
  connect(&state_->boxInterface(), &BOX_INTERFACE_PROVIDER::changed, this,
          &LayoutBoxResponseCheckView::scheduleRebuild);
  rebuild();
}

LayoutBoxResponseCheckView::~LayoutBoxResponseCheckView() {
  // Leaving while sketching: the next screen starts out of painting mode.
  if (state_ && state_->BOX_INTERFACE && state_->BOX_INTERFACE->isPaintingMode())
    state_->BOX_INTERFACE->offPaintingMode();
}

// A widget gets a show event each time it is shown again, so started_ makes sure the start work
// runs only once.
void LayoutBoxResponseCheckView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (started_) return;
  started_ = true;
  QPointer<LayoutBoxResponseCheckView> self(this);
  // The view is passed as a parameter, not captured, because a coroutine keeps its parameters in
  // its own frame while the temporary lambda and its captures are gone once this statement ends.
  // The QPointer turns null if the screen is deleted before the task runs.
  tixo::detach(
      [](QPointer<LayoutBoxResponseCheckView> view) -> QCoro::Task<> {
        if (!view) co_return;
        auto starting = view->state()->afterFirstFrame();
        co_await starting;
      }(self),
      QStringLiteral("check view start"));
}

void LayoutBoxResponseCheckView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The layout switches at 720 and 1070 wide; rebuild when the width moved.
  if (width() != lastWidth_) {
    lastWidth_ = width();
    scheduleRebuild();
  }
}

// Goes through rebuildCall_ instead of calling rebuild() directly. The request can come from the
// click of a button that stands in body_, and rebuild() deletes body_.
void LayoutBoxResponseCheckView::scheduleRebuild() { rebuildCall_.post(); }

// Takes the choices made in both the trees and the response list. The task is detached, so this
// returns without waiting for the response to open.
void LayoutBoxResponseCheckView::openResponses(QList<BoxUserResponsePtr> responses) {
  tixo::detach(state_->openBoxUserResponse(std::move(responses)), QStringLiteral("check view open response"));
}

// Works in a fixed order: take the surviving widgets out of body_, delete it, then build a new one
// from the state. A widget still inside body_ at the delete would be lost with its contents. Once
// the state is closed nothing is rebuilt.
void LayoutBoxResponseCheckView::rebuild() {
  if (state_->closed) return;
  if (sketchLayer_) {
    sketchLayer_->hide();
    sketchLayer_->setParent(this);  // kept out of the old frame's deletion
    // Outside painting mode the layer is no longer needed. In painting mode it is kept even under
    // the status view, where it waits as a hidden child of this screen until the work area
    // returns.
    if (!state_->boxInterface().isPaintingMode()) delete sketchLayer_;
  }
  // The picker panel outlives the frame it stood in while it stays shown.
  if (approvalPanel_) {
    approvalPanel_->hide();
    approvalPanel_->setParent(this);
  }
  // The page view (and the items over it) outlives the frame it stood in.
  // Moving it sends it a leave and an enter that are no pointer's moves.
  if (pageView_) {
    // If the new frame has no page tab on show, the view simply stays here, hidden, with its zoom
    // and its rendered page, until buildContentColumn() takes it back.
    pageView_->setHoverTracking(false);
    pageView_->hide();
    pageView_->setParent(this);
  }
  delete body_;
  body_ = new QWidget(this);
  fill(body_, kGround);
  auto* col = new QVBoxLayout(body_);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  col->addWidget(buildMainMenuBar(body_));
  col->addWidget(VekoDivider::divider_h1grey_forever());
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  // A width of 0 counts as 1000. On desktop, outside the status view, that gives the properties
  // panel but not the tree.
  const double frame = width() > 0 ? width() : 1000;
  const bool desktop = state_->isDesktop();
  if (!state_->isFormBox) {
    // The status view always shows the trees. Otherwise the window width decides on desktop and
    // the user's showTreePanel choice elsewhere.
    const bool shown = state_->isStatusView || (desktop ? frame > 1070 : state_->showTreePanel);
    if (shown) {
      row->addWidget(buildTargetTreePanel(body_, state_->isStatusView), state_->isStatusView ? 1 : 0);
    }
  }
  if (state_->showsApprovalTargetPanel()) {
    if (!approvalPanel_) approvalPanel_ = new tixo::box::box_check::ApprovalTargetPanel(state_.get(), body_);
    approvalPanel_->setParent(body_);
    row->addWidget(approvalPanel_);
    approvalPanel_->show();
  } else if (approvalPanel_) {
    // The object goes once control is back in the event loop, but the pointer is cleared now so
    // that a later rebuild makes a fresh panel.
    approvalPanel_->deleteLater();
    approvalPanel_ = nullptr;
  }
  if (row->count() > 0) row->addWidget(VekoDivider::divider_w1grey_forever());
  if (state_->boxInterface().isPaintingMode() && !state_->isStatusView) {
    // The sketch layer over the captured page replaces the work area; it
    // lives across rebuilds, so its strokes stay.
    if (!sketchLayer_) {
      // The page number and response are those at the moment painting starts, as later rebuilds
      // reuse this layer. The connection is made here, with the layer, because making it on each
      // rebuild would report one saved sketch several times.
      auto* layer = new SketchPainterLayer(state_->current_PageNumber, state_->selectedResponse, this);
      // Back on the page, the saved sketch shows with its controls.
      connect(layer, &SketchPainterLayer::sketchSaved, state_.get(), &ResponseCheckState::sketchesSaved);
      sketchLayer_ = layer;
    }
    sketchLayer_->setParent(body_);
    row->addWidget(sketchLayer_, 1);
    sketchLayer_->show();
  } else if (!state_->isStatusView) {
    row->addWidget(buildContentColumn(body_), 1);
    // For an ordinary box on desktop, 700 wide shows the content alone, 900 adds the properties,
    // and 1200 shows trees, content and properties.
    if (desktop && frame > 720) {
      row->addWidget(VekoDivider::divider_w1grey_forever());
      row->addWidget(buildPropertiesPanel(body_));
    }
  }
  col->addLayout(row, 1);
  static_cast<QVBoxLayout*>(layout())->addWidget(body_);
  body_->show();
  if (state_->isExporting || state_->isProcessing) {
    // The busy indicator over the work area while an export or a capture
    // runs.
    auto* busy = new QLabel(getLocalizedLabel(QStringLiteral("waiting_message")), body_);
    busy->setObjectName(QStringLiteral("box_check_busy"));
    busy->setAlignment(Qt::AlignCenter);
    busy->setStyleSheet(
        QStringLiteral("QLabel { background: rgba(0, 0, 0, 10); color: #505050; font-size: 14px; }"));
    // Starts at 61, below the menu bar (60) and its divider (1), so the menu can still be reached.
    // The label is in no layout and lies on top, so it also catches clicks meant for the widgets
    // beneath it. As a child of body_ it disappears with the next rebuild.
    busy->setGeometry(0, 61, std::max(1, width()), std::max(1, height() - 61));
    busy->show();
    busy->raise();
  }
}

QWidget* LayoutBoxResponseCheckView::menuButton(QWidget* parent, const QString& icon, const QString& label,
                                                const QColor& color, bool highlighted,
                                                std::function<void()> onTap) {
  return new MenuButton(tixo::box::box_check::checkIcon(icon, color, 18), label, color, highlighted,
                        std::move(onTap), parent);
}

// The bar is made again on each rebuild, so colours and highlights are worked out just once, here.
// Grey only changes the look of a button; its tap stays connected.
QWidget* LayoutBoxResponseCheckView::buildMainMenuBar(QWidget* parent) {
  auto* bar = new QWidget(parent);
  bar->setFixedHeight(60);
  fill(bar, kGround);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  ResponseCheckState* s = state_.get();
  const bool painting = s->boxInterface().isPaintingMode();
  const bool hasPage = s->current_page.has_value();
  if (!s->isFormBox && !painting)
    row->addSpacing(
        tixo::box::box_check::menuLeadingGap(width(), s->isDesktop(), s->showTreePanel, s->isStatusView));
  if (!s->isSubWindow() && !s->isFormBox) {
    // The order of the tests matters: a missing page comes first, then painting, then the status
    // view. Painting while the status view is open therefore gives the light grey, not black.
    const QColor c = !hasPage && !s->isStatusView ? kGreyBA
                     : painting                   ? kGreyE0
                     : s->isStatusView            ? QColor(Qt::black)
                                                  : kGrey50;
    row->addWidget(menuButton(
        bar, s->isStatusView ? QStringLiteral("stacked_squares") : QStringLiteral("chart_bars"),
        getLocalizedLabel(s->isStatusView ? QStringLiteral("view_response") : QStringLiteral("view_status")),
        c, s->isStatusView, [s] { s->toggleStatusView(); }));
  }
  row->addSpacing(10);
  row->addWidget(menuButton(
      bar, QStringLiteral("save_to_device"), getLocalizedLabel(QStringLiteral("download")),
      s->isStatusView ? withAlpha(kGrey50, 0.3) : kGrey50, false, [this, s] {
        tixo::box::box_export::ResponseExport& exporter = tixo::box::box_export::ResponseExport::of(s);
        exporter.setContext(this);
        tixo::detach(exporter.download(), QStringLiteral("check view download"));
      }));
  if (s->isDesktop()) row->addSpacing(10);
  // Refresh exists only in a sub window, and the status toggle above only outside one, so the two
  // never stand side by side.
  if (s->isSubWindow())
    row->addWidget(menuButton(bar, QStringLiteral("refresh"), getLocalizedLabel(QStringLiteral("새로고침")),
                              hasPage ? kGrey50 : kGreyBA, false, [s] { s->refreshPressed(); }));
  row->addSpacing(10);
  if (!s->isStatusView && s->isPageTabSelected())
    row->addWidget(menuButton(bar, QStringLiteral("pen"), getLocalizedLabel(QStringLiteral("sketch")),
                              !hasPage   ? kGreyBA
                              : painting ? QColor(Qt::black)
                                         : kGrey50,
                              painting, [this, s] {
                                // The page view is looked up at the tap, not when the bar is
                                // built: rebuild() makes the bar before the content column, so on
                                // the first pass there is no page view yet. Without one, a null
                                // area and an empty rectangle are passed on.
                                QPointer<QWidget> area = pageView_.data();
                                const QRectF shown = pageView_ ? pageView_->shownPage() : QRectF();
                                tixo::detach(tixo::box::box_export::sketchSwitch(s, area, shown, this),
                                             QStringLiteral("check view sketch"));
                              }));
  row->addSpacing(10);
  row->addStretch(1);
  CustomButtonOptions close;
  close.function = [s] { s->exitEditEnvironment(); };
  row->addWidget(
      tixo::widgets::custom_button::buildCustomButton(getLocalizedLabel(QStringLiteral("close")), close, bar),
      0, Qt::AlignVCenter);
  row->addSpacing(16);
  return bar;
}

QWidget* LayoutBoxResponseCheckView::buildTargetTreePanel(QWidget* parent, bool fillRow) {
  auto* panel = new QWidget(parent);
  fill(panel, Qt::white);
  if (!fillRow) panel->setFixedWidth(kPanelWidth);
  auto* col = new QVBoxLayout(panel);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  ResponseCheckState* s = state_.get();
  QWidget* head = header(panel);
  auto* headRow = new QHBoxLayout(head);
  headRow->setContentsMargins(16, 0, 0, 0);
  // Keeps the count at 1 or more and the index in range. With no tabs this gives one entry at
  // index 0; with 2 tabs, a stored index of 5 becomes 1.
  auto* controller = new VekoTabController(
      std::max<int>(1, int(s->treeTabs.size())),
      std::clamp<int>(s->treeTabIndex, 0, std::max<int>(0, int(s->treeTabs.size()) - 1)), head);
  if (!s->treeTabs.isEmpty()) {
    headRow->addWidget(
        tixo::widgets::custom_tab::buildCustomTabBar(s->treeTabs, controller, 12, std::nullopt, head), 0,
        Qt::AlignBottom);
    // Connected after the controller has its start index, so building the panel does not write the
    // index back into the state.
    connect(controller, &VekoTabController::currentChanged, s, &ResponseCheckState::setTreeTabIndex);
  }
  headRow->addStretch(1);
  col->addWidget(head);
  col->addWidget(VekoDivider::divider_h1grey_forever());
  const BoxMainPtr box = s->boxMain();
  auto open = [this](QList<BoxUserResponsePtr> list) { openResponses(std::move(list)); };
  QWidget* tree = nullptr;
  // The tabs are told apart by their localized text, so treeTabs must hold texts made from these
  // same label keys. A text that matches none of them gives a blank widget.
  const QString label = s->treeTabs.value(s->treeTabIndex);
  if (label == getLocalizedLabel(QStringLiteral("public_chatlist")))
    tree = new BoxReceiversChatroomTreeView(VEKOROOMTYPE::public_, box, true, open, panel);
  else if (label == getLocalizedLabel(QStringLiteral("personal_chatlist")))
    tree = new BoxReceiversChatroomTreeView(VEKOROOMTYPE::personal, box, true, open, panel);
  else if (label == getLocalizedLabel(QStringLiteral("friend")))
    tree = new BoxReceiversPersonTreeView(box, true, open, panel);
  else
    tree = new QWidget(panel);
  col->addWidget(tree, 1);
  if (box && !box->responseList.isEmpty()) col->addWidget(VekoDivider::divider_h1grey_forever());
  // The status section: a title that folds the chart; on a phone held
  // sideways only the trees (there is no room for both).
  const bool landscape = width() > height();
  // Desktop shows the section even without responses. Elsewhere it takes at least one response and
  // an upright screen: 400 by 800 shows it, 800 by 400 does not.
  const bool statusShown = s->isDesktop() || (box && !box->responseList.isEmpty() && !landscape);
  auto* title = new QToolButton(panel);
  title->setVisible(statusShown);
  title->setText(getLocalizedLabel(QStringLiteral("receive_and_response_status_label")));
  title->setIcon(QIcon(tixo::box::box_check::checkIcon(QStringLiteral("chart_bars"), kGrey50, 18)));
  title->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  title->setAutoRaise(true);
  title->setStyleSheet(
      QStringLiteral("QToolButton{color:#505050;font-size:12px;padding:8px 12px;border:none;}"));
  title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // isStatusChartExpanded is a plain field, so the handler has to send changed itself; the rebuild
  // that follows adds or drops the chart.
  connect(title, &QToolButton::clicked, s, [s] {
    s->isStatusChartExpanded = !s->isStatusChartExpanded;
    Q_EMIT s->changed();
  });
  col->addWidget(title);
  if (statusShown && s->isStatusChartExpanded && box) {
    auto* chart = new CustomBarChart(tixo::box::box_check::statusChartFeed(*box), panel);
    chart->setFixedHeight(200);
    col->addWidget(chart);
  }
  col->addWidget(VekoDivider::divider_h1grey_forever());
  if (s->isSubWindow()) col->addWidget(buildBottomBar(panel, nullptr));
  return panel;
}

// A null child gives an empty strip, which keeps the bottom line of a side panel level with the
// one under the page.
QWidget* LayoutBoxResponseCheckView::buildBottomBar(QWidget* parent, QWidget* child) {
  auto* bar = new QWidget(parent);
  bar->setFixedHeight(32);
  fill(bar, withAlpha(kGreyE0, 0.3));
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(0, 0, 0, 0);
  if (child) row->addWidget(child);
  return bar;
}

// The list and data sheet tabs return early and do not touch the page view. Only the page tab
// takes it into the new column.
QWidget* LayoutBoxResponseCheckView::buildContentColumn(QWidget* parent) {
  auto* column = new QWidget(parent);
  auto* col = new QVBoxLayout(column);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  ResponseCheckState* s = state_.get();
  QWidget* strip = header(column);
  auto* stripRow = new QHBoxLayout(strip);
  stripRow->setContentsMargins(s->isFormBox ? 0 : 16, 0, 0, 0);
  const QStringList labels = s->contentTabLabels();
  auto* controller = new VekoTabController(std::max<int>(1, int(labels.size())), s->contentTabIndex, strip);
  stripRow->addWidget(
      tixo::widgets::custom_tab::buildCustomTabBar(labels, controller, 12, std::nullopt, strip), 0,
      Qt::AlignBottom);
  stripRow->addStretch(1);
  connect(controller, &VekoTabController::currentChanged, s, &ResponseCheckState::setContentTabIndex);
  col->addWidget(strip);
  const ContentTab role = s->selectedContentRole();
  auto open = [this](QList<BoxUserResponsePtr> list) { openResponses(std::move(list)); };
  if (role == ContentTab::ResponseList) {
    col->addWidget(VekoDivider::divider_h1grey_forever());
    col->addWidget(new BoxResponseOverView(s->boxMain(), open, column), 1);
    return column;
  }
  if (role == ContentTab::DataSheet) {
    col->addWidget(VekoDivider::divider_h1grey_forever());
    col->addWidget(new BoxResponseDataOverView(s->boxMain(), QString(), column), 1);
    return column;
  }
  // The page tab: the answer's information line, the page, the navigation.
  auto* info = new QWidget(column);
  auto* infoRow = new QHBoxLayout(info);
  infoRow->setContentsMargins(16, 6, 16, 6);
  // The document loaded in the box interface goes first, with the state's own box as the fallback.
  // It supplies the title shown when no response is selected.
  const BoxMainPtr doc = s->boxInterface().boxDocument ? s->boxInterface().boxDocument : s->boxMain();
  if (s->selectedResponse) {
    const QString who = getUserNameFromInfomation(s->selectedResponseUser);
    infoRow->addWidget(
        text(getLocalizedLabel(QStringLiteral("author")) + QStringLiteral(": ") + who, 13, Qt::black, info));
    infoRow->addStretch(1);
    infoRow->addWidget(
        text(getLocalTimeFormatString(s->selectedResponse->modifyDate.toUtc().toStoredString()), 12, kGrey50,
             info));
  } else if (doc) {
    QLabel* t = text(doc->title, 13, Qt::black, info, true);
    t->setWordWrap(true);
    infoRow->addWidget(t, 1);
  }
  col->addWidget(info);
  col->addWidget(VekoDivider::divider_h1grey_forever());
  if (!pageView_) pageView_ = new tixo::box::box_check::CheckPageView(s, column);
  // setParent() hides a widget, so show() has to follow it. Hover tracking comes back only after
  // both, so the enter and leave events they cause do not switch the work space.
  pageView_->setHoverTracking(false);
  pageView_->setParent(column);
  col->addWidget(pageView_, 1);
  pageView_->show();
  pageView_->setHoverTracking(true);
  // What changed may move the page or its items.
  pageView_->relayout();
  col->addWidget(VekoDivider::divider_h1grey_forever());
  QWidget* nav = nullptr;
  // Without a document nav stays null, and the bottom bar is still added as an empty strip.
  if (s->pdfDocument()) {
    nav = new QWidget(column);
    auto* navRow = new QHBoxLayout(nav);
    navRow->setContentsMargins(0, 0, 0, 0);
    navRow->addStretch(1);
    auto arrow = [&](const QString& icon, std::function<void()> tap) {
      auto* b = new QToolButton(nav);
      b->setIcon(QIcon(tixo::box::box_check::checkIcon(icon, kGrey50, 20)));
      b->setAutoRaise(true);
      b->setStyleSheet(QStringLiteral("QToolButton{padding:5px;border:none;}"));
      // With nav as the context the connection ends when nav is deleted along with the old frame.
      connect(b, &QToolButton::clicked, nav, std::move(tap));
      return b;
    };
    navRow->addWidget(arrow(QStringLiteral("arrow_left"), [s] { s->goPreviousPage(); }));
    // Reads like "3 / 12", and shows 0 as the page while none is selected.
    navRow->addWidget(
        text(QStringLiteral("%1 / %2").arg(s->current_PageNumber.value_or(0)).arg(s->pageCount()), 12,
             kGrey50, nav));
    navRow->addWidget(arrow(QStringLiteral("arrow_right"), [s] { s->goNextPage(); }));
    navRow->addStretch(1);
  }
  col->addWidget(buildBottomBar(column, nav));
  return column;
}

// Describes the document itself, not the selected response: the author here is the owner of the
// box, while the information line above the page names the author of the response.
QWidget* LayoutBoxResponseCheckView::buildPropertiesPanel(QWidget* parent) {
  auto* panel = new QWidget(parent);
  panel->setFixedWidth(kPanelWidth);
  auto* col = new QVBoxLayout(panel);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  QWidget* head = header(panel);
  auto* headRow = new QHBoxLayout(head);
  headRow->setContentsMargins(10, 0, 0, 0);
  headRow->addWidget(text(getLocalizedLabel(QStringLiteral("detailed_info")), 12, Qt::black, head));
  col->addWidget(head);
  col->addWidget(VekoDivider::divider_h1grey_forever());
  ResponseCheckState* s = state_.get();
  const BoxMainPtr doc = s->boxInterface().boxDocument ? s->boxInterface().boxDocument : s->boxMain();
  // Both a page and a document are needed. As current_page is checked too, the details stay away
  // until a page is there to go with them.
  if (s->current_page && doc) {
    auto* form = new QWidget(panel);
    auto* f = new QVBoxLayout(form);
    f->setContentsMargins(16, 12, 16, 12);
    f->setSpacing(6);
    QLabel* title = text(doc->title, 15, Qt::black, form, true);
    title->setWordWrap(true);
    f->addWidget(title);
    // The document holds only codes, so the owner's name has to be looked up in the user pool by
    // group and user code.
    const UserPtr owner = tixo::models::model_hooks::pickUserFromPool(doc->groupCode, doc->userCode);
    f->addWidget(text(
        getLocalizedLabel(QStringLiteral("author")) + QStringLiteral(": ") + getUserNameFromInfomation(owner),
        12, kGrey50, form));
    f->addWidget(text(getLocalTimeFormatString(doc->modifyDate.toUtc().toStoredString()), 12, kGrey50, form));
    if (!doc->desc.isEmpty()) {
      QLabel* d = text(doc->desc, 12, Qt::black, form);
      d->setWordWrap(true);
      f->addWidget(d);
    }
    col->addWidget(form);
    col->addWidget(VekoDivider::divider_h1grey_forever());
    auto* mark = new QWidget(panel);
    fill(mark, withAlpha(kGreyE0, 0.3));
    auto* m = new QVBoxLayout(mark);
    m->setContentsMargins(8, 8, 8, 8);
    m->addStretch(1);
    m->addWidget(text(QStringLiteral("properties"), 24, kGreyE0, mark), 0, Qt::AlignRight | Qt::AlignBottom);
    col->addWidget(mark, 1);
  } else {
    // Takes up the free height, so the header stays at the top and the closing divider at the
    // bottom when there are no details.
    col->addStretch(1);
  }
  col->addWidget(VekoDivider::divider_h1grey_forever());
  if (s->isSubWindow()) col->addWidget(buildBottomBar(panel, nullptr));
  return panel;
}
