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

}  // namespace tixo::test
