#pragma once
// Real-time waits for tests: run the event loop until a condition holds or a
// bound passes. For loopback I/O and second processes, which move in real
// time whatever a fake clock says.

#include <chrono>
#include <functional>

namespace tixo::test {

// True when done() held before the bound passed.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = std::chrono::seconds(10));

// Runs the event loop for this much real time.
void runEventLoopFor(std::chrono::milliseconds duration);

}  // namespace tixo::test
