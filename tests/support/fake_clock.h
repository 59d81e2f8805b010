#pragma once
// A fake time source for tests. Installing it (by constructing it) freezes
// "now"; advance() moves time forward and fires every timer, sleep and
// deadline that falls due, in order of due time, letting the real event loop
// run between them so that coroutines resume and loopback I/O proceeds.
// When it goes, what is still due moves to the real clock with the time it
// had left.

#include "foundation/clock.h"

#include <QPointer>

#include <functional>
#include <map>

namespace tixo::test {

class FakeClock final : public TimeSource {
 public:
  // Starts at 2024-05-01T00:00:00Z unless told otherwise.
  explicit FakeClock(qint64 startUs = 1714521600LL * 1000 * 1000);
  ~FakeClock() override;
  FakeClock(const FakeClock&) = delete;
  FakeClock& operator=(const FakeClock&) = delete;

  void advance(Millis by);
  void setNowUs(qint64 us) { nowUs_ = us; }
  int pendingTimers() const { return int(due_.size()); }

  qint64 nowUs() override { return nowUs_; }
  qint64 monotonicMs() override { return monotonicUs_ / 1000; }
  quint64 schedule(Millis delay, QObject* context, std::function<void()> fn) override;
  void cancel(quint64 id) override;

 private:
  struct Entry {
    quint64 id;
    bool hasContext;
    QPointer<QObject> context;
    std::function<void()> fn;
  };
  qint64 nowUs_;
  qint64 monotonicUs_ = 0;
  quint64 nextId_ = 0;
  std::multimap<qint64, Entry> due_;  // keyed by monotonic due time (us); equal keys keep order
};

// Runs the event loop for a moment, so that queued work and loopback I/O proceed.
void spinEventLoop(int times = 5);

// Runs the event loop until done holds (true) or the suite's real-time bound
// passes (false). The clock moves only while the loop is idle (nothing came
// for 5 ms of real time), by step at a time and by no more than limit in all:
// fake time passes as the program waits on its own timers, however long the
// machine takes over the loopback I/O in between.
bool advanceWhileIdle(FakeClock& clock, const std::function<bool()>& done, Millis limit,
                      Millis step = Millis(10));

}  // namespace tixo::test
