/*
 * Holds a sketch as a list of strokes, shows and edits it on a canvas that zooms and pans, and
 * draws the two pickers that set colour and width. Mouse and touch positions go through the
 * inverse view transform, so strokes are kept in picture coordinates and do not depend on widget
 * size, zoom or pan. The canvas and the PNG render share paintStrokes(), which needs a transparent
 * layer of its own because eraser strokes clear pixels. A stroke runs from begin() over extend()
 * to end(), or is taken back by dropCurrent(). The pickers change nothing in the canvas
 * themselves: they report through callbacks, and their setters only repaint.
 */
#include "box/answer/sketch_tools.h"

#include "foundation/clock.h"
#include "widgets/veko_icons.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTouchEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

// --- the drawing ---

void SketchDrawing::begin(QPointF at, QColor color, double width, bool erase) {
  // A stroke holds its first point from the start, so the painting code can rely on at least one.
  // A new stroke also empties the redo list, since the undone strokes no longer follow from the
  // drawing.
  strokes_.append(SketchStroke{{at}, color, width, erase});
  undone_.clear();
  drawing_ = true;
}

void SketchDrawing::extend(QPointF at) {
  if (!drawing_ || strokes_.isEmpty()) return;
  QList<QPointF>& points = strokes_.last().points;
  // Points closer than 0.5 picture units to the last kept one are skipped: after (10, 10), (10.3,
  // 10.3) is about 0.42 away and is left out. The distance is taken from the kept point, so a slow
  // movement still adds up.
  if (!points.isEmpty() && std::hypot(points.constLast().x() - at.x(), points.constLast().y() - at.y()) < 0.5)
    return;
  points.append(at);
}

void SketchDrawing::end() { drawing_ = false; }

// Takes back only a stroke still being drawn, and does not put it on the redo list; a finished
// stroke stays.
void SketchDrawing::dropCurrent() {
  if (drawing_ && !strokes_.isEmpty()) strokes_.removeLast();
  drawing_ = false;
}

// A pen stroke that was wiped over still counts, because erasing adds a stroke and removes none.
qsizetype SketchDrawing::drawnCount() const {
  return std::count_if(strokes_.cbegin(), strokes_.cend(), [](const SketchStroke& s) { return !s.erase; });
}

void SketchDrawing::undo() {
  if (strokes_.isEmpty()) return;
  // An undo in the middle of a stroke also ends it, so the pointer moves that follow do not extend
  // the stroke before it.
  drawing_ = false;
  undone_.append(strokes_.takeLast());
}

void SketchDrawing::redo() {
  if (undone_.isEmpty()) return;
  // Last undone, first back: after A, B, C and two undos, redo brings B and then C. Eraser strokes
  // take part like any other.
  strokes_.append(undone_.takeLast());
}

void SketchDrawing::clear() {
  strokes_.clear();
  // The redo list goes too, so a clear cannot be undone.
  undone_.clear();
  drawing_ = false;
}

