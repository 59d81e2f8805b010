#pragma once
// The check screen's sketch button: the page on screen captured as a
// picture 2048 pixels wide (as high as the page's proportions give), which
// becomes the sketch layer's background and is written as
// "temp_boxsketch_<page>.png" into the documents folder; then painting
// mode, where the sketch layer replaces the work area. The same button
// leaves painting mode. One capture at a time: a tap while one runs (the
// state's isProcessing, shared with the approval steps) does nothing.

#include "box/check/response_check_state.h"

#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tixo::box::box_export {

// The page area rendered at the ratio that makes the shown page 2048
// pixels wide, cut to the page; a null image when nothing is shown.
QImage capturePageArea(QWidget* area, QRectF shownPage, QSizeF pagePoints);

// Captures the page shown in the area (its rectangle there: shownPage):
// the picture becomes the sketch layer's background and is written to the
// documents folder; the file, or none when no page is shown or the file
// cannot be written.
QCoro::Task<std::optional<QString>> captureScreenForSketch(ResponseCheckState* state, QPointer<QWidget> area,
                                                           QRectF shownPage);

// The sketch button (see above).
QCoro::Task<> sketchSwitch(ResponseCheckState* state, QPointer<QWidget> area, QRectF shownPage,
                           QPointer<QWidget> context);

}  // namespace tixo::box::box_export
