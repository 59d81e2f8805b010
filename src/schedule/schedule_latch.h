#pragma once
// One-shot latches that coroutines of the schedule screens wait on (a page's
// result, a dialog or sheet closing). Releasing a latch fires it from the
// event loop, through a queued call (never inside the releasing call, and
// without a deferred deletion, which nested event loops do not run); the
// waiters resume and the latch goes away.

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

class ScheduleLatch : public QObject {
  Q_OBJECT
 public:
  ScheduleLatch() = default;
  bool isReleased() const { return released_; }
  // Fires released() once, from the event loop, then deletes the latch.
  void release();

 Q_SIGNALS:
  void released();

 private:
  bool released_ = false;
};

namespace tixo::schedule::schedule_latch {

// A latch owned by nobody.
ScheduleLatch* make();
// Releases it; null does nothing.
void release(ScheduleLatch* latch);
// Completes once the latch has fired (at once when it is gone already).
QCoro::Task<> wait(QPointer<ScheduleLatch> latch);
// Deletes the object from the event loop (queued); null does nothing.
void destroySoon(QObject* object);

}  // namespace tixo::schedule::schedule_latch
