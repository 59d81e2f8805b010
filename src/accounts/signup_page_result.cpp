/*
 * Passes one optional value from a closing page to a coroutine waiting for it. open() numbers a
 * slot in a static table, settle() fills it once, and wait() suspends until then, removes the slot
 * and returns the value.
 */
#include "accounts/signup_page_result.h"

#include <QCoreApplication>
#include <QHash>
#include <QMetaObject>

#include <coroutine>
#include <memory>

namespace tixo::accounts::page_result {

namespace {

struct Slot {
  bool settled = false;
  std::optional<Json> value;
  std::coroutine_handle<> waiter;
};

QHash<quint64, std::shared_ptr<Slot>>& heldSlots() {
  static QHash<quint64, std::shared_ptr<Slot>> held;
  return held;
}

quint64& lastId() {
  static quint64 id = 0;
  return id;
}

struct SlotAwaiter {
  std::shared_ptr<Slot> slot;
  // A slot settled before the wait began does not suspend at all.
  bool await_ready() const noexcept { return slot->settled; }
  void await_suspend(std::coroutine_handle<> h) noexcept { slot->waiter = h; }
  void await_resume() const noexcept {}
};

}  // namespace

quint64 open() {
  const quint64 id = ++lastId();
  heldSlots().insert(id, std::make_shared<Slot>());
  return id;
}

void settle(quint64 id, std::optional<Json> value) {
  const std::shared_ptr<Slot> slot = heldSlots().value(id);
  if (!slot || slot->settled) return;
  slot->settled = true;
  slot->value = std::move(value);
  if (slot->waiter) {
    // The handle is cleared and resumed through the event queue, so the waiter's code does not run
    // inside the settling page's call.
    const auto h = std::exchange(slot->waiter, nullptr);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
  }
}

bool isOpen(quint64 id) {
  const std::shared_ptr<Slot> slot = heldSlots().value(id);
  return slot && !slot->settled;
}

QCoro::Task<std::optional<Json>> wait(quint64 id) {
  const std::shared_ptr<Slot> slot = heldSlots().value(id);
  // Unknown ids, including one already waited for, give nothing at once.
  if (!slot) co_return std::nullopt;
  SlotAwaiter settled{slot};
  co_await settled;
  heldSlots().remove(id);
  co_return slot->value;
}

}  // namespace tixo::accounts::page_result
