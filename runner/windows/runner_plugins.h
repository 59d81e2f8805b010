#pragma once
// The Windows host's plugin registration: the shared plugin list
// (runner/common/plugin_list.h) with each plugin's registration function.

#include "engine/host_api.h"

namespace tixo::runner {

// All plugins, in the list's order.
void RegisterRunnerPlugins(TixoEngineRef engine);
// The sub-window plugins, in the same relative order.
void RegisterSubWindowPlugins(TixoEngineRef engine);

// The multi-window plugin's window-created callback: registers the sub
// window's plugins on the new window's engine.
void onSubWindowCreated(TixoEngineViewControllerRef controller);

}  // namespace tixo::runner