void SketchDrawing::paintStrokes(QPainter& p) const {
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(Qt::NoBrush);
  for (const SketchStroke& s : strokes_) {
    // Strokes are replayed in order, so an eraser clears what was drawn before it and leaves later
    // strokes alone. Clear mode ignores the pen's colour; the black is only a filler.
    p.setCompositionMode(s.erase ? QPainter::CompositionMode_Clear : QPainter::CompositionMode_SourceOver);
    QPen pen(s.erase ? QColor(Qt::black) : s.color, s.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    // A tap leaves a single point, which makes no line; the round cap turns it into a dot of the
    // stroke's width.
    if (s.points.size() == 1) {
      p.drawPoint(s.points.constFirst());
      continue;
    }
    QPainterPath path(s.points.constFirst());
    for (qsizetype i = 1; i < s.points.size(); ++i) path.lineTo(s.points.at(i));
    p.drawPath(path);
  }
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

QImage SketchDrawing::render(const std::optional<QImage>& background, QSize size) const {
  // The same fallback as pictureSize(), which the strokes' coordinates were made with; the two
  // must agree or the strokes would land elsewhere on the picture.
  const QSize picture = background && !background->isNull() ? background->size() : QSize(256, 256);
  QImage layer(size, QImage::Format_ARGB32_Premultiplied);
  layer.fill(Qt::transparent);
  {
    QPainter p(&layer);
    // Maps picture coordinates to the output: an 800 x 600 picture rendered at 400 x 300 gives a
    // scale of 0.5, for positions and stroke widths alike.
    p.scale(double(size.width()) / picture.width(), double(size.height()) / picture.height());
    paintStrokes(p);
  }
  QImage out(size, QImage::Format_ARGB32_Premultiplied);
  out.fill(Qt::transparent);
  QPainter p(&out);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  if (background && !background->isNull()) p.drawImage(QRect(QPoint(0, 0), size), *background);
  p.drawImage(0, 0, layer);
  return out;
}

// --- the canvas ---

SketchCanvas::SketchCanvas(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_AcceptTouchEvents);
  setCursor(Qt::CrossCursor);
  setMouseTracking(false);
}

void SketchCanvas::setBackground(std::optional<QImage> image) {
  background_ = std::move(image);
  // A null image becomes no background, so elsewhere a set background_ can be taken for a real
  // picture. The strokes are kept.
  if (background_ && background_->isNull()) background_.reset();
  resetView();
}

QSize SketchCanvas::pictureSize() const { return background_ ? background_->size() : QSize(256, 256); }

void SketchCanvas::setMode(Mode mode) {
  if (mode_ == mode) return;
  mode_ = mode;
  setCursor(mode_ == Mode::none ? Qt::OpenHandCursor : Qt::CrossCursor);
  Q_EMIT changed();
}

void SketchCanvas::setColor(QColor color) {
  color_ = color;
  Q_EMIT changed();
}

void SketchCanvas::setStrokeWidth(double width) {
  strokeWidth_ = width;
  Q_EMIT changed();
}

void SketchCanvas::undo() {
  drawing_.undo();
  update();
  Q_EMIT changed();
}

void SketchCanvas::redo() {
  drawing_.redo();
  update();
  Q_EMIT changed();
}

void SketchCanvas::clear() {
  drawing_.clear();
  update();
  Q_EMIT changed();
}

// Centres the picture at its own proportions: 1000 x 500 in a 500 x 400 area is shown as 500 x 250
// at (0, 75).
QRectF SketchCanvas::fittedRect() const {
  const QSizeF picture = pictureSize();
  if (!background_) return QRectF(rect());  // without a picture the canvas fills the area
  const QSizeF shown = picture.scaled(QSizeF(size()), Qt::KeepAspectRatio);
  return QRectF(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
}

QTransform SketchCanvas::viewTransform() const {
  const QRectF fitted = fittedRect();
  const QSize picture = pictureSize();
  const double k = picture.width() > 0 ? fitted.width() / picture.width() : 1.0;
  const double ky = picture.height() > 0 ? fitted.height() / picture.height() : 1.0;
  QTransform t;
  // QTransform applies the last call first: fit scale, fit offset, zoom, pan. With the 1000 x 500
  // picture in a 500 x 400 area, the point (200, 100) goes to (100, 50), then (100, 125); zoom 2
  // makes it (200, 250) and a pan of (-50, -60) puts it at (150, 190).
  t.translate(pan_.x(), pan_.y());
  t.scale(zoom_, zoom_);
  t.translate(fitted.left(), fitted.top());
  t.scale(k, ky);
  return t;
}

QPointF SketchCanvas::toPicture(QPointF widgetPoint) const {
  return viewTransform().inverted().map(widgetPoint);
}

QPointF SketchCanvas::fromPicture(QPointF picturePoint) const { return viewTransform().map(picturePoint); }

void SketchCanvas::zoomAt(QPointF widgetPoint, double factor) {
  const double next = std::clamp(zoom_ * factor, kMinZoom, kMaxZoom);
  // At a zoom limit nothing moves; the pan is left alone as well. Otherwise, with the pointer at x
  // = 100, pan 0 and zoom going from 1 to 2, the pan becomes 100 - 100 * 2 = -100, and 100 * 2 -
  // 100 is 100 again. clampPan() may then shift it.
  if (next == zoom_) return;
  // Keep the point under the pointer where it is.
  pan_ = widgetPoint - (widgetPoint - pan_) * (next / zoom_);
  zoom_ = next;
  clampPan();
  update();
}

void SketchCanvas::resetView() {
  zoom_ = 1;
  pan_ = QPointF();
  update();
}

void SketchCanvas::clampPan() {
  // The zoomed content keeps covering the area.
  const double minX = width() - width() * zoom_;
  // A height of 400 at zoom 2 allows a pan from -400 to 0. The min with 0 keeps the range valid
  // for a zoom below 1, where the pan is held at 0.
  const double minY = height() - height() * zoom_;
  pan_.setX(std::clamp(pan_.x(), std::min(0.0, minX), 0.0));
  pan_.setY(std::clamp(pan_.y(), std::min(0.0, minY), 0.0));
}

void SketchCanvas::beginAt(QPointF widgetPoint) {
  const QRectF fitted = fittedRect();
  const double k = pictureSize().width() > 0 ? fitted.width() / pictureSize().width() : 1.0;
  // The width is turned into picture units by the fit scale, without the zoom: 2.5 on a picture
  // shown at half size is stored as 5. Zooming in therefore magnifies the stroke along with the
  // page.
  drawing_.begin(toPicture(widgetPoint), color_, strokeWidth_ / (k > 0 ? k : 1.0), mode_ == Mode::erase);
}

// Draws a whole stroke in one call with the current tool, through the same steps as the pointer
// handlers; without a tool it does nothing.
void SketchCanvas::drawStroke(const QList<QPointF>& widgetPoints) {
  if (widgetPoints.isEmpty() || mode_ == Mode::none) return;
  beginAt(widgetPoints.constFirst());
  for (qsizetype i = 1; i < widgetPoints.size(); ++i) drawing_.extend(toPicture(widgetPoints.at(i)));
  drawing_.end();
  update();
  Q_EMIT changed();
}

void SketchCanvas::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QTransform view = viewTransform();
  if (background_) {
    p.save();
    p.setTransform(view);
    p.drawImage(QPointF(0, 0), *background_);
    p.restore();
  }
  // Strokes on a layer of their own, so that erasing never clears the page.
  QImage layer(size(), QImage::Format_ARGB32_Premultiplied);
  layer.fill(Qt::transparent);
  {
    // This painter ends with its block, before the layer is drawn onto the widget.
    QPainter lp(&layer);
    lp.setTransform(view);
    drawing_.paintStrokes(lp);
  }
  p.drawImage(0, 0, layer);
}

void SketchCanvas::mousePressEvent(QMouseEvent* event) {
  lastPointer_ = event->position();
  if (event->button() == Qt::LeftButton && mode_ != Mode::none) {
    beginAt(event->position());
    update();
    return;
  }
  // The left button gets here only when no tool is on; the middle button pans with a tool on too.
  if (event->button() == Qt::LeftButton || event->button() == Qt::MiddleButton) {
    panning_ = true;
    setCursor(Qt::ClosedHandCursor);
  }
}

void SketchCanvas::mouseMoveEvent(QMouseEvent* event) {
  if (drawing_.isDrawing()) {
    drawing_.extend(toPicture(event->position()));
    update();
  } else if (panning_) {
    pan_ += event->position() - lastPointer_;
    clampPan();
    update();
  }
  lastPointer_ = event->position();
}

void SketchCanvas::mouseReleaseEvent(QMouseEvent* event) {
  if (drawing_.isDrawing() && event->button() == Qt::LeftButton) {
    // The release position is added before the stroke closes, so a quick movement does not end
    // short. The changed signal waits until here, when the stroke is complete.
    drawing_.extend(toPicture(event->position()));
    drawing_.end();
    update();
    Q_EMIT changed();
  }
  if (panning_) {
    panning_ = false;
    setCursor(mode_ == Mode::none ? Qt::OpenHandCursor : Qt::CrossCursor);
  }
}

void SketchCanvas::wheelEvent(QWheelEvent* event) {
  // One wheel notch is 120, so each notch zooms by 1.2 and two by 1.44; a notch back divides by
  // 1.2. Purely sideways scrolling gives 0 and is left alone.
  const double steps = event->angleDelta().y() / 120.0;
  if (steps == 0) return;
  zoomAt(event->position(), std::pow(1.2, steps));
  event->accept();
}

bool SketchCanvas::event(QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::TouchBegin && type != QEvent::TouchUpdate && type != QEvent::TouchEnd &&
      type != QEvent::TouchCancel)
    return QWidget::event(event);
  auto* touch = static_cast<QTouchEvent*>(event);
  const QList<QEventPoint>& points = touch->points();
  if (type == QEvent::TouchBegin) {
    firstTouchMs_ = tixo::clock::monotonicMs();
    twoPointer_ = false;
    if (!points.isEmpty() && mode_ != Mode::none) beginAt(points.constFirst().position());
  } else if (type == QEvent::TouchUpdate) {
    // A second finger that comes later than the time window starts no pinch; the first finger goes
    // on with its stroke.
    if (points.size() >= 2 && !twoPointer_ &&
        tixo::clock::monotonicMs() - firstTouchMs_ <= kTwoPointerWindowMs) {
      // The second finger came with the first: pan and zoom; what the first
      // drew meanwhile is dropped.
      drawing_.dropCurrent();
      twoPointer_ = true;
      const QPointF a = points.at(0).position();
      const QPointF b = points.at(1).position();
      // The lower bound of 1 keeps the division by this distance valid when both fingers are
      // reported at the same place.
      pinchStartDistance_ = std::max(1.0, std::hypot(a.x() - b.x(), a.y() - b.y()));
      pinchStartZoom_ = zoom_;
      lastPointer_ = (a + b) / 2;
    } else if (twoPointer_ && points.size() >= 2) {
      const QPointF a = points.at(0).position();
      const QPointF b = points.at(1).position();
      const QPointF middle = (a + b) / 2;
      pan_ += middle - lastPointer_;
      lastPointer_ = middle;
      const double distance = std::max(1.0, std::hypot(a.x() - b.x(), a.y() - b.y()));
      // zoomAt() takes a factor on the current zoom, so the wanted zoom is divided by it: a pinch
      // from 100 to 150 started at zoom 2 aims for 3, and at a current 2.5 the factor is 1.2.
      // Measuring from the start of the pinch avoids summing rounding errors.
      zoomAt(middle, pinchStartZoom_ * distance / pinchStartDistance_ / zoom_);
      clampPan();
    } else if (!twoPointer_ && drawing_.isDrawing() && !points.isEmpty()) {
      drawing_.extend(toPicture(points.constFirst().position()));
    }
    update();
  } else {
    // Lifting the finger keeps the stroke, a cancelled touch removes it. After a pinch no stroke
    // is open, so nothing is signalled.
    if (drawing_.isDrawing()) {
      if (type == QEvent::TouchCancel) {
        drawing_.dropCurrent();
      } else {
        drawing_.end();
      }
      Q_EMIT changed();
    }
    twoPointer_ = false;
    update();
  }
  // An accepted touch is not turned into mouse events by Qt, which would draw the same stroke a
  // second time.
  event->accept();
  return true;
}

