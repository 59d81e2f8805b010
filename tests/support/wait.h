#pragma once
// Real-time waits for tests: run the event loop until a condition holds or a
// bound passes. For loopback I/O and second processes, which move in real
// time whatever a fake clock says.

#include <chrono>
#include <functional>

namespace tixo::test {

// The default bound of every wait of the test support. Generous on purpose:
// the whole suite runs at many tests per core beside other work, and a
// condition that holds ends its wait at once.
inline constexpr std::chrono::milliseconds kWaitBound = std::chrono::seconds(60);

// True when done() held before the bound passed.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = kWaitBound);

// Runs the event loop for this much real time.
void runEventLoopFor(std::chrono::milliseconds duration);

// Runs every event that is ready now (posted events, due timers, readable
// sockets) until none is left, without waiting; true when any ran.
bool processReadyEvents();

// Waits up to `quiet` of real time for an event and runs what came; true when
// anything came (false: the loop stayed idle all that time).
bool waitForEvents(std::chrono::milliseconds quiet);

}  // namespace tixo::test
