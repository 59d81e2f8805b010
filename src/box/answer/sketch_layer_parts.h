#pragma once
// What the two sketch layers (the fill-in screens' SketchPainterLayer and
// the portfolio's BoxPaintingView) share apart from the canvas and pickers:
// the tool bar's buttons and their tints, the file record a saved sketch's
// upload carries, and the save's render to PNG bytes.

#include "box/answer/sketch_tools.h"
#include "box/model/model_box_user_response.h"
#include "foundation/json.h"

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QColor>
#include <QSize>
#include <QString>

#include <functional>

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
