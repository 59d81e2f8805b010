#include "box/answer/box_answer_page_view.h"

#include "box/answer/box_input_item.h"
#include "box/model/box_interface_provider.h"

#include <QDialog>
#include "box/model/box_interface_provider.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
// The backdrop around the fitted page: 0xFFBABABA at half opacity over the
// screen's 0xFFFCFCFE.
const QColor kBackdrop = QColor(0xDB, 0xDB, 0xDC);
}  // namespace

BoxAnswerPageView::BoxAnswerPageView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("box_answer_page"));
  setAttribute(Qt::WA_OpaquePaintEvent);
  connect(&BOX_INTERFACE_INSTANCE(), &BOX_INTERFACE_PROVIDER::changed, this,
          &BoxAnswerPageView::onHolderChanged);
}

void BoxAnswerPageView::setPage(QImage picture, QSizeF points, int pageNumber) {
  picture_ = std::move(picture);
  points_ = points;
  page_ = pageNumber;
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
  if (points_.isEmpty()) return;
  fit_ = box_response::fitPage(QSizeF(size()), points_, fit_);
}

QList<std::int64_t> BoxAnswerPageView::pageIndexes() const {
  QList<std::int64_t> out;
  for (const MovableBoxDataPtr& item : BOX_INTERFACE_INSTANCE().boxes)
    if (item && item->pageIndex == page_ && item->parentIndex < 0) out << item->index;
  return out;
}

void BoxAnswerPageView::rebuildControls() {
  qDeleteAll(controls_);
  controls_.clear();
  shownIndexes_ = pageIndexes();
  if (picture_.isNull() || fit_.width <= 0) return;
  BoxInputItem_static::Options options;
  options.isEditable = modes_.isEditable;
  options.isResponseEditMode = modes_.isResponseEditMode;
  options.isReviewMode = modes_.isReviewMode;
  options.pageOffset = fit_.offset;
  options.pageSize = QPointF(fit_.width, fit_.height);
  options.scale = fit_.scale;
  const QList<MovableBoxDataPtr>& items = BOX_INTERFACE_INSTANCE().boxes;
  for (std::int64_t index : shownIndexes_) {
    if (index < 0 || index >= items.size()) continue;
    auto* control = new BoxInputItem_static(options, items.at(index), this);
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
  const box_response::PageFit before = fit_;
  refit();
  if (before.width != fit_.width || before.offset != fit_.offset) rebuildControls();
}

void BoxAnswerPageView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), picture_.isNull() ? QColor(0xFC, 0xFC, 0xFE) : kBackdrop);
  if (picture_.isNull()) return;
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF target(fit_.offset, QSizeF(fit_.width, fit_.height));
  p.drawImage(target, picture_);
  if (sketch_ && !sketch_->isNull()) p.drawImage(target, *sketch_);
}

void BoxAnswerPageView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) Q_EMIT pageTapped();
  QWidget::mouseReleaseEvent(event);
}

QImage BoxAnswerPageView::capturePage(QSize size) const {
  if (picture_.isNull() || fit_.width <= 0 || size.isEmpty()) return QImage();
  const double ratio = size.width() / fit_.width;
  QImage shot(QSize(qRound(width() * ratio), qRound(height() * ratio)), QImage::Format_ARGB32_Premultiplied);
  shot.fill(Qt::white);
  {
    QPainter p(&shot);
    p.scale(ratio, ratio);
    const_cast<BoxAnswerPageView*>(this)->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
  }
  return shot.copy(QRect((fit_.offset * ratio).toPoint(), size));
}
