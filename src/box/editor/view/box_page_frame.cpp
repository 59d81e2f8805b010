/*
 * Shows one page of the session's background PDF, fitted, zoomed and panned, with the item layer
 * held exactly over it. sync() reads the current page number, takes or asks for its image, and
 * lets refit() compute the fit when sizes changed. placeLayer() joins fit_ and zoom_ and hands the
 * result to the layer; paintEvent() joins the same two values for the image, so a change to the
 * geometry belongs in both places or the items drift off the page. The image may arrive later,
 * through pageRendered().
 */
#include "box/editor/view/box_page_frame.h"

#include "box/editor/box_edit_session.h"
#include "box/editor/box_key_state.h"
#include "foundation/labels.h"
#include "foundation/platform_kind.h"
#include "state/box_interface_provider.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/veko_icons.h"

#include <QContextMenuEvent>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace {

constexpr double kPanSlop = 3;
// The backdrop of the frosted items: the page at a small size, which the
// painter's smooth scaling blurs.
constexpr int kBackdropWidth = 96;

// Shrinking to 96 pixels throws the fine detail away, and the smooth enlargement to 384 spreads
// what is left into a blur.
QImage blurredBackdrop(const QImage& page) {
  if (page.isNull()) return {};
  const QImage small = page.scaledToWidth(kBackdropWidth, Qt::SmoothTransformation);
  return small.scaledToWidth(kBackdropWidth * 4, Qt::SmoothTransformation);
}

}  // namespace

BoxPageFrame::BoxPageFrame(BoxEditSession& session, BOX_INTERFACE_PROVIDER& holder,
                           KEY_INTERFACE_PROVIDER& keys, MovableBoxScreen::Options layerOptions,
                           QWidget* parent)
    : QWidget(parent), session_(session), holder_(holder), keys_(keys) {
  setMouseTracking(true);
  // No width of its own: beside an open panel on a phone the page may
  // narrow to nothing rather than push the window past the screen.
  setMinimumSize(0, 120);
  layer_ = new MovableBoxScreen(holder_, keys_, std::move(layerOptions), this);
  connect(&session_.pdf(), &BoxPdfBackground::pageRendered, this, &BoxPageFrame::pageRendered);
  connect(&session_.pdf(), &BoxPdfBackground::documentChanged, this, &BoxPageFrame::documentChanged);
  connect(&holder_, &BOX_INTERFACE_PROVIDER::changed, this, qOverload<>(&QWidget::update));
  sync();
}

QRectF BoxPageFrame::pageArea() const {
  return QRectF(rect()).adjusted(kBorderWidth, kBorderWidth, -kBorderWidth, -kBorderWidth);
}

// The first call with a page computes, because lastArea_ starts at -1 by -1; later ones return
// early while area and page size stay the same. The previous fit_ is also an input of fitPage().
void BoxPageFrame::refit(bool force) {
  if (!session_.hasPage()) return;
  const QSizeF area = pageArea().size();
  const QSizeF page = session_.pageSize();
  if (!force && area == lastArea_ && page == lastPage_) return;
  lastArea_ = area;
  lastPage_ = page;
  fit_ = tixo::box::box_page::fitPage(area, page, fit_);
  ++fits_;
  holder_.boxDebugPrint(
      QStringLiteral("setPageSizeDat() scaleratio: %1 page.width:%2 page.height:%3 pdfOffset: "
                     "(%4, %5) view_ratio: %6 page_ratio:%7")
          .arg(fit_.scale)
          .arg(fit_.width)
          .arg(fit_.height)
          .arg(fit_.offset.x())
          .arg(fit_.offset.y())
          .arg(fit_.viewRatio)
          .arg(fit_.pageRatio));
  placeLayer();
}

// The offset is counted from the corner of pageArea(), which is also the layer's own origin. A fit
// 640 wide at scale 0.5 under a zoom of 2 reaches the layer as scale 1 and width 1280.
void BoxPageFrame::placeLayer() {
  const QRectF area = pageArea();
  layer_->setGeometry(area.toAlignedRect());
  if (!session_.hasPage()) {
    layer_->setPage(-1, QPointF(), 1, QSizeF());
    layer_->hide();
    return;
  }
  layer_->show();
  const QPointF offset = zoom_.map(fit_.offset);
  layer_->setPage(session_.shownPageNumber().value_or(-1), offset, fit_.scale * zoom_.zoom,
                  QSizeF(fit_.width * zoom_.zoom, fit_.height * zoom_.zoom));
  update();
}

