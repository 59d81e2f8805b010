// tixo on Linux: the application code and its assets come from the folder
// "data" beside the program.

#include "engine/engine_project.h"
#include "runner/linux/linux_host.h"

int main(int argc, char** argv) {
  return tixo::runner::runHost(argc, argv, tixo::engine::EngineProject::fromFolder("data"));
}
