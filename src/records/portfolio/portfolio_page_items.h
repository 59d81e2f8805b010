#pragma once
// MovableBoxScreen of the portfolio page: the layer over the one shown page
// of a response, with one BoxInputItem_static per top-level item of that
// page (in the order of the box holder's item list) and, over them, the
// saved sketch image of the page. It only shows: nothing on it is moved,
// selected, edited or approved, and pointer events pass to the page beneath.
//
// It follows BOX_INTERFACE_PROVIDER: every notification rebuilds the item
// views. While the holder's preview flag is off no items show; while its
// capturing flag is on the sketch is hidden. The sketch is drawn over the
// shown page's rectangle, scaled to fit with its proportions kept; while it
// loads, or when it cannot be loaded, the rectangle stays empty.

#include "box/model/movable_box_model.h"
#include "widgets/profile_thumbnail_loader.h"

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QWidget>

namespace tixo::records::portfolio {

class BoxInputItem_static;

struct PageItemsOptions {
  int pageNumber = -1;  // 1-based; -1: no page
  QPointF pageOffset;   // the shown page's top-left corner in the layer
  double scale = 1;     // shown page width / 1280
  QSizeF pageSize;      // the shown page's size
  bool isReviewMode = false;
  QString sketchUrl;  // empty: no sketch
};

class MovableBoxScreen : public QWidget {
  Q_OBJECT
 public:
  using Options = PageItemsOptions;

  explicit MovableBoxScreen(Options options, QWidget* parent = nullptr);
  ~MovableBoxScreen() override;

  void setOptions(Options options);
  const Options& options() const { return options_; }

  // The items the page lists: top-level, of the shown page, in list order
  // (whatever the preview flag).
  QList<MovableBoxDataPtr> listedItems() const;
  // The item views shown now (none while the preview flag is off).
  const QList<BoxInputItem_static*>& itemViews() const { return views_; }
  // Whether the sketch layer is shown (an address, not capturing).
  bool showsSketch() const;
  // The sketch's rectangle in the layer (the shown page's rectangle).
  QRectF sketchRect() const;
  QWidget* sketchLayer() const { return sketchLayer_; }
  tixo::widgets::NetworkPicture* sketchPicture() const { return sketch_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuild();

  Options options_;
  QList<BoxInputItem_static*> views_;
  QWidget* sketchLayer_ = nullptr;
  QPointer<tixo::widgets::NetworkPicture> sketch_;
};

}  // namespace tixo::records::portfolio