void BoxPageFrame::fitTPDFView() {
  // The zoom is reset first because refit() ends in placeLayer(), which reads it. The fit is
  // forced, as unchanged sizes would otherwise return before the layer is placed.
  zoom_ = tixo::box::box_page::ZoomPan{};
  refit(true);
}

void BoxPageFrame::zoomAt(QPointF at, double factor) {
  if (!session_.hasPage()) return;
  zoom_.zoomAt(at - pageArea().topLeft(), factor, pageArea().size());
  placeLayer();
}

void BoxPageFrame::sync() {
  const int page = session_.hasPage() ? session_.shownPageNumber().value_or(0) : 0;
  if (page == 0) {
    pageImage_ = QImage();
    renderedPage_ = 0;
    requestedPage_ = 0;
    layer_->setBackdrop({});
  } else if (page != renderedPage_ && page != requestedPage_) {
    // Remembering the page asked for keeps repeated sync() calls from requesting the same one
    // again while it renders.
    requestedPage_ = page;
    const QImage held = session_.pdf().rendered(page);
    if (!held.isNull()) {
      pageRendered(page);
    } else {
      session_.pdf().requestRender(page);
    }
  }
  refit(false);
  // refit() returns early for unchanged sizes or a missing page, so this call is what gives the
  // layer a new page number or hides it.
  placeLayer();
  update();
}

void BoxPageFrame::documentChanged() {
  // Another document under the same page number: what was drawn of the
  // old one goes, and the page is asked for again once it is open.
  pageImage_ = QImage();
  shownPage_ = QImage();
  shownPageOf_ = 0;
  // Zero is no page number, so sync() finds the current page different from both fields and
  // fetches it even when its number is the same as before.
  renderedPage_ = 0;
  requestedPage_ = 0;
  layer_->setBackdrop({});
  if (session_.pdf().isOpen()) {
    sync();
  } else {
    update();
  }
}

void BoxPageFrame::pageRendered(int page) {
  // A render can finish after the user has turned to another page; its image is not taken over
  // here.
  if (page != (session_.hasPage() ? session_.shownPageNumber().value_or(0) : 0)) return;
  pageImage_ = session_.pdf().rendered(page);
  renderedPage_ = page;
  requestedPage_ = 0;
  layer_->setBackdrop(blurredBackdrop(pageImage_));
  // The box holder tells the layers that a page is there.
  holder_.boxRedraw();
  update();
}

void BoxPageFrame::resizeEvent(QResizeEvent*) {
  refit(false);
  placeLayer();
}

