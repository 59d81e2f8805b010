#pragma once
// SketchPainterLayer: the drawing layer in which a user sketches over one
// page of a box answer: the receiver while answering, or a reviewer marking
// up ("첨삭") a receiver's answer. The answering and review screens show it
// in place of their page while the box holder is in painting mode, after
// they captured the shown page into BOX_PAINTING_PROVIDER's background.
//
// From the top: the toolbar (eraser and pen toggles, clear, save; on a
// window wider than 640 also the colour and width pickers), a divider, and
// the canvas over the page picture (on a window narrower than 640 the
// pickers float over its right edge).
//
// Saving renders the page with its strokes at the picture's size (256 x 256
// without one) to "TIXK_BOX_SKETCH_<page>.png" in the documents folder,
// uploads it, puts it into the answer's sketch list as the signed-in user's
// page image of that page (replacing an earlier one), stores the list on
// the server, refreshes the box's answers and shows the page's sketches; a
// reviewer's save also sends the answering user a notice in the name of the
// group's support user. On the desktop a copy may then be saved elsewhere.
// One save runs at a time.

#include "box/answer/sketch_layer_parts.h"
#include "box/answer/sketch_tools.h"
#include "box/model/model_box_user_response.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QToolButton;

class SketchPainterLayer : public QWidget {
  Q_OBJECT
 public:
  // The window width above which the pickers sit in the toolbar, where it
  // has room for them (and below which they float over the canvas).
  static constexpr int kSelectorWidthThreshold = 640;

  // The page number (none: nothing can be saved) and the answer whose
  // sketches are edited (none: the picture is only written locally).
  SketchPainterLayer(std::optional<int> pageNumber, BoxUserResponsePtr response, QWidget* parent = nullptr);
  ~SketchPainterLayer() override;

  SketchCanvas* canvas() const { return canvas_; }
  bool isSaving() const { return saving_; }

  // The toolbar's actions.
  void toggleFreeStyleDraw();
  void toggleFreeStyleErase();
  void setFreeStyleStrokeWidth(double width);
  void undo();
  void redo();
  // Asks first; only with strokes.
  QCoro::Task<> clearWithQuestion();
  // The save described above; completes when it is done (or refused).
  QCoro::Task<> saveSketch();

  // The file a save writes for the page.
  static QString sketchFilePath(int pageNumber);

 Q_SIGNALS:
  // The save finished with the answer's sketch list updated on the server.
  void sketchSaved();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuildTools();
  void placeFloatingSelectors();
  void onCanvasChanged();

  std::optional<int> page_;
  BoxUserResponsePtr response_;
  SketchCanvas* canvas_ = nullptr;
  tixo::box::box_sketch::SketchToolBar tools_;
  // In the tool bar's holder (wide) and floating over the canvas (narrow).
  tixo::box::box_sketch::SketchPickers pickers_;
  tixo::box::box_painter::FreeStyleMode savedMode_ = tixo::box::box_painter::FreeStyleMode::none;
  bool saving_ = false;
  bool wide_ = false;
  bool narrow_ = false;
};
