#include "schoollife/school_life_view.h"

#include "foundation/labels.h"
#include "profile/profile_routes.h"
#include "schoollife/meal_page.h"
#include "schoollife/timetable_page.h"
#include "state/veko_interface_provider.h"
#include "widgets/lib_veko_ui.h"
#include "widgets/navigator.h"
#include "widgets/veko_nav_bar.h"
#include "widgets/veko_tab_bar.h"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr qreal kTabFontSize = 14;

}  // namespace

QWidget* SchoolLifeView::fromArgs(const tixo::routes::SchoolLifeArgs& args) {
  // The record the arguments hand over, else the held group of their code;
  // null (the current group) when neither is there.
  return new SchoolLifeView(args.group ? args.group : VEKO_INTERFACE_INSTANCE().heldGroup(args.groupcode));
}

SchoolLifeView::SchoolLifeView(GroupMainPtr group, QWidget* parent)
    : QWidget(parent), group_(group ? std::move(group) : VEKO_INTERFACE_INSTANCE().currentGroupInfo) {
  setObjectName(QString::fromLatin1(tixo::routes::SchoolLifeArgs::kScreen));
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Qt::white);
  setPalette(palette);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  VekoNavigationBarOptions options;
  options.onSettingEvent = [] {
    tixo::shell::navigator().push(tixo::routes::SettingScreenArgs{
        .caller = QString::fromLatin1(tixo::schoollife::kSchoolLifeSettingCaller)});
  };
  topBar_ = new VekoNavigationBar(VekoAppBarType::schoolLife_home,
                                  getLocalizedLabel(QStringLiteral("school_life")), std::move(options), this);
  column->addWidget(topBar_);

  const QStringList labels{getLocalizedLabel(QStringLiteral("timetable_label")),
                           getLocalizedLabel(QStringLiteral("meal_schedule_label"))};
  tabs_ = new VekoTabController(int(labels.size()), 0, this);
  tabBar_ = tixo::widgets::custom_tab::buildCustomTabBar(labels, tabs_, kTabFontSize, std::nullopt, this);
  tabBar_->setObjectName(QStringLiteral("school_life_tabs"));
  auto* tabRow = new QHBoxLayout;
  tabRow->setContentsMargins(8, 4, 8, 0);
  tabRow->addWidget(tabBar_);
  tabRow->addStretch(1);
  column->addLayout(tabRow);

  pages_ = new QStackedWidget(this);
  timetable_ = new tixo::schoollife::TimetablePage(group_, pages_);
  meals_ = new tixo::schoollife::MealPage(group_, pages_);
  pages_->addWidget(timetable_);
  pages_->addWidget(meals_);
  column->addWidget(pages_, 1);
  connect(tabs_, &VekoTabController::currentChanged, pages_, &QStackedWidget::setCurrentIndex);
  connect(meals_, &tixo::schoollife::MealPage::dayChosen, timetable_,
          &tixo::schoollife::TimetablePage::showWeekOf);
}