// --- the pickers ---

namespace {

void paintPanel(QPainter& p, const QRectF& r) {
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  QColor ground(0xE0, 0xE0, 0xE0);
  ground.setAlphaF(0.5f);
  p.setBrush(ground);
  p.drawRoundedRect(r, 50, 50);
}

}  // namespace

const QList<double>& StrokeWidthSelector::strokeWidths() {
  static const QList<double> widths{1.0, 2.5, 5.0, 10.0, 15.0};
  return widths;
}

StrokeWidthSelector::StrokeWidthSelector(std::function<void(double)> onStrokeWidthChanged,
                                         std::function<void()> onRedo, std::function<void()> onUndo,
                                         double selectedStrokeWidth, QWidget* parent)
    : QWidget(parent),
      onWidth_(std::move(onStrokeWidthChanged)),
      onRedo_(std::move(onRedo)),
      onUndo_(std::move(onUndo)),
      selected_(selectedStrokeWidth) {
  setFixedSize(kWidth, 40);
  setCursor(Qt::PointingHandCursor);
}

// Only repaints and does not call onWidth_, so showing the canvas's width here cannot loop back
// into the canvas.
void StrokeWidthSelector::setSelectedStrokeWidth(double width) {
  selected_ = width;
  update();
}

QList<QRectF> StrokeWidthSelector::targets() const {
  // Five circles of 26, a gap of 5, two buttons of 30 with a gap of 5,
  // spread with equal space between them inside a padding of 5.
  const double inner = width() - 10;
  // The sizes add up to 200. At a width of 290 the inner 280 leaves 80 for 8 spaces, 10 each:
  // circles at 5, 41, 77, 113 and 149, buttons at 200 and 255. The two gaps are skipped in the
  // result, which painting and clicking index as five widths, undo, redo.
  const QList<double> sizes{26, 26, 26, 26, 26, 5, 30, 5, 30};
  double fixed = 0;
  for (double s : sizes) fixed += s;
  const double space = std::max(0.0, (inner - fixed) / double(sizes.size() - 1));
  QList<QRectF> out;
  double x = 5;
  for (qsizetype i = 0; i < sizes.size(); ++i) {
    const double s = sizes.at(i);
    if (i != 5 && i != 7) out << QRectF(x, (height() - s) / 2, s, s);
    x += s + space;
  }
  return out;
}

