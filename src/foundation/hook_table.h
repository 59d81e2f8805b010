#pragma once
// Helpers for the tables of hooks through which a lower layer calls a higher
// one. A table whose empty hooks stand in for an operation (logging "not
// set", answering empty) can say which of them nobody installed, so that the
// start-up can log the gap and a test can hold the shipped wiring to it:
//
//   QStringList unsetHooks() {
//     const Hooks& h = hooks();
//     static_assert(tixo::hook_table::slotCount<Hooks>() == 2, "name every hook below");
//     QStringList names;
//     tixo::hook_table::noteUnset(names, h.first, "first");
//     tixo::hook_table::noteUnset(names, h.second, "second");
//     return names;
//   }
//
// A hook whose empty default is the operation itself is not a gap; a listing
// names it among the slots it counts but never reports it.

#include <QLatin1StringView>
#include <QStringList>

#include <cstddef>
#include <functional>

namespace tixo::hook_table {

// Appends name when the hook is empty.
template <typename Signature>
void noteUnset(QStringList& names, const std::function<Signature>& hook, const char* name) {
  if (!hook) names << QLatin1StringView(name);
}

// The number of hooks of a table that holds nothing but std::function
// members (they all have one size), so that a listing fails to build when a
// hook is added without its name.
template <typename Table>
constexpr std::size_t slotCount() {
  static_assert(sizeof(Table) % sizeof(std::function<void()>) == 0, "a hook table holds only functions");
  return sizeof(Table) / sizeof(std::function<void()>);
}

// names, each prefixed with the table's name and a point ("socket_hooks.getGroup").
inline QStringList qualified(const char* table, const QStringList& names) {
  QStringList out;
  out.reserve(names.size());
  for (const QString& name : names) out << QLatin1StringView(table) + QLatin1Char('.') + name;
  return out;
}

}  // namespace tixo::hook_table
