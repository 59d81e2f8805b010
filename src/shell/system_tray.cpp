/*
 * Connects the unread count, the tray icon and its menu with the main window and the open chat
 * room. attachApplicationTray() makes the single tray object or points it at a new window, then
 * runs initSystemTray(), which applies the unread state and builds the menu. Later badge changes
 * run only updateSystemTray(). Menu actions act on the window first and then inform the chat room
 * in a detached task, so the window never waits for the room.
 */
#include "shell/system_tray.h"

#include "foundation/async.h"
#include "foundation/debug_channels.h"
#include "foundation/labels.h"
#include "state/badge_provider.h"
#include "state/screen_handles.h"
#include "state/veko_interface_provider.h"

#include <QCoreApplication>
#include <QWidget>

#include <exception>
#include <optional>
#include <stdexcept>

namespace tixo::shell {

namespace {

// The room's recent messages are reloaded from this many before the newest
// held one when the window comes back, so nothing that arrived while it was
// folded is missed.
constexpr int kReopenReloadGap = 10;

// May be null when there is no room to tell, so callers check it.
VekoChatInterfaceStateApi* openChatRoom() {
  return VEKO_INTERFACE_INSTANCE().chatInterfaceKey.stateAs<VekoChatInterfaceStateApi>();
}

// The open room's part of a tray action: its presence signal, then its
// inactive flag (and, on open, a reload of its recent messages).
QCoro::Task<> tellChatRoom(QString description, std::optional<QString> overrideRoomCode, bool inactive,
                           bool reload) {
  // The raw pointer is not cleared if the room is destroyed while the signal is awaited. The
  // QPointer to the same state shows that, and is checked before the room is touched again.
  VekoChatInterfaceStateApi* room = openChatRoom();
  if (!room) co_return;
  QPointer<QObject> alive = VEKO_INTERFACE_INSTANCE().chatInterfaceKey.currentState();
  auto signalling = room->sendKestilSignal(description, std::move(overrideRoomCode));
  co_await signalling;
  if (!alive) co_return;
  room->setInactive(inactive);
  if (reload) {
    auto reloading = room->update_recent_chatmessages(description, kReopenReloadGap);
    co_await reloading;
  }
}

// The slot becomes null by itself when the application object deletes the tray.
QPointer<TixoSystemTray>& traySlot() {
  static QPointer<TixoSystemTray> tray;
  return tray;
}

}  // namespace

TixoSystemTray* applicationTray() { return traySlot().data(); }

TixoSystemTray* attachApplicationTray(QWidget* window, Badgeprovider& badges) {
  QPointer<TixoSystemTray>& slot = traySlot();
  QWidget* top = window ? window->window() : nullptr;
  if (slot) {
    slot->setWindow(std::make_unique<platform::WidgetWindowHandle>(top));
  } else {
    slot =
        new TixoSystemTray(platform::createSystemTray(), std::make_unique<platform::WidgetWindowHandle>(top),
                           QCoreApplication::instance());
    QPointer<TixoSystemTray> tray(slot);
    // Connected only when the tray is made, so repeated calls don't add updates per badge change.
    // A different badge holder passed later is not followed.
    QObject::connect(&badges, &Badgeprovider::changed, slot, [tray] {
      if (tray) tixo::detach(tray->updateSystemTray(), QStringLiteral("updateSystemTray"));
    });
  }
  tixo::detach(slot->initSystemTray(), QStringLiteral("initSystemTray"));
  return slot;
}

QString trayIconForUnread(int unread) {
  return QString::fromLatin1(unread < 1 ? kTrayIconPath : kTrayIconNewPath);
}

// For 3 unread the text is the veko label, an opening bracket, the new_message label, the count
// text for 3 and a closing bracket. Zero and negative counts give the plain description.
QString trayToolTipForUnread(int unread) {
  if (unread < 1) return getLocalizedLabel(QStringLiteral("veko_copy"));
  return getLocalizedLabel(QStringLiteral("veko")) + QStringLiteral(" (") +
         getLocalizedLabel(QStringLiteral("new_message")) + QStringLiteral(" ") +
         getCountedLabel(QStringLiteral("item_count"), unread) + QStringLiteral(")");
}

// The empty third text stands for the divider and keeps close at index 3, where initSystemTray()
// reads it.
QStringList trayMenuLabels() {
  return {getLocalizedLabel(QStringLiteral("veko")) + QStringLiteral(" ") +
              getLocalizedLabel(QStringLiteral("open")),
          getLocalizedLabel(QStringLiteral("fold")), QString(), getLocalizedLabel(QStringLiteral("close"))};
}

TixoSystemTray::TixoSystemTray(std::unique_ptr<platform::SystemTray> tray,
                               std::unique_ptr<platform::WindowHandle> window, QObject* parent)
    : QObject(parent), tray_(std::move(tray)), window_(std::move(window)) {
  // The source is asked at each update, so the count is never cached here.
  unreadCount_ = [] { return VEKO_INTERFACE_INSTANCE().getUnReadFullCount(); };
}

TixoSystemTray::~TixoSystemTray() = default;

QCoro::Task<> TixoSystemTray::initSystemTray() {
  QPointer<TixoSystemTray> self(this);
  // Sets a plain starting state, which is what stays visible if the first update fails.
  if (tray_) {
    tray_->setIcon(QString::fromLatin1(kTrayIconPath));
    tray_->setTitle(QString());
    tray_->setToolTip(QString());
  }
  auto updating = updateSystemTray();
  co_await updating;
  if (!self) co_return;
  if (!tray_) co_return;
  // The callbacks hold a QPointer, so one that fires after this object is gone does nothing.
  tray_->onEvent = [self](const QString& name) {
    if (self) self->handleTrayEvent(name);
  };
  // Labels are looked up once, when the menu is built.
  const QStringList labels = trayMenuLabels();
  QList<platform::TrayMenuEntry> menu;
  menu << platform::TrayMenuEntry::item(labels[0], [self] {
    if (self) self->openWindow();
  });
  menu << platform::TrayMenuEntry::item(labels[1], [self] {
    if (self) self->foldWindow();
  });
  menu << platform::TrayMenuEntry::divider();
  menu << platform::TrayMenuEntry::item(labels[3], [self] {
    if (self) self->closeWindow();
  });
  tray_->setContextMenu(std::move(menu));
}

QCoro::Task<> TixoSystemTray::updateSystemTray() {
  try {
    const int unread = unreadCount_ ? unreadCount_() : 0;
    const QString icon = trayIconForUnread(unread);
    const QString tip = trayToolTipForUnread(unread);
    if (tray_) {
      // The throw is caught below in this same function. It skips the title and tooltip as well as
      // iconPath_ and toolTip_, which go on describing the last successful update.
      if (!tray_->setIcon(icon))
        throw std::runtime_error("the tray icon could not be set: " + icon.toStdString());
      tray_->setTitle(QString());
      tray_->setToolTip(tip);
    }
    iconPath_ = icon;
    toolTip_ = tip;
  } catch (const std::exception& e) {
    tixoDebugPrint(QStringLiteral("updateSystemTray() ERROR ") + QString::fromUtf8(e.what()));
  }
  co_return;
}

// A click only shows the window; unlike openWindow() it sends the room no signal and reloads
// nothing. Other event names are just logged.
void TixoSystemTray::handleTrayEvent(const QString& eventName) {
  tixoDebugPrint(QStringLiteral("eventName: ") + eventName);
  if (eventName == QLatin1String("click")) {
    if (window_) window_->show();
  } else if (eventName == QLatin1String("right-click")) {
    if (tray_) tray_->popUpContextMenu();
  }
}

// Passes no room code override, clears the inactive flag and asks for the reload.
void TixoSystemTray::openWindow() {
  if (window_) window_->show();
  tixo::detach(tellChatRoom(QStringLiteral("systemTray:do open"), std::nullopt, false, true),
               QStringLiteral("systemTray open"));
}

// Sends "hidden" in place of the room code and marks the room inactive, without a reload.
void TixoSystemTray::foldWindow() {
  if (window_) window_->hide();
  tixo::detach(tellChatRoom(QStringLiteral("systemTray:do hiddend"), QStringLiteral("hidden"), true, false),
               QStringLiteral("systemTray fold"));
}

// The room is looked up only after close() has returned, so if there is none by then, no signal is
// sent.
void TixoSystemTray::closeWindow() {
  if (window_) window_->close();
  tixo::detach(
      tellChatRoom(QStringLiteral("systemTray:do closed"), QStringLiteral("systemTray_closed"), true, false),
      QStringLiteral("systemTray close"));
}

}  // namespace tixo::shell
