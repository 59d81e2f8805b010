#pragma once
// Helpers of the engine tests: the test application's project and waiting
// for an answer on a method channel.

#include "engine/engine_project.h"
#include "engine/method_channel.h"

#include <memory>
#include <optional>

namespace tixo::engine::test {

// The small test application (helpers/engine_test_app.cpp).
EngineProject testAppProject();
// The real application code.
EngineProject appProject();

// Collects one answer to a method call.
struct Answer {
  bool arrived = false;
  std::optional<MethodReply> reply;  // nothing: "not implemented"

  std::unique_ptr<MethodResult> result();
  // Waits (real time) for the answer; false when none came.
  bool wait();
};

}  // namespace tixo::engine::test
