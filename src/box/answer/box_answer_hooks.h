#pragma once
// What the fill-in items need of screens built elsewhere, reached through
// named operations so the items work (and are tested) before those land:
//
//   openSignaturePanel   SignaturePanel (the signature pad): shows the pad
//                        for an item and completes when it closes, with the
//                        holders filled on save or emptied by its clear.
//   makeDatePicker       TableEventsCalendar (the month calendar of the
//                        schedules) used as a date picker: a view that
//                        first shows a day and calls back with the day the
//                        user chooses.
//
// Each has a working default (a short "not ready" notice for the pad, Qt's
// month calendar for the picker); the owning subsystem installs its own from
// the application's wiring, tests install doubles. An empty function
// restores the default.

#include <QDate>
#include <QImage>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace tixo::box::box_answer_hooks {

// The three value holders of a signature: the drawing as SVG text and two
// PNG images of it (the second on a white background).
struct SignatureHolders {
  std::optional<QString> svg;
  std::optional<QImage> png;
  std::optional<QImage> pngOnWhite;
};
using SignatureHoldersPtr = std::shared_ptr<SignatureHolders>;

using OpenSignaturePanelFn =
    std::function<QCoro::Task<>(QWidget* context, SignatureHoldersPtr holders, double aspectRatio)>;
void setOpenSignaturePanel(OpenSignaturePanelFn fn);
QCoro::Task<> openSignaturePanel(QWidget* context, SignatureHoldersPtr holders, double aspectRatio);

using MakeDatePickerFn =
    std::function<QWidget*(QDate firstShown, std::function<void(QDate)> onDayChosen, QWidget* parent)>;
void setMakeDatePicker(MakeDatePickerFn fn);
QWidget* makeDatePicker(QDate firstShown, std::function<void(QDate)> onDayChosen, QWidget* parent);

}  // namespace tixo::box::box_answer_hooks
