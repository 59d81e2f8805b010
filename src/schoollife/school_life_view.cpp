/*
 * Builds the school-life screen from route arguments and joins its two pages. fromArgs settles the
 * group, the constructor has buildTabbedHome make the shared frame, and the timetable and meal
 * pages then go into the returned page stack. Day choices travel one way, from the meals to the
 * timetable.
 */
#include "schoollife/school_life_view.h"

#include "foundation/labels.h"
#include "profile/profile_routes.h"
#include "schoollife/meal_page.h"
#include "schoollife/timetable_page.h"
#include "state/veko_interface_provider.h"
#include "widgets/navigator.h"
#include "widgets/tabbed_home.h"

#include <QStackedWidget>

QWidget* SchoolLifeView::fromArgs(const tixo::routes::SchoolLifeArgs& args) {
  // The record the arguments hand over, else the held group of their code;
  // null (the current group) when neither is there.
  return new SchoolLifeView(args.group ? args.group : VEKO_INTERFACE_INSTANCE().heldGroup(args.groupcode));
}

SchoolLifeView::SchoolLifeView(GroupMainPtr group, QWidget* parent)
    : QWidget(parent), group_(group ? std::move(group) : VEKO_INTERFACE_INSTANCE().currentGroupInfo) {
  setObjectName(QString::fromLatin1(tixo::routes::SchoolLifeArgs::kScreen));
  const tixo::widgets::TabbedHome home = tixo::widgets::buildTabbedHome(
      this, getLocalizedLabel(QStringLiteral("school_life")),
      [] {
        tixo::shell::navigator().push(tixo::routes::SettingScreenArgs{
            .caller = QString::fromLatin1(tixo::schoollife::kSchoolLifeSettingCaller)});
      },
      {getLocalizedLabel(QStringLiteral("timetable_label")),
       getLocalizedLabel(QStringLiteral("meal_schedule_label"))},
      QStringLiteral("school_life_tabs"));
  topBar_ = home.topBar;
  tabs_ = home.tabs;
  tabBar_ = home.tabBar;
  pages_ = home.pages;

  timetable_ = new tixo::schoollife::TimetablePage(group_, pages_);
  meals_ = new tixo::schoollife::MealPage(group_, pages_);
  // Added in the order of the labels above, timetable before meals; the two orders must agree.
  pages_->addWidget(timetable_);
  pages_->addWidget(meals_);
  // While the timetable is hidden, a day chosen for the meals only sets its week; the lessons are
  // read when it is shown.
  connect(meals_, &tixo::schoollife::MealPage::dayChosen, timetable_,
          &tixo::schoollife::TimetablePage::showWeekOf);
}
