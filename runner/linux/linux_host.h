#pragma once
// The Linux host of tixo: the QApplication, the engine project, the
// application's arguments and the window, for the main window and for a sub
// window's process ("multi_window <id>").

#include "engine/engine_project.h"

#include <string>
#include <vector>

namespace tixo::runner {

// The arguments after the program path, each as UTF-8; an argument that is
// not valid UTF-8 becomes "" (its place is kept).
std::vector<std::string> collectEntryArguments(int argc, char** argv);

// Runs the host on a project (entry-point arguments are filled in here) and
// returns the exit code: 0 after the main window closed, 1 when the engine
// could not start.
int runHost(int argc, char** argv, const engine::EngineProject& project);

}  // namespace tixo::runner
