#include "widgets/dialog_answer.h"

#include "foundation/debug_channels.h"
#include "widgets/lib_veko_ui.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>

#include <coroutine>
#include <utility>

namespace tixo::widgets {

namespace {

// Watches one dialog until it has an answer: its finished signal, its
// destruction, the destruction of the screen that asked, and its window
// being closed. Lives in the waiting coroutine's frame, so the resumption it
// posts (with itself as the context) goes away only with the waiting code.
class DialogWatch final : public QObject {
 public:
  DialogWatch(QDialog* dialog, QWidget* context) : dialog_(dialog) {
    connect(dialog, &QDialog::finished, this, [this](int code) { settle(code); });
    connect(dialog, &QObject::destroyed, this, [this] { settle(kNoAnswer); });
    if (context && context != dialog) {
      connect(context, &QObject::destroyed, this, [this] { endUnanswered(); });
    }
    // An in-window layer stands in its window; a dialog window over the
    // window of its parent.
    QWidget* parent = dialog->parentWidget();
    host_ = parent ? parent->window() : nullptr;
    if (host_) host_->installEventFilter(this);
  }
  ~DialogWatch() override {
    if (host_) host_->removeEventFilter(this);
  }
  DialogWatch(const DialogWatch&) = delete;
  DialogWatch& operator=(const DialogWatch&) = delete;

  bool settled() const { return settled_; }
  int answer() const { return answer_; }
  void setWaiter(std::coroutine_handle<> waiter) { waiter_ = waiter; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Closing the window hides it; a minimised window's hide comes from
    // the window system and ends nothing.
    if (watched == host_ && event->type() == QEvent::Hide && !event->spontaneous()) endUnanswered();
    return false;
  }

 private:
  void endUnanswered() {
    if (settled_) return;
    settle(kNoAnswer);
    if (dialog_) dialog_->hide();
  }
  void settle(int code) {
    if (settled_) return;
    settled_ = true;
    answer_ = code;
    if (!waiter_) return;
    // Resumed from the event loop, never inside the dialog's own signal
    // (the code after the answer may delete what emitted it).
    QMetaObject::invokeMethod(
        this,
        [this] {
          const std::coroutine_handle<> waiter = std::exchange(waiter_, nullptr);
          if (waiter) waiter.resume();
        },
        Qt::QueuedConnection);
  }

  QPointer<QDialog> dialog_;
  QPointer<QWidget> host_;
  std::coroutine_handle<> waiter_;
  bool settled_ = false;
  int answer_ = kNoAnswer;
};

struct AnswerAwaiter {
  DialogWatch& watch;
  bool await_ready() const noexcept { return watch.settled(); }
  void await_suspend(std::coroutine_handle<> waiter) noexcept { watch.setWaiter(waiter); }
  int await_resume() const noexcept { return watch.answer(); }
};

// Ends the dialog with the waiting: hidden at once, deleted once the code
// that got the answer returns to the event loop. Runs also when the
// waiting task is destroyed unfinished.
struct DialogEnd {
  QPointer<QDialog> dialog;
  ~DialogEnd() {
    if (!dialog) return;
    dialog->hide();
    dialog->deleteLater();
  }
};

}  // namespace

QCoro::Task<int> askDialog(QDialog* dialog, QWidget* context) {
  if (!dialog) co_return kNoAnswer;
  const DialogEnd end{dialog};
  if (dialog->property(kLayerProperty).toBool() && !dialog->parentWidget()) {
    // A layer with no window to stand in could never be answered.
    tixoDebugPrint(QStringLiteral("a dialog without a window: ") + dialog->objectName());
    co_return kNoAnswer;
  }
  dialog->setAttribute(Qt::WA_DeleteOnClose, false);
  DialogWatch watch(dialog, context);
  if (dialog->isWindow()) {
    dialog->open();
  } else {
    dialog->setResult(0);
    dialog->show();
    dialog->raise();
  }
  AnswerAwaiter answered{watch};
  const int answer = co_await answered;
  co_return answer;
}

QWidget* dialogWindowFor(QWidget* context) {
  if (context && context->window()) return context->window();
  if (QWidget* active = QApplication::activeWindow()) {
    // A dialog window in front stands for the window behind it.
    if (qobject_cast<QDialog*>(active) && active->parentWidget()) return active->parentWidget()->window();
    return active;
  }
  if (QWidget* snack = snackContext(); snack && snack->window()) return snack->window();
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top->isVisible() && top->windowType() == Qt::Window && !qobject_cast<QDialog*>(top)) return top;
  }
  tixoDebugPrint(QStringLiteral("no window to show a dialog in"));
  return nullptr;
}

}  // namespace tixo::widgets
