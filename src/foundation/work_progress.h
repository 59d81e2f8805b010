#pragma once
// The progress of one long piece of work that runs on a worker thread, as
// the UI thread shows it, and the UI thread's word that it should stop.
//
// The worker sets the total and moves `done` on as it goes, and asks
// `stopRequested()` between steps (often enough that a stop takes effect
// within a few milliseconds, rarely enough that the atomics cost nothing);
// the UI thread reads both whenever it redraws and calls `requestStop()`.
// Shared through a std::shared_ptr, so either side may outlive the other.

#include <QtGlobal>

#include <atomic>

namespace tixo {

class WorkProgress {
 public:
  // A new stage of the work: done goes back to 0 of the new total (0 when
  // the size is not known, which a progress bar shows as busy).
  void beginStage(int stage, qint64 total) {
    done_.store(0, std::memory_order_relaxed);
    total_.store(total, std::memory_order_relaxed);
    stage_.store(stage, std::memory_order_release);
  }
  void setDone(qint64 done) { done_.store(done, std::memory_order_relaxed); }
  void advance(qint64 by = 1) { done_.fetch_add(by, std::memory_order_relaxed); }

  int stage() const { return stage_.load(std::memory_order_acquire); }
  qint64 done() const { return done_.load(std::memory_order_relaxed); }
  qint64 total() const { return total_.load(std::memory_order_relaxed); }
  // From 0 to 1; 0 while the total is not known.
  double fraction() const {
    const qint64 t = total();
    if (t <= 0) return 0;
    const qint64 d = done();
    return d >= t ? 1.0 : d <= 0 ? 0.0 : double(d) / double(t);
  }

  void requestStop() { stop_.store(true, std::memory_order_relaxed); }
  bool stopRequested() const { return stop_.load(std::memory_order_relaxed); }

 private:
  std::atomic<int> stage_{0};
  std::atomic<qint64> done_{0};
  std::atomic<qint64> total_{0};
  std::atomic<bool> stop_{false};
};

}  // namespace tixo
