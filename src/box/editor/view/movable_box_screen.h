#pragma once
// The page item layer of the box screens (MovableBoxScreen): it lies over
// the one shown page of a box document and shows that page's items, as
// movable layout frames while the box holder is not in preview mode and as
// fill-in items (BoxInputItem_static) in preview mode, the name tags over
// radio and approval groups, the selection frame (SelectionShape) and an
// optional sketch image. With isApprovalFlag it shows only the page's
// approval items, as fill-in items.
//
// The movable items are light: one widget paints them all (no widget per
// item) and takes their pointer input itself, so a page with a few hundred
// items redraws in one pass while one is dragged. What a movable item does
// with the pointer:
//   tap              select it alone, or with Shift add or remove it
//   drag             move it and the rest of the selection, clamped to the
//                    page (a child to its container); Control locks the axis
//                    the pointer moved further along; Shift alone copies the
//                    selection once and drags the copies
//   bars and grip    resize (at least 24 units; the bottom bar to 10)
//   the two icons    delete the item, or copy it beside itself
// Each gesture ends with one undo entry ("MOVE_INPUT_ITEM", the resize codes,
// "DELETE_INPUT_ITEM"; a copy by the icon records none).
//
// Input the layer does not take (empty page, no item) passes to its parent,
// the page frame, which handles taps, menus, zoom and pan.
//
// Coordinates: the layer's own pixels. The host gives the shown page's
// top-left corner, its size and the scale (shown page width / 1280, zoom
// included); an item is drawn at offset + (px, py) * scale.

#include "box/model/movable_box_model.h"
#include "state/box_interface_provider.h"

#include <QHash>
#include <QImage>
#include <QPainterPath>
#include <QPointer>
#include <QStaticText>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

class BoxInputItem_static;
class KEY_INTERFACE_PROVIDER;
namespace tixo::widgets {
class NetworkPicture;
}

// The corner marker: the filled right triangle over the lower-right half of
// its area, its right angle in the bottom-right corner.
class StarPainter {
 public:
  explicit StarPainter(QColor color) : color(color) {}
  // The closed polygon (w, 0), (0, h), (w, h) of a w x h area.
  static QPainterPath path(QSizeF size);
  void paint(QPainter& painter, QRectF area) const;
  QColor color;
};

// The resize grip as a widget of its own (width, height, colour).
class TriangleWidget : public QWidget {
  Q_OBJECT
 public:
  TriangleWidget(double width, double height, QColor color, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor color_;
};

// The transparent frame over the page that catches the drag of a rectangle
// selection (select mode) or of a transform of the selection (transform
// mode). It takes input only where it has an area: all of the shown page
// while a mode is on, nothing when idle.
class SelectionShape : public QWidget {
  Q_OBJECT
 public:
  SelectionShape(BOX_INTERFACE_PROVIDER& holder, QWidget* parent);

  void setPage(QPointF offset, QSizeF pageSize, double scale);
  // The finished cage in page units.
  std::function<void(QPointF origin, double width, double height)> onCage;

  QPointF dragStart() const { return start_; }
  QPointF extent() const { return extent_; }
  QPointF factors() const { return factors_; }
  bool isDragging() const { return dragging_; }
  // The frame in the layer's coordinates (its top-left at the page corner
  // plus the drag start, the extent made positive).
  QRectF frameRect() const;
  // Spreads the frame over the page while a mode is on and no drag runs.
  void checkSelectMode();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QRectF labelRect() const;
  void placeSelf();
  void endDrag();

  BOX_INTERFACE_PROVIDER& holder_;
  QPointF offset_;
  QSizeF pageSize_;
  double scale_ = 1;
  QPointF start_;
  QPointF extent_;
  QPointF factors_{1, 1};
  bool dragging_ = false;
  bool pressed_ = false;
};

struct MovableBoxScreenOptions {
  bool isApprovalFlag = false;
  bool isEditable = true;
  bool isFormWritingMode = false;
  bool isResponseEditMode = false;
  bool isReviewMode = false;
  QString sketchUrl;
};

class MovableBoxScreen : public QWidget {
  Q_OBJECT
 public:
  using Options = MovableBoxScreenOptions;

