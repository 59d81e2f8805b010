/*
 * Runs delayed callbacks and repeating timers on a replaceable time source, falling back to one
 * built on QTimer when none is installed. A Timer arms one entry at a time on the current source;
 * when it fires, the entry checks the generation count, re-arms unless single-shot, and then
 * emits. Stopping or restarting changes the count, so an older entry that still fires does
 * nothing.
 */
#include "foundation/clock.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QTimer>

#include <qcoro/qcorosignal.h>

#include <memory>

namespace tixo {
namespace {

class RealTimeSource final : public TimeSource {
 public:
  RealTimeSource() { elapsed_.start(); }

  qint64 nowUs() override {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
  }
  qint64 monotonicMs() override { return elapsed_.elapsed(); }

  quint64 schedule(Millis delay, QObject* context, std::function<void()> fn) override {
    const quint64 id = ++nextId_;
    auto* timer = new QTimer;
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    timers_.insert(id, timer);
    QPointer<QObject> guard(context);
    const bool hasContext = context != nullptr;
    QObject::connect(timer, &QTimer::timeout, timer, [this, id, guard, hasContext, fn = std::move(fn)] {
      // Released first, so the id is already gone while fn runs; deleteLater() keeps the timer,
      // and with it this lambda, alive until control is back in the event loop.
      release(id);
      if (hasContext && !guard) return;
      fn();
    });
    timer->start(delay);
    return id;
  }

  void cancel(quint64 id) override { release(id); }

 private:
  void release(quint64 id) {
    // take() yields null for an id that has fired or was cancelled, so a repeated cancel does
    // nothing.
    if (QTimer* timer = timers_.take(id)) {
      timer->stop();
      timer->deleteLater();
    }
  }

  QElapsedTimer elapsed_;
  quint64 nextId_ = 0;
  QHash<quint64, QTimer*> timers_;
};

TimeSource*& current() {
  static TimeSource* source = nullptr;
  return source;
}

RealTimeSource& realSource() {
  static auto* source = new RealTimeSource;  // lives as long as the process
  return *source;
}

}  // namespace

namespace clock {
TimeSource& source() {
  TimeSource* s = current();
  return s ? *s : realSource();
}
void setSource(TimeSource* source) { current() = source; }
}  // namespace clock

Timer::Timer(QObject* parent) : QObject(parent) {}

Timer::~Timer() { stop(); }

void Timer::start() {
  stop();
  arm();
}

void Timer::start(Millis interval) {
  interval_ = interval;
  start();
}

void Timer::stop() {
  ++generation_;
  // Cancelled where it was armed; an entry another source took over is
  // left to find itself stale.
  if (id_ != 0 && armedOn_ == &clock::source()) clock::source().cancel(id_);
  id_ = 0;
  armedOn_ = nullptr;
}

void Timer::arm() {
  const quint64 generation = ++generation_;
  armedOn_ = &clock::source();
  id_ = armedOn_->schedule(interval_, this, [this, generation] {
    if (generation != generation_) return;
    id_ = 0;
    armedOn_ = nullptr;
    // Re-armed before the signal, so a slot that calls stop() or start() acts on the new entry.
    if (!singleShot_) arm();
    Q_EMIT timeout();
  });
}

void Timer::singleShot(Millis delay, QObject* context, std::function<void()> fn) {
  clock::source().schedule(delay, context, std::move(fn));
}

QCoro::Task<> sleepFor(Millis delay) {
  // Lives in the coroutine frame, so destroying the suspended coroutine also cancels the wait.
  Timer timer;
  timer.setSingleShot(true);
  timer.start(delay);
  co_await qCoro(&timer, &Timer::timeout);
}

}  // namespace tixo
