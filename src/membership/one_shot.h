#pragma once
// A value that arrives once (a dialog's choice, a sheet's result) and the
// coroutine that waits for it. settle() may come before or after the wait
// starts; the waiter resumes from the event loop, never inside settle().
// Later settles change nothing.

#include <QCoreApplication>
#include <QMetaObject>

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

namespace tixo::membership {

template <typename T>
class OneShot {
 public:
  OneShot() : state_(std::make_shared<State>()) {}

  void settle(T value) const {
    if (state_->value) return;
    state_->value = std::move(value);
    if (state_->waiter) {
      const auto h = std::exchange(state_->waiter, nullptr);
      QMetaObject::invokeMethod(
          QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
    }
  }
  bool isSettled() const { return state_->value.has_value(); }

  QCoro::Task<T> wait() const { return waitOn(state_); }

 private:
  struct State {
    std::coroutine_handle<> waiter;
    std::optional<T> value;
  };
  struct Awaiter {
    std::shared_ptr<State> state;
    bool await_ready() const noexcept { return state->value.has_value(); }
    void await_suspend(std::coroutine_handle<> h) noexcept { state->waiter = h; }
    void await_resume() const noexcept {}
  };
  static QCoro::Task<T> waitOn(std::shared_ptr<State> state) {
    Awaiter awaiter{state};
    co_await awaiter;
    T out = std::move(*state->value);
    co_return out;
  }

  std::shared_ptr<State> state_;
};

}  // namespace tixo::membership
