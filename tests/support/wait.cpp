#include "support/wait.h"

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

}  // namespace tixo::test
