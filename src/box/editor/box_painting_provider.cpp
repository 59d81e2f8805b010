/*
 * Keeps the drawing canvas's settings and the page image under the sketch in one process-wide
 * object. initialize() builds a fresh controller from the sketch defaults, and the setters then
 * change single values in it; of these, only the stroke width emits changed().
 */
#include "box/editor/box_painting_provider.h"

BOX_PAINTING_PROVIDER& BOX_PAINTING_PROVIDER::instance() {
  static auto* holder = new BOX_PAINTING_PROVIDER;  // lives as long as the process
  return *holder;
}

QCoro::Task<> BOX_PAINTING_PROVIDER::initialize() {
  using namespace tixo::box::box_painter;
  shapePaint = Paint{.antiAlias = true,
                     .color = Qt::red,
                     .style = Paint::Style::stroke,
                     .strokeWidth = 5.0,
                     .cap = Qt::RoundCap};
  PainterController controller;
  controller.text = TextSettings{.color = Qt::black, .fontSize = 18, .weight = 700, .hasFocusNode = true};
  controller.shape = ShapeSettings{.drawOnce = true, .paint = shapePaint, .hasTemplate = false};
  controller.freeStyle = FreeStyleSettings{.mode = FreeStyleMode::none, .color = Qt::red, .strokeWidth = 5.0};
  controller.object = ObjectSettings{};
  controller.scale = ScaleSettings{.enabled = true, .minScale = 0.2, .maxScale = 5.0};
  // The controller is replaced as a whole, so earlier drawables and the earlier background go with
  // it; the raised generation count records that.
  painterController = std::move(controller);
  ++controllerGeneration_;
  co_return;
}

QCoro::Task<> BOX_PAINTING_PROVIDER::setBackgroundImage(std::optional<QImage> image) {
  // Copied before the move below, which gives the parameter's image away.
  backgroundImage = image;
  painterController.background = std::move(image);
  co_return;
}

void BOX_PAINTING_PROVIDER::setFreeStyleStrokeWidth(double width) {
  painterController.freeStyle.strokeWidth = width;
  Q_EMIT changed();
}
