#pragma once
// The platform services the host registers on a window's engine: all of
// them on the main window, the sub-window set (no deep links, audio
// playback, multi-window or system tray) on each sub window.

#include <vector>

namespace tixo::engine {
class Engine;
class PluginRegistrar;
class ViewController;
}  // namespace tixo::engine

namespace tixo::runner {

struct RunnerPlugin {
  const char* name;  // engine/plugin_names.h
  void (*registerWith)(engine::PluginRegistrar* registrar);
  bool onSubWindows;
};

// In registration order.
const std::vector<RunnerPlugin>& runnerPlugins();

void RegisterRunnerPlugins(engine::Engine* engine);
void RegisterSubWindowPlugins(engine::Engine* engine);

// The multi-window plugin's window-created callback: registers the sub
// window's plugins on the new window's engine.
void onSubWindowCreated(engine::ViewController* controller);

}  // namespace tixo::runner
