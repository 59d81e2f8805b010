/*
 * Turns D-Bus signals about sleep and screen lock into Qt signals. The constructor subscribes the
 * two slots and notes in the watches flags whether that worked; the slots then do the emitting.
 * Sleep signals are passed on as they come, while lock signals are first compared with the last
 * known state.
 */
#include "runner/linux/session_events.h"

#if defined(TIXO_HAVE_DBUS)
#include <QDBusConnection>
#endif

namespace tixo::runner {

SessionEvents::SessionEvents(QObject* parent) : QObject(parent) {
#if defined(TIXO_HAVE_DBUS)
  QDBusConnection system = QDBusConnection::systemBus();
  if (system.isConnected()) {
    // SLOT() is matched by its text at run time: after a change to the slot's name or parameter
    // this would still compile, but connect() would return false.
    watchesSleep_ =
        system.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                       QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"),
                       this, SLOT(prepareForSleep(bool)));
  }
  QDBusConnection session = QDBusConnection::sessionBus();
  if (session.isConnected()) {
    // The freedesktop name (KDE, XFCE and others) and GNOME's own.
    const bool freedesktop = session.connect(
        QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
        QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("ActiveChanged"), this,
        SLOT(screenSaverActiveChanged(bool)));
    const bool gnome =
        session.connect(QStringLiteral("org.gnome.ScreenSaver"), QStringLiteral("/org/gnome/ScreenSaver"),
                        QStringLiteral("org.gnome.ScreenSaver"), QStringLiteral("ActiveChanged"), this,
                        SLOT(screenSaverActiveChanged(bool)));
    // One of the two subscriptions is enough.
    watchesLock_ = freedesktop || gnome;
  }
#endif
}

void SessionEvents::prepareForSleep(bool start) {
  if (start) {
    Q_EMIT sleeping();
  } else {
    Q_EMIT woke();
  }
}

void SessionEvents::screenSaverActiveChanged(bool active) {
  // The state starts as unlocked, so true, true, false emits locked, nothing, unlocked, and a
  // first false emits nothing.
  if (active == screenLocked_) return;
  screenLocked_ = active;
  if (active) {
    Q_EMIT locked();
  } else {
    Q_EMIT unlocked();
  }
}

}  // namespace tixo::runner
