#include "engine/engine.h"

#include "engine/app_binding.h"
#include "engine/view_controller.h"

#include <QApplication>
#include <QEvent>
#include <QLibrary>
#include <QWidget>

#include <algorithm>
#include <cstdio>

namespace tixo::engine {

namespace {

Engine* currentEngine = nullptr;

}  // namespace

PluginRegistrar::~PluginRegistrar() {
  for (int id : delegates_) engine_->removeWindowEventDelegate(id);
}

BinaryMessenger PluginRegistrar::messenger() const { return engine_->messenger(); }

QWidget* PluginRegistrar::view() const {
  ViewController* controller = engine_->viewController();
  return controller ? controller->view() : nullptr;
}

int PluginRegistrar::addWindowEventDelegate(WindowEventDelegate delegate) {
  const int id = engine_->addWindowEventDelegate(std::move(delegate));
  delegates_.push_back(id);
  return id;
}

void PluginRegistrar::removeWindowEventDelegate(int id) {
  delegates_.erase(std::remove(delegates_.begin(), delegates_.end(), id), delegates_.end());
  engine_->removeWindowEventDelegate(id);
}

Engine::Engine(EngineProject project)
    : project_(std::move(project)), route_(detail::MessageRoute::create()) {}

Engine::~Engine() {
  *alive_ = false;
  // What was sent before the shut-down still arrives (the last lifecycle
  // calls of a closing window among it).
  route_->shutDown();
  // Then the plugins, newest first.
  for (auto it = registrationOrder_.rbegin(); it != registrationOrder_.rend(); ++it) registrars_.erase(*it);
  delegates_.clear();
  if (currentEngine == this) currentEngine = nullptr;
}

bool Engine::run() {
  if (running_) return true;
  QLibrary library(QString::fromStdString(EngineProject::resolve(project_.applicationCodePath)));
  const std::string entryName = project_.entryPoint.empty() ? kDefaultEntryPoint : project_.entryPoint;
  // The library stays loaded for the life of the process: the application's
  // code and objects may be in use until exit.
  auto entry = reinterpret_cast<EntryPointFunction>(library.resolve(entryName.c_str()));
  if (!entry) {
    std::fprintf(stderr, "tixo engine: cannot start the application code: %s\n",
                 qPrintable(library.errorString()));
    return false;
  }
  running_ = true;
  currentEngine = this;
  detail::postToEventLoop(
      [alive = std::weak_ptr<bool>(alive_), entry, arguments = project_.entryPointArguments] {
        if (const auto a = alive.lock(); !a || !*a) return;
        std::vector<const char*> argv;
        argv.reserve(arguments.size());
        for (const auto& a : arguments) argv.push_back(a.c_str());
        if (const int rc = entry(int(argv.size()), argv.data()); rc != 0) {
          std::fprintf(stderr, "tixo engine: the application's entry point returned %d\n", rc);
        }
      });
  return true;
}

PluginRegistrar* Engine::registrarForPlugin(const std::string& name) {
  auto it = registrars_.find(name);
  if (it != registrars_.end()) return it->second.get();
  auto registrar = std::make_unique<PluginRegistrar>(this, name);
  PluginRegistrar* raw = registrar.get();
  registrars_.emplace(name, std::move(registrar));
  registrationOrder_.push_back(name);
  return raw;
}

bool Engine::hasPlugin(std::string_view name) const { return registrars_.find(name) != registrars_.end(); }

std::vector<std::string> Engine::pluginNames() const { return registrationOrder_; }

std::optional<bool> Engine::offerWindowEvent(QEvent* event) {
  // A copy: a delegate may add or remove delegates.
  const auto delegates = delegates_;
  for (const auto& [id, delegate] : delegates) {
    if (std::optional<bool> handled = delegate(event)) return handled;
  }
  return std::nullopt;
}

int Engine::addWindowEventDelegate(WindowEventDelegate delegate) {
  const int id = nextDelegateId_++;
  delegates_.emplace_back(id, std::move(delegate));
  return id;
}

void Engine::removeWindowEventDelegate(int id) {
  delegates_.erase(
      std::remove_if(delegates_.begin(), delegates_.end(), [id](const auto& d) { return d.first == id; }),
      delegates_.end());
}

void Engine::reloadSystemFonts() {
  if (!viewController_ || !viewController_->view()) return;
  QWidget* view = viewController_->view();
  QEvent change(QEvent::ApplicationFontChange);
  QCoreApplication::sendEvent(view, &change);
  const auto children = view->findChildren<QWidget*>();
  for (QWidget* w : children) {
    QEvent childChange(QEvent::ApplicationFontChange);
    QCoreApplication::sendEvent(w, &childChange);
  }
  view->update();
}

Engine* Engine::current() { return currentEngine; }

namespace app {

bool isHosted() { return Engine::current() != nullptr; }

BinaryMessenger messenger() {
  Engine* engine = Engine::current();
  return engine ? engine->appMessenger() : BinaryMessenger();
}

std::vector<std::string> arguments() {
  Engine* engine = Engine::current();
  return engine ? engine->project().entryPointArguments : std::vector<std::string>();
}

bool setRootWidget(QWidget* root) {
  Engine* engine = Engine::current();
  if (!engine || !engine->viewController() || !engine->viewController()->view()) return false;
  engine->viewController()->view()->setRootWidget(root);
  return true;
}

bool hasPlatformService(std::string_view name) {
  Engine* engine = Engine::current();
  return engine && engine->hasPlugin(name);
}

}  // namespace app

}  // namespace tixo::engine
