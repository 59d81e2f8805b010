#pragma once
// The drawing tools of the sketch layer: the free-hand drawing with its
// undo and redo (SketchDrawing), the canvas that shows it over the page
// picture and takes the pointer (SketchCanvas), and the two pickers that
// sit over it: the stroke widths with the undo and redo buttons
// (StrokeWidthSelector) and the colours (ColorAndDrawingModeSelector).
//
// Strokes are kept in the page picture's pixels, so the rendering at the
// picture's size (what a saved sketch uploads) is exact whatever the zoom
// or the window size the strokes were drawn at; a stroke's width is given
// in screen units at zoom 1 and converted when the stroke starts. Erasing
// is a stroke too: it clears the strokes under it (never the page), and
// undo takes it back like any other.

#include "box/editor/box_painting_provider.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QTransform>
#include <QWidget>

#include <functional>
#include <optional>

// --- the drawing ---

struct SketchStroke {
  QList<QPointF> points;  // picture pixels
  QColor color;
  double width = 2.5;  // picture pixels
  bool erase = false;
};

class SketchDrawing {
 public:
  void begin(QPointF at, QColor color, double width, bool erase);
  void extend(QPointF at);
  // Ends the stroke being drawn (kept) or drops it (a second finger came).
  void end();
  void dropCurrent();
  bool isDrawing() const { return drawing_; }

  // Every stroke, erasers included, in drawing order.
  const QList<SketchStroke>& strokes() const { return strokes_; }
  // The drawn strokes that are not erasers.
  qsizetype drawnCount() const;
  bool isEmpty() const { return strokes_.isEmpty(); }
  bool canUndo() const { return !strokes_.isEmpty(); }
  bool canRedo() const { return !undone_.isEmpty(); }
  void undo();
  void redo();
  // Removes every stroke (redo cannot bring them back).
  void clear();

  // The strokes over the picture (or a transparent ground of that size
  // without one), at the given size.
  QImage render(const std::optional<QImage>& background, QSize size) const;
  // The strokes alone, drawn at the given scale from picture pixels.
  void paintStrokes(QPainter& p) const;

 private:
  QList<SketchStroke> strokes_;
  QList<SketchStroke> undone_;
  bool drawing_ = false;
};

// --- the canvas ---

class SketchCanvas : public QWidget {
  Q_OBJECT
 public:
  using Mode = tixo::box::box_painter::FreeStyleMode;
  static constexpr double kMinZoom = 1.0;
  static constexpr double kMaxZoom = 20.0;

  explicit SketchCanvas(QWidget* parent = nullptr);

  SketchDrawing& drawing() { return drawing_; }
  const SketchDrawing& drawing() const { return drawing_; }
  // The page picture under the strokes (none: a transparent 256 x 256
  // ground); the canvas keeps its proportions, centred.
  void setBackground(std::optional<QImage> image);
  const std::optional<QImage>& background() const { return background_; }
  QSize pictureSize() const;

  Mode mode() const { return mode_; }
  void setMode(Mode mode);
  QColor color() const { return color_; }
  void setColor(QColor color);
  double strokeWidth() const { return strokeWidth_; }
  void setStrokeWidth(double width);

  void undo();
  void redo();
  void clear();

  // The zoom and pan (1 to 20 times); the identity shows the whole picture.
  double zoom() const { return zoom_; }
  QPointF pan() const { return pan_; }
  void zoomAt(QPointF widgetPoint, double factor);
  void resetView();

  // Where the picture lies in the widget at zoom 1.
  QRectF fittedRect() const;
  // A widget point in picture pixels, and back.
  QPointF toPicture(QPointF widgetPoint) const;
  QPointF fromPicture(QPointF picturePoint) const;

  // A drawn stroke from widget points (tests and tablets).
  void drawStroke(const QList<QPointF>& widgetPoints);

 Q_SIGNALS:
  void changed();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QTransform viewTransform() const;
  void beginAt(QPointF widgetPoint);
  void clampPan();

  SketchDrawing drawing_;
  std::optional<QImage> background_;
  Mode mode_ = Mode::draw;
  QColor color_ = QColor(0xFF, 0x00, 0x00);
  double strokeWidth_ = 2.5;
  double zoom_ = 1;
  QPointF pan_;
  bool panning_ = false;
  QPointF lastPointer_;
  // Two fingers within this window of each other pan and zoom instead of
  // drawing: what the first drew meanwhile is dropped.
  static constexpr qint64 kTwoPointerWindowMs = 133;
  qint64 firstTouchMs_ = -1;
  bool twoPointer_ = false;
  double pinchStartDistance_ = 0;
  double pinchStartZoom_ = 1;
};

// --- the pickers ---

class StrokeWidthSelector : public QWidget {
  Q_OBJECT
 public:
  static const QList<double>& strokeWidths();  // 1.0, 2.5, 5.0, 10.0, 15.0
  static constexpr int kWidth = 280;

  StrokeWidthSelector(std::function<void(double)> onStrokeWidthChanged, std::function<void()> onRedo,
                      std::function<void()> onUndo, double selectedStrokeWidth, QWidget* parent = nullptr);
  void setSelectedStrokeWidth(double width);
  double selectedStrokeWidth() const { return selected_; }
  // The ring's diameter of a width: width + 5.
  static double ringDiameter(double width) { return 2.0 / 3.0 * 1.5 * width + 5; }
  // Where each tap target lies (widths, then undo, then redo).
  QList<QRectF> targets() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::function<void(double)> onWidth_;
  std::function<void()> onRedo_;
  std::function<void()> onUndo_;
  double selected_;
};

class ColorAndDrawingModeSelector : public QWidget {
  Q_OBJECT
 public:
  // Black, red, amber, green, blue and white of the Material palette.
  static const QList<QColor>& colors();
  static constexpr int kWidthPerColor = 40;

  ColorAndDrawingModeSelector(std::function<void(QColor)> onColorChanged, QColor selectedColor,
                              QWidget* parent = nullptr);
  void setSelectedColor(QColor color);
  QList<QRectF> targets() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::function<void(QColor)> onColor_;
  QColor selected_;
};
