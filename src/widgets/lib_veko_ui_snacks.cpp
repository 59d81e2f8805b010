// The snack functions, the toast and the transfer snack's presenter.

#include "api/http_helper_utils.h"
#include "foundation/async.h"
#include "foundation/clock.h"
#include "foundation/debug_channels.h"
#include "foundation/labels.h"
#include "foundation/platform_kind.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/navigator.h"
#include "widgets/snack_overlay.h"

#include <QApplication>
#include <QLabel>

#include <coroutine>
#include <exception>
#include <memory>

namespace tixo::widgets::lib_veko_ui {
namespace {

bool onScreen(const QPointer<QWidget>& context) { return context && context->isVisible(); }

// Waits for a completer on the time facility: true when the time-out came
// first. A completer that is destroyed ends the wait too (it can no longer
// complete).
class CompleterWait {
 public:
  CompleterWait(QPointer<VekoSnackCompleter> completer, tixo::Millis timeout)
      : completer_(std::move(completer)), timeout_(timeout) {}

  bool await_ready() const noexcept { return !completer_ || completer_->isCompleted(); }

  void await_suspend(std::coroutine_handle<> handle) {
    state_ = std::make_shared<State>();
    state_->handle = handle;
    state_->guard = new QObject();
    std::weak_ptr<State> weak = state_;
    const auto finish = [weak](bool timedOut) {
      if (auto s = weak.lock()) s->finish(timedOut);
    };
    QObject::connect(completer_.data(), &VekoSnackCompleter::completed, state_->guard,
                     [finish] { finish(false); });
    QObject::connect(completer_.data(), &QObject::destroyed, state_->guard, [finish] { finish(false); });
    state_->timerId = tixo::clock::source().schedule(timeout_, state_->guard, [finish] { finish(true); });
  }

  bool await_resume() const noexcept { return state_ && state_->timedOut; }

 private:
  struct State {
    std::coroutine_handle<> handle;
    QObject* guard = nullptr;
    quint64 timerId = 0;
    bool done = false;
    bool timedOut = false;

    void finish(bool byTimeout) {
      if (done) return;
      done = true;
      timedOut = byTimeout;
      tixo::clock::source().cancel(timerId);
      guard->deleteLater();  // we may be inside one of its connections
      guard = nullptr;
      handle.resume();
    }
  };

  QPointer<VekoSnackCompleter> completer_;
  tixo::Millis timeout_;
  std::shared_ptr<State> state_;
};

// Polls the progress every 100 ms until it reaches 1, stalls or runs too long.
QCoro::Task<> waitForProgress(QPointer<VekoProgressNotifier> progress) {
  const qint64 start = tixo::clock::monotonicMs();
  qint64 lastChange = start;
  double last = progress ? progress->value() : 1;
  while (progress && progress->value() < 1) {
    co_await tixo::sleepFor(kProgressPoll);
    if (!progress) break;  // the transfer ended and dropped its holder
    const qint64 now = tixo::clock::monotonicMs();
    const double value = progress->value();
    if (value != last) {
      last = value;
      lastChange = now;
    }
    if (now - lastChange > kProgressStallMs) {
      tixoDebugPrint(QStringLiteral("[Snack] progressNotifier 3초 이상 멈춤 - 강제 종료"));
      break;
    }
    if (now - start > kProgressTotalMs) {
      tixoDebugPrint(QStringLiteral("[Snack] progressNotifier 전체 타임아웃 발생"));
      break;
    }
  }
}

// C++ exceptions carry no stack trace; the line keeps its shape with a note.
QString errorLine(const QString& prefix, const std::exception_ptr& error) {
  QString what = QStringLiteral("unknown error");
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    what = QString::fromUtf8(e.what());
  } catch (...) {
  }
  return prefix + what + QLatin1Char('\n') + QStringLiteral("(no stack trace)");
}

template <typename Box, typename... Args>
Box* insertSnack(QWidget* context, Args&&... args) {
  removeVekoSnackOverlay();
  auto* box = new Box(std::forward<Args>(args)..., context->window());
  veko_snack_entry::remember(box);
  box->show();
  box->raise();
  return box;
}

}  // namespace

