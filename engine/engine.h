#pragma once
// The engine: runs the application code of a project and carries the
// window's message route and plugin registrars.
//
// Start: run() loads the application code file, resolves its entry point and
// queues the call, so the host can register its plugins on the engine before
// the application's first line runs (as an engine that starts its own
// isolate would). Shut-down (destruction): messages already sent are
// delivered, the plugins are destroyed, the route closes.
//
// Everything runs on the UI thread.

#include "engine/binary_messenger.h"
#include "engine/engine_project.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QEvent;
class QWidget;

namespace tixo::engine {

class Engine;
class ViewController;

// Offered each top-level window event before the host handles it; a value
// means "handled", with the result to give (true: the event is consumed).
using WindowEventDelegate = std::function<std::optional<bool>(QEvent* event)>;

class PluginRegistrar {
 public:
  PluginRegistrar(Engine* engine, std::string name) : engine_(engine), name_(std::move(name)) {}
  ~PluginRegistrar();
  PluginRegistrar(const PluginRegistrar&) = delete;
  PluginRegistrar& operator=(const PluginRegistrar&) = delete;

  const std::string& name() const { return name_; }
  Engine* engine() const { return engine_; }
  BinaryMessenger messenger() const;
  // The engine's view; nullptr for an engine without one.
  QWidget* view() const;

  int addWindowEventDelegate(WindowEventDelegate delegate);
  void removeWindowEventDelegate(int id);

  // The plugin's own object, kept while the engine lives.
  void setPlugin(std::shared_ptr<void> plugin) { plugin_ = std::move(plugin); }
  template <typename T>
  T* plugin() const {
    return static_cast<T*>(plugin_.get());
  }

 private:
  Engine* engine_;
  std::string name_;
  std::shared_ptr<void> plugin_;
  std::vector<int> delegates_;
};

class Engine {
 public:
  explicit Engine(EngineProject project);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Loads the application code and queues its entry point with the project's
  // arguments. False (and nothing queued) when the file or the entry point
  // cannot be found.
  bool run();
  bool isRunning() const { return running_; }
  const EngineProject& project() const { return project_; }

  // The platform end (host, plugins) and the application end of the route.
  BinaryMessenger messenger() const { return route_->end(BinaryMessenger::Side::Platform); }
  BinaryMessenger appMessenger() const { return route_->end(BinaryMessenger::Side::App); }

  // The registrar of a plugin name (made on first request).
  PluginRegistrar* registrarForPlugin(const std::string& name);
  bool hasPlugin(std::string_view name) const;
  std::vector<std::string> pluginNames() const;  // in registration order

  // Offers a top-level window event to the plugins' delegates, in
  // registration order; the first value wins.
  std::optional<bool> offerWindowEvent(QEvent* event);
  int addWindowEventDelegate(WindowEventDelegate delegate);
  void removeWindowEventDelegate(int id);

  // Makes the application's widgets pick up changed system fonts.
  void reloadSystemFonts();

  // The view this engine draws into (set by its view controller).
  ViewController* viewController() const { return viewController_; }
  void setViewController(ViewController* controller) { viewController_ = controller; }

  // The engine whose application code runs in this process (the newest one
  // that ran); nullptr when none.
  static Engine* current();

 private:
  EngineProject project_;
  std::shared_ptr<detail::MessageRoute> route_;
  std::map<std::string, std::unique_ptr<PluginRegistrar>, std::less<>> registrars_;
  std::vector<std::string> registrationOrder_;
  std::vector<std::pair<int, WindowEventDelegate>> delegates_;
  int nextDelegateId_ = 1;
  ViewController* viewController_ = nullptr;
  bool running_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // guards the queued entry call
};

}  // namespace tixo::engine
