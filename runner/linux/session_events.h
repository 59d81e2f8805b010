#pragma once
// Power and session events of the desktop session, from D-Bus where there is
// one: sleep and wake from logind (PrepareForSleep on the system bus), lock
// and unlock from the screensaver (ActiveChanged on the session bus). With
// no bus, or a build without Qt D-Bus, nothing arrives and nothing fails.

#include <QObject>

namespace tixo::runner {

class SessionEvents : public QObject {
  Q_OBJECT
 public:
  explicit SessionEvents(QObject* parent = nullptr);

  bool watchesSleep() const { return watchesSleep_; }
  bool watchesLock() const { return watchesLock_; }

 Q_SIGNALS:
  void sleeping();
  void woke();
  void locked();
  void unlocked();

 public Q_SLOTS:
  // logind: true before the system sleeps, false after it woke.
  void prepareForSleep(bool start);
  // The screensaver: true when it locks the screen. Repeats of the same state
  // (two screensaver services announcing one change) are passed over.
  void screenSaverActiveChanged(bool active);

 private:
  bool watchesSleep_ = false;
  bool watchesLock_ = false;
  bool screenLocked_ = false;
};

}  // namespace tixo::runner