  // Undo codes of the gestures.
  static inline const QString kMoveUndoCode = QStringLiteral("MOVE_INPUT_ITEM");
  static inline const QString kWidthUndoCode = QStringLiteral("WIDTH_UPDATE_INPUT_ITEM");
  static inline const QString kHeightUndoCode = QStringLiteral("HEIGHT_UPDATE_INPUT_ITEM");
  static inline const QString kSizeUndoCode = QStringLiteral("SIZE_UPDATE_INPUT_ITEM");
  static inline const QString kDeleteUndoCode = QStringLiteral("DELETE_INPUT_ITEM");
  static inline const QString kTransformUndoCode = QStringLiteral("TRANSFROM_EDIT_INPUT_ITEM");

  MovableBoxScreen(BOX_INTERFACE_PROVIDER& holder, KEY_INTERFACE_PROVIDER& keys, Options options = {},
                   QWidget* parent = nullptr);
  ~MovableBoxScreen() override;

  // The page shown (-1: none), its corner, the scale and its shown size.
  void setPage(int pageNumber, QPointF pageOffset, double scale, QSizeF pageSize);
  // The shown page as an image, for the frosted look of unselected items
  // (drawn blurred under them); null draws them without.
  void setBackdrop(const QImage& page);
  void setOptions(Options options);

  int pageNumber() const { return page_; }
  QPointF pageOffset() const { return offset_; }
  double scale() const { return scale_; }
  QSizeF pageSize() const { return pageSize_; }
  const Options& options() const { return options_; }

  // Where an item is shown (a child inside its container), in the layer.
  QRectF itemRect(const MovableBoxData& item) const;
  // The items listed on the page now (top-level, in list order).
  QList<MovableBoxDataPtr> listedItems() const;
  SelectionShape* selectionShape() const { return shape_; }
  // The fill-in items of preview mode or the approval layer.
  const QList<BoxInputItem_static*>& staticItems() const { return statics_; }
  // Whether a point of the layer lies on a movable item.
  bool hitsItem(QPointF point) const;
  // How many paint passes ran, and how many of them drew the items nobody
  // works on again (the benchmark reads them).
  int paintCount() const { return paints_; }
  int stillRenderCount() const { return stillRenders_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  enum class Part { none, body, rightBar, bottomBar, grip, deleteIcon, copyIcon };
  struct Hit {
    Part part = Part::none;
    std::int64_t index = -1;
  };
  struct Gesture {
    Hit hit;
    QPointF press;  // where the button went down
    QPointF last;   // the previous pointer position
    bool dragging = false;
    bool started = false;  // the drag start ran (a start point is set)
    bool copied = false;
  };

  void holderChanged();
  void syncStructure();
  bool showsMovable() const;
  Hit hitTest(QPointF point) const;
  Hit hitItem(const MovableBoxDataPtr& item, QRectF rect, QPointF point, bool child) const;
  QRectF childBound(const MovableBoxData& child) const;
  QSizeF boundOf(const MovableBoxData& item) const;

  void tapItem(std::int64_t index);
  void startItemDrag(Gesture& g, QPointF pointer);
  void dragItem(Gesture& g, QPointF pointer, QPointF delta);
  void endItemDrag(Gesture& g);
  void resizeItem(Gesture& g, QPointF delta);
  void endResize(Gesture& g);

  void paintItem(QPainter& p, const MovableBoxData& item, QRectF rect, bool child);
  // Selected, focused, dragged, or the container of such an item.
  bool isActive(const MovableBoxData& item) const;
  void paintTag(QPainter& p, const MovableBoxData& item, QRectF rect);
  void paintLabel(QPainter& p, const QString& text, QRectF rect, double pixelSize, int weight,
                  Qt::Alignment align);
  const QStaticText& staticText(const QString& text, double pixelSize, int weight, double width);
  const QFont& fontOf(double pixelSize, int weight);

  BOX_INTERFACE_PROVIDER& holder_;
  KEY_INTERFACE_PROVIDER& keys_;
  Options options_;
  int page_ = -1;
  QPointF offset_;
  double scale_ = 1;
  QSizeF pageSize_;
  QImage backdrop_;
  SelectionShape* shape_ = nullptr;
  QList<BoxInputItem_static*> statics_;
  QString staticsKey_;
  std::optional<Gesture> gesture_;
  QHash<QString, QStaticText> texts_;
  QHash<qint64, QFont> fonts_;
  // The children of each container, built once per paint.
  QHash<std::int64_t, QList<const MovableBoxData*>> paintChildren_;
  QPointer<tixo::widgets::NetworkPicture> sketch_;
  int paints_ = 0;
  int stillRenders_ = 0;
  QImage stillPicture_;
  size_t stillKey_ = 0;
};
