#pragma once
// A one-shot latch for waiting on whichever of several signals comes first:
// connect each signal to fire(), then await. Firing before the wait starts
// is kept, so a signal emitted synchronously is never missed.
//
//   SignalLatch latch;
//   QObject::connect(socket, &QTcpSocket::connected, &latch, &SignalLatch::fire);
//   QObject::connect(socket, &QTcpSocket::errorOccurred, &latch, &SignalLatch::fire);
//   co_await latch.wait();

#include <QObject>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

namespace tixo::socket {

class SignalLatch : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  bool isFired() const { return fired_; }
  void fire() {
    if (fired_) return;
    fired_ = true;
    Q_EMIT fired();
  }

  // Completes once fire() has been called (at once if it was already).
  QCoro::Task<> wait() {
    if (fired_) co_return;
    auto firing = qCoro(this, &SignalLatch::fired);
    co_await firing;
  }

 Q_SIGNALS:
  void fired();

 private:
  bool fired_ = false;
};

}  // namespace tixo::socket
