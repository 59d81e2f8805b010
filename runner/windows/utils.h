#pragma once
// The host's small services: a console of its own for its output, and the
// command line as the application's UTF-8 arguments.

#include <string>
#include <vector>

namespace tixo::runner {

// Gives the process a new console and points the standard streams (and the
// engine's) at it. Without a console to allocate, nothing changes.
void openDebugConsole();

// The arguments after the program path, each as UTF-8, split from the
// command line by the system's rules; one that is not valid UTF-16 becomes ""
// in its place. Empty when the command line cannot be split.
std::vector<std::string> collectEntryArguments(const wchar_t* commandLine);
// The process's own command line.
std::vector<std::string> collectEntryArguments();

// Strict conversion: "" for a null text, an empty one, or invalid UTF-16
// (such as an unpaired surrogate).
std::string toUtf8(const wchar_t* text);

}  // namespace tixo::runner
