/*
 * Draws one page picture fitted into a widget, keeps the fill-in controls laid over it, and frames
 * both in a border that follows the keyboard target. refit() computes the fit, the zoom maps it to
 * shownPage(), and painting and control placement both read that rectangle, which keeps page and
 * items aligned. A change of fit or zoom must therefore be followed by placeControls() or
 * rebuildControls(). Mouse and wheel events feed the zoom, whose answers decide which signals go
 * out. The items come from the shared interface holder, and its changed signal leads to new
 * controls only when the page's indexes differ.
 */
#include "box/answer/box_answer_page_view.h"

#include "box/answer/box_input_item.h"
#include "box/editor/box_key_state.h"
#include "foundation/platform_kind.h"
#include "state/box_interface_provider.h"
#include "widgets/holder_registry.h"

#include <QDialog>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {
// The backdrop around the fitted page: 0xFFBABABA at half opacity over the
// screen's 0xFFFCFCFE.
const QColor kBackdrop = QColor(0xDB, 0xDB, 0xDC);
}  // namespace

BoxAnswerPageView::BoxAnswerPageView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("box_answer_page"));
  // Qt then skips erasing the background, so paintEvent() has to fill the whole widget itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  connect(&BOX_INTERFACE_INSTANCE(), &BOX_INTERFACE_PROVIDER::changed, this,
          &BoxAnswerPageView::onHolderChanged);
}

void BoxAnswerPageView::setPage(QImage picture, QSizeF points, int pageNumber) {
  picture_ = std::move(picture);
  points_ = points;
  if (pageNumber != page_) zoom_.reset();  // another page starts fitted
  page_ = pageNumber;
  // Comes before rebuildControls(), which takes the page offset and scale from the new fit.
  refit();
  rebuildControls();
  update();
}

void BoxAnswerPageView::setModes(Modes modes) {
  if (modes == modes_) return;
  modes_ = modes;
  rebuildControls();
}

void BoxAnswerPageView::setSketch(std::optional<QImage> picture) {
  sketch_ = std::move(picture);
  update();
}

void BoxAnswerPageView::refit() {
  // Without a page size the previous fit stays as it was.
  if (points_.isEmpty()) return;
  fit_ = tixo::box::box_response::fitPage(QSizeF(size()), points_, fit_);
  zoom_.clampTo(QSizeF(size()));
}

QRectF BoxAnswerPageView::shownPage() const {
  return zoom_.shown(QRectF(fit_.offset, QSizeF(fit_.width, fit_.height)));
}

void BoxAnswerPageView::zoomAt(QPointF at, double factor) {
  if (picture_.isNull()) return;
  zoom_.zoomAt(at, factor, QSizeF(size()));
  placeControls();
}

void BoxAnswerPageView::fitTPDFView() {
  zoom_.reset();
  refit();
  placeControls();
}

void BoxAnswerPageView::placeControls() {
  const QRectF shown = shownPage();
  // Controls need both scales: a fit of 1.5 at zoom 2 gives 3.
  const double scale = fit_.scale * zoom_.zoom();
  for (BoxInputItem_static* control : std::as_const(controls_))
    control->setPlacement(shown.topLeft(), QPointF(shown.width(), shown.height()), scale);
  update();
}

QList<std::int64_t> BoxAnswerPageView::pageIndexes() const {
  QList<std::int64_t> out;
  // Items with a parentIndex of 0 or more belong to another item and get no control of their own
  // here.
  for (const MovableBoxDataPtr& item : BOX_INTERFACE_INSTANCE().boxes)
    if (item && item->pageIndex == page_ && item->parentIndex < 0) out << item->index;
  return out;
}

