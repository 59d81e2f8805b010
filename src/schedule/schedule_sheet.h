#pragma once
// A modal sheet over the current window: a dimmed backdrop and a panel at the
// window's bottom with rounded top corners, holding one content widget. A tap
// on the backdrop or Escape closes it. The day picker is shown this way.

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

namespace tixo::schedule::schedule_sheet {

// Shows the content (the sheet takes ownership) `height` high (at most the
// window's height) and completes when the sheet has closed. installCloser is
// given the function that closes the sheet, for the content's own close
// buttons. Without a window to cover, the content is shown as a window of
// its own.
QCoro::Task<> showSheet(QWidget* context, QWidget* content, int height,
                        std::function<void(std::function<void()>)> installCloser);

// The sheet shown now, or null (tests and screenshots).
QWidget* currentSheet();

}  // namespace tixo::schedule::schedule_sheet
