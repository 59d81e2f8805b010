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

class QToolButton;
class QWidget;

namespace box_sketch {

// The tool bar's tints: active (blue), nothing to act on (grey), default.
inline const QColor kActiveTint(0x6E, 0xA9, 0xE6);
inline const QColor kGreyedTint(0xE0, 0xE0, 0xE0);
inline const QColor kDefaultTint(0x50, 0x50, 0x50);

// A 40 x 40 tool button with a 24 x 24 icon.
QToolButton* toolButton(const QString& tip, QWidget* parent);
// The named icon of the box answer set, tinted.
void paintIcon(QToolButton* button, const QString& name, const QColor& color);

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

}  // namespace box_sketch
