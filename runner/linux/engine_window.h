#pragma once
// The Linux host's main window: its content is the engine's view. Opening it
// starts the engine on the project, registers the plugins, opens the
// "app_lifecycle" channel and shows the window with the application's first
// frame. While it lives, each window event goes to the engine's plugins
// first; the ones they leave are turned into lifecycle calls (close, size,
// minimise, restore) and then handled as usual. Sleep, wake, lock and unlock
// come from the session (SessionEvents).
//
// A close request always closes it: the window system's request reaches it
// also while a modal dialog stands over it (CloseRequests), and the window
// goes off the screen before the engine and the application shut down.

#include "engine/engine_project.h"
#include "engine/view_controller.h"
#include "runner/common/lifecycle_channel.h"

#include <QPoint>
#include <QSize>
#include <QString>
#include <QWidget>

#include <memory>

namespace tixo::runner {

class CloseRequests;
class SessionEvents;

class EngineWindow : public QWidget {
  Q_OBJECT
 public:
  explicit EngineWindow(engine::EngineProject project, QWidget* parent = nullptr);
  ~EngineWindow() override;

  // origin and size in units of 96 DPI, scaled to the DPI of the monitor
  // nearest to origin; size is the client area's. False when the engine
  // cannot start. The window shows after the engine's first frame.
  bool openWindow(const QString& title, QPoint origin, QSize size);
  // Closing this window ends the event loop.
  void setQuitWhenClosed(bool quit) { quitWhenClosed_ = quit; }

  engine::ViewController* controller() const { return controller_.get(); }

 protected:
  bool event(QEvent* event) override;

 private:
  bool onCreated();
  void onDestroying();
  void send(LifecycleEvent event);

  engine::EngineProject project_;
  std::unique_ptr<engine::ViewController> controller_;
  SessionEvents* session_ = nullptr;
  std::unique_ptr<CloseRequests> closeRequests_;
  bool quitWhenClosed_ = false;
};

}  // namespace tixo::runner
