#pragma once
// The frame of a school group home's tab that holds pages under tabs (the
// school news and the school life): a white screen, the group home's top
// bar (its door closes the group home), a row with the rounded tab bar and
// the pages the tabs switch between.

#include <QString>
#include <QStringList>

#include <functional>

class CustomTabBar;
class QStackedWidget;
class QWidget;
class VekoNavigationBar;
class VekoTabController;

namespace tixo::widgets {

struct TabbedHome {
  VekoNavigationBar* topBar = nullptr;
  VekoTabController* tabs = nullptr;
  CustomTabBar* tabBar = nullptr;
  // The caller adds one page a tab, in the tabs' order.
  QStackedWidget* pages = nullptr;
};

// Lays `screen` out as that frame: the top bar titled `title` whose settings
// button runs `openSettings`, the tab bar of `labels` (the first chosen)
// named `tabBarName`.
TabbedHome buildTabbedHome(QWidget* screen, const QString& title, std::function<void()> openSettings,
                           const QStringList& labels, const QString& tabBarName);

}  // namespace tixo::widgets
