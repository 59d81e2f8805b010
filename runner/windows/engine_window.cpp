/*
 * Ties an engine controller to a native window through the base class's hooks. onCreated() creates
 * the controller at the client area's size, connects plugins, channel, notifications and view, and
 * requests a frame whose callback reveals the window. handleMessage() offers a message to the
 * engine, then looks for a lifecycle event in it, then leaves it to the base. A null controller_
 * means that no engine runs.
 */
#include "runner/windows/engine_window.h"

#include "runner/common/lifecycle_events.h"
#include "runner/windows/lifecycle_channel.h"
#include "runner/windows/runner_plugins.h"

#include <wtsapi32.h>

#include <memory>

namespace tixo::runner {

namespace {

// Fits the engine's C callback, which carries the window as a void pointer; the cast must name the
// type that was passed in.
void revealWindow(void* window) { static_cast<EngineWindow*>(window)->reveal(); }

}  // namespace

EngineWindow::EngineWindow(WindowsEngineProject project) : project_(std::move(project)) {}

EngineWindow::~EngineWindow() { destroyController(); }

void EngineWindow::destroyController() {
  if (!controller_) return;
  TixoEngineViewControllerRef controller = controller_;
  // Cleared before the destroy call, so that a message arriving during the teardown finds no
  // controller and skips the engine.
  controller_ = nullptr;
  TixoEngineViewControllerDestroy(controller);
}

bool EngineWindow::onCreated() {
  if (!Win32Window::onCreated()) return false;
  const RECT frame = clientRect();
  destroyController();
  const EngineProjectView project(project_);
  controller_ =
      TixoEngineViewControllerCreate(frame.right - frame.left, frame.bottom - frame.top, project.get());
  if (!controller_) return false;
  TixoEngineRef engine = TixoEngineViewControllerGetEngine(controller_);
  TixoEngineViewRef view = TixoEngineViewControllerGetView(controller_);
  if (!engine || !view) {
    // Leaves controller_ null again, so that later messages do not go to a controller without an
    // engine or view.
    destroyController();
    return false;
  }
  RegisterRunnerPlugins(engine);
  setLifecycleChannel(std::make_unique<LifecycleChannel>(TixoEngineGetMessenger(engine)));

  // Kept for the life of the process; a failed registration only means these
  // events never arrive.
  RegisterPowerSettingNotification(nativeHandle(), &GUID_MONITOR_POWER_ON, DEVICE_NOTIFY_WINDOW_HANDLE);
  // Ends with the window.
  WTSRegisterSessionNotification(nativeHandle(), NOTIFY_FOR_THIS_SESSION);

  TixoEngineMultiWindowSetWindowCreatedCallback(onSubWindowCreated);
  embedContent(static_cast<HWND>(TixoEngineViewGetNativeWindow(view)));
  // First shown with the application's first frame drawn.
  TixoEngineSetNextFrameCallback(engine, revealWindow, this);
  // Comes after the callback is set, so that the frame it causes is the one that reveals the
  // window.
  TixoEngineViewControllerForceRedraw(controller_);
  return true;
}

void EngineWindow::onDestroying() {
  // The engine's view is embedded in this window, so the engine ends before the base does its
  // part.
  destroyController();
  Win32Window::onDestroying();
}

LRESULT EngineWindow::handleMessage(HWND window, UINT message, WPARAM first, LPARAM second) noexcept {
  if (controller_) {
    intptr_t result = 0;
    // When the engine takes the message, its result is the window procedure's answer, and neither
    // a lifecycle call nor the base's handling follows.
    if (TixoEngineViewControllerHandleTopLevelWindowMessage(controller_, window, message, first, second,
                                                            &result)) {
      return result;
    }
  }
  if (const std::optional<LifecycleEvent> event =
          lifecycleEventForWindowsMessage(message, first, reinterpret_cast<const void*>(second))) {
    if (LifecycleChannel* channel = lifecycleChannel()) channel->send(*event);
  }
  // Messages also arrive while no engine runs, hence the second test of controller_.
  if (message == WM_FONTCHANGE && controller_) {
    TixoEngineReloadSystemFonts(TixoEngineViewControllerGetEngine(controller_));
  }
  return Win32Window::handleMessage(window, message, first, second);
}

}  // namespace tixo::runner
