#include "support/fake_clock.h"

#include "support/wait.h"

#include "foundation/worker_pools.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace tixo::test {

FakeClock::FakeClock(qint64 startUs) : nowUs_(startUs) { clock::setSource(this); }

FakeClock::~FakeClock() {
  if (&clock::source() != this) return;
  clock::setSource(nullptr);
  // What was still to come goes on in real time: a coroutine asleep on this
  // clock wakes in the end instead of waiting for ever.
  for (auto& [at, entry] : due_) {
    if (entry.hasContext && !entry.context) continue;
    const Millis remaining(std::max<qint64>(0, (at - monotonicUs_) / 1000));
    clock::source().schedule(remaining, entry.hasContext ? entry.context.data() : nullptr,
                             std::move(entry.fn));
  }
}

quint64 FakeClock::schedule(Millis delay, QObject* context, std::function<void()> fn) {
  const quint64 id = ++nextId_;
  const qint64 at = monotonicUs_ + std::max<qint64>(0, delay.count()) * 1000;
  due_.emplace(at, Entry{id, context != nullptr, QPointer<QObject>(context), std::move(fn)});
  return id;
}

void FakeClock::cancel(quint64 id) {
  for (auto it = due_.begin(); it != due_.end(); ++it) {
    if (it->second.id == id) {
      due_.erase(it);
      return;
    }
  }
}

void FakeClock::advance(Millis by) {
  const qint64 target = monotonicUs_ + by.count() * 1000;
  spinEventLoop();
  while (!due_.empty() && due_.begin()->first <= target) {
    auto node = due_.extract(due_.begin());
    const qint64 step = node.key() - monotonicUs_;
    monotonicUs_ = node.key();
    nowUs_ += step;
    Entry& entry = node.mapped();
    if (!entry.hasContext || entry.context) entry.fn();
    spinEventLoop();
  }
  nowUs_ += target - monotonicUs_;
  monotonicUs_ = target;
  spinEventLoop();
}

void spinEventLoop(int times) {
  for (int i = 0; i < times; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
}

bool advanceWhileIdle(FakeClock& clock, const std::function<bool()>& done, Millis limit, Millis step) {
  QElapsedTimer wall;
  wall.start();
  Millis passed{0};
  for (;;) {
    if (done()) return true;
    if (wall.elapsed() >= kWaitBound.count()) return done();
    if (processReadyEvents()) continue;
    if (waitForEvents(Millis(5))) continue;
    // Work handed to a worker thread comes back as an event: the program
    // waits on it, not on its timers.
    if (tixo::worker_pools::busy()) continue;
    if (passed < limit) {
      const Millis by = std::min(step, limit - passed);
      clock.advance(by);
      passed += by;
    }
  }
}

}  // namespace tixo::test
