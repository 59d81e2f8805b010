/*
 * Stands in for the tray icon and the main window without touching the desktop. Setters keep the
 * latest value, while the icon and window-call lists grow in call order, and emitEvent feeds
 * clicks back through onEvent.
 */
#pragma once
// A tray that records what the shell sets on it, for tests.

#include "platform/tray.h"

#include <QStringList>

namespace tixo::platform {

class FakeSystemTray final : public SystemTray {
 public:
  bool setIcon(const QString& assetPath) override {
    // A refused icon leaves both records untouched.
    if (failIcon) return false;
    icons << assetPath;
    icon = assetPath;
    return true;
  }
  void setTitle(const QString& t) override { title = t; }
  void setToolTip(const QString& t) override { toolTip = t; }
  void setContextMenu(QList<TrayMenuEntry> entries) override { menu = std::move(entries); }
  void popUpContextMenu() override { ++menuPopUps; }

  // Sends a click event as the platform would.
  void emitEvent(const QString& name) {
    if (onEvent) onEvent(name);
  }
  QStringList menuLabels() const {
    QStringList out;
    // Entries Open, divider, Quit come out as "Open", "-", "Quit".
    for (const TrayMenuEntry& e : menu) out << (e.separator ? QStringLiteral("-") : e.label);
    return out;
  }

  bool failIcon = false;
  QString icon;
  QStringList icons;
  // Tells a title that was never set from one set to an empty string.
  QString title = QStringLiteral("<unset>");
  QString toolTip = QStringLiteral("<unset>");
  QList<TrayMenuEntry> menu;
  int menuPopUps = 0;
};

class FakeWindowHandle final : public WindowHandle {
 public:
  void show() override { calls << QStringLiteral("show"); }
  void hide() override { calls << QStringLiteral("hide"); }
  void close() override { calls << QStringLiteral("close"); }
  QStringList calls;
};

}  // namespace tixo::platform
