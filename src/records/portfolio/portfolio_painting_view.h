#pragma once
// BoxPaintingView: the portfolio's sketch layer over one page of a
// response. The user draws and erases in a colour and width, zooms and
// pans, undoes and redoes, clears the page ("모두 삭제하고 다시
// 그리시겠어요?") and saves. It is drawn on the fill-in screens' sketch
// canvas and pickers (box/answer/sketch_tools.h) with the portfolio's own
// pointer rules (portfolio_painting_rules.h).
//
// Saving renders the strokes at the background picture's size (256 x 256
// without one, on a transparent ground) to "TIXK_BOX_SKETCH_<page>.png" in
// the documents folder, uploads it (file index 9999999, extension "JPG"),
// puts the page image into the signed-in user's entry of the response's
// sketch list (replacing that page, or appended; other users' entries are
// left as they are), stores the list (updateSketch), fetches the box's
// responses again, copies the fetched record of this response into it and
// hands the page's sketches to the box holder. A failed upload says so
// ("스케치 저장 실패!") and changes no sketch list. On the desktop it then
// asks "스케치한 페이지를 디스크에 저장할까요?" and offers a copy elsewhere.
// One save runs at a time. Closing the layer turns the holder's painting
// flag off (without a notification); strokes not saved are lost.

#include "box/answer/sketch_layer_parts.h"
#include "box/answer/sketch_tools.h"
#include "box/model/model_box_user_response.h"
#include "foundation/clock.h"
#include "records/portfolio/portfolio_painting_rules.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QToolButton;

namespace tixo::records::portfolio {

class BoxPaintingView : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWidthBreakpoint = 640;
  static inline const QString kSaveFailedText = QStringLiteral("스케치 저장 실패!");

  BoxPaintingView(std::optional<int> pageNumber, BoxUserResponsePtr response, QWidget* parent = nullptr);
  ~BoxPaintingView() override;

  SketchCanvas* canvas() const { return canvas_; }
  PaintingPointerRules& pointerRules() { return *rules_; }
  bool isSaving() const { return saving_; }
  StrokeWidthSelector* toolWidths() const { return pickers_.widths; }
  ColorAndDrawingModeSelector* toolColors() const { return pickers_.colors; }
  StrokeWidthSelector* floatingWidths() const { return pickers_.floatingWidths; }
  ColorAndDrawingModeSelector* floatingColors() const { return pickers_.floatingColors; }

  void toggleFreeStyleDraw();
  void toggleFreeStyleErase();
  void setFreeStyleStrokeWidth(double width);
  void setColor(QColor color);
  QCoro::Task<> deleteAll();
  QCoro::Task<> save();
  // The application came back to the foreground.
  void resumed();

  static QString sketchFilePath(int pageNumber);

 Q_SIGNALS:
  // A save ended (stored or not).
  void saveFinished(bool stored);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuildTools();
  void placeSelectors();

  std::optional<int> page_;
  BoxUserResponsePtr response_;
  SketchCanvas* canvas_ = nullptr;
  std::unique_ptr<PaintingPointerRules> rules_;
  // Ends a zoom or pan of wheel steps that report no phase (a mouse wheel)
  // once they pause.
  tixo::Timer* zoomQuiet_ = nullptr;
  box::box_sketch::SketchToolBar tools_;
  box::box_sketch::SketchPickers pickers_;
  bool saving_ = false;
};

}  // namespace tixo::records::portfolio
