#include "runner/common/runner_plugins.h"

#include "engine/engine.h"
#include "engine/multi_window/multi_window_plugin.h"
#include "engine/plugin_names.h"
#include "engine/view_controller.h"

namespace tixo::runner {

namespace {

// The services the application implements over Qt itself: registering one
// tells the application that this window offers it.
void registerPlatformService(engine::PluginRegistrar*) {}

}  // namespace

const std::vector<RunnerPlugin>& runnerPlugins() {
  namespace p = engine::plugins;
  static const std::vector<RunnerPlugin> plugins = {
      {p::kDeepLinks, registerPlatformService, false},
      {p::kAudioPlayback, registerPlatformService, false},
      {p::kConnectivity, registerPlatformService, true},
      {p::kFileDrop, registerPlatformService, true},
      {p::kMultiWindow, engine::multi_window::MultiWindowPlugin::registerWith, false},
      {p::kFileDialogs, registerPlatformService, true},
      {p::kFirebaseCore, registerPlatformService, true},
      {p::kWebView, registerPlatformService, true},
      {p::kPlatformLocale, registerPlatformService, true},
      {p::kWebRtc, registerPlatformService, true},
      {p::kClipboard, registerPlatformService, true},
      {p::kPdfRendering, registerPlatformService, true},
      {p::kPermissions, registerPlatformService, true},
      {p::kPrinting, registerPlatformService, true},
      {p::kShare, registerPlatformService, true},
      {p::kSqlite, registerPlatformService, true},
      {p::kSystemTray, registerPlatformService, false},
      {p::kUrlLauncher, registerPlatformService, true},
  };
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
  if (controller && controller->engine()) RegisterSubWindowPlugins(controller->engine());
}

}  // namespace tixo::runner
