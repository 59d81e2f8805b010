#pragma once
// The Windows host's main window: a Win32Window whose content is the
// engine's view. When its native window exists it starts the engine on its
// project, registers the plugins, opens the "app_lifecycle" channel,
// subscribes to monitor-power and session notifications, lets the
// multi-window plugin report its sub windows, embeds the view and shows
// itself with the engine's first frame. While it lives, every message goes to
// the engine first; the ones the engine leaves become lifecycle calls
// (runner/common/lifecycle_events.h) and then take the base's handling.

#include "engine/host_api.h"
#include "runner/windows/engine_project.h"
#include "runner/windows/win32_window.h"

namespace tixo::runner {

class EngineWindow : public Win32Window {
 public:
  explicit EngineWindow(WindowsEngineProject project);
  ~EngineWindow() override;

  TixoEngineViewControllerRef controller() const { return controller_; }

 protected:
  LRESULT handleMessage(HWND window, UINT message, WPARAM first, LPARAM second) noexcept override;
  bool onCreated() override;
  void onDestroying() override;

 private:
  void destroyController();

  WindowsEngineProject project_;
  TixoEngineViewControllerRef controller_ = nullptr;
};

}  // namespace tixo::runner