void BoxAnswerPageView::rebuildControls() {
  qDeleteAll(controls_);
  controls_.clear();
  // Recorded before the early return, so that onHolderChanged() finds no difference, and does not
  // rebuild on each signal, while no page is shown.
  shownIndexes_ = pageIndexes();
  if (picture_.isNull() || fit_.width <= 0) return;
  BoxInputItem_static::Options options;
  options.isEditable = modes_.isEditable;
  options.isResponseEditMode = modes_.isResponseEditMode;
  options.isReviewMode = modes_.isReviewMode;
  const QRectF shown = shownPage();
  options.pageOffset = shown.topLeft();
  options.pageSize = QPointF(shown.width(), shown.height());
  options.scale = fit_.scale * zoom_.zoom();
  const QList<MovableBoxDataPtr>& items = BOX_INTERFACE_INSTANCE().boxes;
  for (std::int64_t index : shownIndexes_) {
    // An item's index is used as its position in the holder's list; one outside the list gets no
    // control.
    if (index < 0 || index >= items.size()) continue;
    auto* control = new BoxInputItem_static(options, items.at(index), this);
    // A child widget added to a parent that is already visible stays hidden until it is shown.
    control->show();
    controls_ << control;
  }
}

void BoxAnswerPageView::onHolderChanged() {
  // The controls follow their own records; only a change of which items
  // stand on the page makes them again.
  if (pageIndexes() != shownIndexes_) rebuildControls();
}

void BoxAnswerPageView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const tixo::box::box_response::PageFit before = fit_;
  refit();
  // With the same fitted width and offset the controls already stand right, unless a zoom is in
  // force, which the clamp in refit() may have shifted.
  if (before.width != fit_.width || before.offset != fit_.offset || !zoom_.isIdentity()) placeControls();
}

void BoxAnswerPageView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), picture_.isNull() ? QColor(0xFC, 0xFC, 0xFE) : kBackdrop);
  if (picture_.isNull()) return;
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF target = shownPage();
  const qreal dpr = devicePixelRatioF();
  // Compared in device pixels: a page shown 600 wide at a ratio of 2 needs 1200, so a picture 1000
  // wide goes to the painter directly.
  const QSize pixels = (target.size() * dpr).toSize();
  if (capturing_ || pixels.width() >= picture_.width() || pixels.isEmpty()) {
    // Zoomed past the rendered width (or captured at the full width): the
    // painter scales only what shows.
    p.drawImage(target, picture_);
  } else {
    // Smaller than rendered: scaled once per shown size, smoothly, so the
    // page's lines and texts keep their shape.
    if (scaled_.size() != pixels || scaledOf_ != picture_.cacheKey()) {
      scaled_ = picture_.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      // Makes the copy draw at its logical size: 1200 pixels at a ratio of 2 cover 600.
      scaled_.setDevicePixelRatio(dpr);
      // The key tells pictures apart, so another page shown at the same size still gets a fresh
      // copy.
      scaledOf_ = picture_.cacheKey();
    }
    p.drawImage(target.topLeft(), scaled_);
  }
  if (sketch_ && !sketch_->isNull()) p.drawImage(target, *sketch_);
}

void BoxAnswerPageView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  zoom_.press(event->position());
}

void BoxAnswerPageView::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton) || picture_.isNull()) return QWidget::mouseMoveEvent(event);
  if (zoom_.move(event->position(), QSizeF(size()))) placeControls();
}

void BoxAnswerPageView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  switch (zoom_.release()) {
    case tixo::box::box_answer::PageZoom::Release::tap:
      Q_EMIT pageTapped();
      break;
    case tixo::box::box_answer::PageZoom::Release::pan:
      Q_EMIT interactionEnded();
      break;
    case tixo::box::box_answer::PageZoom::Release::none:
      break;
  }
}

void BoxAnswerPageView::wheelEvent(QWheelEvent* event) {
  if (picture_.isNull()) return QWidget::wheelEvent(event);
  if (zoom_.wheel(event->angleDelta(), event->pixelDelta(), event->position(), QSizeF(size()))) {
    placeControls();
    Q_EMIT interactionEnded();
  }
  // Accepted even when the zoom did not change, so that the wheel does not reach a scrolling
  // parent.
  event->accept();
}

