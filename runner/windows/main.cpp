// tixo on Windows: a GUI-subsystem program; the application code and its
// assets come from the folder "data" beside it.

#include "runner/windows/runner_main.h"

int APIENTRY wWinMain(HINSTANCE instance, HINSTANCE previousInstance, wchar_t* commandLine, int showCommand) {
  return tixo::runner::RunnerMain(instance, previousInstance, commandLine, showCommand);
}
