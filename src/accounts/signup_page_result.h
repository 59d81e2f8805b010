#pragma once
// Values that pushed pages hand back when they close. The navigator opens
// screens by name and returns nothing, so a caller that waits for a page
// opens a result slot, passes its id in the page's arguments and awaits it;
// the page settles the slot with its value when it closes itself, and with
// nothing when it is destroyed any other way. The first settle wins.

#include "foundation/json.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tixo::accounts::page_result {

// The argument name pages read the slot id from.
inline constexpr char kArgument[] = "resultSlot";

// A new open slot.
quint64 open();
// Settles the slot (later calls, and unknown ids, change nothing).
void settle(quint64 id, std::optional<Json> value);
bool isOpen(quint64 id);
// Waits until the slot is settled and frees it. Resumes from the event loop,
// never inside the settling call.
QCoro::Task<std::optional<Json>> wait(quint64 id);

}  // namespace tixo::accounts::page_result
