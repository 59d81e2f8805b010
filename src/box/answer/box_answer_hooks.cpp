/*
 * Passes requests for a signature pad or a date picker to the function last installed for each,
 * and falls back to a notice or Qt's calendar while that function is empty. Each slot is a
 * function-local static built on first use, so installing works even during static initialisation.
 */
#include "box/answer/box_answer_hooks.h"

#include "foundation/debug_channels.h"
#include "widgets/lib_veko_ui.h"

#include <QCalendarWidget>
#include <QWidget>

namespace tixo::box::box_answer_hooks {

namespace {

OpenSignaturePanelFn& signatureSlot() {
  static OpenSignaturePanelFn fn;
  return fn;
}

MakeDatePickerFn& pickerSlot() {
  static MakeDatePickerFn fn;
  return fn;
}

}  // namespace

void setOpenSignaturePanel(OpenSignaturePanelFn fn) { signatureSlot() = std::move(fn); }
void setMakeDatePicker(MakeDatePickerFn fn) { pickerSlot() = std::move(fn); }

QCoro::Task<> openSignaturePanel(QWidget* context, SignatureHoldersPtr holders, double aspectRatio) {
  if (const OpenSignaturePanelFn& fn = signatureSlot()) {
    auto opening = fn(context, std::move(holders), aspectRatio);
    co_await opening;
    co_return;
  }
  // Without the pad nothing can be signed yet; say so instead of failing
  // silently. The holders stay as they were.
  tixoDebugPrint(QStringLiteral("openSignaturePanel(): no signature pad installed"));
  if (!context) co_return;
  const QSizeF size(100, 100);
  // An 800 x 600 window gives (350, 300): half the width less half the box, and half the height.
  const QPointF at(context->window()->width() / 2.0 - 50, context->window()->height() / 2.0);
  auto showing = showVekoCommonTextSnack(context->window(), QStringLiteral("준비 중···"), size, at);
  co_await showing;
}

QWidget* makeDatePicker(QDate firstShown, std::function<void(QDate)> onDayChosen, QWidget* parent) {
  if (const MakeDatePickerFn& fn = pickerSlot()) return fn(firstShown, std::move(onDayChosen), parent);
  // The parent owns the calendar; with a null parent the caller does.
  auto* calendar = new QCalendarWidget(parent);
  calendar->setSelectedDate(firstShown);
  calendar->setGridVisible(false);
  calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  // The calendar is also the connection's context, so the stored callback goes when the calendar
  // is deleted.
  QObject::connect(calendar, &QCalendarWidget::clicked, calendar,
                   [onDayChosen = std::move(onDayChosen)](QDate day) { onDayChosen(day); });
  return calendar;
}

}  // namespace tixo::box::box_answer_hooks
