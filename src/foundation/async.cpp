#include "foundation/async.h"

#include "foundation/debug_channels.h"

#include <atomic>
#include <exception>

namespace tixo {
namespace {

std::atomic<int> inFlight{0};

// Counts a detached task from its start to its end, however it ends.
struct InFlight {
  InFlight() { ++inFlight; }
  ~InFlight() { --inFlight; }
  InFlight(const InFlight&) = delete;
  InFlight& operator=(const InFlight&) = delete;
};

QCoro::Task<> guarded(QCoro::Task<> task, QString what) {
  const InFlight counted;
  try {
    co_await std::move(task);
  } catch (const std::exception& e) {
    tixoDebugPrint(QString::fromUtf8(e.what()), QStringLiteral("detached task failed: ") + what);
  } catch (...) {
    tixoDebugPrint(QStringLiteral("unknown exception"), QStringLiteral("detached task failed: ") + what);
  }
}

}  // namespace

int detachedInFlight() { return inFlight; }

void detach(QCoro::Task<> task, QString what) {
  // The returned task is dropped on purpose: the coroutine frame lives on
  // until it finishes, and guarded() lets no exception escape it.
  [[maybe_unused]] auto running = guarded(std::move(task), std::move(what));
}

}  // namespace tixo