void StrokeWidthSelector::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paintPanel(p, QRectF(rect()));
  const QList<QRectF> t = targets();
  const QList<double>& widths = strokeWidths();
  for (qsizetype i = 0; i < widths.size(); ++i) {
    const double w = widths.at(i);
    // An exact comparison is enough for a width picked from this list; any other width leaves
    // every ring unmarked.
    const bool chosen = w == selected_;
    const double ring = ringDiameter(w);
    const double pen = chosen ? 3 : 2;
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(chosen ? QColor(Qt::white) : QColor(0x50, 0x50, 0x50), pen));
    // The ring is drawn outside its circle.
    const double r = ring / 2 + pen / 2;
    p.drawEllipse(t.at(i).center(), r, r);
  }
  const QStringList icons{QStringLiteral("answer_undo"), QStringLiteral("answer_redo")};
  for (int k = 0; k < 2; ++k) {
    const QRectF b = t.at(widths.size() + k);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(b);
    const QPixmap icon = VekoIcons::tinted(icons.at(k), Qt::white, QSize(18, 18));
    p.drawPixmap(QPointF(b.center().x() - 9, b.center().y() - 9), icon);
  }
}

void StrokeWidthSelector::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QList<QRectF> t = targets();
  const QList<double>& widths = strokeWidths();
  for (qsizetype i = 0; i < t.size(); ++i) {
    // The target grows by 3 on each side, so a 26 circle reacts over 32. The first hit wins and
    // ends the search.
    if (!t.at(i).adjusted(-3, -3, 3, 3).contains(event->position())) continue;
    if (i < widths.size()) {
      if (onWidth_) onWidth_(widths.at(i));
    } else if (i == widths.size()) {
      if (onUndo_) onUndo_();
    } else if (onRedo_) {
      onRedo_();
    }
    return;
  }
}

