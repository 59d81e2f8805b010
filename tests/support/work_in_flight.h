#pragma once
// Work of the application still under way: API requests (every request goes
// through the thread's one network manager, whose replies stay its children
// until they are deleted) and tasks started without waiting (tixo::detach).
//
// A check that a step sent a request once, or sent none, waits first for a
// later event that any second request would come before. When the step has
// ended (its task is done, its screen moved on), that event is "no request
// in flight": a second request it made would be under way or done by then,
// and recorded by the fake server once none is in flight. Work a step left
// running in the background has ended when no detached task is in flight.

#include "support/wait.h"

#include <chrono>

namespace tixo::test {

// Replies of the thread's network manager that have not finished.
int requestsInFlight();

// Waits until requestsInFlight() is 0; true when it got there in the bound.
bool waitForRequestsToEnd(std::chrono::milliseconds bound = kWaitBound);

// Waits until no detached task is in flight and no request either; true
// when it got there in the bound.
bool waitForBackgroundWorkToEnd(std::chrono::milliseconds bound = kWaitBound);

}  // namespace tixo::test
