#include "support/wait.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

namespace tixo::test {

namespace {
// How often the loop wakes to check the bound when no other event arrives.
constexpr int kTickMs = 5;
}  // namespace

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds bound) {
  if (done()) return true;
  QElapsedTimer wall;
  wall.start();
  QTimer tick;
  tick.start(kTickMs);
  while (!done()) {
    if (wall.elapsed() >= bound.count()) return done();
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  return true;
}

void runEventLoopFor(std::chrono::milliseconds duration) {
  waitUntil([] { return false; }, duration);
}

bool processReadyEvents() {
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  bool any = false;
  // Bounded, so that a timer that re-arms itself at 0 ms cannot hold the caller.
  for (int i = 0; i < 1000 && dispatcher->processEvents(QEventLoop::AllEvents); ++i) any = true;
  return any;
}

bool waitForEvents(std::chrono::milliseconds quiet) {
  bool woke = false;
  QTimer wake;
  wake.setSingleShot(true);
  QObject::connect(&wake, &QTimer::timeout, [&woke] { woke = true; });
  wake.start(quiet);
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  dispatcher->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  if (!woke) return true;  // something else came first
  return processReadyEvents();
}

}  // namespace tixo::test
