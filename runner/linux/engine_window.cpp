/*
 * Runs an engine view inside a Qt widget and ties the engine's life to the window's. openWindow()
 * scales and places the window, onCreated() builds the controller at that size and connects
 * plugins, channel and session events, and the next-frame callback shows the window. After that,
 * event() offers events to the controller first, turns what is left into lifecycle calls, and on
 * an accepted close hides the window and ends the engine. A null controller_ means that no engine
 * runs; send() and onDestroying() then do nothing.
 */
#include "runner/linux/engine_window.h"

#include "engine/display.h"
#include "engine/multi_window/multi_window_plugin.h"
#include "runner/common/runner_plugins.h"
#include "runner/common/start_geometry.h"
#include "runner/linux/close_requests.h"
#include "runner/linux/session_events.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

namespace tixo::runner {

EngineWindow::EngineWindow(engine::EngineProject project, QWidget* parent)
    : QWidget(parent), project_(std::move(project)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
}

// The controller goes before the QWidget base deletes its child widgets. No Destroy event is sent
// from here; that belongs to onDestroying().
EngineWindow::~EngineWindow() {
  closeRequests_.reset();
  controller_.reset();
}

bool EngineWindow::openWindow(const QString& title, QPoint origin, QSize size) {
  // Opening again first ends the running engine, Destroy event included.
  if (controller_) onDestroying();
  // With a base of 96, a monitor at 144 DPI and a pixel ratio of 1 gives a scale of 1.5, so a
  // width of 390 becomes 585. At a ratio of 1.5 the scale is 1 and 390 stays, as Qt does the
  // enlarging.
  const double dpi = engine::dpiForMonitorNearest(origin.x(), origin.y());
  const double ratio = engine::devicePixelRatioForMonitorNearest(origin.x(), origin.y());
  // Qt already applies the device pixel ratio to widget coordinates; the
  // rest of the monitor's scale is applied here.
  const double scale = dpi / engine::kBaseDpi / ratio;
  setWindowTitle(title);
  move(scaleForDpi(origin.x(), scale), scaleForDpi(origin.y(), scale));
  resize(scaleForDpi(size.width(), scale), scaleForDpi(size.height(), scale));
  return onCreated();
}

bool EngineWindow::onCreated() {
  // Widget sizes are in device-independent pixels; 390 at a ratio of 1.5 is passed on as 585.
  const qreal ratio = devicePixelRatioF();
  controller_ =
      std::make_unique<engine::ViewController>(int(width() * ratio), int(height() * ratio), project_);
  if (!controller_->engine() || !controller_->view()) {
    controller_.reset();
    return false;
  }
  engine::Engine* engine = controller_->engine();
  RegisterRunnerPlugins(engine);
  setLifecycleChannel(std::make_unique<LifecycleChannel>(engine->messenger()));
  // The session object outlives a controller. Connecting again on a second opening would send each
  // sleep or lock event twice.
  if (!session_) {
    session_ = new SessionEvents(this);
    connect(session_, &SessionEvents::sleeping, this, [this] { send(LifecycleEvent::SystemSleep); });
    connect(session_, &SessionEvents::woke, this, [this] { send(LifecycleEvent::SystemWake); });
    connect(session_, &SessionEvents::locked, this, [this] { send(LifecycleEvent::ScreenLocked); });
    connect(session_, &SessionEvents::unlocked, this, [this] { send(LifecycleEvent::ScreenUnlocked); });
  }
  engine::multi_window::setWindowCreatedCallback(&onSubWindowCreated);
  layout()->addWidget(controller_->view());
  controller_->view()->setFocus();
  // The frame comes later, when the window may already be deleted; the guard is null by then and
  // the callback does nothing.
  QPointer<EngineWindow> guard(this);
  controller_->setNextFrameCallback([guard] {
    if (!guard) return;
    guard->show();
    // The native window exists once shown.
    if (!guard->closeRequests_) guard->closeRequests_ = CloseRequests::watch(guard);
  });
  controller_->forceRedraw();
  return true;
}

void EngineWindow::onDestroying() {
  if (!controller_) return;
  // Has to come before the reset, because send() drops events once the controller is gone.
  send(LifecycleEvent::Destroy);
  // Shuts the engine down; what was sent still reaches the application.
  controller_.reset();
  if (quitWhenClosed_) QCoreApplication::quit();
}

void EngineWindow::send(LifecycleEvent event) {
  if (!controller_) return;
  if (LifecycleChannel* channel = lifecycleChannel()) channel->send(event);
}

bool EngineWindow::event(QEvent* e) {
  if (controller_) {
    // The test is whether there is an answer, not what it says: a contained false also ends the
    // handling here, with no lifecycle call and no QWidget::event().
    if (const std::optional<bool> handled = controller_->handleTopLevelWindowEvent(e)) return *handled;
  }
  switch (e->type()) {
    case QEvent::Resize:
      send(LifecycleEvent::Size);
      break;
    case QEvent::Close:
      send(LifecycleEvent::Close);
      break;
    case QEvent::WindowStateChange: {
      const Qt::WindowStates before = static_cast<QWindowStateChangeEvent*>(e)->oldState();
      const Qt::WindowStates now = windowState();
      // The old and new states are compared, so only a change of the minimised flag counts. Going
      // from maximised to full screen sends nothing, because the new state is not WindowNoState.
      if ((now & Qt::WindowMinimized) && !(before & Qt::WindowMinimized)) {
        send(LifecycleEvent::Minimized);
      } else if (((before & Qt::WindowMinimized) && !(now & Qt::WindowMinimized)) ||
                 ((before & (Qt::WindowMaximized | Qt::WindowFullScreen)) && now == Qt::WindowNoState)) {
        // Back from the task bar, or down from maximised: a restore either way.
        send(LifecycleEvent::Restored);
      }
      break;
    }
    default:
      break;
  }
  // The close handler runs inside this call and may refuse, so isAccepted() gives the outcome only
  // afterwards. A refused close leaves the engine running, although Close has already been sent.
  const bool result = QWidget::event(e);
  if (e->type() == QEvent::Close && e->isAccepted()) {
    // Off the screen at once: what the application has to end may take a
    // moment, and a window still standing looks like a refused close.
    hide();
    onDestroying();
  }
  return result;
}

}  // namespace tixo::runner
