/*
 * Pairs each entry of the shared plugin list with a registration function and runs those functions
 * against an engine. The table is built on first use and kept for the life of the process. Both
 * registration passes walk it in list order, and the one for sub windows skips the entries not
 * marked for them.
 */
#include "runner/common/runner_plugins.h"

#include "engine/engine.h"
#include "engine/multi_window/multi_window_plugin.h"
#include "engine/plugin_names.h"
#include "engine/view_controller.h"
#include "runner/common/plugin_list.h"

#include <string_view>

namespace tixo::runner {

namespace {

// The services the application implements over Qt itself: registering one
// tells the application that this window offers it.
void registerPlatformService(engine::PluginRegistrar*) {}

}  // namespace

const std::vector<RunnerPlugin>& runnerPlugins() {
  static const std::vector<RunnerPlugin> plugins = [] {
    std::vector<RunnerPlugin> list;
    for (const PluginListEntry& entry : kRunnerPluginList) {
      // Compared as text: a plain == on two char pointers would compare only their addresses.
      const bool multiWindow = std::string_view(entry.name) == engine::plugins::kMultiWindow;
      list.push_back(
          {entry.name,
           multiWindow ? engine::multi_window::MultiWindowPlugin::registerWith : registerPlatformService,
           entry.onSubWindows});
    }
    return list;
  }();
  return plugins;
}

void RegisterRunnerPlugins(engine::Engine* engine) {
  for (const RunnerPlugin& plugin : runnerPlugins())
    plugin.registerWith(engine->registrarForPlugin(plugin.name));
}

void RegisterSubWindowPlugins(engine::Engine* engine) {
  for (const RunnerPlugin& plugin : runnerPlugins()) {
    if (plugin.onSubWindows) plugin.registerWith(engine->registrarForPlugin(plugin.name));
  }
}

void onSubWindowCreated(engine::ViewController* controller) {
  // With no controller or no engine, nothing is registered.
  if (controller && controller->engine()) RegisterSubWindowPlugins(controller->engine());
}

}  // namespace tixo::runner
