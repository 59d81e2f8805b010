/*
 * Keeps a mutex-guarded list of weak pointers to thread pools and reports whether one of them, or
 * Qt's global pool, has an active thread.
 */
#include "foundation/worker_pools.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QThreadPool>

namespace tixo::worker_pools {

namespace {

QMutex& lock() {
  static QMutex mutex;
  return mutex;
}

QList<QPointer<QThreadPool>>& pools() {
  static QList<QPointer<QThreadPool>> list;
  return list;
}

}  // namespace

void track(QThreadPool* pool) {
  if (!pool) return;
  QMutexLocker locked(&lock());
  // A destroyed pool leaves a null QPointer behind; such entries are dropped here, and busy()
  // skips those not yet dropped.
  pools().removeAll(nullptr);
  if (!pools().contains(pool)) pools().append(pool);
}

bool busy() {
  if (QThreadPool::globalInstance()->activeThreadCount() > 0) return true;
  QMutexLocker locked(&lock());
  for (const QPointer<QThreadPool>& pool : std::as_const(pools())) {
    if (pool && pool->activeThreadCount() > 0) return true;
  }
  return false;
}

}  // namespace tixo::worker_pools
