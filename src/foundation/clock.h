#pragma once
// The one facility for "now", timers, sleeps and deadlines.
//
// Product code never uses QTimer or QCoro::sleepFor directly: it uses
// tixo::Timer, tixo::sleepFor and tixo::clock, so that a test can install a
// fake time source and run a 30 s time-out in milliseconds.

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <cstdint>
#include <functional>

namespace tixo {

using Millis = std::chrono::milliseconds;
using namespace std::chrono_literals;

class TimeSource {
 public:
  virtual ~TimeSource() = default;
  virtual qint64 nowUs() = 0;        // wall clock, microseconds since the epoch (UTC)
  virtual qint64 monotonicMs() = 0;  // for elapsed times and deadlines
  // Calls fn once after delay on the UI thread, unless cancelled first or
  // context is destroyed first. Returns an id for cancel().
  virtual quint64 schedule(Millis delay, QObject* context, std::function<void()> fn) = 0;
  virtual void cancel(quint64 id) = 0;
};

namespace clock {
TimeSource& source();
// Installs a time source (tests); nullptr restores the real clock.
void setSource(TimeSource* source);
inline qint64 nowUs() { return source().nowUs(); }
inline qint64 nowMs() { return source().nowUs() / 1000; }
inline qint64 monotonicMs() { return source().monotonicMs(); }
}  // namespace clock

// A QTimer look-alike on the time facility.
class Timer : public QObject {
  Q_OBJECT
 public:
  explicit Timer(QObject* parent = nullptr);
  ~Timer() override;

  void setInterval(Millis interval) { interval_ = interval; }
  Millis interval() const { return interval_; }
  void setSingleShot(bool singleShot) { singleShot_ = singleShot; }
  bool isSingleShot() const { return singleShot_; }
  bool isActive() const { return id_ != 0; }

  void start();  // (re)starts with the current interval
  void start(Millis interval);
  void stop();

  // Calls fn once after delay, unless context is destroyed first.
  static void singleShot(Millis delay, QObject* context, std::function<void()> fn);

 Q_SIGNALS:
  void timeout();

 private:
  void arm();

  Millis interval_{0};
  bool singleShot_ = false;
  quint64 id_ = 0;
  // The source the timer was armed on, and a count that makes an entry
  // armed before a stop or a new start fire no more (also when a source
  // that goes away handed it to the real clock).
  TimeSource* armedOn_ = nullptr;
  quint64 generation_ = 0;
};

// Suspends the calling coroutine for the given time on the time facility.
QCoro::Task<> sleepFor(Millis delay);

}  // namespace tixo
