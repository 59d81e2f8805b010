#include "runner/windows/runner_plugins.h"

#include "runner/common/plugin_list.h"

#include <cstring>

namespace tixo::runner {

namespace {

using RegisterFunction = void (*)(TixoEnginePluginRegistrarRef registrar);

// The services the application implements itself: asking for the
// registrar registers the name, which tells the application that this window
// offers the service.
void registerPlatformService(TixoEnginePluginRegistrarRef) {}

RegisterFunction registrationOf(const char* name) {
  if (std::strcmp(name, engine::plugins::kMultiWindow) == 0)
    return TixoEngineMultiWindowRegisterWithRegistrar;
  return registerPlatformService;
}

void registerPlugins(TixoEngineRef engine, bool subWindow) {
  if (!engine) return;
  for (const PluginListEntry& plugin : kRunnerPluginList) {
    if (subWindow && !plugin.onSubWindows) continue;
    registrationOf(plugin.name)(TixoEngineGetPluginRegistrar(engine, plugin.name));
  }
}

}  // namespace

void RegisterRunnerPlugins(TixoEngineRef engine) { registerPlugins(engine, false); }

void RegisterSubWindowPlugins(TixoEngineRef engine) { registerPlugins(engine, true); }

void onSubWindowCreated(TixoEngineViewControllerRef controller) {
  if (controller) RegisterSubWindowPlugins(TixoEngineViewControllerGetEngine(controller));
}

}  // namespace tixo::runner