QCoro::Task<> showVekoCommonSnack(QWidget* contextWidget, QSizeF size, QPointF offset) {
  QPointer<QWidget> context(contextWidget);
  if (!onScreen(context)) {
    removeVekoSnackOverlay();
    co_return;
  }
  QPointer<QWidget> mine;
  std::exception_ptr failure;
  try {
    mine = insertSnack<VekoCheckSnack>(context.data(), size, offset);
    heavyHaptic();
    co_await tixo::sleepFor(kCheckSnackDuration);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure)
    tixo::api::http_helper_utils::consolePrint(errorLine(QStringLiteral("Snack 오버레이 오류: "), failure));
  // Only this call's own snack: a newer one that replaced it stays.
  veko_snack_entry::removeIfCurrent(mine.data());
}

QCoro::Task<> showVekoCommonTextSnack(QWidget* contextWidget, QString text, QSizeF size, QPointF offset,
                                      QPointer<VekoSnackCompleter> completer,
                                      QPointer<VekoProgressNotifier> progressNotifier) {
  QPointer<QWidget> context(contextWidget);
  if (!onScreen(context)) {
    removeVekoSnackOverlay();
    co_return;
  }
  const bool withCompleter = !completer.isNull();
  const bool withProgress = !progressNotifier.isNull();
  QPointer<QWidget> mine;
  std::exception_ptr failure;
  try {
    mine = insertSnack<AnimatedIconOverlay>(context.data(), getLocalizedLabel(text), size, offset,
                                            progressNotifier);
    heavyHaptic();
    if (withCompleter) {
      const bool timedOut = co_await CompleterWait(completer, kCompleterTimeout);
      if (timedOut) tixoDebugPrint(QStringLiteral("[Snack] completer 타임아웃 발생"));
    } else if (!withProgress) {
      co_await tixo::sleepFor(kTextSnackDuration);
    } else {
      co_await waitForProgress(progressNotifier);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) tixoDebugPrint(errorLine(QStringLiteral("[SnackBar 예외 발생] "), failure));
  veko_snack_entry::removeIfCurrent(mine.data());
}

void toastInfo(const QString& text, ToastGravity gravity) {
  QWidget* context = tixo::widgets::snackContext();
  if (!context) return;
  QWidget* window = context->window();
  auto* toast = new QLabel(getLocalizedLabel(text), window);
  toast->setObjectName(QStringLiteral("toastInfo"));
  toast->setWordWrap(true);
  toast->setAlignment(Qt::AlignCenter);
  toast->setStyleSheet(QStringLiteral(
      "QLabel { background: #FFFFFF; color: #000000; border-radius: 8px; padding: 8px 16px; }"));
  toast->setMaximumWidth(std::max(100, window->width() - 48));
  toast->adjustSize();
  // Margin between a top or bottom toast and the window edge.
  constexpr int kEdge = 48;
  const int x = (window->width() - toast->width()) / 2;
  int y = (window->height() - toast->height()) / 2;
  if (gravity == ToastGravity::top) y = kEdge;
  if (gravity == ToastGravity::bottom) y = window->height() - toast->height() - kEdge;
  toast->move(x, y);
  toast->show();
  toast->raise();
  tixo::Timer::singleShot(kToastLong, toast, [toast] { toast->deleteLater(); });
}

}  // namespace tixo::widgets::lib_veko_ui

namespace tixo::widgets {
namespace {

SnackContextProvider& contextProvider() {
  static SnackContextProvider provider;
  return provider;
}

QWidget* defaultSnackContext() {
  if (QWidget* top = tixo::shell::navigator().currentWidget(); top && top->isVisible()) return top;
  if (QWidget* active = QApplication::activeWindow()) return active;
  const auto windows = QApplication::topLevelWidgets();
  for (QWidget* w : windows)
    if (w->isVisible() && !w->inherits("QMenu")) return w;
  return nullptr;
}

}  // namespace

void setSnackContextProvider(SnackContextProvider provider) { contextProvider() = std::move(provider); }

QWidget* snackContext() {
  if (auto& provider = contextProvider()) return provider();
  return defaultSnackContext();
}

void installSnackPresenter() {
  namespace ts = tixo::api::transfer_snack;
  ts::Presenter presenter;
  presenter.show = [](const ts::SnackRequest& request) {
    // The request's point is the snack's offset: left edge from the left,
    // bottom edge from the bottom of the window.
    tixo::detach(lib_veko_ui::showVekoCommonTextSnack(snackContext(), request.text, QSizeF(request.size),
                                                      QPointF(request.topLeft), {}, request.progress),
                 QStringLiteral("transfer snack"));
  };
  presenter.remove = [] { lib_veko_ui::removeVekoSnackOverlay(); };
  ts::setPresenter(std::move(presenter));
}

}  // namespace tixo::widgets