const QList<QColor>& ColorAndDrawingModeSelector::colors() {
  static const QList<QColor> list{QColor(0xFF000000u), QColor(0xFFF44336u), QColor(0xFFFFC107u),
                                  QColor(0xFF4CAF50u), QColor(0xFF2196F3u), QColor(0xFFFFFFFFu)};
  return list;
}

ColorAndDrawingModeSelector::ColorAndDrawingModeSelector(std::function<void(QColor)> onColorChanged,
                                                         QColor selectedColor, QWidget* parent)
    : QWidget(parent), onColor_(std::move(onColorChanged)), selected_(selectedColor) {
  setFixedSize(kWidthPerColor * int(colors().size()), 40);
  setCursor(Qt::PointingHandCursor);
}

void ColorAndDrawingModeSelector::setSelectedColor(QColor color) {
  selected_ = color;
  update();
}

// Each dot has half a space on either side. At a width of 250, six dots of 24 leave 240 - 144 =
// 96, so 16 each: the first starts at 13, the next at 53, and the last ends at 237, 13 short of
// the edge.
QList<QRectF> ColorAndDrawingModeSelector::targets() const {
  // The dots spread with equal space around them inside a padding of 5.
  const double inner = width() - 10;
  const double n = double(colors().size());
  const double space = std::max(0.0, (inner - 24 * n) / n);
  QList<QRectF> out;
  for (qsizetype i = 0; i < colors().size(); ++i)
    out << QRectF(5 + space / 2 + double(i) * (24 + space), (height() - 24) / 2.0, 24, 24);
  return out;
}

void ColorAndDrawingModeSelector::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paintPanel(p, QRectF(rect()));
  const QList<QRectF> t = targets();
  for (qsizetype i = 0; i < t.size(); ++i) {
    const QColor c = colors().at(i);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(t.at(i));
    // rgb() compares the colour values alone; QColor's own comparison would also look at alpha and
    // the colour model.
    if (c.rgb() == selected_.rgb()) {
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(Qt::white, 3));
      // Half of the 3 wide pen, so the ring's inner edge meets the dot's rim and covers none of
      // its colour.
      p.drawEllipse(t.at(i).adjusted(-1.5, -1.5, 1.5, 1.5));
    }
  }
}

void ColorAndDrawingModeSelector::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QList<QRectF> t = targets();
  for (qsizetype i = 0; i < t.size(); ++i) {
    // Uses the same rectangles as the painting, grown by 4, and their order is that of colors(),
    // so the index picks the colour.
    if (t.at(i).adjusted(-4, -4, 4, 4).contains(event->position())) {
      if (onColor_) onColor_(colors().at(i));
      return;
    }
  }
}
