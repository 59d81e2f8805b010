#pragma once
// Starting work "without waiting": every coroutine that nobody awaits goes
// through detach(), which keeps it alive to the end and logs an exception that
// escapes it instead of letting it vanish or reach the event loop.

#include <QString>

#include <qcoro/qcorotask.h>

#include <utility>

namespace tixo {

void detach(QCoro::Task<> task, QString what);

// How many detached tasks have started and not yet ended.
// The tests wait for 0 when "everything started without waiting is over" is
// the event their check needs.
int detachedInFlight();

template <typename T>
void detach(QCoro::Task<T> task, QString what) {
  detach([](QCoro::Task<T> t) -> QCoro::Task<> { co_await std::move(t); }(std::move(task)), std::move(what));
}

}  // namespace tixo
