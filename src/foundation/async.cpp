#include "foundation/async.h"

#include "foundation/debug_channels.h"

#include <exception>

namespace tixo {
namespace {

QCoro::Task<> guarded(QCoro::Task<> task, QString what) {
  try {
    co_await std::move(task);
  } catch (const std::exception& e) {
    tixoDebugPrint(QString::fromUtf8(e.what()), QStringLiteral("detached task failed: ") + what);
  } catch (...) {
    tixoDebugPrint(QStringLiteral("unknown exception"), QStringLiteral("detached task failed: ") + what);
  }
}

}  // namespace

void detach(QCoro::Task<> task, QString what) {
  // The returned task is dropped on purpose: the coroutine frame lives on
  // until it finishes, and guarded() lets no exception escape it.
  [[maybe_unused]] auto running = guarded(std::move(task), std::move(what));
}

}  // namespace tixo
