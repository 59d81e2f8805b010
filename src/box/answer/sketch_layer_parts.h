#pragma once
// What the two sketch layers (the fill-in screens' SketchPainterLayer and
// the portfolio's BoxPaintingView) share apart from the canvas and pickers:
// the tool bar's buttons and their tints, where the pickers go, the tools'
// toggles, the clear question, and the save's render, file and upload.

#include "box/answer/sketch_tools.h"
#include "box/model/model_box_user_response.h"
#include "foundation/json.h"

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QColor>
#include <QSize>
#include <QString>

#include <functional>
#include <vector>

class QToolButton;
class QWidget;

namespace tixo::box::box_sketch {

// The tool bar's tints: active (blue), nothing to act on (grey), default.
inline const QColor kActiveTint(0x6E, 0xA9, 0xE6);
inline const QColor kGreyedTint(0xE0, 0xE0, 0xE0);
inline const QColor kDefaultTint(0x50, 0x50, 0x50);

// A 40 x 40 tool button with a 24 x 24 icon.
QToolButton* toolButton(const QString& tip, QWidget* parent);
// The named icon of the box answer set, tinted.
void paintIcon(QToolButton* button, const QString& name, const QColor& color);

// The tool bar both layers show, on #FCFCFE and named `name`: the four
// buttons (eraser, pen, clear all, save) and a holder for the pickers at
// its right. With `spread` the buttons spread evenly across the bar;
// otherwise they sit at its left.
struct SketchToolBar {
  QWidget* bar = nullptr;
  QToolButton* eraser = nullptr;
  QToolButton* pen = nullptr;
  QToolButton* clear = nullptr;
  QToolButton* save = nullptr;
  QWidget* pickerHolder = nullptr;
};
SketchToolBar makeToolBar(QWidget* parent, const QString& name, bool spread);

// What the pickers do: a new stroke width, undo, redo, a new colour.
struct SketchPickerActions {
  std::function<void(double)> width;
  std::function<void()> undo;
  std::function<void()> redo;
  std::function<void(QColor)> color;
};
// The four pickers: the colour and width pickers in the bar's holder (a
// wide window) and the same pair floating over the canvas (a narrow one),
// all starting at the canvas's colour and width.
struct SketchPickers {
  ColorAndDrawingModeSelector* colors = nullptr;
  StrokeWidthSelector* widths = nullptr;
  ColorAndDrawingModeSelector* floatingColors = nullptr;
  StrokeWidthSelector* floatingWidths = nullptr;
};
SketchPickers makePickers(const SketchPickerActions& actions, SketchCanvas* canvas, QWidget* pickerHolder);

// A canvas as both layers start it: drawing, in red, 2.5 wide.
SketchCanvas* makeCanvas(QWidget* parent);

// The tools as the canvas stands: the eraser grey without strokes and blue
// while erasing, the pen blue while drawing, clear grey without strokes,
// save grey without strokes or while `saveHeld`; every picker shows the
// canvas's colour and width.
void tintTools(const SketchToolBar& tools, const SketchPickers& pickers, const SketchCanvas& canvas,
               bool saveHeld);

// The pickers in the bar's holder (`inBar`) and floating over the canvas
// (`floating`; the colour picker only while the box holder paints), the
// floating pair at the canvas's right edge: widths at the top, colours at
// the bottom, both above the strokes.
void placePickers(const SketchToolBar& tools, const SketchPickers& pickers, const SketchCanvas& canvas,
                  bool inBar, bool floating);

// A tool button's toggle: the canvas switches to the tool, or off it when it
// is on. Answers the mode a layer keeps as saved: the tool when it was on,
// none otherwise.
box_painter::FreeStyleMode toggleTool(SketchCanvas& canvas, box_painter::FreeStyleMode tool);

// "모두 삭제하고 다시 그리시겠어요?" ("no" / "yes"), after a haptic on the
// phones; true on "yes".
QCoro::Task<bool> confirmClearAll(QWidget* context);

// Writes the PNG bytes to the file whole; throws when it cannot.
void writeSketchFile(const QString& path, const QByteArray& png);

// Uploads the written sketch file (for the box, kind "IMAGE", with its
// uploadRecord) and answers the upload's reply.
QCoro::Task<std::vector<tixo::Json>> uploadSketch(QString path, qint64 bytes, QSize pixels);

// The upload's file record of a sketch picture: content kind "IMAGE", file
// index 9999999, the signed-in user's code and display name, and the
// information {"tag": "boxsketch", "extension": "JPG", "identifier": the
// user's name, "filesize", "imagesize": [w, h]} with the current local time.
tixo::Json uploadRecord(const QString& path, const QString& fileName, qint64 size, QSize pixels);

// The drawing over its background (or a transparent ground) at the size,
// as PNG bytes; empty when the encoder gives none.
QByteArray renderPng(const SketchDrawing& drawing, const std::optional<QImage>& background, QSize size);

// The documents-folder file a save of the page writes.
QString sketchFilePath(int pageNumber);

// The desktop's question after a save, "스케치한 페이지를 디스크에 저장할까요?";
// "확인" opens the save dialog "스케치 저장하기:" with the box title (or
// "BOX") + "_[" + the local time + "].png" as a safe name, and the PNG bytes
// are copied where it names (a failed copy is ignored).
QCoro::Task<> offerDiskCopy(QWidget* context, BoxUserResponsePtr response, QByteArray png);

}  // namespace tixo::box::box_sketch
