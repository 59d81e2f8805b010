#pragma once
// The application's end of the "app_lifecycle" channel: the host's window,
// power and session events arrive here as names ("WM_CLOSE", "WM_SIZE",
// "onAppMinimized", "onSystemSleep", "onScreenLocked", ...), and listeners
// (the socket service) take them from received(). Without an engine hosting
// the application nothing arrives.

#include <QObject>
#include <QString>

#include <functional>

namespace tixo::platform {

class LifecycleEvents : public QObject {
  Q_OBJECT
 public:
  static LifecycleEvents& instance();

  // Listens on the channel of the engine that runs the application; false
  // when none does. Calling it again (a new engine) moves to that one.
  bool attach();

  // Calls the host on the channel; done (optional) learns whether the host
  // answered with success.
  void callHost(const QString& method, std::function<void(bool success)> done = {});

 Q_SIGNALS:
  void received(const QString& name);

 private:
  LifecycleEvents() = default;
};

}  // namespace tixo::platform
