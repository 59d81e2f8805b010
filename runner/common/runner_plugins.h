#pragma once
// The Linux host's plugin registration: the shared plugin list
// (plugin_list.h) with the engine's registration functions.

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

// kRunnerPluginList with each entry's registration function.
const std::vector<RunnerPlugin>& runnerPlugins();

void RegisterRunnerPlugins(engine::Engine* engine);
void RegisterSubWindowPlugins(engine::Engine* engine);

// The multi-window plugin's window-created callback: registers the sub
// window's plugins on the new window's engine.
void onSubWindowCreated(engine::ViewController* controller);

}  // namespace tixo::runner
