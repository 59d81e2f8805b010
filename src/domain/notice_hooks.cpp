/*
 * Holds one process-wide presenter for notices and falls back to the debug log when it is empty.
 */
#include "domain/notice_hooks.h"

#include "foundation/debug_channels.h"
#include "foundation/hook_table.h"

namespace tixo::domain::notice_hooks {

namespace {

// Being a function-local static, the slot is constructed on first use, so setShow can run at any
// point of start-up.
ShowFn& showSlot() {
  static ShowFn fn;
  return fn;
}

}  // namespace

void setShow(ShowFn fn) { showSlot() = std::move(fn); }

QStringList unsetHooks() {
  QStringList names;
  tixo::hook_table::noteUnset(names, showSlot(), "show");
  return names;
}

void show(const Notice& notice, std::function<void()> closed) {
  if (const ShowFn& fn = showSlot()) {
    fn(notice, std::move(closed));
    return;
  }
  tixoDebugPrint(QStringLiteral("notice (no dialog installed): ") + notice.title + QStringLiteral(": ") +
                 notice.text);
  // The default argument is an empty function, and calling that would throw.
  if (closed) closed();
}

}  // namespace tixo::domain::notice_hooks
