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
// in points; items are placed at pageOffset + position x scale. The item
// controls are made again when the page, the modes or the page's items
// change, and follow their records between.

#include "box/answer/box_response_rules.h"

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
  const box_response::PageFit& fit() const { return fit_; }
  const Modes& modes() const { return modes_; }
  const QList<BoxInputItem_static*>& controls() const { return controls_; }
  // The page and its items as shown, cropped to the page (the sketch
  // layer's background); a null image without a page.
  QImage capturePage(QSize size) const;

 Q_SIGNALS:
  // A tap on the page outside any item.
  void pageTapped();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void refit();
  void rebuildControls();
  void onHolderChanged();
  QList<std::int64_t> pageIndexes() const;

  QImage picture_;
  QSizeF points_;
  int page_ = 0;
  Modes modes_;
  std::optional<QImage> sketch_;
  box_response::PageFit fit_;
  QList<BoxInputItem_static*> controls_;
  QList<std::int64_t> shownIndexes_;
};
