#pragma once
// The one way the program shows a dialog and waits for its answer.
//
// askDialog(dialog, context) opens the dialog (window-modal when it is a
// window of its own; an in-window layer, widgets/dialog_layer.h, is simply
// shown) and completes with the value the dialog finished with: done()'s
// argument (QDialog::Accepted, QDialog::Rejected, a button's index). It keeps
// the dialog alive until that answer has reached the waiting code, whatever
// ends the dialog:
//   - its buttons, Escape or its window's close button (its own done()),
//   - the window it stands over or in closing            (kNoAnswer),
//   - `context`, the screen that asked, being destroyed    (kNoAnswer),
//   - the dialog itself being destroyed (with its parent) (kNoAnswer).
// The waiting code always resumes, from the event loop and never inside the
// dialog's own signal, so every way out of a dialog reaches the code after
// the co_await that clears the step's busy flags. The dialog is deleted once
// that code next returns to the event loop: reading its fields (a file
// dialog's selection, a form's values) right after the answer is safe, as
// long as the QPointer the caller keeps is checked first.
//
// The dialog must not delete itself: Qt::WA_DeleteOnClose is cleared here
// (a dialog that deletes itself on close takes the queued resumption with it,
// and the waiting code never runs again).

#include <qcoro/qcorotask.h>

class QDialog;
class QWidget;

namespace tixo::widgets {

// The answer of a dialog that ended without one of its own.
inline constexpr int kNoAnswer = -1;

// The property that marks a dialog as a layer meant for a window
// (widgets/dialog_layer.h): without a window to stand in it is never shown
// and answers kNoAnswer at once.
inline constexpr char kLayerProperty[] = "tixoDialogLayer";

QCoro::Task<int> askDialog(QDialog* dialog, QWidget* context = nullptr);

// The window a dialog for `context` belongs to: the context's window, else
// the active window, else the snack context's window, else the first
// visible top-level widget that is not itself a dialog; null when there is
// none.
QWidget* dialogWindowFor(QWidget* context);

}  // namespace tixo::widgets
