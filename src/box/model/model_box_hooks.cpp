/*
 * Holds the replaceable functions through which box records reach the pools and the fetch, and
 * calls them with a fallback when none is installed. The setters and the callers meet in three
 * function-local statics, so a hook set at any time counts from the next call on.
 */
#include "box/model/model_box_hooks.h"

#include "foundation/debug_channels.h"
#include "foundation/hook_table.h"

#include <exception>
#include <utility>

namespace tixo::models::model_hooks {

namespace {

// A local static is built on first use, so a setter that runs during static initialisation still
// finds a constructed function object.
UserBoxPoolFn& boxPoolHook() {
  static UserBoxPoolFn fn;
  return fn;
}

UserRCVBoxPoolFn& answerPoolHook() {
  static UserRCVBoxPoolFn fn;
  return fn;
}

FetchBoxResponsesFn& fetchHook() {
  static FetchBoxResponsesFn fn;
  return fn;
}

}  // namespace

void setUserBoxPool(UserBoxPoolFn fn) { boxPoolHook() = std::move(fn); }
void setUserRCVBoxPool(UserRCVBoxPoolFn fn) { answerPoolHook() = std::move(fn); }
void setFetchBoxResponses(FetchBoxResponsesFn fn) { fetchHook() = std::move(fn); }

QList<BoxMainPtr> userBoxPool() {
  const auto& fn = boxPoolHook();
  // Calling an empty std::function would throw, hence the test first.
  return fn ? fn() : QList<BoxMainPtr>();
}

QList<BoxUserResponsePtr> userRCVBoxPool() {
  const auto& fn = answerPoolHook();
  return fn ? fn() : QList<BoxUserResponsePtr>();
}

QCoro::Task<void> fetchBoxResponses(BoxMainPtr box, bool replaceAll) {
  // Copy the hook: a test may replace it while the fetch is out.
  const FetchBoxResponsesFn fn = fetchHook();
  if (!fn) co_return;
  try {
    // Both the call and the await are inside the try: a plain function may throw at once, a
    // coroutine when it is awaited.
    QCoro::Task<void> fetching = fn(std::move(box), replaceAll);
    co_await fetching;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("ERROR: getResponses() fetch failed: ") + QString::fromUtf8(e.what()));
  }
}

QStringList unsetBoxHooks() {
  QStringList names;
  tixo::hook_table::noteUnset(names, boxPoolHook(), "userBoxPool");
  tixo::hook_table::noteUnset(names, answerPoolHook(), "userRCVBoxPool");
  tixo::hook_table::noteUnset(names, fetchHook(), "fetchBoxResponses");
  return names;
}

}  // namespace tixo::models::model_hooks
