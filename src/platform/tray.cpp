#include "platform/tray.h"

#include "foundation/debug_channels.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QWidget>

namespace tixo::platform {

namespace {

// The main colour of the application, for the drawn stand-in icon.
constexpr QRgb kIconColor = 0xFF6EA9E6u;
// The unread mark of the drawn stand-in icon.
constexpr QRgb kNewMarkColor = 0xFFE53935u;
// Tray icons are shown at 16-32 px; 64 keeps them sharp on high-DPI screens.
constexpr int kDrawnIconSize = 64;

std::function<std::unique_ptr<SystemTray>()>& factoryOverride() {
  static std::function<std::unique_ptr<SystemTray>()> f;
  return f;
}

// The asset as shipped beside the program (data/ first, as the host lays
// the application out), or an empty path.
QString shippedFile(const QString& assetPath) {
  const QDir dir(QCoreApplication::applicationDirPath());
  for (const QString& candidate :
       {dir.filePath(QStringLiteral("data/") + assetPath), dir.filePath(assetPath)}) {
    if (QFileInfo::exists(candidate)) return candidate;
  }
  return QString();
}

QIcon drawnIcon(bool withNewMark) {
  QPixmap pixmap(kDrawnIconSize, kDrawnIconSize);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor::fromRgba(kIconColor));
  painter.drawEllipse(QRectF(2, 2, kDrawnIconSize - 4, kDrawnIconSize - 4));
  if (withNewMark) {
    painter.setBrush(QColor::fromRgba(kNewMarkColor));
    const qreal d = kDrawnIconSize * 0.42;
    painter.drawEllipse(QRectF(kDrawnIconSize - d - 1, 1, d, d));
  }
  painter.end();
  return QIcon(pixmap);
}

class QtSystemTray final : public SystemTray {
 public:
  QtSystemTray() {
    QObject::connect(&icon_, &QSystemTrayIcon::activated, &icon_,
                     [this](QSystemTrayIcon::ActivationReason why) {
                       if (!onEvent) return;
                       switch (why) {
                         case QSystemTrayIcon::Trigger:
                           onEvent(QStringLiteral("click"));
                           break;
                         case QSystemTrayIcon::Context:
                           onEvent(QStringLiteral("right-click"));
                           break;
                         case QSystemTrayIcon::DoubleClick:
                           onEvent(QStringLiteral("double-click"));
                           break;
                         case QSystemTrayIcon::MiddleClick:
                           onEvent(QStringLiteral("middle-click"));
                           break;
                         default:
                           break;
                       }
                     });
  }

  bool setIcon(const QString& assetPath) override {
    const QString file = shippedFile(assetPath);
    QIcon icon = file.isEmpty() ? drawnIcon(isNewMessageIconPath(assetPath)) : QIcon(file);
    if (icon.isNull()) return false;
    icon_.setIcon(icon);
    // Shown once it has an icon: a tray entry without one is a blank square.
    if (!icon_.isVisible()) icon_.show();
    return true;
  }
  // The tray has no text of its own on Windows and Linux hosts.
  void setTitle(const QString& title) override { title_ = title; }
  void setToolTip(const QString& toolTip) override { icon_.setToolTip(toolTip); }
  void setContextMenu(QList<TrayMenuEntry> entries) override {
    menu_.clear();
    for (TrayMenuEntry& entry : entries) {
      if (entry.separator) {
        menu_.addSeparator();
        continue;
      }
      QAction* action = menu_.addAction(entry.label);
      QObject::connect(action, &QAction::triggered, &menu_, [fn = std::move(entry.action)] {
        if (fn) fn();
      });
    }
    // The menu opens on the shell's "right-click" handling, not by Qt on its
    // own, so that it opens exactly once.
  }
  void popUpContextMenu() override { menu_.popup(QCursor::pos()); }

 private:
  QSystemTrayIcon icon_;
  QMenu menu_;
  QString title_;
};

}  // namespace

bool isNewMessageIconPath(const QString& assetPath) {
  return QFileInfo(assetPath).completeBaseName().endsWith(QLatin1String("_new"));
}

bool isSystemTrayAvailable() {
  if (QGuiApplication::platformName() == QLatin1String("offscreen")) return false;
  return QSystemTrayIcon::isSystemTrayAvailable();
}

std::unique_ptr<SystemTray> createSystemTray() {
  if (factoryOverride()) return factoryOverride()();
  if (!isSystemTrayAvailable()) {
    tixoDebugPrint(QStringLiteral("no system tray on this platform"));
    return nullptr;
  }
  return std::make_unique<QtSystemTray>();
}

void setSystemTrayFactory(std::function<std::unique_ptr<SystemTray>()> factory) {
  factoryOverride() = std::move(factory);
}

WidgetWindowHandle::WidgetWindowHandle(QWidget* widget) : widget_(widget) {}

QWidget* WidgetWindowHandle::window() const { return widget_ ? widget_->window() : nullptr; }

void WidgetWindowHandle::show() {
  QWidget* w = window();
  if (!w) return;
  w->showNormal();
  w->raise();
  w->activateWindow();
}

void WidgetWindowHandle::hide() {
  if (QWidget* w = window()) w->hide();
}

void WidgetWindowHandle::close() {
  if (QWidget* w = window()) w->close();
}

}  // namespace tixo::platform
