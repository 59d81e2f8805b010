#pragma once
// The desktop shell's system tray: the application icon with the unread
// count in its tooltip, the menu that opens, folds or closes the main
// window, and the notice to the open chat room after each of those.
//
// The rules (icon choice, tooltip text, menu entries and their actions) run
// the same with or without a tray icon: on a platform without a tray
// (offscreen, or no tray host) there is simply no icon to carry them.

#include "platform/tray.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class Badgeprovider;
class QWidget;

namespace tixo::shell {

// The icon files of nothing unread and something unread.
inline constexpr char kTrayIconPath[] = "assets/appicon/app_icon_256.ico";
inline constexpr char kTrayIconNewPath[] = "assets/appicon/app_icon_256_new.ico";

// The icon for a total unread count: the "new" icon from 1 on.
QString trayIconForUnread(int unread);
// The tooltip: the one-line description ("veko_copy") below 1; otherwise
// the product name, " (", "new_message", " ", the count, "count_unit", ")".
QString trayToolTipForUnread(int unread);
// The menu labels in order: the product name and "open" joined by one
// blank, "fold", a separator (empty text), "close".
QStringList trayMenuLabels();

class TixoSystemTray : public QObject {
  Q_OBJECT
 public:
  // The tray (null when the platform has none) and the handle of the main
  // window it shows, hides and closes.
  TixoSystemTray(std::unique_ptr<platform::SystemTray> tray, std::unique_ptr<platform::WindowHandle> window,
                 QObject* parent = nullptr);
  ~TixoSystemTray() override;

  // Sets the icon from the unread count, builds the menu and starts
  // handling the tray's click events.
  QCoro::Task<> initSystemTray();
  // Icon, empty title and tooltip from the current unread count; a failure
  // is logged and the tray keeps its previous state.
  QCoro::Task<> updateSystemTray();

  // A tray event: "click" shows the window, "right-click" opens the menu.
  void handleTrayEvent(const QString& eventName);
  // The menu actions.
  void openWindow();
  void foldWindow();
  void closeWindow();

  // The total unread count; by default the interface holder's.
  void setUnreadCountSource(std::function<int()> source) { unreadCount_ = std::move(source); }
  // The main window the menu shows, hides and closes.
  void setWindow(std::unique_ptr<platform::WindowHandle> window) { window_ = std::move(window); }
  platform::WindowHandle* window() const { return window_.get(); }

  platform::SystemTray* tray() const { return tray_.get(); }
  // The tooltip and icon last chosen (also without a tray icon).
  const QString& toolTip() const { return toolTip_; }
  const QString& iconPath() const { return iconPath_; }

 private:
  std::unique_ptr<platform::SystemTray> tray_;
  std::unique_ptr<platform::WindowHandle> window_;
  std::function<int()> unreadCount_;
  QString toolTip_;
  QString iconPath_;
};

// The process's one tray. The first desktop shell to be shown makes it; it
// then lives, owned by the application object, until the program ends,
// whatever becomes of the screens: a login and the notification routing
// replace the whole screen stack, the shell included. Null before.
TixoSystemTray* applicationTray();
// A shell's part, when it is first shown: the first call makes the tray for
// the window (icon, tooltip, menu, click handling, following the badge
// holder); a later shell points the same tray at its window and builds the
// menu again.
TixoSystemTray* attachApplicationTray(QWidget* window, Badgeprovider& badges);

}  // namespace tixo::shell