QImage BoxAnswerPageView::capturePage(QSize size) const {
  if (picture_.isNull() || fit_.width <= 0 || size.isEmpty()) return QImage();
  // The capture is of the page at its fit: a zoom is put aside for it.
  auto* self = const_cast<BoxAnswerPageView*>(this);
  // A copy, because the reset below changes zoom_ itself.
  const tixo::box::box_answer::PageZoom kept = zoom_;
  if (!kept.isIdentity()) {
    self->zoom_.reset();
    self->placeControls();
  }
  const QImage shot = self->renderPage(size);
  if (!kept.isIdentity()) {
    self->zoom_ = kept;
    self->placeControls();
  }
  return shot;
}

QImage BoxAnswerPageView::renderPage(QSize size) {
  // A fitted width of 500 and a capture 1000 wide give 2: the whole view is rendered at twice its
  // size, then the page is cut out at twice the fit's offset.
  const double ratio = size.width() / fit_.width;
  QImage shot(QSize(qRound(width() * ratio), qRound(height() * ratio)), QImage::Format_ARGB32_Premultiplied);
  shot.fill(Qt::white);
  {
    // The painter ends with this block, before the picture is copied.
    QPainter p(&shot);
    p.scale(ratio, ratio);
    // render() runs paintEvent(), which with this flag draws from the full picture and leaves the
    // scaled copy alone.
    capturing_ = true;
    render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
    capturing_ = false;
  }
  return shot.copy(QRect((fit_.offset * ratio).toPoint(), size));
}

// --- the page area ---

BoxPageArea::BoxPageArea(QWidget* content, QWidget* parent) : QWidget(parent), content_(content) {
  setObjectName(QStringLiteral("box_page_area"));
  // Without tracking, Qt reports moves only while a button is held, and mouseMoveEvent() acts on
  // those with none.
  setMouseTracking(true);
  auto* layout = new QVBoxLayout(this);
  const int b = tixo::box::box_response::kWorkspaceBorderWidth;
  // Keeps the content off the strip where paintEvent() draws the border.
  layout->setContentsMargins(b, b, b, b);
  layout->setSpacing(0);
  layout->addWidget(content_);
  connect(&BOX_INTERFACE_INSTANCE(), &BOX_INTERFACE_PROVIDER::changed, this, qOverload<>(&QWidget::update));
}

void BoxPageArea::setPageLoaded(bool loaded) {
  if (loaded == pageLoaded_) return;
  pageLoaded_ = loaded;
  update();
}

QColor BoxPageArea::borderColor() const {
  const BOX_INTERFACE_PROVIDER& holder = BOX_INTERFACE_INSTANCE();
  return tixo::box::box_response::workspaceBorder(holder.workSpaceOn(), pageLoaded_, holder.previewMode);
}

void BoxPageArea::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(0xFC, 0xFC, 0xFE));
  const QColor border = borderColor();
  if (border.alpha() == 0) return;
  const int b = tixo::box::box_response::kWorkspaceBorderWidth;
  p.setPen(QPen(border, b));
  p.setBrush(Qt::NoBrush);
  // A pen is centred on its line, so the rectangle is drawn in by half the width: a border 2 wide
  // runs along 1 and covers 0 to 2.
  p.drawRect(QRectF(rect()).adjusted(b / 2.0, b / 2.0, -b / 2.0, -b / 2.0));
}

void BoxPageArea::takeWorkspace(bool on) {
  if (!tixo::platform::isDesktop()) return;
  BOX_INTERFACE_PROVIDER& holder = BOX_INTERFACE_INSTANCE();
  // Every plain mouse move comes through here; without this check each would drop the keys still
  // held.
  if (holder.workSpaceOn() == on) return;
  holder.setWorkSpaceOn(on);
  if (auto* keys = tixo::shell::lookupHolder<KEY_INTERFACE_PROVIDER>()) keys->pop();
  update();
}

void BoxPageArea::enterEvent(QEnterEvent*) { takeWorkspace(true); }

void BoxPageArea::leaveEvent(QEvent*) { takeWorkspace(false); }

void BoxPageArea::mouseMoveEvent(QMouseEvent* event) {
  // Turns the workspace on again when it was switched off while the pointer stayed inside, where
  // no new enter event comes. A drag leaves it alone.
  if (event->buttons() == Qt::NoButton) takeWorkspace(true);
  QWidget::mouseMoveEvent(event);
}
