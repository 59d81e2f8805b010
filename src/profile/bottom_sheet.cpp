/*
 * Puts a page on the navigator as a sheet and lets the caller await its end. The caller's task
 * waits for the destruction of the pushed widget, while an application-wide event filter turns
 * mouse moves over the page into vertical steps that can pop the sheet.
 */
#include "profile/bottom_sheet.h"

#include "widgets/navigator.h"
#include "widgets/notifications_provider.h"

#include <QApplication>
#include <QMouseEvent>
#include <QVBoxLayout>

QCoro::Task<> showVekoBottomSheet(QObject* context, QWidget* page, bool isExitDragDown) {
  Q_UNUSED(context);
  if (!page) co_return;
  auto& nav = tixo::shell::navigator();
  nav.push(tixo::routes::BottomSheetArgs{.page = page, .isExitDragDown = isExitDragDown});
  QPointer<QWidget> sheet = nav.currentWidget();
  // Without a widget for the new screen there is nothing to wait on, so the task completes at
  // once.
  if (!sheet) co_return;
  // Through a waiter of its own: a signal of the object itself never
  // arrives once the object is gone.
  auto closing = tixo::widgets::notifications_hooks::untilDestroyed(sheet.data());
  co_await closing;
}

QWidget* VekoBottomSheet::fromArgs(const tixo::routes::BottomSheetArgs& args) {
  return new VekoBottomSheet(args.page, args.isExitDragDown);
}

VekoBottomSheet::VekoBottomSheet(QWidget* page, bool isExitDragDown, QWidget* parent)
    : QWidget(parent), page_(page), isExitDragDown_(isExitDragDown) {
  setObjectName(QStringLiteral("VekoBottomSheet"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  page->setParent(this);
  layout->addWidget(page);
  // The drag reaches the sheet from wherever it starts on the page.
  qApp->installEventFilter(this);
}

void VekoBottomSheet::dragUpdate(double primaryDelta) {
  // The threshold applies to one step, not to the whole drag: a step of 30 closes, two steps of 20
  // do not.
  if (!isExitDragDown_ || primaryDelta < kCloseDelta) return;
  auto& nav = tixo::shell::navigator();
  // Under another screen the sheet must not pop, as that would close the other one. Without a
  // current widget the screen's name decides.
  const bool onTop = nav.currentWidget() ? nav.currentWidget() == this
                                         : nav.current().name == QLatin1String("VekoBottomSheet");
  if (onTop) nav.pop();
  isExitDragDown_ = false;  // one close
}

bool VekoBottomSheet::eventFilter(QObject* watched, QEvent* event) {
  if (!isExitDragDown_ || !watched->isWidgetType() || !isAncestorOf(static_cast<QWidget*>(watched)))
    return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      lastAt_ = static_cast<QMouseEvent*>(event)->globalPosition();
      break;
    case QEvent::MouseMove:
      if (lastAt_ && (static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton)) {
        const QPointF at = static_cast<QMouseEvent*>(event)->globalPosition();
        // Measured from the last position seen, so a move that Qt also passes on to a parent
        // widget counts as 0 the second time.
        const double dy = at.y() - lastAt_->y();
        lastAt_ = at;
        dragUpdate(dy);
      }
      break;
    case QEvent::MouseButtonRelease:
      lastAt_.reset();
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}
