#pragma once
// A view controller: an engine running a project, and the view (a widget)
// that shows the application's root widget. Destroying the controller shuts
// the engine down and destroys the view.

#include "engine/engine.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace tixo::engine {

// The view: holds the application's root widget, filling it.
class EngineView : public QWidget {
  Q_OBJECT
 public:
  explicit EngineView(QWidget* parent = nullptr);

  // Replaces (and deletes) the previous root widget.
  void setRootWidget(QWidget* root);
  QWidget* rootWidget() const { return root_; }

 private:
  QPointer<QWidget> root_;
};

class ViewController {
 public:
  // width and height in physical pixels. Starts the engine on the project;
  // when it cannot start, engine() and view() are nullptr.
  ViewController(int width, int height, const EngineProject& project);
  ~ViewController();
  ViewController(const ViewController&) = delete;
  ViewController& operator=(const ViewController&) = delete;

  Engine* engine() const { return engine_.get(); }
  EngineView* view() const { return view_.data(); }

  // Gives the engine's plugins the first chance at a top-level window event.
  std::optional<bool> handleTopLevelWindowEvent(QEvent* event);

  // Runs fn once, after the next frame the view produces.
  void setNextFrameCallback(std::function<void()> fn);
  // Produces a frame even when the application schedules none.
  void forceRedraw();

 private:
  void frame();

  std::unique_ptr<Engine> engine_;
  QPointer<EngineView> view_;
  std::function<void()> nextFrame_;
  bool framePosted_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tixo::engine
