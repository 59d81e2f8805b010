/*
 * Checks timers, coroutine sleeps and detached tasks against a clock that the test moves by hand.
 * A test starts its timer or sleep while a FakeClock lives, then calls advance() to run what falls
 * due. Two tests let the clock go out of scope first and wait in real time for what happens
 * afterwards.
 */
#include "support/fake_clock.h"
#include "foundation/async.h"
#include "foundation/clock.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

using namespace std::chrono_literals;

namespace {

TEST(FakeClock, FiresA30SecondTimerAtOnce) {
  tixo::test::FakeClock clock;
  tixo::Timer timer;
  timer.setSingleShot(true);
  int fired = 0;
  QObject::connect(&timer, &tixo::Timer::timeout, [&] { ++fired; });
  timer.start(30s);

  QElapsedTimer wall;
  wall.start();
  // One millisecond short of the 30 s, so the two advances pin the exact moment of firing.
  clock.advance(29999ms);
  EXPECT_EQ(fired, 0);
  clock.advance(1ms);
  EXPECT_EQ(fired, 1);
  EXPECT_LT(wall.elapsed(), 1000);
}

TEST(FakeClock, FiresDueTimersInOrderAndMovesNow) {
  tixo::test::FakeClock clock;
  const qint64 start = tixo::clock::nowMs();
  std::vector<std::pair<int, qint64>> seen;
  QObject context;
  // The timers start in the order 300, 100, 200, so firing by start order would show. Each
  // callback also notes the time it sees: a clock that jumped straight to the end would give 1000
  // three times.
  tixo::Timer::singleShot(300ms, &context, [&] { seen.emplace_back(3, tixo::clock::nowMs() - start); });
  tixo::Timer::singleShot(100ms, &context, [&] { seen.emplace_back(1, tixo::clock::nowMs() - start); });
  tixo::Timer::singleShot(200ms, &context, [&] { seen.emplace_back(2, tixo::clock::nowMs() - start); });
  clock.advance(1s);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], (std::pair<int, qint64>{1, 100}));
  EXPECT_EQ(seen[1], (std::pair<int, qint64>{2, 200}));
  EXPECT_EQ(seen[2], (std::pair<int, qint64>{3, 300}));
  EXPECT_EQ(tixo::clock::nowMs() - start, 1000);
}

TEST(FakeClock, RepeatingTimerAndCancel) {
  tixo::test::FakeClock clock;
  tixo::Timer timer;
  int fired = 0;
  QObject::connect(&timer, &tixo::Timer::timeout, [&] {
    // The timer is stopped from inside its own callback, at 30 s; the 70 s left of the advance
    // must not fire it again.
    if (++fired == 3) timer.stop();
  });
  timer.start(10s);
  clock.advance(100s);
  EXPECT_EQ(fired, 3);
  EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST(FakeClock, DestroyedContextIsNotCalled) {
  tixo::test::FakeClock clock;
  bool called = false;
  {
    // The context dies before the second is up, which must cancel the call.
    QObject context;
    tixo::Timer::singleShot(1s, &context, [&] { called = true; });
  }
  clock.advance(2s);
  EXPECT_FALSE(called);
}

// The flag is written after the sleep, so it must outlive the coroutine.
QCoro::Task<> sleepThenSet(bool* flag) {
  co_await tixo::sleepFor(5s);
  *flag = true;
}

TEST(FakeClock, SleepResumesOnAdvance) {
  tixo::test::FakeClock clock;
  bool done = false;
  // A QCoro task runs at once up to its first suspension, so the 5 s count from before the first
  // advance: 4 s leave it asleep, 1 s more wakes it.
  tixo::detach(sleepThenSet(&done), QStringLiteral("sleep"));
  clock.advance(4s);
  EXPECT_FALSE(done);
  clock.advance(1s);
  EXPECT_TRUE(done);
}

QCoro::Task<> sleepMsThenSet(std::chrono::milliseconds delay, bool* flag) {
  co_await tixo::sleepFor(delay);
  *flag = true;
}

// A clock that goes while a coroutine sleeps on it hands the rest of the
// sleep to the real clock: the coroutine still wakes.
TEST(FakeClock, WhatIsStillDueGoesOnInRealTimeWhenTheClockGoes) {
  bool done = false;
  {
    tixo::test::FakeClock clock;
    tixo::detach(sleepMsThenSet(5s, &done), QStringLiteral("sleep"));
    // Leaves 50 ms of the 5 s, which keeps the real wait short.
    clock.advance(4950ms);
    EXPECT_FALSE(done);
  }
  // The clock's end does not itself wake the coroutine; that takes the event loop below.
  EXPECT_FALSE(done);
  EXPECT_TRUE(tixo::test::waitUntil([&] { return done; }));
  EXPECT_EQ(tixo::detachedInFlight(), 0);
}

// A timer stopped after its clock went fires no more, and the real clock's
// other timers are not touched by the stop.
TEST(FakeClock, ATimerStoppedAfterItsClockWentStaysQuiet) {
  tixo::Timer timer;
  timer.setSingleShot(true);
  int fired = 0;
  QObject::connect(&timer, &tixo::Timer::timeout, [&] { ++fired; });
  {
    tixo::test::FakeClock clock;
    timer.start(100ms);
  }
  bool other = false;
  QObject context;
  // Due later than the stopped timer, so once this one has fired, the other has had its chance.
  tixo::Timer::singleShot(200ms, &context, [&] { other = true; });
  timer.stop();
  // The stopped timer's entry was due before the other one.
  EXPECT_TRUE(tixo::test::waitUntil([&] { return other; }));
  EXPECT_EQ(fired, 0);
}

// The throw comes after a suspension, so it is raised while the clock advances and not inside the
// call to detach.
QCoro::Task<> throwsAfterSleep() {
  co_await tixo::sleepFor(1s);
  throw std::runtime_error("boom");
}

TEST(DetachedTask, EscapedExceptionIsCaught) {
  tixo::test::FakeClock clock;
  tixo::detach(throwsAfterSleep(), QStringLiteral("thrower"));
  clock.advance(2s);  // must not terminate the process
  SUCCEED();
}

}  // namespace
