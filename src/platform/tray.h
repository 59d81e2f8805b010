#pragma once
// The system tray: an icon with a title, a tooltip, a context menu and click
// events, and the handle through which the tray shows, hides and closes the
// main window.
//
// The offscreen platform, and an X server without a tray host, have no tray:
// createSystemTray() then answers null and the shell keeps its tray rules
// (tooltip, icon choice, menu) without an icon. Tests install a factory that
// makes FakeSystemTray (tray_fake.h).

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace tixo::platform {

// One entry of the tray's context menu: a labelled action or a separator.
struct TrayMenuEntry {
  QString label;
  bool separator = false;
  std::function<void()> action;

  static TrayMenuEntry item(QString label, std::function<void()> action) {
    return TrayMenuEntry{std::move(label), false, std::move(action)};
  }
  static TrayMenuEntry divider() { return TrayMenuEntry{QString(), true, {}}; }
};

class SystemTray {
 public:
  virtual ~SystemTray() = default;

  // The icon from an asset path such as "assets/appicon/app_icon_256.ico";
  // false when it could not be set.
  virtual bool setIcon(const QString& assetPath) = 0;
  virtual void setTitle(const QString& title) = 0;
  virtual void setToolTip(const QString& toolTip) = 0;
  virtual void setContextMenu(QList<TrayMenuEntry> entries) = 0;
  // Opens the context menu at the pointer.
  virtual void popUpContextMenu() = 0;

  // "click", "right-click", "double-click" or "middle-click".
  std::function<void(const QString& eventName)> onEvent;
};

// Whether this session has a tray host.
bool isSystemTrayAvailable();
// A tray icon of this platform, or null when there is none.
std::unique_ptr<SystemTray> createSystemTray();
// Replaces the maker of tray icons (tests); an empty function restores the
// platform's.
void setSystemTrayFactory(std::function<std::unique_ptr<SystemTray>()> factory);

// Shows, hides and closes the main window for the tray.
class WindowHandle {
 public:
  virtual ~WindowHandle() = default;
  virtual void show() = 0;
  virtual void hide() = 0;
  // Closing the main window ends the program.
  virtual void close() = 0;
};

// The handle of the top-level window that holds widget.
class WidgetWindowHandle final : public WindowHandle {
 public:
  explicit WidgetWindowHandle(QWidget* widget);
  void show() override;
  void hide() override;
  void close() override;

 private:
  QWidget* window() const;
  QPointer<QWidget> widget_;
};

// Whether an icon path names the "something unread" icon (its file name
// ends in "_new" before the extension). Where the icon file is not shipped
// beside the program the tray draws the main colour disc instead, with a red
// dot for this one.
bool isNewMessageIconPath(const QString& assetPath);

}  // namespace tixo::platform
