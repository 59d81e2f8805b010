/*
 * Builds a white screen with a top bar, a row of tabs and a stack of pages, and hands its parts
 * back to the caller. The stack starts empty, and a tab's index picks the page with the same
 * index, so pages must be added in label order.
 */
#include "widgets/tabbed_home.h"

#include "widgets/veko_nav_bar.h"
#include "widgets/veko_tab_bar.h"

#include <QHBoxLayout>
#include <QPalette>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tixo::widgets {

namespace {

constexpr qreal kTabFontSize = 14;

}  // namespace

TabbedHome buildTabbedHome(QWidget* screen, const QString& title, std::function<void()> openSettings,
                           const QStringList& labels, const QString& tabBarName) {
  screen->setAutoFillBackground(true);
  QPalette palette = screen->palette();
  palette.setColor(QPalette::Window, Qt::white);
  screen->setPalette(palette);

  TabbedHome out;
  auto* column = new QVBoxLayout(screen);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  VekoNavigationBarOptions options;
  options.onSettingEvent = std::move(openSettings);
  out.topBar = new VekoNavigationBar(VekoAppBarType::schoolLife_home, title, std::move(options), screen);
  column->addWidget(out.topBar);

  out.tabs = new VekoTabController(int(labels.size()), 0, screen);
  out.tabBar = custom_tab::buildCustomTabBar(labels, out.tabs, kTabFontSize, std::nullopt, screen);
  out.tabBar->setObjectName(tabBarName);
  auto* tabRow = new QHBoxLayout;
  tabRow->setContentsMargins(8, 4, 8, 0);
  tabRow->addWidget(out.tabBar);
  // The stretch takes the spare width, leaving the tab bar at the left.
  tabRow->addStretch(1);
  column->addLayout(tabRow);

  out.pages = new QStackedWidget(screen);
  column->addWidget(out.pages, 1);
  // One way only: switching the page directly on the stack doesn't move the chosen tab.
  QObject::connect(out.tabs, &VekoTabController::currentChanged, out.pages, &QStackedWidget::setCurrentIndex);
  return out;
}

}  // namespace tixo::widgets
