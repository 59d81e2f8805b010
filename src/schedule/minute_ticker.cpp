/*
 * Runs a single-shot timer that re-arms itself after each wake-up and calls back only when the
 * minute number differs from the last one seen.
 */
#include "schedule/minute_ticker.h"

namespace {

constexpr qint64 kMinuteMs = 60 * 1000;

qint64 minuteNow() { return tixo::clock::nowMs() / kMinuteMs; }

}  // namespace

MinuteTicker::MinuteTicker(std::function<void()> onMinuteChanged, QObject* parent)
    : QObject(parent), onMinuteChanged_(std::move(onMinuteChanged)), lastMinute_(minuteNow()) {
  timer_.setSingleShot(true);
  connect(&timer_, &tixo::Timer::timeout, this, &MinuteTicker::fired);
}

void MinuteTicker::start() {
  lastMinute_ = minuteNow();
  arm();
}

void MinuteTicker::stop() { timer_.stop(); }

void MinuteTicker::arm() {
  // At 12:34:59.990 the remainder is 59,990, so the wait is 15 ms.
  const qint64 now = tixo::clock::nowMs();
  // A few milliseconds past the boundary, so the minute has surely turned.
  const qint64 wait = kMinuteMs - (now % kMinuteMs) + 5;
  timer_.start(tixo::Millis(wait));
}

void MinuteTicker::fired() {
  const qint64 minute = minuteNow();
  if (minute != lastMinute_) {
    lastMinute_ = minute;
    // Armed before the callback, so a stop() made inside it takes effect.
    arm();
    if (onMinuteChanged_) onMinuteChanged_();
    return;
  }
  arm();
}
