#pragma once
// SchoolLifeView: the group home's "학교생활" tab of a school group. Under its
// top bar (the door closes the group home, the settings button opens the
// settings for "school_life") two tabs switch between "시간표"
// (timetable_page.h) and "급식 식단" (meal_page.h). A day chosen for the
// meals also brings the timetable to that day's week.
//
// Navigator screen "SchoolLifeView" (SchoolLifeArgs, schoollife_routes.h);
// without a group it shows the interface holder's current group.

#include "models/model_group.h"
#include "schoollife/schoollife_routes.h"

#include <QWidget>

class CustomTabBar;
class QStackedWidget;
class VekoNavigationBar;
class VekoTabController;

namespace tixo::schoollife {

class MealPage;
class TimetablePage;

// The settings' caller name of this screen.
inline constexpr char kSchoolLifeSettingCaller[] = "school_life";

}  // namespace tixo::schoollife

class SchoolLifeView : public QWidget {
  Q_OBJECT
 public:
  static QWidget* fromArgs(const tixo::routes::SchoolLifeArgs& args);
  explicit SchoolLifeView(GroupMainPtr group = {}, QWidget* parent = nullptr);

  const GroupMainPtr& group() const { return group_; }
  tixo::schoollife::TimetablePage* timetable() const { return timetable_; }
  tixo::schoollife::MealPage* meals() const { return meals_; }
  VekoTabController* tabs() const { return tabs_; }
  CustomTabBar* tabBar() const { return tabBar_; }
  VekoNavigationBar* topBar() const { return topBar_; }

 private:
  GroupMainPtr group_;
  VekoNavigationBar* topBar_ = nullptr;
  VekoTabController* tabs_ = nullptr;
  CustomTabBar* tabBar_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  tixo::schoollife::TimetablePage* timetable_ = nullptr;
  tixo::schoollife::MealPage* meals_ = nullptr;
};
