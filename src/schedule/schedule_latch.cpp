#include "schedule/schedule_latch.h"

#include <QCoreApplication>

#include <qcoro/qcorosignal.h>

void ScheduleLatch::release() {
  if (released_) return;
  released_ = true;
  QPointer<ScheduleLatch> self(this);
  // Queued on the application object, so the latch is not deleted inside
  // an event of its own.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [self] {
        if (!self) return;
        Q_EMIT self->released();
        // The waiters resume through calls queued on the latch during the
        // emission; it goes after them.
        tixo::schedule::schedule_latch::destroySoon(self.data());
      },
      Qt::QueuedConnection);
}

namespace tixo::schedule::schedule_latch {

ScheduleLatch* make() { return new ScheduleLatch(); }

void release(ScheduleLatch* latch) {
  if (latch) latch->release();
}

QCoro::Task<> wait(QPointer<ScheduleLatch> latch) {
  if (!latch) co_return;
  auto firing = qCoro(latch.data(), &ScheduleLatch::released);
  co_await firing;
}

void destroySoon(QObject* object) {
  if (!object) return;
  QPointer<QObject> guard(object);
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [guard] {
        if (guard) delete guard.data();
      },
      Qt::QueuedConnection);
}

}  // namespace tixo::schedule::schedule_latch
