#pragma once
// Wakes its owner when the clock's minute changes. Instead of comparing the
// minute on every display frame it arms one timer for the next minute
// boundary (on the project clock, so tests drive it with the fake clock) and
// compares there; a clock set back or forward is caught at the next wake-up.

#include "foundation/clock.h"

#include <QObject>

#include <functional>

class MinuteTicker : public QObject {
  Q_OBJECT
 public:
  explicit MinuteTicker(std::function<void()> onMinuteChanged, QObject* parent = nullptr);

  void start();
  void stop();
  bool isRunning() const { return timer_.isActive(); }
  // The minute (minutes since the epoch) last seen.
  qint64 lastMinute() const { return lastMinute_; }

 private:
  void arm();
  void fired();

  std::function<void()> onMinuteChanged_;
  tixo::Timer timer_;
  qint64 lastMinute_;
};
