#pragma once
// Helpers for the request-frame tests: point the client at a loopback server
// and run a coroutine while the test drives the event loop and the clock.

#include "support/wait.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace tixo::api::test {

// Points the API base address at 127.0.0.1:port; trusts the test CA unless
// told not to (then only the system's roots are trusted).
void pointApiAt(quint16 port, bool trustTestCa = true);

template <typename T>
struct Pending {
  std::optional<T> value;
  std::optional<std::string> error;  // what() of an exception the task threw
  bool done() const { return value.has_value() || error.has_value(); }
};

namespace detail {
template <typename T>
QCoro::Task<> collect(QCoro::Task<T> task, std::shared_ptr<Pending<T>> out) {
  try {
    T value = co_await task;
    out->value = std::move(value);
  } catch (const std::exception& e) {
    out->error = e.what();
  }
}
}  // namespace detail

// Starts the task; its outcome lands in the returned holder.
template <typename T>
std::shared_ptr<Pending<T>> start(QCoro::Task<T> task) {
  auto out = std::make_shared<Pending<T>>();
  [[maybe_unused]] auto running = detail::collect(std::move(task), out);
  return out;
}

// Starts the task and runs the event loop (real time) until it is done.
template <typename T>
std::shared_ptr<Pending<T>> run(QCoro::Task<T> task,
                                std::chrono::milliseconds bound = tixo::test::kWaitBound) {
  auto out = start(std::move(task));
  tixo::test::waitUntil([&] { return out->done(); }, bound);
  return out;
}

}  // namespace tixo::api::test