void BoxPageFrame::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF area = pageArea();
  if (!session_.pdf().isOpen()) {
    p.fillRect(rect(), Qt::white);
    // The box mark, faint, reaching a quarter of its side past the corner.
    const double side = std::sqrt(area.width() * area.height());
    QPixmap mark = VekoIcons::box_message(QColor(0, 0, 0, 13), QSize(int(side), int(side)));
    p.setClipRect(area);
    p.drawPixmap(QPointF(area.right() - side * 0.75, area.bottom() - side * 0.75), mark);
    p.setClipping(false);
    const QFont font = tixo::widgets::lib_veko_ui::vekoFont(24, QFont::Bold);
    p.setFont(font);
    p.setPen(QColor(0xFFBABABA));
    p.drawText(area.adjusted(5, 5, -5, -5), Qt::AlignRight | Qt::AlignBottom,
               getLocalizedLabel(QStringLiteral("create_box_message")));
  } else {
    p.fillRect(area, session_.hasPage() ? QColor(0xFFE0E0E0) : QColor(Qt::white));
    if (session_.hasPage()) {
      const QRectF page(area.topLeft() + zoom_.map(fit_.offset),
                        QSizeF(fit_.width, fit_.height) * zoom_.zoom);
      p.save();
      p.setClipRect(area);
      if (!pageImage_.isNull()) {
        // The page at its shown size is kept between frames, so a drag over
        // it copies pixels instead of scaling the 2048-wide page each time.
        // Zoomed far in, only the visible part is scaled, as it is drawn.
        const qreal dpr = devicePixelRatioF();
        const QSize shown = (page.size() * dpr).toSize();
        // The kept copy is limited to 1.5 times the area each way. In an area of 800 by 600 at
        // pixel ratio 2 the limit is 2400 by 1800: a page of 400 by 560 needs 800 by 1120 and is
        // kept, while at zoom 2 its height of 2240 goes past the limit and the full image is
        // drawn.
        if (shown.width() <= area.width() * dpr * 1.5 && shown.height() <= area.height() * dpr * 1.5) {
          // The size catches a new zoom or fit, the cache key a new image; panning changes
          // neither.
          if (shownPage_.size() != shown || shownPageOf_ != pageImage_.cacheKey()) {
            shownPage_ = pageImage_.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            // Without the ratio the copy would be drawn at its device pixel size, twice too large
            // on a screen of ratio 2.
            shownPage_.setDevicePixelRatio(dpr);
            shownPageOf_ = pageImage_.cacheKey();
          }
          p.drawImage(page.topLeft(), shownPage_);
        } else {
          p.drawImage(page, pageImage_);
        }
      } else {
        p.fillRect(page, Qt::white);
        // A small turning mark while the page renders.
        p.setPen(QPen(QColor(0xFF6EA9E6), 3, Qt::SolidLine, Qt::RoundCap));
        p.setRenderHint(QPainter::Antialiasing);
        p.drawArc(QRectF(page.center() - QPointF(14, 14), QSizeF(28, 28)), 90 * 16, -270 * 16);
      }
      p.restore();
    }
  }
  QColor border(Qt::transparent);
  if (holder_.workSpaceOn() && session_.hasPage())
    border = QColor::fromRgba(holder_.previewMode ? kPreviewBorder : kEditingBorder);
  if (border.alpha() > 0) {
    p.setPen(QPen(border, kBorderWidth));
    p.setBrush(Qt::NoBrush);
    // Inset by half the pen of 2, the stroke fills just the outer 2 pixels that pageArea() leaves
    // free.
    p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
  }
}

void BoxPageFrame::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  pressed_ = true;
  panning_ = false;
  pressAt_ = lastAt_ = event->position();
}

void BoxPageFrame::mouseMoveEvent(QMouseEvent* event) {
  if (!pressed_) return;
  const QPointF at = event->position();
  // The slop is measured from the press, so a slow drag adds up; a move of (2, 3) is about 3.6
  // long and starts the pan. Once set, panning_ holds until the release, even if the pointer comes
  // back, so a drag does not end as a tap.
  if (!panning_ && QLineF(pressAt_, at).length() >= kPanSlop) panning_ = true;
  if (panning_ && session_.hasPage()) {
    zoom_.panBy(at - lastAt_, pageArea().size());
    placeLayer();
  }
  lastAt_ = at;
}

void BoxPageFrame::mouseReleaseEvent(QMouseEvent* event) {
  if (!pressed_ || event->button() != Qt::LeftButton) return;
  pressed_ = false;
  if (panning_) {
    panning_ = false;
    return;
  }
  // A tap on the page: it becomes the keyboard's target, nothing selected.
  holder_.setWorkSpaceOn(true);
  holder_.clearSelection(QStringLiteral("buildMainContextFrame onTap()"));
  if (onTap) onTap();
}

void BoxPageFrame::wheelEvent(QWheelEvent* event) {
  if (!session_.hasPage()) return;
  // A wheel notch is 120 units: one forward zooms by 1.1, two by 1.21, and one back by about 0.91.
  const double steps = event->angleDelta().y() / 120.0;
  zoomAt(event->position(), std::pow(1.1, steps));
  event->accept();
}

void BoxPageFrame::enterEvent(QEnterEvent*) {
  if (!tixo::platform::isDesktop()) return;
  if (!holder_.workSpaceOn()) {
    keys_.pop();
    update();
  }
}

void BoxPageFrame::leaveEvent(QEvent*) {
  if (!tixo::platform::isDesktop()) return;
  // Select and transform mode keep the page as the keyboard's target while the pointer is
  // elsewhere.
  if (holder_.workSpaceOn() && !holder_.selectMode && !holder_.transformMode) {
    holder_.setWorkSpaceOn(false);
    keys_.pop();
    update();
  }
}

void BoxPageFrame::contextMenuEvent(QContextMenuEvent* event) {
  if (!session_.pdf().isOpen()) return;
  if (onContextMenu) onContextMenu(event->globalPos());
  event->accept();
}
