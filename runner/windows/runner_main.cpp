#include "runner/windows/runner_main.h"

#include "runner/common/start_geometry.h"
#include "runner/windows/engine_window.h"
#include "runner/windows/utils.h"

#include <objbase.h>

#include <memory>

#ifndef TIXO_WINDOW_TITLE
#define TIXO_WINDOW_TITLE "tixo"
#endif

namespace tixo::runner {

int RunnerMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
  // Started from a console: write there. Otherwise a console of its own only
  // under a debugger; from the desktop no console window opens.
  if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent()) openDebugConsole();

  // Single-threaded apartment for the plugins that use COM; a failure is
  // theirs to notice.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

  WindowsEngineProject project = WindowsEngineProject::fromFolder(L"data");
  project.entryPointArguments = collectEntryArguments();

  auto window = std::make_unique<EngineWindow>(std::move(project));
  if (!window->openWindow(L"" TIXO_WINDOW_TITLE, {kMainWindowX, kMainWindowY},
                          {kMainWindowWidth, kMainWindowHeight})) {
    window.reset();
    return 1;
  }
  window->setQuitWhenClosed(true);

  // GetMessage answers -1 on a failure; only a positive answer is a message.
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }

  CoUninitialize();
  window.reset();
  // The quit message's code is not used: a loop that ended is a normal end.
  return 0;
}

}  // namespace tixo::runner
