// The Linux host running the engine tests' application: the program a test's
// sub window starts as.

#include "engine/engine_project.h"
#include "runner/linux/linux_host.h"

int main(int argc, char** argv) {
  tixo::engine::EngineProject project;
  project.applicationCodePath = TIXO_ENGINE_TEST_APP;
  return tixo::runner::runHost(argc, argv, project);
}
