#pragma once
// The page area of the box edit and form write views: the shown page of the
// background PDF fitted into the area at the 1280-unit scale, the page item
// layer over it, zoom (0.2 to 20, the mouse wheel, around the pointer) and
// pan (a drag on the page outside the items), a border that shows whether
// the page is the keyboard's target, and the placeholder of a box without
// background.
//
// The fit is computed again only when the area's size or the page changes
// (or by fitTPDFView, which also resets the zoom). The page is rendered
// 2048 pixels wide once per page; zooming scales that image. Taps and
// secondary clicks on the page that no item takes go to the view through
// onTap and onContextMenu.

#include "box/editor/box_page_geometry.h"
#include "box/editor/view/movable_box_screen.h"

#include <QImage>
#include <QWidget>

#include <functional>

class BOX_INTERFACE_PROVIDER;
class BoxEditSession;
class KEY_INTERFACE_PROVIDER;

class BoxPageFrame : public QWidget {
  Q_OBJECT
 public:
  static constexpr QRgb kEditingBorder = 0xFF1E88E5;
  static constexpr QRgb kPreviewBorder = 0xFF505050;
  static constexpr int kBorderWidth = 2;

  BoxPageFrame(BoxEditSession& session, BOX_INTERFACE_PROVIDER& holder, KEY_INTERFACE_PROVIDER& keys,
               MovableBoxScreen::Options layerOptions, QWidget* parent = nullptr);

  MovableBoxScreen* layer() const { return layer_; }
  const tixo::box::box_page::PageFit& fit() const { return fit_; }
  const tixo::box::box_page::ZoomPan& zoomPan() const { return zoom_; }
  // How many times the fit was computed (a size change computes it once).
  int fitCount() const { return fits_; }
  // The area the page is fitted into (inside the border).
  QRectF pageArea() const;

  // Back to no zoom, and the fit again.
  void fitTPDFView();
  // Zooms by the factor around a point of the frame.
  void zoomAt(QPointF at, double factor);
  // Follows the session after it changed (page, document, modes).
  void sync();

  std::function<void()> onTap;
  std::function<void(QPoint globalPosition)> onContextMenu;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void refit(bool force);
  void placeLayer();
  void pageRendered(int page);
  void documentChanged();

  BoxEditSession& session_;
  BOX_INTERFACE_PROVIDER& holder_;
  KEY_INTERFACE_PROVIDER& keys_;
  MovableBoxScreen* layer_ = nullptr;
  tixo::box::box_page::PageFit fit_;
  tixo::box::box_page::ZoomPan zoom_;
  QSizeF lastArea_{-1, -1};
  QSizeF lastPage_;
  int renderedPage_ = 0;
  int requestedPage_ = 0;
  QImage pageImage_;
  QImage shownPage_;  // pageImage_ at its shown size
  qint64 shownPageOf_ = 0;
  int fits_ = 0;
  bool pressed_ = false;
  bool panning_ = false;
  QPointF pressAt_;
  QPointF lastAt_;
};
