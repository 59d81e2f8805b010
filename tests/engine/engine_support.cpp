/*
 * Supplies projects whose library paths come from build macros, and collects a channel's answer in
 * an Answer, where a separate flag marks arrival because an empty reply is a valid outcome.
 */
#include "engine_support.h"

#include "support/wait.h"

namespace tixo::engine::test {

EngineProject testAppProject() {
  EngineProject project;
  project.applicationCodePath = TIXO_ENGINE_TEST_APP;
  return project;
}

EngineProject appProject() {
  EngineProject project;
  project.applicationCodePath = TIXO_APP_LIBRARY;
  return project;
}

std::unique_ptr<MethodResult> Answer::result() {
  // The callback keeps a plain pointer to this Answer, which must therefore stay in place until
  // the call has completed.
  return resultCallback([this](std::optional<MethodReply> r) {
    reply = std::move(r);
    arrived = true;
  });
}

bool Answer::wait() {
  return tixo::test::waitUntil([this] { return arrived; });
}

}  // namespace tixo::engine::test
