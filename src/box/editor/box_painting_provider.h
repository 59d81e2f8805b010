#pragma once
// BOX_PAINTING_PROVIDER: the settings of the free-hand drawing canvas on
// which reviewers draw sketches over a captured page image (the answering,
// review and portfolio screens), its shape paint and the page image under
// the sketch. The sketches themselves live in the answers and in the editor
// holder's sketch list, not here.
//
// The canvas widget is built with the sketch screens; PainterController is
// the part of it this holder owns: the settings the canvas is driven with,
// its drawables and its background. One process-wide instance; initialize()
// gives it a new controller with the sketch defaults (the start-up runs it
// when it registers the holder).

#include <QColor>
#include <QImage>
#include <QList>
#include <QObject>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tixo::box::box_painter {

// A paint: how a shape's outline or fill is drawn.
struct Paint {
  bool antiAlias = true;
  QColor color = Qt::black;
  enum class Style { fill, stroke } style = Style::fill;
  double strokeWidth = 0.0;
  Qt::PenCapStyle cap = Qt::FlatCap;
};

struct TextSettings {
  QColor color = Qt::black;
  double fontSize = 14;
  int weight = 400;
  bool hasFocusNode = false;  // the text tool has an input focus of its own
};

struct ShapeSettings {
  bool drawOnce = true;  // a drawn shape ends the shape tool
  Paint paint;
  bool hasTemplate = false;  // no shape chosen yet
};

enum class FreeStyleMode { none, draw, erase };

struct FreeStyleSettings {
  FreeStyleMode mode = FreeStyleMode::none;
  QColor color = Qt::black;
  double strokeWidth = 1.0;
};

struct ScaleSettings {
  bool enabled = false;
  double minScale = 1.0;
  double maxScale = 5.0;
};

struct ObjectSettings {
  bool layoutAssist = true;
};

class PainterController {
 public:
  TextSettings text;
  ShapeSettings shape;
  FreeStyleSettings freeStyle;
  ScaleSettings scale;
  ObjectSettings object;
  // What has been drawn, in drawing order (the canvas owns their form).
  QList<QVariant> drawables;
  // The page image under the drawing; none while nothing was captured.
  std::optional<QImage> background;
};

}  // namespace tixo::box::box_painter

class BOX_PAINTING_PROVIDER : public QObject {
  Q_OBJECT
 public:
  static BOX_PAINTING_PROVIDER& instance();

  // A new controller with the sketch defaults (red free-hand strokes 5.0
  // wide but free-hand off, bold 18 black text, a red round-capped stroke
  // paint 5.0 wide for shapes drawn once, zoom allowed from 0.2 to 5.0), no
  // drawables; does not notify. Completes at once.
  QCoro::Task<> initialize();
  // The page image under the sketch, or none; the controller's background
  // follows. Does not notify; completes at once.
  QCoro::Task<> setBackgroundImage(std::optional<QImage> image);
  // The free-hand stroke width; notifies.
  void setFreeStyleStrokeWidth(double width);

  tixo::box::box_painter::PainterController painterController;
  tixo::box::box_painter::Paint shapePaint;
  std::optional<QImage> backgroundImage;

  // How many times initialize ran (a new controller each time).
  int controllerGeneration() const { return controllerGeneration_; }

 Q_SIGNALS:
  void changed();

 private:
  BOX_PAINTING_PROVIDER() = default;
  int controllerGeneration_ = 0;
};
