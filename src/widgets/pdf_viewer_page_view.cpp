/*
 * Lays the pages out once at zoom 1 and derives positions on screen from that layout, the zoom
 * factor and the two scroll bar values. relayout() rebuilds the layout when the document or the
 * view's size changes; setZoom() leaves it alone and changes only the factor, the scroll ranges
 * and the scroll position. Painting maps the visible pages back to the viewport and keeps their
 * rendered images for the next paint. Scrolling, zooming and layout all end in notePage(), which
 * reports a change of the current page.
 */
#include "widgets/pdf_viewer_page_view.h"

#include <QGestureEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPdfDocument>
#include <QPdfDocumentRenderOptions>
#include <QPinchGesture>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {
// The page shadow: black at 45 %, offset (2, 2), blur 4.
constexpr QRgb kShadowColor = 0x73000000u;
constexpr qreal kShadowOffset = 2;
constexpr qreal kShadowBlur = 4;
// One wheel notch (120 units) zooms by this factor.
constexpr qreal kWheelZoomStep = 1.25;
}  // namespace

PdfPagesView::PdfPagesView(QWidget* parent) : QAbstractScrollArea(parent) {
  setFrameShape(QFrame::NoFrame);
  viewport()->setAutoFillBackground(false);
  viewport()->grabGesture(Qt::PinchGesture);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void PdfPagesView::setDocument(QPdfDocument* document) {
  if (document_) disconnect(document_, nullptr, this, nullptr);
  document_ = document;
  if (document_) {
    // Loading can finish after this call, and pages are laid out only in the Ready state, so the
    // layout is rebuilt on both signals.
    connect(document_, &QPdfDocument::pageCountChanged, this, [this] { relayout(); });
    connect(document_, &QPdfDocument::statusChanged, this, [this] { relayout(); });
  }
  relayout();
}

int PdfPagesView::pageCount() const { return int(unitRects_.size()); }

// Heights follow from the width: in a view 420 wide a page is 400 wide, so one of 600 x 900 points
// becomes 600 high and the next page starts at 10 + 600 + 10 = 620. A page without a width is laid
// out as a square, which avoids dividing by zero.
void PdfPagesView::relayout() {
  tiles_.clear();
  unitRects_.clear();
  const qreal vw = viewport()->width();
  const int n = document_ && document_->status() == QPdfDocument::Status::Ready ? document_->pageCount() : 0;
  qreal y = kPageMargin;
  const qreal w = std::max<qreal>(1, vw - 2 * kPageMargin);
  for (int i = 0; i < n; ++i) {
    const QSizeF points = document_->pagePointSize(i);
    const qreal h = points.width() > 0 ? w * points.height() / points.width() : w;
    unitRects_ << QRectF(kPageMargin, y, w, h);
    y += h + kPageMargin;
  }
  updateScrollBars();
  viewport()->update();
  notePage();
}

qreal PdfPagesView::contentHeight() const {
  if (unitRects_.isEmpty()) return 0;
  return unitRects_.last().bottom() + kPageMargin;
}

void PdfPagesView::updateScrollBars() {
  const QSize vs = viewport()->size();
  // The content is as wide as the view times the zoom, so at zoom 1 there is nothing to scroll
  // sideways; a view 400 wide at zoom 2.5 gives 1000 and a range of 0 to 600.
  const int contentW = int(std::ceil(vs.width() * zoom_));
  const int contentH = int(std::ceil(contentHeight() * zoom_));
  horizontalScrollBar()->setRange(0, std::max(0, contentW - vs.width()));
  horizontalScrollBar()->setPageStep(vs.width());
  verticalScrollBar()->setRange(0, std::max(0, contentH - vs.height()));
  verticalScrollBar()->setPageStep(vs.height());
  verticalScrollBar()->setSingleStep(20);
}

QRectF PdfPagesView::pageRect(int page) const {
  if (page < 0 || page >= unitRects_.size()) return {};
  const QRectF& r = unitRects_.at(page);
  return QRectF(r.x() * zoom_, r.y() * zoom_, r.width() * zoom_, r.height() * zoom_);
}

int PdfPagesView::currentPage() const {
  if (unitRects_.isEmpty()) return 0;
  const qreal middle = verticalScrollBar()->value() + viewport()->height() / 2.0;
  // The first page whose bottom edge plus the gap after it lies past the middle wins, so the gap
  // after page i still counts as page i.
  for (int i = 0; i < unitRects_.size(); ++i) {
    // A gap between pages belongs to the page below it.
    if (middle < pageRect(i).bottom() + kPageMargin * zoom_) return i;
  }
  return int(unitRects_.size()) - 1;
}

void PdfPagesView::goToPage(int page) {
  if (unitRects_.isEmpty()) return;
  page = std::clamp(page, 0, int(unitRects_.size()) - 1);
  verticalScrollBar()->setValue(int(std::floor(pageRect(page).top() - kPageMargin * zoom_)));
  notePage();
}

void PdfPagesView::notePage() {
  const int page = currentPage();
  if (page == lastPage_) return;
  // Stored before the signal goes out, so that a slot which scrolls and comes back here compares
  // against the new page. The initial -1 makes the first call emit even for page 0.
  lastPage_ = page;
  Q_EMIT currentPageChanged(page);
}

void PdfPagesView::setZoom(qreal factor, std::optional<QPointF> anchor) {
  factor = std::clamp(factor, kMinZoom, kMaxZoom);
  if (qFuzzyCompare(factor, zoom_)) return;
  const QPointF a = anchor.value_or(QPointF(viewport()->width() / 2.0, viewport()->height() / 2.0));
  // The content point under the anchor is taken while the old zoom and scroll values still hold.
  // With scroll 100, anchor 200 and a zoom from 1 to 2, the point 300 moves to 600 and the scroll
  // value becomes 600 - 200 = 400.
  const QPointF content(horizontalScrollBar()->value() + a.x(), verticalScrollBar()->value() + a.y());
  const qreal ratio = factor / zoom_;
  zoom_ = factor;
  tiles_.clear();
  // The ranges must grow before the values are set, or the scroll bars would clamp the new values
  // to the old ranges.
  updateScrollBars();
  horizontalScrollBar()->setValue(int(std::round(content.x() * ratio - a.x())));
  verticalScrollBar()->setValue(int(std::round(content.y() * ratio - a.y())));
  viewport()->update();
  notePage();
}

void PdfPagesView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  relayout();
}

