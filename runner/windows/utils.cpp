/*
 * Opens a console for the process's output and turns the command line into UTF-8 arguments, with
 * toUtf8 converting them one by one.
 */
#include "runner/windows/utils.h"

#include "engine/host_api.h"

#include <windows.h>

#include <shellapi.h>

#include <io.h>
#include <cstdio>
#include <cwchar>
#include <iostream>

namespace tixo::runner {

void openDebugConsole() {
  // AllocConsole also fails when the process already has a console; the streams then stay as they
  // are.
  if (!AllocConsole()) return;
  FILE* unused = nullptr;
  if (freopen_s(&unused, "CONOUT$", "w", stdout) != 0) _dup2(_fileno(stdout), 1);
  if (freopen_s(&unused, "CONOUT$", "w", stderr) != 0) _dup2(_fileno(stdout), 2);
  std::ios::sync_with_stdio();
  // Comes last, once stdout and stderr have been reopened on the console.
  TixoEngineResyncOutputStreams();
}

std::vector<std::string> collectEntryArguments(const wchar_t* commandLine) {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(commandLine, &count);
  if (!arguments) return {};
  std::vector<std::string> converted;
  // Element 0 is the program path.
  for (int i = 1; i < count; ++i) converted.push_back(toUtf8(arguments[i]));
  // The pointers and their strings share one block, so this single call frees them all, and only
  // after the loop has copied them.
  LocalFree(arguments);
  return converted;
}

std::vector<std::string> collectEntryArguments() { return collectEntryArguments(GetCommandLineW()); }

std::string toUtf8(const wchar_t* text) {
  if (!text) return std::string();
  // The size with the terminating zero, strictly: an unpaired surrogate fails.
  const int target =
      WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr) - 1;
  // A failed measurement gives 0 - 1 = -1, an empty text 1 - 1 = 0.
  if (target <= 0) return std::string();
  std::string converted(static_cast<std::size_t>(target), '\0');
  // The explicit length leaves the terminator out, so the output fills the buffer exactly: L"é"
  // measures 3 bytes, target is 2, and 2 are written.
  const int written =
      WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, static_cast<int>(std::wcslen(text)),
                          converted.data(), target, nullptr, nullptr);
  if (written == 0) return std::string();
  return converted;
}

}  // namespace tixo::runner
