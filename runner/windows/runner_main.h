#pragma once
// The Windows host's entry point: console, COM, the engine project from the
// folder "data" beside the program, the application's arguments, the main
// window and the message loop. Returns the process's exit code: 0 once the
// main window was closed, 1 when the window or its engine could not start.

#include <windows.h>

namespace tixo::runner {

// The GUI entry point's parameters are not read: the arguments come from the
// process's command line, and the window shows with the engine's first frame
// whatever the show command says.
int RunnerMain(HINSTANCE instance, HINSTANCE previousInstance, wchar_t* commandLine, int showCommand);

}  // namespace tixo::runner