void PdfPagesView::scrollContentsBy(int, int) {
  viewport()->update();
  notePage();
}

void PdfPagesView::wheelEvent(QWheelEvent* event) {
  if (event->modifiers() & Qt::ControlModifier) {
    // Partial notches count too: 60 units give half a notch, a factor of about 1.118.
    const qreal notches = event->angleDelta().y() / 120.0;
    setZoom(zoom_ * std::pow(kWheelZoomStep, notches), event->position());
    event->accept();
    return;
  }
  QAbstractScrollArea::wheelEvent(event);
}

bool PdfPagesView::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::NativeGesture) {
    auto* gesture = static_cast<QNativeGestureEvent*>(event);
    if (gesture->gestureType() == Qt::ZoomNativeGesture) {
      setZoom(zoom_ * (1 + gesture->value()), gesture->position());
      return true;
    }
  }
  if (event->type() == QEvent::Gesture) {
    auto* ge = static_cast<QGestureEvent*>(event);
    if (auto* pinch = static_cast<QPinchGesture*>(ge->gesture(Qt::PinchGesture))) {
      // totalScaleFactor() is measured from the start of the pinch, so it multiplies the zoom held
      // at that moment; multiplying the current zoom would compound it with each event. The native
      // gesture above carries increments and does use the current zoom.
      if (pinch->state() == Qt::GestureStarted) pinchStart_ = zoom_;
      setZoom(pinchStart_ * pinch->totalScaleFactor(),
              viewport()->mapFromGlobal(pinch->centerPoint().toPoint()));
      return true;
    }
  }
  return QAbstractScrollArea::viewportEvent(event);
}

void PdfPagesView::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  p.fillRect(viewport()->rect(), QColor::fromRgba(kGroundColor));
  if (!document_ || unitRects_.isEmpty()) return;
  const QPointF scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
  const QRectF visible(scroll, QSizeF(viewport()->size()));
  const qreal dpr = viewport()->devicePixelRatioF();
  // Replaces tiles_ at the end, so images of pages that have left the view are dropped.
  QHash<int, Tile> kept;
  for (int i = 0; i < unitRects_.size(); ++i) {
    const QRectF page = pageRect(i);
    if (!page.adjusted(-kShadowBlur, -kShadowBlur, kShadowBlur + kShadowOffset, kShadowBlur + kShadowOffset)
             .intersects(visible)) {
      continue;
    }
    const QRectF onScreen = page.translated(-scroll);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    constexpr int kRings = 2;
    for (int ring = kRings; ring >= 1; --ring) {
      // The rings spread by 2 and then 1 units, each at half the shadow's alpha, so the overlap is
      // darker than the rim.
      const qreal spread = kShadowBlur * ring / kRings / 2;
      QColor c = QColor::fromRgba(kShadowColor);
      c.setAlphaF(c.alphaF() / kRings);
      p.setBrush(c);
      p.drawRect(
          onScreen.translated(kShadowOffset, kShadowOffset).adjusted(-spread, -spread, spread, spread));
    }
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(onScreen, QColor::fromRgba(kPageColor));

    // Render the visible part of the page at device resolution.
    const QRectF part = page.intersected(visible);
    if (part.isEmpty()) continue;
    const QSize scaledSize = (page.size() * dpr).toSize();
    // Device pixels relative to the page's own corner, rounded outwards so that partly covered
    // pixels are rendered. Scrolling within a page that is only partly visible moves this clip and
    // so renders it anew.
    const QRect clip = QRectF((part.topLeft() - page.topLeft()) * dpr, part.size() * dpr).toAlignedRect();
    Tile tile = tiles_.value(i);
    if (tile.image.isNull() || tile.scaledSize != scaledSize || tile.clip != clip) {
      QPdfDocumentRenderOptions options;
      options.setScaledSize(scaledSize);
      options.setScaledClipRect(clip);
      tile = {scaledSize, clip, document_->render(i, clip.size(), options)};
    }
    if (!tile.image.isNull()) {
      // The image holds device pixels; with the ratio set it is drawn at its logical size, which
      // is why the clip offset is divided by dpr as well.
      tile.image.setDevicePixelRatio(dpr);
      p.drawImage(QPointF(onScreen.topLeft() + QPointF(clip.topLeft()) / dpr), tile.image);
    }
    kept.insert(i, tile);
  }
  tiles_ = std::move(kept);
}
