#pragma once
// BoxAnswerPageView: one page of a box with its fill-in items over it: the
// page picture fitted into the view (centred, proportions kept, the spare
// room in the backdrop colour), one BoxInputItem_static per top-level item
// of the page from BOX_INTERFACE_PROVIDER's item list, and over them the
// shown sketch picture. The fill-in screen shows it in its page area; the
// check screen can show a stored answer the same way once the answer's
// values are in the holder's items (box_response_values.h).
//
// The fit is box_response::fitPage of the view's size and the page's size
// in points; the zoom and pan (PageZoom: the wheel about the pointer, a drag
// on the page outside the items) then map page and items together, so
// items are placed at the zoomed offset + position x scale x zoom and their
// records never move. The item controls are made again when the page, the
// modes or the page's items change, follow their records between, and are
// only moved and scaled by a zoom, a pan or a resize (a field being typed
// in keeps its text and focus). A page change starts from the fitted page.
//
// BoxPageArea is the page area around it: a 2-wide border that shows
// whether the page is the keyboard's target (box_response::workspaceBorder),
// and on the desktop the pointer entering or leaving it turns workSpaceOn
// on or off and forgets the held keys.

#include "box/answer/box_response_rules.h"
#include "box/answer/page_zoom.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QSizeF>
#include <QWidget>

#include <optional>

class BoxInputItem_static;

class BoxAnswerPageView : public QWidget {
  Q_OBJECT
 public:
  struct Modes {
    bool isEditable = false;
    bool isResponseEditMode = false;
    bool isReviewMode = false;
    bool operator==(const Modes&) const = default;
  };

  explicit BoxAnswerPageView(QWidget* parent = nullptr);

  // The page picture, its size in points and its number (1-based); a null
  // picture shows the backdrop alone.
  void setPage(QImage picture, QSizeF points, int pageNumber);
  void setModes(Modes modes);
  // The sketch picture drawn over the page (none: no sketch).
  void setSketch(std::optional<QImage> picture);

  int pageNumber() const { return page_; }
  const tixo::box::box_response::PageFit& fit() const { return fit_; }
  // The page as shown now: the fit, then the zoom and pan.
  QRectF shownPage() const;
  const tixo::box::box_answer::PageZoom& zoom() const { return zoom_; }
  // Zooms by the factor about a point of the view (the wheel's way).
  void zoomAt(QPointF at, double factor);
  // Back to the fitted page, no zoom and no pan (the page buttons).
  void fitTPDFView();
  const Modes& modes() const { return modes_; }
  const QList<BoxInputItem_static*>& controls() const { return controls_; }
  // The page and its items at the fit (whatever the zoom), cropped to the
  // page (the sketch layer's background); a null image without a page.
  QImage capturePage(QSize size) const;

 Q_SIGNALS:
  // A tap on the page outside any item.
  void pageTapped();
  // The end of a zoom or pan gesture.
  void interactionEnded();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void refit();
  void rebuildControls();
  void placeControls();
  QImage renderPage(QSize size);
  void onHolderChanged();
  QList<std::int64_t> pageIndexes() const;

  QImage picture_;
  QImage scaled_;  // picture_ at its shown size, while smaller than rendered
  qint64 scaledOf_ = 0;
  bool capturing_ = false;
  QSizeF points_;
  int page_ = 0;
  Modes modes_;
  std::optional<QImage> sketch_;
  tixo::box::box_response::PageFit fit_;
  tixo::box::box_answer::PageZoom zoom_;
  QList<BoxInputItem_static*> controls_;
  QList<std::int64_t> shownIndexes_;
};

class BoxPageArea : public QWidget {
  Q_OBJECT
 public:
  // content: the page view or the placeholder, inside the border.
  explicit BoxPageArea(QWidget* content, QWidget* parent = nullptr);
  QWidget* content() const { return content_; }
  // Whether a page is loaded (the border shows only then).
  void setPageLoaded(bool loaded);
  QColor borderColor() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void takeWorkspace(bool on);
  QWidget* content_;
  bool pageLoaded_ = false;
};
